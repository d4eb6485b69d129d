/*
 * Packs endgame tables, checks them against their successors and measures how fast each storage
 * form can be read. Commands that look values up do so through a register that is put in the
 * global pointer for a limited scope, and they pick the table by the material of a sample board.
 * The check adds a second opinion: a search that runs with the register detached. The benchmark
 * makes its own tables in a temporary folder, reads the same sample boards from each form and
 * removes the folder at the end.
 */
#include "bench/PrecalcTools.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/LzwSortedEncoder.h"
#include "bench/PrecalcGenerator.h"
#include "bench/SolveCommands.h"
#include "core/Chessboard.h"
#include "platform/EngineSettings.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PositionType.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PrecalcPacking.h"
#include "globalregister/PrecalcVerification.h"
#include "globalregister/Lz4eBucketContainer.h"
#include "globalregister/SimpleRandomAccessPacking.h"

namespace fs = std::filesystem;

namespace {

// The search runs without the precalculated data: the data under check must not vouch for themselves.
std::string SearchResult(const TChessboard& board, int moves)
{
    // Puts the register back on every way out, including the early return below and an exception.
    struct TDetached {
        TGlobalRegister* Saved = GlobalRegisterInstance;
        ~TDetached() { GlobalRegisterInstance = Saved; }
    } detached;
    GlobalRegisterInstance = nullptr;
    char fen[TChessboard::FenBufferSize];
    board.WriteFENChars(fen, false, 1);
    TFenProblem problem;
    std::string error;
    // This text is neither "mate" nor "nomate", so a position that can't be set up confirms
    // nothing.
    if (!problem.SetUp(fen, moves, error)) return "error";
    return SolveProblemForBench(problem.Problem(), TSolveRunOptions{}).Result;
}

fs::path PlainFile(const fs::path& folder, const std::string& type)
{
    return folder / "Precalc" / (PosTypeToFileStem(type) + ".precalc");
}

// A register over the folder for the length of a command.
class TRegisterOver {
public:
    // Only one may live at a time: the destructor sets the global pointer to null, not to an
    // earlier register.
    explicit TRegisterOver(const fs::path& folder, bool onDisk)
    {
        EngineSettings.ProgramFolder = fs::absolute(folder).wstring();
        EngineSettings.GlobalRegisterForceDiskAccess = onDisk;
        // A quota of 0 becomes 1 GiB (1,073,741,824 bytes); one that is already set is kept.
        if (EngineSettings.PrecalcMemoryQuotaBytes.load() == 0) EngineSettings.PrecalcMemoryQuotaBytes = 1ull << 30;
        GlobalRegisterInstance = &m_Register;
    }
    ~TRegisterOver()
    {
        // The buffers go while the register is still alive and installed; the member itself is
        // destroyed after this body.
        ReleaseGlobalRegisterBuffers(m_Register, false);
        GlobalRegisterInstance = nullptr;
    }

private:
    TGlobalRegister m_Register;
};

// Boards of the type's first positions, for look-ups.
std::vector<TChessboard> SampleBoards(const std::string& type, size_t count)
{
    const TGlobalSubregister shape(PosTypeToMaterialKey(type));
    std::vector<TChessboard> boards;
    // The fixed seed draws the same boards in every run, so rates from different runs rest on the
    // same look-ups.
    std::mt19937_64 random(17);
    TChessboard board;
    board.InitEmpty(false);
    while (boards.size() < count) {
        // Gives 1 to count - 1, leaving out index 0, which holds no position. With 10 indexes, a
        // remainder of 0 to 8 becomes 1 to 9.
        const u64 index = 1 + random() % (shape.GetIndexCount() - 1);
        // Indexes that yield no usable board are drawn again until the count is reached. Boards
        // may repeat, so a small type can still fill a large sample.
        if (!IndexToBoard(shape, index, board) || !board.RecomputeFromSquares(false)) continue;
        boards.push_back(board);
    }
    return boards;
}

// All boards must have the same material and there must be at least one, because the first selects
// the table for the rest. A rate of 0 means that no table was found.
double LookupsPerSecond(const std::vector<TChessboard>& boards, u64& checksum)
{
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(boards.front());
    if (!sub) return 0;
    const auto start = std::chrono::steady_clock::now();
    // Adding up the results, which are printed in the end, keeps the compiler from dropping
    // look-ups whose values nobody uses.
    for (const TChessboard& b : boards) checksum += IsMateByIndex(sub, b);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ReleaseGlobalSubregister(sub);
    // The lower bound of a nanosecond prevents a division by zero.
    return boards.size() / std::max(seconds, 1e-9);
}

double PerSecond(size_t count, std::chrono::steady_clock::time_point start)
{
    return count / std::max(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1e-9);
}

// The run-length "simple" packing (held in memory, as the look-up reads it) and the LZ4e bucket container
// of one plain table: sizes, ratios and look-ups per second of the same boards. Empty on failure.
std::string MeasureOtherPackings(const std::string& type, const fs::path& plainPath, const std::vector<TChessboard>& boards, u64& checksum)
{
    char line[256];
    std::ifstream in(plainPath, std::ios::binary);
    const std::vector<u8> table((std::istreambuf_iterator<char>(in)), {});
    std::vector<u8> image;
    const fs::path simplePath = plainPath.string() + ".simple";
    // The flag selects the name of the LZ4e container here; the LZW container is named with true.
    // Both can therefore lie beside the same plain file.
    const fs::path lz4Path = BuildPackedFileName(plainPath, false);
    std::FILE* source = std::fopen(plainPath.string().c_str(), "rb");
    // A file that could not be opened counts as a failed packing, and the source is closed before
    // the result is tested.
    const bool packed = source && PackLz4eBuckets(lz4Path, source, table.size(), 0);
    if (source) std::fclose(source);
    if (!packed || !BuildSimpleRandomAccessImage(table.data(), table.size(), image) ||
        !WriteCompressedDataFile(image.data(), image.size(), simplePath))
        return {};
    // Built by hand, not loaded through the register, so that the look-up reads exactly this
    // image. Data, sizes and packing kind must all be set before the first look-up. The
    // subregister owns the buffer and frees it.
    TGlobalSubregister simple(PosTypeToMaterialKey(type));
    simple.m_pData.reset(new u8[image.size()]);
    std::copy(image.begin(), image.end(), simple.m_pData.get());
    simple.m_uDataSize = image.size();
    simple.m_uPackedSize = (u32)image.size();
    simple.m_nPackingKind = 1;
    auto start = std::chrono::steady_clock::now();
    for (const TChessboard& b : boards) checksum += IsMateByIndex(&simple, b);
    const double simpleRate = PerSecond(boards.size(), start);
    TLz4eBucketReader reader;
    std::string error;
    if (!reader.Open(lz4Path, error)) return {};
    start = std::chrono::steady_clock::now();
    for (const TChessboard& b : boards) {
        // Starting from 0 lets a failed read add nothing to the checksum.
        u8 value = 0;
        // The subregister serves here only as the description of the type from which the index is
        // computed; the value comes from the container.
        reader.ReadByte(GetPositionIndexOfType(simple, b), value);
        checksum += value;
    }
    const double lz4Rate = PerSecond(boards.size(), start);
    const u64 simpleSize = fs::file_size(simplePath), lz4Size = fs::file_size(lz4Path);
    // Ratios are relative to the plain table: 1,000 bytes packed into 250 print as 25.00%.
    std::snprintf(line, sizeof line, "%-5s %12llu %6.2f%% %14.0f %12llu %6.2f%% %14.0f\n", type.c_str(), (unsigned long long)simpleSize,
                  100.0 * simpleSize / table.size(), simpleRate, (unsigned long long)lz4Size, 100.0 * lz4Size / table.size(), lz4Rate);
    return line;
}

} // namespace

