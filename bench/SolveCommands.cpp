#include "bench/SolveCommands.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#define KV_DUP _dup
#define KV_DUP2 _dup2
#define KV_CLOSE _close
#else
#include <unistd.h>
#define KV_DUP dup
#define KV_DUP2 dup2
#define KV_CLOSE close
#endif

#include "platform/Files.h"
#include "platform/Options.h"
#include "bench/BenchPosition.h"
#include "core/ChessException.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemHeader.h"
#include "problems/ProblemMap.h"
#include "globalregister/GlobalRegister.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/nodes/Scheduler.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/driver/SolveProblem.h"
#include "searchthreads/MultithreadedSolve.h"
#include "solving/dialogs/OptionsDialogLogic.h"

namespace {

constexpr const char* OnlyMateProblemsText = "Only mate problems (type=1) supported currently.";

std::string KeyText(const TChessboard& board, const TMove& m)
{
    const u8 figure = board.Fields[m.From];
    const bool enPassant = FigureType(figure) == FT_PAWN && SquareFile(m.From) != SquareFile(m.To);
    char text[8];
    Move2String(m, text, figure, board.Fields[m.To] != EMPTY || enPassant);
    return text;
}

// With a precalculated-data folder (the one given, else kvbench's own when its "Precalc" exists): a global
// register of the run over that folder's "Precalc", with the tables read into memory.
class TPrecalcForBench {
public:
    explicit TPrecalcForBench(const TSolveRunOptions& options)
    {
        const std::filesystem::path folder = ChoosePrecalcFolder(options, GetExecutableFolder());
        if (folder.empty()) return;
        EngineSettings.ProgramFolder = std::filesystem::absolute(folder).wstring();
        EngineSettings.GlobalRegisterForceDiskAccess = false;
        m_Register = std::make_unique<TGlobalRegister>();
        GlobalRegisterInstance = m_Register.get();
    }
    ~TPrecalcForBench()
    {
        if (m_Register) GlobalRegisterInstance = nullptr;
    }

private:
    std::unique_ptr<TGlobalRegister> m_Register;
};

bool ParseThreads(const char* text, int& threads)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || value < 1 || value > 4096) return false;
    threads = (int)value;
    return true;
}

bool ParseNodesPerMillisecond(const char* text, u64& nodes)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (!end || *end || end == text || value < 1) return false;
    nodes = value;
    return true;
}

// The solve clock of --node-clock: the problem's node count over the nodes per millisecond.
u64 NodesPerMillisecondOfClock = 1;
u64 NodeClock(const TProblemContext& problem) { return problem.NodeCounter.load(std::memory_order_relaxed) / NodesPerMillisecondOfClock; }

// Seconds, decimals allowed; at most a day.
bool ParseTimeLimit(const char* text, double& seconds)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (!end || *end || end == text || !std::isfinite(value) || value <= 0 || value > 86400) return false;
    seconds = value;
    return true;
}

bool ParseMultithreadingLevels(const char* text, int& levels)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || end == text || value < 1 || value > kMaxMultithreadingLevels) return false;
    levels = (int)value;
    return true;
}

// Where a solve's nodes go, phase by phase: the hook runs as a phase starts and books the nodes counted
// since the last start to the phase that ran meanwhile. The phases that start inside a pass again and again
// (the quicker-mate analysis, the tablebase) are booked to the pass; a trial search's nodes go to it, and
// what the choice does after one until the next starts too: the figures tell where the work lies.
struct TPhaseNodeBook {
    TChessboard* Root = nullptr;
    TSolvePhase Current = TSolvePhase::None;
    u64 Mark = 0;
    // Signed: the quicker-mate analyses take their nodes back from the shared counter, so with several
    // threads a phase of one worker can end below its start when another worker's analysis ends meanwhile.
    i64 Nodes[(size_t)TSolvePhase::Count] = {};
    u32 Passes = 0;
    // The nodes and milliseconds of each pass over the first moves, in their order: which relaxation step or
    // the exact pass the heuristic passes' total hides. The time shows the passes whose searches count no nodes
    // (FindForcedMate's).
    std::vector<i64> PassNodes;
    std::vector<u64> PassMicroseconds;
    // The heuristics and their parameters each pass starts with (hexadecimal) and, for a FindForcedMate pass,
    // its threat level.
    std::vector<std::string> PassHeuristics;
    std::chrono::steady_clock::time_point MarkTime = std::chrono::steady_clock::now();
    bool FirstPassSeen = false;
    std::string FirstPassHeuristics;
};
TPhaseNodeBook PhaseNodeBook;

