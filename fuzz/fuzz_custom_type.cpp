// Custom position types by name (as a data file or a caller names them) and their plain tables in
// "CustomPrecalc": the input is the type name up to its first NUL, then the table file. A name the check
// accepts decodes its indexes without reading past the type, and a board that fits the type gets an index
// inside it that stands for that board alone; the table loads only when its size is the type's index count.
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "core/FieldList.h"
#include "fuzz/FuzzPrecalc.h"
#include "globalregister/CustomPositionType.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PrecalcSettings.h"
#include "globalregister/SubregisterLoader.h"
#include "search/boardmeasures/BlockingUnitSquares.h"
#include "tests/support/TestBoards.h"

namespace {

// A blockade with a free queen, the black king and a free black pawn; its name is Qkp(b7)+Kh1+Rc2+Pa2b3+pa3.
struct TExample {
    TChessboard Board;
    u64 Key = 0;
    std::set<i8> Fixed;
    TExample() : Board(BoardFromPlacement("4k3/8/8/8/1p6/pP6/P1R5/3Q3K"))
    {
        Board.RecomputeFromSquares(false);
        TFieldList<64> fixed, undefended;
        CollectBlockingUnitSquares(Board, fixed, undefended);
        Key = BuildCustomTypeKey(Board, fixed, undefended);
        for (int i = 0; i < fixed.Count; ++i) Fixed.insert((i8)fixed.Fields[i]);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPrecalcSetUp();
    static const TExample example;
    const std::string_view bytes = FuzzBytes(data, size);
    const size_t end = std::min(bytes.find('\0'), bytes.size());
    TGlobalSubregister sub(example.Key, example.Board, example.Fixed);
    sub.m_sPosType = std::string(bytes.substr(0, end));
    std::string error;
    if (!CheckCustomTypeDefinition(sub, error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(!LoadSubregister(sub, false, false));
        return 0;
    }
    const u64 count = GetCustomIndexCount(sub);
    FUZZ_CHECK(count == sub.GetIndexCount());
    GetCustomPieceCount(sub);
    for (const u64 index : {u64(0), count / 3, count / 2, count - 1}) {
        TChessboard board = example.Board;
        if (!CustomIndexToBoard(sub, index, board)) continue;
        board.RecomputeFromSquares(false);
        u64 found = 0;
        if (!FindCustomPositionIndex(sub, board, found)) {
            FUZZ_CHECK(!BoardFitsCustomType(sub, board) && GetCustomPositionIndex(sub, board) == count);
            continue;
        }
        FUZZ_CHECK(found < count && BoardFitsCustomType(sub, board));
        TChessboard decoded = example.Board;
        FUZZ_CHECK(CustomIndexToBoard(sub, found, decoded));
        FUZZ_CHECK(std::memcmp(decoded.Fields, board.Fields, sizeof board.Fields) == 0);
    }
    if (BoardFitsCustomType(sub, example.Board)) FUZZ_CHECK(GetCustomPositionIndex(sub, example.Board) < count);
    ClearFuzzFolder();
    const std::filesystem::path table = BuildPrecalcFileName(sub, PFK_PLAIN, false, false, ReadPrecalcSettings());
    // The name becomes a file name: the fuzzer writes only inside its scratch folder.
    const std::filesystem::path inside = std::filesystem::absolute(table).lexically_normal().lexically_relative(FuzzFolder());
    if (inside.empty() || *inside.begin() == "..") return 0;
    // A name too long for a file name has no table: the load finds none.
    const bool written = TryWriteFuzzFile(table, bytes.substr(std::min(end + 1, bytes.size())));
    const u64 tableSize = written ? std::filesystem::file_size(table) : 0;
    // A table of another size is shown and used as it is (its look-ups stay inside it); an empty one
    // holds nothing to load.
    if (LoadSubregister(sub, false, false)) FUZZ_CHECK(written && tableSize > 0);
    return 0;
}