// Confirms an exact mate length, not just a mate. For moves 3 the search must find a mate in 3 and
// none in 2; for moves 1 the first search is enough.
bool ConfirmPrecalcValueBySearch(const TChessboard& board, i16 moves, i16 storedMoves)
{
    if (moves < 0) return false;
    // A search of limited length can't prove that there is never a mate, so 0 is confirmed only by
    // refuting the stored length: with 4 stored, there must be no mate in 4. If nothing was stored
    // either, there is nothing to refute and the answer is false.
    if (moves == 0) return storedMoves > 0 && SearchResult(board, storedMoves) == "nomate";
    if (SearchResult(board, moves) != "mate") return false;
    return moves == 1 || SearchResult(board, moves - 1) == "nomate";
}

int RunPackPrecalcCommand(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kvbench pack-precalc <folder> <type>...   (plain files in <folder>/Precalc)\n");
        return 2;
    }
    // Stops at the first type that fails; containers written for earlier types stay.
    for (int i = 1; i < argc; ++i) {
        const TGlobalSubregister shape(PosTypeToMaterialKey(argv[i]));
        const fs::path plain = PlainFile(argv[0], argv[i]);
        std::string error;
        if (!PackPrecalcFileLzw(shape, plain, error)) {
            std::fprintf(stderr, "kvbench pack-precalc: %s\n", error.c_str());
            return 1;
        }
        const fs::path packed = BuildPackedFileName(plain, true);
        std::printf("%s: %llu -> %llu bytes -> %s\n", argv[i], (unsigned long long)fs::file_size(plain),
                    (unsigned long long)fs::file_size(packed), packed.string().c_str());
    }
    return 0;
}