bool IsPassPhase(TSolvePhase phase)
{
    return phase == TSolvePhase::HeuristicPass || phase == TSolvePhase::ForcedMate || phase == TSolvePhase::ExactPass;
}

// The workers of a solve on several threads start their phases each on its own: the book takes one start
// at a time. With several threads the phases of all workers interleave in it, so its figures are exact for
// one thread only.
std::mutex PhaseNodeBookLock;

void BookPhaseNodes(TProblemContext& problem, TSolvePhase phase)
{
    TPhaseNodeBook& book = PhaseNodeBook;
    if (phase == TSolvePhase::QuickerMate || phase == TSolvePhase::Tablebase) return;
    std::lock_guard<std::mutex> guard(PhaseNodeBookLock);
    const u64 now = problem.NodeCounter.load();
    const auto nowTime = std::chrono::steady_clock::now();
    const i64 booked = (i64)(now - book.Mark);
    book.Nodes[(size_t)book.Current] += booked;
    if (IsPassPhase(book.Current) && !book.PassNodes.empty()) {
        book.PassNodes.back() += booked;
        book.PassMicroseconds.back() += (u64)std::chrono::duration_cast<std::chrono::microseconds>(nowTime - book.MarkTime).count();
    }
    book.Mark = now;
    book.MarkTime = nowTime;
    const bool pass = IsPassPhase(phase);
    const TSolvePhase previous = book.Current;
    book.Current = phase;
    if (!pass || previous == phase) return;
    ++book.Passes;
    book.PassNodes.push_back(0);
    book.PassMicroseconds.push_back(0);
    if (book.Root) {
        char tag[48];
        const u32 passHeur = book.Root->Heur;
        const unsigned params = (unsigned)book.Root->HeurParams;
        if (passHeur & SH_FINDFORCEDMATE)
            std::snprintf(tag, sizeof tag, "%x:%x@L%u", (unsigned)passHeur, params, (unsigned)book.Root->PlyStack->SearchState.Data.FFMThreatLevel);
        else
            std::snprintf(tag, sizeof tag, "%x:%x", (unsigned)passHeur, params);
        book.PassHeuristics.push_back(tag);
    }
    if (book.FirstPassSeen || !book.Root) return;
    book.FirstPassSeen = true;
    const u32 heur = book.Root->Heur;
    for (u32 bit = 1; bit != 0; bit <<= 1) {
        if (!(heur & bit)) continue;
        const char* name = GetSpecialHeuristicName(bit);
        if (!book.FirstPassHeuristics.empty()) book.FirstPassHeuristics += ",";
        book.FirstPassHeuristics += name ? name : "?";
    }
    if (book.FirstPassHeuristics.empty()) book.FirstPassHeuristics = "-";
}

std::string FormatPhaseNodes(TProblemContext& problem)
{
    BookPhaseNodes(problem, TSolvePhase::None);
    std::string text = " phases";
    for (size_t i = 0; i < (size_t)TSolvePhase::Count; ++i)
        if (PhaseNodeBook.Nodes[i]) text += std::string(" ") + SolvePhaseName((TSolvePhase)i) + "=" + std::to_string(PhaseNodeBook.Nodes[i]);
    text += " passes " + std::to_string(PhaseNodeBook.Passes);
    text += " first-pass " + (PhaseNodeBook.FirstPassSeen ? PhaseNodeBook.FirstPassHeuristics : std::string("-"));
    text += " pass-nodes ";
    for (size_t i = 0; i < PhaseNodeBook.PassNodes.size(); ++i) {
        if (i) text += "/";
        text += std::to_string(PhaseNodeBook.PassNodes[i]);
    }
    if (PhaseNodeBook.PassNodes.empty()) text += "-";
    text += " pass-ms ";
    const std::vector<u64>& micros = PhaseNodeBook.PassMicroseconds;
    for (size_t i = 0; i < micros.size(); ++i) {
        if (i) text += "/";
        text += std::to_string(micros[i] / 1000);
    }
    if (micros.empty()) text += "-";
    text += " pass-heur ";
    for (size_t i = 0; i < PhaseNodeBook.PassHeuristics.size(); ++i) text += (i ? "/" : "") + PhaseNodeBook.PassHeuristics[i];
    if (PhaseNodeBook.PassHeuristics.empty()) text += "-";
    return text;
}

