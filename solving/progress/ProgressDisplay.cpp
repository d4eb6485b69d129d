#include "solving/progress/ProgressDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "platform/System.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardmeasures/ProgressLine.h"
#include "searchthreads/SolveWorkerThread.h"
#include "solving/progress/StatusText.h"
#include "solving/progress/ProgressHover.h"
#include "solving/state/SolvingWindowHooks.h"

TProgressDisplay ProgressDisplay;

namespace {

constexpr u64 kUpdateIntervalMs = 500;

std::atomic<TPanelRepaintHook> PanelRepaintHook{nullptr};
// The keys already in each problem's "found so far" text (progress lock).
std::map<int, std::vector<u32>> ReportedMoves;
std::atomic<TShownProblemQuery> ShownProblemQuery{nullptr};

bool GetShownProblemId(int& problemId)
{
    const TShownProblemQuery query = ShownProblemQuery;
    return query && query(problemId);
}

// The first context number of the deepest multithreading level: the thread cap (lowered to the start board's
// kept thread count when that is at least 2 and below it, at most 64), times that count + 1 for every level
// beyond the second.
i64 ContextBaseOf(const TChessboard& board, int levels)
{
    const i64 cap = board.PlyStack ? board.PlyStack->SearchState.Data.ThreadCap : 1;
    i64 n = cap;
    const TProblemContext* problem = board.Problem;
    if (problem && problem->Threads >= 2 && problem->StartBoard && problem->IsStartBoardMultithreaded()) {
        const i64 kept = static_cast<const TMultithreadedRootBoard*>(problem->StartBoard)->SavedThreadCount;
        if (kept >= 2 && kept < cap) n = kept;
    }
    n = std::min<i64>(n, 64);
    i64 base = cap;
    for (int level = 3; level <= levels; ++level) base *= n + 1;
    return base;
}

// Numbers a reporting thread: with at most one multithreading level in the order of first reports, with more
// by its context number above the deepest level's base (ctx - base + 1; 0 below it). True when the problem's
// numbers then hold exactly this one thread: the whole window is repainted for it.
bool NumberThread(std::map<u64, u16>& numbers, u64 key, int levels, i64 context, i64 base)
{
    auto [it, inserted] = numbers.emplace(key, 0);
    const u16 number = context >= base ? (u16)(context - base + 1) : 0;
    if (it->second == 0) {
        const bool bOnly = numbers.size() == 1;
        it->second = levels <= 1 ? (u16)numbers.size() : number;
        return bOnly;
    }
    if (levels > 1 && it->second != number) {
        numbers.erase(it);
        const bool bOnly = numbers.size() == 1;
        if (context >= base) numbers[key] = number;
        return bOnly;
    }
    return false;
}

// The flags of the search that started a short iterative-deepening sub-search, not the sub-search's own: while
// the ply stack runs one, two plies up at a time (the side to move stays).
u32 MainSearchHeurOf(const TChessboard& board)
{
    const TChessboard* b = &board;
    while (b->PlyStack && b->PlyStack->SearchState.Data.InDeepeningSearch && b->Parent && b->Parent->Parent) b = b->Parent->Parent;
    return b->Heur;
}

void FullUpdate(const TChessboard& board, int problemId)
{
    TProblemContext& problem = *board.Problem;
    ProgressDisplay.ShownSolutionsText = ProgressDisplay.SolutionsText[problemId];
    ProgressDisplay.bStatusOnly = 0;
    ProgressDisplay.MoveLines = BuildProgressMoveLines(board);
    const bool bDeepening = board.PlyStack && board.PlyStack->SearchState.Data.InDeepeningSearch;
    ProgressDisplay.ShownHeur = bDeepening && board.Parent && board.Parent->Parent ? GetMainSearchHeur(*board.Parent->Parent) : board.Heur;
    ProgressDisplay.ShownPass = board.Pass;
    ProgressDisplay.ShownRelaxation = board.PlyStack ? board.PlyStack->SearchState.Data.RelaxationStep : 0;
    ProgressDisplay.ShownTempRegElements = problem.TemporaryRegister ? problem.TemporaryRegister->GetElementsCount() : 0;
    ProgressDisplay.ShownPercent = problem.ProgressPercent.load();
    ProgressDisplay.ShownNodes = problem.NodeCounter.load();
}

// The node's move list at the line's ply, as the search state `d` publishes it. The caller is the thread whose
// search the line belongs to, inside that search: the list lives in a node frame of this very thread, or of a
// node above it that waits for it to end (below), so it is read here and by no painter. A painter reading the
// lists at paint time, from the watched search state or the board's ply stack, would read the frames of a
// search running on another thread: a node that has returned meanwhile leaves freed stack memory behind its
// list pointer, so the box would show moves no node has, or the read would crash. So the lists are copied at
// each report, and each line's list comes from the search state whose nodes made that line's moves (the
// reporting thread's own, or its launcher's above a handed-over worker), which is the state the watched
// search state or its parent names at that moment.
void CopyPlyMoves(const TSearchStateData& d, TProgressMoveLine& line)
{
    if (line.PlyIndex >= PlyStackSlots) return;
    const TMove* list = d.MoveList[line.PlyIndex];
    const u8 count = std::min<u8>(d.MoveCount[line.PlyIndex], kMovesBoxMoves);
    if (!list || count == 0) return;
    // Not every node publishes its list: one that does not leaves its ply with the list of a node that has
    // returned, whose frame holds other data by now. The list is the line's only when it holds the move the
    // line made there; else the box stays empty rather than showing moves no node has.
    TMove made{};
    static_assert(sizeof made == sizeof line.Move);
    std::memcpy(&made, &line.Move, sizeof made);
    if (std::none_of(list, list + count, [&](const TMove& m) { return IsSameMove(m, made); })) return;
    line.PlyMoves.assign(list, list + count);
    line.PlyCurrent = d.MoveIndex[line.PlyIndex];
    line.PlyLimit = d.ReplyIndex[line.PlyIndex];
    // The top of the thread's search (no list above it in its ply stack) lists the driver's first moves when
    // the driver keeps their records; they change under the job list's lock while the other workers search.
    const bool bTop = line.PlyIndex + 1 >= PlyStackSlots || !d.MoveList[line.PlyIndex + 1];
    if (!bTop || !d.JobOwner || !d.JobVectors[0] || !d.JobVectors[1] || !d.JobVectors[2]) return;
    TSolveJobs& jobs = *static_cast<TSolveJobs*>(d.JobOwner);
    TPlatformLockGuard<TPlatformLock> guard(jobs.Lock);
    line.bFirstMoves = true;
    line.FirstMoveResults = jobs.Results;
    line.FirstMoveBusy = jobs.Takers;
    line.FirstMoveCounters = jobs.Levels;
}

}  // namespace