int RunVerifyPrecalcCommand(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kvbench verify-precalc <folder> <type> [--fix] [--step N]\n");
        return 2;
    }
    TPrecalcVerificationOptions options;
    for (int i = 2; i < argc; ++i) {
        // A step without a number after it falls through to the last branch and ends the command,
        // like an unknown option.
        if (std::strcmp(argv[i], "--fix") == 0) options.bFix = true;
        else if (std::strcmp(argv[i], "--step") == 0 && i + 1 < argc) options.Step = std::strtoull(argv[++i], nullptr, 10);
        else return 2;
    }
    // Must outlive the subregister taken from it below, which is released before this goes out of
    // scope.
    TRegisterOver over(argv[0], false);
    // Set before the verification starts, so that it can ask the search about a value.
    ConfirmPrecalcValueHook = ConfirmPrecalcValueBySearch;
    // One board is enough, since only its material is needed to find the table.
    const std::vector<TChessboard> boards = SampleBoards(argv[1], 1);
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(boards.front());
    if (!sub) {
        std::fprintf(stderr, "kvbench verify-precalc: no data for %s\n", argv[1]);
        return 1;
    }
    const TPrecalcVerificationReport report = VerifyPrecalculatedData(*sub, options);
    for (const TPrecalcFault& f : report.Faults)
        std::printf("index %llu: stored %d, successors give %d%s  %s\n", (unsigned long long)f.Index, f.Stored, f.Computed,
                    options.bFix ? (f.Fixed ? " (fixed)" : " (not fixed)") : "", f.Fen.c_str());
    // The joined text is a temporary that lives until the end of this statement, so its pointer is
    // valid during the call but must not be stored.
    std::printf("%s: %llu positions checked, %zu faults%s\n", argv[1], (unsigned long long)report.Checked, report.Faults.size(),
                report.Error.empty() ? "" : (", ended: " + report.Error).c_str());
    ReleaseGlobalSubregister(sub);
    // The exit code tells whether the check ran to its end. Faults alone leave it at 0 and show
    // only in the output.
    return report.Error.empty() ? 0 : 1;
}