bool ParseSchedulerLevels(const char* text, int& levels)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || end == text || value < 0 || value > 9) return false;
    levels = (int)value;
    return true;
}

// --move-share N: still read, so that older scripts run; a one-thread solve searches every move of a node to its
// end before the next one, and the number changes nothing.
bool ParseMoveShare(const char* text)
{
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end && !*end && end != text && value >= 0 && value <= 1000000000;
}

// --checking-line N: the most moves the checking-line search of the first moves may make (0: no such search).
bool ParseCheckingLineNodes(const char* text)
{
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (!end || *end || end == text || value < 0 || value > 4000000000LL) return false;
    EngineSettings.CheckingLineNodes = (uint32_t)value;
    return true;
}

// Reads [--all] [--safe] [--threads N] [--levels L] [--scheduler LEVELS] [--precalc FOLDER | --no-precalc]
// [--heuristics NAMES] [--no-heuristics] [--no-quicker-mate] [--phases]
// [--node-clock N] [--offline] [--log-moves] [--time-limit SECONDS] [--node-limit N] [--move-share POLLS] [--checking-line MOVES] from argv[first..argc); false on anything else (an unknown
// heuristic name and too many threads are reported on the standard error). --threads N solves with the thread
// settings of a machine of N cores, whatever the order of the options; --levels L replaces their levels.
bool ParseSolveOptions(int argc, char** argv, int first, TSolveRunOptions& options)
{
    int cores = 0, levels = 0;
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--heuristics") == 0 && i + 1 < argc) {
            std::string error;
            if (!ParseHeuristicNames(argv[++i], options.ForcedHeuristics, error)) {
                std::fprintf(stderr, "kvbench: %s\n", error.c_str());
                return false;
            }
            continue;
        }
        if (std::strcmp(argv[i], "--all") == 0) {
            options.bAllSolutions = true;
        } else if (std::strcmp(argv[i], "--no-heuristics") == 0) {
            options.bNoHeuristics = true;
        } else if (std::strcmp(argv[i], "--no-quicker-mate") == 0) {
            options.bNoQuickerMate = true;
        } else if (std::strcmp(argv[i], "--phases") == 0) {
            options.bPhaseNodes = true;
        } else if (std::strcmp(argv[i], "--safe") == 0) {
            options.bSafeMode = true;
        } else if (std::strcmp(argv[i], "--offline") == 0) {
            EngineSettings.LichessLevels = -1;
        } else if (std::strcmp(argv[i], "--log-moves") == 0) {
            EngineSettings.LogMoves = true;
        } else if (std::strcmp(argv[i], "--precalc") == 0 && i + 1 < argc && !options.bNoPrecalc) {
            options.PrecalcFolder = argv[++i];
        } else if (std::strcmp(argv[i], "--no-precalc") == 0 && options.PrecalcFolder.empty()) {
            options.bNoPrecalc = true;
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc && ParseThreads(argv[i + 1], cores)) {
            ++i;
        } else if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc && ParseMultithreadingLevels(argv[i + 1], levels)) {
            ++i;
        } else if (std::strcmp(argv[i], "--node-clock") == 0 && i + 1 < argc &&
                   ParseNodesPerMillisecond(argv[i + 1], options.NodesPerMillisecond)) {
            ++i;
        } else if (std::strcmp(argv[i], "--scheduler") == 0 && i + 1 < argc &&
                   ParseSchedulerLevels(argv[i + 1], options.SchedulerLevels)) {
            ++i;
        } else if (std::strcmp(argv[i], "--time-limit") == 0 && i + 1 < argc && ParseTimeLimit(argv[i + 1], options.TimeLimitSeconds)) {
            ++i;
        } else if (std::strcmp(argv[i], "--node-limit") == 0 && i + 1 < argc &&
                   ParseNodesPerMillisecond(argv[i + 1], options.NodeLimit)) {
            ++i;
        } else if (std::strcmp(argv[i], "--move-share") == 0 && i + 1 < argc && ParseMoveShare(argv[i + 1])) {
            ++i;
        } else if (std::strcmp(argv[i], "--checking-line") == 0 && i + 1 < argc && ParseCheckingLineNodes(argv[i + 1])) {
            ++i;
        } else {
            return false;
        }
    }
    // A named folder is the one that holds "Precalc" (the program's folder), not the tables' folder itself: a
    // run that would quietly solve without the tables it was asked for is refused.
    if (!options.PrecalcFolder.empty() && !DoesFolderExist(std::filesystem::path(options.PrecalcFolder) / "Precalc")) {
        std::fprintf(stderr, "kvbench: no \"Precalc\" folder in %s\n", options.PrecalcFolder.c_str());
        return false;
    }
    if (cores) UseThreadSettingsOfMachine(options, cores);
    if (levels) options.Levels = levels;
    if (options.Threads > 1 && !IsThreadBudgetAcceptable((uint64_t)options.Threads, (unsigned)options.Levels)) {
        std::fprintf(stderr, "kvbench: %d threads per level on %d levels are too many threads\n", options.Threads, options.Levels);
        return false;
    }
    return true;
}

} // namespace

