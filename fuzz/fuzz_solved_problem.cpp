// Solved-problem files: the ".cspdb" file of a position's solved sub-problems and its ".cpdb" summary, read
// when a problem is opened for solving. The first two bytes give the length of the ".cspdb" part (little-
// endian); the rest is the ".cpdb" file. A ".cspdb" file with a contradiction throws a text, the records before
// it kept (a defence move off the board is left out); an accepted file is saved and read again, and that
// register's save reads back to the same bytes (a record implied by one written before it adds nothing on the first read back).
// A summary keeps its key moves only with a complete result. The register holds few results, so that files
// that fill it are common.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "temporaryregister/ChessboardRegister.h"
#include "temporaryregister/RegisterFileUtils.h"

namespace {

// The root position: kings on e1 and e8, a white rook on a1.
void Root(u8 position[64])
{
    std::memset(position, 0, 64);
    position[4] = WKING;
    position[60] = BKING;
    position[0] = WROOK;
}

// Room for eight results of odd depth.
constexpr u64 RegisterBudget = (u64)(8 * RegisterBytesPerEntry / 0.73) + 1;

// True when the register took the ".cspdb" file.
bool Load(TChessboardRegister<bool>& reg, const u8* root)
{
    reg.SetMemoryBudget(RegisterBudget);
    try {
        reg.SetPositionAndLoad(root);
        return true;
    } catch (const std::string& text) {
        FUZZ_CHECK(!text.empty());
        FUZZ_CHECK(reg.bPruneImpliedEntries == 1);
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (size < 2) return 0;
    const size_t split = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
    u8 root[64];
    Root(root);
    ClearFuzzFolder();
    std::filesystem::path cspdb, cpdb;
    {
        TChessboardRegister<bool> names;
        names.SetMemoryBudget(1 << 20);
        names.SetPositionAndLoad(root);
        cspdb = ToRegisterFilePath(names.SolvedFileName);
        cpdb = ToRegisterFilePath(names.SummaryFileName);
    }
    WriteFuzzFile(cspdb, FuzzBytes(data + 2, split));
    WriteFuzzFile(cpdb, FuzzBytes(data + 2 + split, size - 2 - split));

    TChessboardRegister<bool> first;
    const bool solved = Load(first, root);
    const bool summary = first.LoadCpdbFile();
    if (!summary) FUZZ_CHECK(first.SummaryMoves.empty());
    if (solved) {
        FUZZ_CHECK(first.SaveSolvedProblemFile());
        TChessboardRegister<bool> second;
        FUZZ_CHECK(Load(second, root));
        FUZZ_CHECK(second.GetElementsCount() <= first.GetElementsCount());
        FUZZ_CHECK(second.SaveSolvedProblemFile());
        const std::string saved = ReadFuzzFile(cspdb);
        TChessboardRegister<bool> third;
        FUZZ_CHECK(Load(third, root));
        FUZZ_CHECK(third.GetElementsCount() == second.GetElementsCount());
        FUZZ_CHECK(third.SaveSolvedProblemFile());
        FUZZ_CHECK(ReadFuzzFile(cspdb) == saved);
    }
    if (summary) {
        FUZZ_CHECK(first.SaveCpdbFile());
        const std::string saved = ReadFuzzFile(cpdb);
        TChessboardRegister<bool> third;
        third.SetMemoryBudget(1 << 20);
        std::filesystem::remove(cspdb);
        third.SetPositionAndLoad(root);
        FUZZ_CHECK(third.LoadCpdbFile());
        // The key moves are kept only with a complete result (a summary read with moves but without the mark
        // is written without them).
        TSolvedProblemSummary expected = first.Summary;
        std::vector<u32> moves = first.SummaryMoves;
        if (expected.HasCompleteResult != 1) moves.clear();
        expected.CompleteMoveCount = (u32)moves.size();
        FUZZ_CHECK(std::memcmp(&third.Summary, &expected, sizeof expected) == 0);
        FUZZ_CHECK(third.SummaryMoves == moves);
        FUZZ_CHECK(third.SaveCpdbFile());
        FUZZ_CHECK(ReadFuzzFile(cpdb) == saved);
    }
    return 0;
}