int RunPackedBenchCommand(int argc, char** argv)
{
    std::vector<std::string> types;
    for (int i = 0; i < argc; ++i) types.push_back(argv[i]);
    if (types.empty()) types = {"Q", "R", "N", "QR"};
    // The random suffix keeps runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("kvbench-packed-" + std::to_string(std::random_device{}()));
    TPrecalcGenerator generator;
    std::printf("%-5s %12s %12s %7s %14s %14s %14s\n", "type", "plain B", "packed B", "ratio", "plain/s", "packed mem/s", "packed disk/s");
    u64 checksum = 0;
    std::string others;
    for (const std::string& type : types) {
        std::string error;
        // The order matters: the plain file is written from the generated table, and the packer
        // reads that file.
        if (!generator.Generate(type, error) || !generator.WritePlainFile(type, PlainFile(folder, type), error) ||
            !PackPrecalcFileLzw(TGlobalSubregister(PosTypeToMaterialKey(type)), PlainFile(folder, type), error)) {
            std::fprintf(stderr, "kvbench bench-packed: %s\n", error.c_str());
            return 1;
        }
        const u64 plainSize = fs::file_size(PlainFile(folder, type));
        const u64 packedSize = fs::file_size(BuildPackedFileName(PlainFile(folder, type), true));
        const std::vector<TChessboard> boards = SampleBoards(type, 200000);
        double plain = 0, packedMemory = 0, packedDisk = 0;
        // Has to run before the plain file is renamed below, because it reads that file.
        const std::string other = MeasureOtherPackings(type, PlainFile(folder, type), boards, checksum);
        if (other.empty()) {
            std::fprintf(stderr, "kvbench bench-packed: the simple or LZ4e packing of %s failed\n", type.c_str());
            return 1;
        }
        // Collected here and printed after the loop, so that these rows don't mix with the first
        // table's.
        others += other;
        {
            TRegisterOver over(folder, false);
            plain = LookupsPerSecond(boards, checksum);
        }
        // Moved aside so that the next two registers can find only packed data. Each measurement
        // has a register of its own, so nothing loaded for one form serves the next.
        fs::rename(PlainFile(folder, type), PlainFile(folder, type).string() + ".aside");
        {
            TRegisterOver over(folder, false);
            packedMemory = LookupsPerSecond(boards, checksum);
        }
        {
            TRegisterOver over(folder, true);
            // Disk access gets only the first 20,000 boards; being a rate, the result still
            // compares with the others. The sample must never be smaller than that.
            packedDisk = LookupsPerSecond(std::vector<TChessboard>(boards.begin(), boards.begin() + 20000), checksum);
        }
        std::printf("%-5s %12llu %12llu %6.2f%% %14.0f %14.0f %14.0f\n", type.c_str(), (unsigned long long)plainSize,
                    (unsigned long long)packedSize, 100.0 * packedSize / plainSize, plain, packedMemory, packedDisk);
    }
    std::printf("\n%-5s %12s %7s %14s %12s %7s %14s\n", "type", "simple B", "ratio", "simple mem/s", "lz4e B", "ratio", "lz4e cached/s");
    std::printf("%s", others.c_str());
    // The LZW encoder's look-up: the program's pairs of (prefix code, symbol) against strings sorted over a
    // string area and found by binary search (the same codes), on each type's table.
    std::printf("\n%-5s %16s %16s %8s\n", "type", "pairs MB/s", "sorted MB/s", "same");
    for (const std::string& type : types) {
        const TGeneratedTable* table = generator.Find(type);
        if (!table) continue;
        // Works on the tables the generator still holds, so the files don't matter here. Each
        // encoder's time is the best of five rounds.
        const TLzwEncoderTimes times = MeasureLzwEncoders(table->White, 5);
        // One entry is one byte, so 2,000,000 entries are 2 MB, and coding them in 0.5 s prints as
        // 4.0 MB/s.
        const double mb = table->White.size() / 1e6;
        std::printf("%-5s %16.1f %16.1f %8s\n", type.c_str(), mb / times.Program, mb / times.Sorted, times.Same ? "yes" : "NO");
    }
    std::printf("checksum %llu\n", (unsigned long long)checksum);
    std::error_code ignored;
    // With an error code passed in, a file that can't be deleted doesn't turn a finished benchmark
    // into a failure.
    fs::remove_all(folder, ignored);
    return 0;
}