std::filesystem::path ChoosePrecalcFolder(const TSolveRunOptions& options, const std::filesystem::path& ownFolder)
{
    if (options.bNoPrecalc) return {};
    if (!options.PrecalcFolder.empty()) return options.PrecalcFolder;
    if (ownFolder.empty() || !DoesFolderExist(ownFolder / "Precalc")) return {};
    return ownFolder;
}

void UseThreadSettingsOfMachine(TSolveRunOptions& options, int cores)
{
    // The options' levels stand for the file's (kvbench reads no options file: the default, 1).
    const TThreadSettings settings = DeriveThreadSettings((uint64_t)cores, (uint64_t)cores, EngineSettings.MultithreadingLevels.load());
    options.Threads = (int)settings.threadsPerLevel;
    options.Levels = settings.levels;
}

bool ParseHeuristicNames(const std::string& text, u32& heuristics, std::string& error)
{
    heuristics = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const i32 bit = name.empty() || name == "..." ? -1 : FindSpecialHeuristicByName(name.c_str());
        if (bit == -1) {
            error = "unknown special heuristic \"" + name + "\"";
            return false;
        }
        heuristics |= (u32)bit;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

namespace {

TSolveRunReport ErrorReport(const TProblemContext& problem, const std::string& text)
{
    TSolveRunReport report;
    report.Id = problem.Id;
    report.Moves = (problem.Plies + 1) / 2;
    report.Result = "error";
    report.Error = text;
    return report;
}

// The problem-file reader announces every problem it reads on the standard output; while it reads,
// those lines go to the standard error so that the output keeps one line per problem.
class TStdoutToStderr {
public:
    TStdoutToStderr()
    {
        std::fflush(stdout);
        m_Saved = KV_DUP(1);
        if (m_Saved >= 0) KV_DUP2(2, 1);
    }
    ~TStdoutToStderr()
    {
        std::fflush(stdout);
        if (m_Saved < 0) return;
        KV_DUP2(m_Saved, 1);
        KV_CLOSE(m_Saved);
    }
    TStdoutToStderr(const TStdoutToStderr&) = delete;
    TStdoutToStderr& operator=(const TStdoutToStderr&) = delete;

private:
    int m_Saved = -1;
};

// Holds a key-move ring for an all-solutions solve and gives it back.
class TRingHolder {
public:
    TRingHolder(TProblemContext& problem, bool all) : m_Problem(problem), m_Ring(all ? AcquireKeyMoveRing() : nullptr)
    {
        m_Problem.FoundKeyMoveBuffer = m_Ring;
    }
    ~TRingHolder()
    {
        m_Problem.FoundKeyMoveBuffer = nullptr;
        ReleaseKeyMoveRing(m_Ring);
    }

private:
    TProblemContext& m_Problem;
    TKeyMoveRing* m_Ring;
};

// The stop of --time-limit: a thread that, at the limit after the solve's start, records the phase in force
// and requests the stop that the window's Stop command sends; it ends early when the solve ends first.
class TStopWatcher {
public:
    using TClock = std::chrono::steady_clock;

    TStopWatcher(TProblemContext& problem, TClock::time_point start, double seconds, u64 nodeLimit)
        : m_Problem(problem), m_NodeLimit(nodeLimit)
    {
        if (seconds <= 0 && nodeLimit == 0) return;
        const TClock::time_point deadline =
            seconds > 0 ? start + std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(seconds))
                        : TClock::time_point::max();
        m_Thread = std::thread([this, deadline] { Watch(deadline); });
    }
    ~TStopWatcher() { End(); }
    TStopWatcher(const TStopWatcher&) = delete;
    TStopWatcher& operator=(const TStopWatcher&) = delete;

    // The solve has ended: the watcher leaves (without a stop when the limit has not come yet).
    void End()
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Ended = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable()) m_Thread.join();
    }
    bool Fired() const { return m_Fired; }
    TClock::time_point FiredAt() const { return m_FiredAt; }
    TSolvePhase Phase() const { return m_Phase; }