u64 ReportingThreadKey(const TChessboard& board)
{
    if (!board.PlyStack) return 0;
    const TSearchStateData& own = board.PlyStack->SearchState.Data;
    if (own.HandOverLevel == 0) return PlyStackThreadKey(board.PlyStack);
    // A worker started for moves of another thread's node reports under the key of the first thread of its
    // chain that was not handed over; the chain's states live while their workers run.
    u64 key = own.HandOverParentKey;
    for (const TSearchState* parent = own.HandOverParent; parent && parent->Data.HandOverLevel != 0; parent = parent->Data.HandOverParent)
        key = parent->Data.HandOverParentKey;
    return key;
}

TPlatformRecursiveLock& GetProgressLock()
{
    static TPlatformRecursiveLock lock;
    return lock;
}

void SetPanelRepaintHook(TPanelRepaintHook hook) { PanelRepaintHook = hook; }

void RequestPanelRepaint()
{
    if (const TPanelRepaintHook hook = PanelRepaintHook) hook();
}

void SetShownProblemQuery(TShownProblemQuery query) { ShownProblemQuery = query; }

u32 GetMainSearchHeur(const TChessboard& board) { return MainSearchHeurOf(board); }

bool IsMovesBoxLineOfContext(size_t lineIndex, int levels, int threadsPerLevel, i64 context)
{
    // T is the first context number of the threads that the last level starts (the earlier levels' threads and
    // the solve's own thread lie below it); past any context a 16-bit number can hold, it stops growing.
    i64 bound = 1;
    for (int level = 1; level < levels && bound <= 0x10000; ++level) bound *= (i64)threadsPerLevel + 1;
    const i64 T = bound - 1;
    const size_t upper = levels > 1 ? 2 * (size_t)(levels - 1) : 0;
    return lineIndex < upper ? context < T : context >= T;
}