private:
    void Watch(TClock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (m_NodeLimit == 0) {
            if (m_Wake.wait_until(lock, deadline, [this] { return m_Ended; })) return;
        } else {
            // The node limit is looked at every millisecond, the deadline (if any) as well.
            while (m_Problem.NodeCounter.load(std::memory_order_relaxed) < m_NodeLimit && TClock::now() < deadline)
                if (m_Wake.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_Ended; })) return;
        }
        m_Phase = m_Problem.Phase.Get();
        m_FiredAt = TClock::now();
        m_Fired = true;
        m_Problem.SolveState.RequestStop();
    }

    TProblemContext& m_Problem;
    const u64 m_NodeLimit;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    bool m_Ended = false;
    bool m_Fired = false;
    TClock::time_point m_FiredAt;
    TSolvePhase m_Phase = TSolvePhase::None;
    std::thread m_Thread;
};

} // namespace

TFenProblem::TFenProblem() : m_Problem(std::make_unique<TProblemContext>()) {}

TFenProblem::~TFenProblem()
{
    if (m_Problem && m_Problem->StartBoard) m_Problem->StartBoard->Parent = nullptr;
}

std::string MateMovesError(long long n, const std::string& given)
{
    if (n < 1) return "Invalid stipulation: #" + given;
    if (n > (MaxStipulationPlies + 1) / 2)
        return "Stipulation too long: #" + given + " (at most " + std::to_string((MaxStipulationPlies + 1) / 2) + " moves)";
    return {};
}

bool TFenProblem::SetUp(const std::string& fen, int n, std::string& error) { return SetUpPosition(fen, n, false, error); }

bool TFenProblem::SetUpBlackToMove(const std::string& fen, int n, std::string& error) { return SetUpPosition(fen, n, true, error); }

bool TFenProblem::SetUpPosition(const std::string& fen, int n, bool bBlackToMove, std::string& error)
{
    error = MateMovesError(bBlackToMove ? (long long)n + 1 : n, std::to_string(n));
    if (!error.empty()) return false;
    const size_t blank = fen.find(' ');
    const size_t side = blank == std::string::npos ? std::string::npos : fen.find_first_not_of(' ', blank);
    const bool bBlackGiven = side != std::string::npos && fen.compare(side, 1, "b") == 0;
    if (bBlackGiven && !bBlackToMove) {
        error = "White must be to move in a direct-mate problem";
        return false;
    }
    if (!bBlackGiven && bBlackToMove) {
        error = "Black must be to move in this position";
        return false;
    }
    TProblemContext& problem = *m_Problem;
    problem.Id = 1;
    problem.SetStipulation((i16)(bBlackToMove ? n + 1 : n));
    const u16 plies = (u16)(bBlackToMove ? 2 * n : 2 * n - 1);
    TChessboard& board = *problem.StartBoard;
    TBenchPosition position;
    const bool read = position.SetUp(fen, plies, error);
    // A placement that was read but is no legal start position gets the driver's own reason.
    const bool placementRead = read || error.rfind("not a legal position", 0) == 0 || error.rfind("the side that is not to move", 0) == 0;
    if (!placementRead) return false;
    std::memcpy(board.Fields, position.Root().Fields, 64);
    try {
        CheckStartPositionForTask(board, plies, true, nullptr);
    } catch (const ChessException& e) {
        error = e.Message;
        return false;
    }
    if (!read) return false;

    // The board keeps no castling rights or en-passant square: a line of earlier boards stands for
    // them. An en-passant square becomes the double step that made the position; a castling right the
    // FEN withholds although king and rook stand at home becomes an earlier move onto the rook's square.
    TChessboard* current = &board;
    auto addEarlierBoard = [&](const TMove& madeBy, const u8* fields) {
        auto earlier = std::make_unique<TChessboard>(*current);
        std::memcpy(earlier->Fields, fields, 64);
        earlier->Parent = nullptr;
        earlier->LastMove = TMove{0, 0, 0, 0};
        earlier->PliesLeft = (u16)(current->PliesLeft + 1);
        earlier->RootPliesLeft = earlier->PliesLeft;
        current->LastMove = madeBy;
        current->Parent = earlier.get();
        current = earlier.get();
        m_History.push_back(std::move(earlier));
    };
    const TChessboard& benchRoot = position.Root();
    if (benchRoot.Parent) addEarlierBoard(benchRoot.LastMove, benchRoot.Parent->Fields);
    const TChessboard& reference = *benchRoot.PlyStack->SearchState.Data.RootBoard;
    const struct { int King; int Corner; u8 KingCode; u8 RookCode; } kRights[] = {
        {4, 7, WKING, WROOK}, {4, 0, WKING, WROOK}, {60, 63, BKING, BROOK}, {60, 56, BKING, BROOK}};
    for (const auto& r : kRights) {
        const bool atHome = board.Fields[r.King] == r.KingCode && board.Fields[r.Corner] == r.RookCode;
        if (atHome && reference.Fields[r.Corner] != r.RookCode)
            addEarlierBoard(TMove{(u8)r.King, (u8)r.Corner, 0, 0}, board.Fields);
    }
    return true;
}

void SetUpTemporaryRegisterForSolve(TProblemContext& problem)
{
    if (EngineSettings.TempRegMemoryQuotaMB == 0) RecomputeMemoryQuotas();
    if (problem.TemporaryRegister) problem.TemporaryRegister->ComputeCapacity();
}