void InvalidateMovesBox()
{
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    for (TProgressMoveLine& line : ProgressDisplay.MoveLines) {
        line.PlyMoves.clear();
        line.bFirstMoves = false;
    }
}

std::vector<TProgressMoveLine> BuildProgressMoveLines(const TChessboard& board)
{
    std::vector<TProgressMoveLine> lines;
    const TProblemContext* problem = board.Problem;
    const int levels = problem ? problem->MultithreadingLevels : 0;
    const int perLevel = problem ? problem->Threads : 1;
    const i64 context = board.PlyStack ? board.PlyStack->SearchState.Data.ContextNumber : 0;
    // The thread that handed this worker its moves, and the plies of the node that did (none for a thread
    // that no other thread started). Its lists serve the lines above the worker's root when the solve has at
    // most one level of threads or the board lies at least two plies per level below its search root.
    const TSearchState* parent = board.PlyStack && board.PlyStack->SearchState.Data.HandOverLevel != 0
                                     ? board.PlyStack->SearchState.Data.HandOverParent
                                     : nullptr;
    const u16 handOverLevel = parent ? board.PlyStack->SearchState.Data.HandOverLevel : 0;
    const bool bDeepEnough = levels <= 1 || (int)board.RootPliesLeft - (int)board.PliesLeft >= 2 * levels;
    // The line that led to the node: from the root down to the board's parent, as the console line shows it.
    std::vector<TProgressLineMove> moves = CollectProgressLine(board.Parent, board.RootPliesLeft);
    lines.reserve(moves.size());
    for (TProgressLineMove& move : moves) {
        TProgressMoveLine line;
        line.Move = move.Entry.Move;
        line.Text = std::move(move.Entry.Text);
        line.PlyIndex = move.Entry.PliesBefore;
        line.PliesFromRoot = move.Entry.PliesFromRoot;
        line.Context = move.Entry.ContextNumber;
        std::copy(std::begin(move.Entry.Fields), std::end(move.Entry.Fields), line.Squares.begin());
        // Of a solve on several levels, the moves of the upper levels' lines belong to the threads of those
        // levels, the deeper ones to the last level's.
        if (IsMovesBoxLineOfContext(lines.size(), levels, perLevel, context)) {
            if (move.After->PlyStack == board.PlyStack) {
                CopyPlyMoves(board.PlyStack->SearchState.Data, line);
            } else if (parent && line.PlyIndex > handOverLevel && bDeepEnough) {
                // A line above the root of a worker that another thread started for one of its nodes: the
                // lists are those of that thread's nodes above the one that handed the worker its moves. Those
                // nodes wait for the worker to end (a launcher joins its workers, a scheduler's node shuts its
                // workers down before it returns), so their frames stand while this worker reports, and none of
                // them changes its list or its indices meanwhile.
                CopyPlyMoves(parent->Data, line);
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void UpdateProgressDisplay(const TChessboard* board, unsigned long long threadKey, u64 nowMs)
{
    // The clock as the caller read it, carried on by the time this update takes: the throttle's mark is a
    // fresh reading, taken after the locks and the thread numbering, in the caller's time.
    const u64 entryTick = GetTickCountMs();
    bool bRepaintPanel = false, bRepaintWindow = false;
    {
        TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
        TPlatformLockGuard<TPlatformRecursiveLock> progress(GetProgressLock());
        int shownId = 0;
        if (!GetShownProblemId(shownId)) return;
        if (!board) {
            ProgressDisplay.ThreadNumbers[shownId].erase(threadKey);
            return;
        }
        if (!board->Problem || board->Problem->Id != shownId) return;
        const u16 watched = ProgressDisplay.WatchedThread.load();
        if (watched == 0xFFFF && nowMs - ProgressDisplay.LastUpdateTick.load() < kUpdateIntervalMs) return;
        const bool bRoot = board->PliesLeft == board->RootPliesLeft;
        const u64 key = ReportingThreadKey(*board);
        const int levels = board->Problem->MultithreadingLevels;
        const i64 context = board->PlyStack ? board->PlyStack->SearchState.Data.ContextNumber : 0;
        std::map<u64, u16>& numbers = ProgressDisplay.ThreadNumbers[shownId];
        bool bRepaintAll = false;
        if (!bRoot) bRepaintAll = NumberThread(numbers, key, levels, context, ContextBaseOf(*board, levels));
        // A watched thread: every report passes by its number alone.
        if (watched != 0xFFFF) {
            if (numbers[key] != watched) return;
            ProgressDisplay.WatchedContext = (u16)context;
        }
        if (nowMs < ProgressDisplay.LastUpdateTick.load() + kUpdateIntervalMs) return;
        // A root report (no move made yet) leaves the throttle alone, so the first real line is not delayed.
        if (!bRoot) ProgressDisplay.LastUpdateTick = nowMs + (GetTickCountMs() - entryTick);
        FullUpdate(*board, shownId);
        // The search state of the board whose line the panel shows is kept here, at the update, rather than by
        // the paint: the paint runs later on the window's thread with the displayed board, since the reported
        // board may be gone by then (a worker that has ended), and so never sees the board it shows.
        ProgressDisplay.WatchedSource = board->PlyStack ? &board->PlyStack->SearchState : nullptr;
        // A hovered line that went, or whose position changed, shows on the board: the whole window is repainted.
        if (RefreshHoveredThreadLine()) bRepaintWindow = true;
        else if (bRepaintAll) bRepaintWindow = true;
        else bRepaintPanel = true;
    }
    if (bRepaintWindow) {
        if (const auto repaint = GetSolvingWindowHooks().Repaint) repaint();
        else RequestPanelRepaint();
    } else if (bRepaintPanel) {
        RequestPanelRepaint();
    }
}

void WindowProgressCallback(const TChessboard* board, unsigned long long threadKey)
{
    UpdateProgressDisplay(board, threadKey, GetTickCountMs());
}

u16 GetWatchedThreadMaximum(const TProblemContext& problem)
{
    const u64 perLevel = problem.Threads ? problem.Threads : 1;
    u64 maximum = 1;
    for (int level = 0; level < problem.MultithreadingLevels && maximum < 0xFFFE; ++level) maximum *= perLevel;
    if (perLevel > 1 && problem.StartBoard && problem.IsStartBoardMultithreaded()) {
        const u32 limit = static_cast<const TMultithreadedRootBoard*>(problem.StartBoard)->ThreadsPerLevelLimit.load();
        if (limit != 0) maximum = (u64)limit * (maximum / perLevel);
    }
    return (u16)std::clamp<u64>(maximum, 1, 0xFFFE);
}

u16 StepWatchedThread(u16 current, bool bForward, u16 maximum)
{
    constexpr u16 All = 0xFFFF;
    if (maximum == 0) return All;
    if (bForward) return current == All ? 1 : current >= maximum ? All : (u16)(current + 1);
    return current == All ? maximum : current <= 1 || current > maximum ? All : (u16)(current - 1);
}

void SelectWatchedThread(u16 thread, u64 nowMs)
{
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    ProgressDisplay.WatchedThread = thread;
    ProgressDisplay.LastUpdateTick = nowMs > 3600 ? nowMs - 3600 : 0;
    SetStatusText(L"");
}

void BeginProblemProgress(int problemId)
{
    TPlatformLockGuard<TPlatformRecursiveLock> status(GetStatusTextLock());
    TPlatformLockGuard<TPlatformRecursiveLock> progress(GetProgressLock());
    ProgressDisplay.ThreadNumbers[problemId].clear();
    ProgressDisplay.SolutionsText[problemId].clear();
    ReportedMoves[problemId].clear();
    ProgressDisplay.WatchedThread = 0xFFFF;
}

const TSearchState* RetargetWatchedSearchState(const TSearchState* from, const TSearchState* to)
{
    TPlatformLockGuard<TPlatformRecursiveLock> progress(GetProgressLock());
    // Only the pointer is replaced; which thread's reports are shown is decided by its number alone. On a match
    // `previous` stays `from`; otherwise it receives the source shown now.
    const TSearchState* previous = from;
    ProgressDisplay.WatchedSource.compare_exchange_strong(previous, to);
    return previous;
}

void AddSolutionFoundSoFar(int problemId, const TMove* move, const char* text, bool bRefutations)
{
    TPlatformLockGuard<TPlatformRecursiveLock> progress(GetProgressLock());
    std::vector<u32>& reported = ReportedMoves[problemId];
    std::wstring& shown = ProgressDisplay.SolutionsText[problemId];
    if (!move || !text) {
        reported.clear();
        shown.clear();
        return;
    }
    // Two reports of one key are the same move when squares and the promotion's figure bits agree.
    const u32 id = (u32)move->From | ((u32)move->To << 8) | ((u32)(move->Promotion & 0x1F) << 16);
    if (std::find(reported.begin(), reported.end(), id) != reported.end()) return;
    reported.push_back(id);
    if (!shown.empty()) shown += L", ";
    else if (bRefutations)
        shown = SelectLanguageText(L"Znalezione dotychczas odparcia: ", L"Refutations found so far: ",
                                   L"\u0417\u043d\u0430\u0439\u0434\u0435\u043d\u0456 \u0441\u043f\u0440\u043e\u0441\u0442\u0443\u0432\u0430\u043d\u043d\u044f: ");
    else
        shown = SelectLanguageText(L"Znalezione dotychczas rozwi\u0105zania: ", L"Solutions found so far: ",
                                   L"\u0417\u043d\u0430\u0439\u0434\u0435\u043d\u0456 \u0440\u0456\u0448\u0435\u043d\u043d\u044f: ");
    shown += AnsiToWide(text);
}

std::wstring GetSolutionsFoundText(int problemId)
{
    TPlatformLockGuard<TPlatformRecursiveLock> progress(GetProgressLock());
    const auto found = ProgressDisplay.SolutionsText.find(problemId);
    return found == ProgressDisplay.SolutionsText.end() ? std::wstring() : found->second;
}

std::string FormatMemorySize(u64 bytes)
{
    const u64 megabytes = bytes >> 20;
    char text[32];
    if (megabytes < 1000) std::snprintf(text, sizeof text, "%dMB", (int)megabytes);
    else std::snprintf(text, sizeof text, "%0.1fGB", (double)megabytes / 1024.0);
    return text;
}

std::string FormatHeuristicsFlagsHex()
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%xh", (unsigned)ProgressDisplay.ShownHeur);
    return hex;
}

std::string FormatPassText(u8 pass, u8 relaxation, bool bSafeModeNote)
{
    std::string text = "Pass " + std::to_string(pass);
    if (pass <= 1 && relaxation != 0) text += (char)('a' + relaxation);
    if (ProgressDisplay.ShownHeur != 0) text += " SH(" + FormatHeuristicsFlagsHex() + ")";
    text += " ";
    if (bSafeModeNote) text += "Safe mode ON ";
    return text;
}