TSolveRunReport SolveProblemForBench(TProblemContext& problem, const TSolveRunOptions& options)
{
    if (problem.Type != PT_MATE) return ErrorReport(problem, OnlyMateProblemsText);
    TChessboard* board = problem.StartBoard;
    if (!board || !board->PlyStack) return ErrorReport(problem, "The problem has no position");
    TSolveRunReport report;
    report.Id = problem.Id;
    report.Moves = (problem.Plies + 1) / 2;
    const auto start = std::chrono::steady_clock::now();
    const u64 workersBefore = SchedulerWorkersStarted();
    try {
        CheckStartPositionForTask(*board, problem.Plies, true, nullptr);
        SetUpTemporaryRegisterForSolve(problem);
        problem.SolvingMode = options.bAllSolutions ? SMF_ALLSOLUTIONS : SMF_SINGLESOLUTION;
        // Several threads share out the first moves, and the nodes of the levels below the first move deal
        // their moves to threads of their own.
        problem.Threads = (u8)std::clamp(options.Threads, 1, 64);
        problem.MultithreadingLevels = options.Threads > 1 ? (u8)std::clamp(options.Levels, 1, kMaxMultithreadingLevels) : 0;
        problem.SchedulerLevels = (u8)options.SchedulerLevels;
        if (options.bSafeMode) problem.SafeMode = 1;
        problem.ForcedHeuristics = options.ForcedHeuristics;
        problem.bSpecialHeuristicsOff = options.bNoHeuristics ? 1 : 0;
        // The solve keeps the switch of the board it starts on, and the threads' stacks copy it.
        board->PlyStack->SearchState.Data.QuickerMateOff = options.bNoQuickerMate ? 1 : 0;
        if (options.NodesPerMillisecond) {
            NodesPerMillisecondOfClock = options.NodesPerMillisecond;
            problem.SolveClock = &NodeClock;
        }
        if (options.bPhaseNodes) {
            PhaseNodeBook = TPhaseNodeBook{};
            PhaseNodeBook.Root = board;
            PhaseNodeBook.Mark = problem.NodeCounter.load();
            PhaseNodeBook.MarkTime = std::chrono::steady_clock::now();
            problem.PhaseHook = &BookPhaseNodes;
        }
        problem.SolveState.BeginSolve();
        TRingHolder ring(problem, options.bAllSolutions);
        TKeyMoveList keys;
        // The first moves' texts are taken on the position as it stands before the solve.
        const TChessboard position = *board;
        TStopWatcher watcher(problem, start, options.TimeLimitSeconds, options.NodeLimit);
        // The moves log as the window's solve takes it: from the setting, a file per thread in the current folder.
        const bool log = EngineSettings.LogMoves;
        const bool clear = EngineSettings.ClearRegisterOnStartSolving;
        const i8 result = options.Threads > 1
                              ? (log ? SolveMultithreaded<true>(board, problem.Plies, &keys, false)
                                     : SolveMultithreaded<false>(board, problem.Plies, &keys, false))
                              : (log ? SolveProblem<true>(board, problem.Plies, &keys, false, false, clear, false, true)
                                     : SolveProblem<false>(board, problem.Plies, &keys, false, false, clear, false, true));
        const auto end = std::chrono::steady_clock::now();
        watcher.End();
        if (watcher.Fired()) {
            report.bStopRequested = true;
            report.StopLatencyMs =
                (unsigned long long)std::chrono::duration_cast<std::chrono::milliseconds>(end - watcher.FiredAt()).count();
            report.StopPhase = SolvePhaseName(watcher.Phase());
        }
        for (const TMove& m : keys.Moves) report.Keys.push_back(KeyText(position, m));
        report.KeyMoves = keys.Moves;
        // A solve that the limit's stop met is no whole answer, also where it proved keys before the stop.
        if (report.bStopRequested && (result == SP_KEY_FOUND || result == SP_NO_KEY || result == SP_UNDECIDED)) {
            report.Result = "stopped";
        } else if (result == SP_KEY_FOUND) {
            report.Result = "mate";
        } else if (result == SP_NO_KEY) {
            report.Result = problem.SolveState.IsStopped() ? "stopped" : "nomate";
        } else if (result == SP_UNDECIDED) {
            report.Result = "undecided";
        } else if (result == SP_REQUIRED_HEURISTICS_MISSING) {
            report.Result = "error";
            report.Error = "The special heuristics chosen lack one that the problem requires";
        } else {
            report.Result = "error";
            report.Error = "The engine asked for " + std::to_string(-result) + " threads";
        }
    } catch (const ChessException& e) {
        report.Result = "error";
        report.Error = e.Message;
    } catch (const std::string& text) {
        report.Result = "error";
        report.Error = text;
    } catch (const std::exception& e) {
        report.Result = "error";
        report.Error = e.what();
    }
    report.Nodes = problem.NodeCounter.load();
    if (options.bPhaseNodes) {
        report.PhaseNodes = FormatPhaseNodes(problem);
        problem.PhaseHook = nullptr;
    }
    report.SchedulerWorkers = SchedulerWorkersStarted() - workersBefore;
    report.Milliseconds =
        (unsigned long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    return report;
}

std::string FormatSolveRunReport(const TSolveRunReport& report)
{
    std::string keys;
    for (const std::string& k : report.Keys) keys += (keys.empty() ? "" : ",") + k;
    if (keys.empty()) keys = "-";
    std::string result = report.Result;
    if (result == "error") result += " " + report.Error;
    return "problem " + std::to_string(report.Id) + " #" + std::to_string(report.Moves) + " keys " + keys + " result " + result +
           " nodes " + std::to_string(report.Nodes) + " ms " + std::to_string(report.Milliseconds) +
           (report.SchedulerWorkers ? " scheduler workers " + std::to_string(report.SchedulerWorkers) : "") +
           (report.bStopRequested ? " stop-latency-ms " + std::to_string(report.StopLatencyMs) + " phase " + report.StopPhase : "") +
           report.PhaseNodes;
}

int RunSolveFileCommand(int argc, char** argv)
{
    TSolveRunOptions options;
    if (argc < 1 || !ParseSolveOptions(argc, argv, 1, options)) {
        std::fprintf(stderr, "usage: kvbench solve <file.cp> [--all] [--safe] [--threads N] [--levels L] [--scheduler LEVELS] [--precalc FOLDER | --no-precalc] [--heuristics NAMES | --no-heuristics] [--no-quicker-mate] [--phases] [--node-clock N] [--offline] [--log-moves] [--time-limit SECONDS] [--node-limit N] [--move-share POLLS] [--checking-line MOVES]\n");
        return 2;
    }
    TPrecalcForBench precalc(options);
    TProblemMap map;
    std::vector<TRefusedProblem> refusals;
    std::vector<std::string> warnings;
    try {
        TStdoutToStderr quiet;
        std::string bytes;
        if (!ReadWholeFile(std::filesystem::path(argv[0]), bytes)) throw std::string("Error opening file: ") + argv[0];
        // A problem that cannot be read is named with its reason; the others are solved.
        refusals = ReadProblemTextSkippingRefused(bytes, map, &warnings);
    } catch (const std::string& text) {
        std::fprintf(stderr, "kvbench solve: %s\n", text.c_str());
        return 1;
    } catch (const std::wstring& text) {
        std::fprintf(stderr, "kvbench solve: %ls\n", text.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kvbench solve: %s\n", e.what());
        return 1;
    }
    for (const std::string& warning : warnings) std::fprintf(stderr, "kvbench solve: %s\n", warning.c_str());
    for (const TRefusedProblem& refusal : refusals) std::fprintf(stderr, "kvbench solve: %s (not solved)\n", refusal.Reason.c_str());
    bool bFailed = !refusals.empty();
    for (auto& [id, problem] : map) {
        const TSolveRunReport report = SolveProblemForBench(*problem, options);
        std::printf("%s\n", FormatSolveRunReport(report).c_str());
        std::fflush(stdout);
        bFailed = bFailed || report.Result == "error";
    }
    // Every problem that could be read was solved; a problem left out, or one whose solve ended in an error,
    // still makes the run fail, so that a script can tell.
    return bFailed ? 1 : 0;
}

int RunSolveFenCommand(int argc, char** argv)
{
    TSolveRunOptions options;
    char* end = nullptr;
    // Out of range, strtoll gives its extreme value, which the check of the move count refuses as well.
    const long long n = argc >= 2 ? std::strtoll(argv[1], &end, 10) : 0;
    if (argc < 2 || !end || *end || !ParseSolveOptions(argc, argv, 2, options)) {
        std::fprintf(stderr, "usage: kvbench solve-fen \"<FEN>\" <n> [--all] [--safe] [--threads N] [--levels L] [--scheduler LEVELS] [--precalc FOLDER | --no-precalc] [--heuristics NAMES | --no-heuristics] [--no-quicker-mate] [--phases] [--node-clock N] [--offline] [--log-moves] [--time-limit SECONDS] [--node-limit N] [--move-share POLLS] [--checking-line MOVES]\n");
        return 2;
    }
    TPrecalcForBench precalc(options);
    TFenProblem fen;
    // The move count is checked against the text given, so that the message names what the user typed.
    std::string error = MateMovesError(n, argv[1]);
    if (!error.empty() || !fen.SetUp(argv[0], (int)n, error)) {
        TSolveRunReport report = ErrorReport(fen.Problem(), error);
        report.Id = 1;
        report.Moves = (int)std::clamp<long long>(n, INT_MIN, INT_MAX);
        std::printf("%s\n", FormatSolveRunReport(report).c_str());
        return 1;
    }
    const TSolveRunReport report = SolveProblemForBench(fen.Problem(), options);
    std::printf("%s\n", FormatSolveRunReport(report).c_str());
    // A position refused, or a solve that ended in an error, fails the run, as `solve` does.
    return report.Result == "error" ? 1 : 0;
}
