// What the progress panel shows while a solve runs, and the engine's progress hook that fills it.
//
// Engine threads report through WindowProgressCallback; it keeps at most one full update every 500 ms and
// never touches a window: it asks the window, through a hook the window installs, to repaint the panel on
// its own thread. Locks: the status lock (solving/progress/StatusText.h) first, then the progress lock.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "platform/Sync.h"
#include "search/searchstate/ProgressCallback.h"

class TProblemContext;
class TSearchState;

// A rectangle relative to the progress panel's top-left corner, both edges included; empty while zero.
struct TPanelBox {
    i32 Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Contains(i32 x, i32 y) const { return Right > Left && x >= Left && x <= Right && y >= Top && y <= Bottom; }
};

// The most moves the moves box shows.
inline constexpr u8 kMovesBoxMoves = 248;

struct TProgressMoveLine {
    u32 Move = 0;
    std::string Text;
    u16 PlyIndex = 0;       // plies still to search at the node that played the move
    u16 PliesFromRoot = 0;  // 1 for the first move
    u16 Context = 0;        // context number of the ply stack that made the move
    std::array<u8, 64> Squares{};  // the position after the move
    TPanelBox HoverRect;    // where the panel drew the move (with its number), set by the painter
    // The moves of that node as its search had them when the line was taken (the moves box of the hovered
    // line): copied on the reporting thread itself, which alone may read its nodes' lists.
    std::vector<TMove> PlyMoves;
    u16 PlyCurrent = 255;   // index of the move under search there (255: none published)
    u16 PlyLimit = 255;     // the second index the search publishes for that ply (255: none)
    // The node is the top of its thread's search and the solve driver keeps records of its first moves:
    // copies of them, one entry per first move in the order of PlyMoves (result, negative while undecided;
    // threads analysing the move now; the driver's selection counter).
    bool bFirstMoves = false;
    std::vector<i8> FirstMoveResults;
    std::vector<u8> FirstMoveBusy;
    std::vector<u8> FirstMoveCounters;
};

struct TProgressDisplay {
    // Status lock.
    u8 bStatusOnly = 1;
    std::vector<TProgressMoveLine> MoveLines;
    std::wstring ShownSolutionsText;
    u32 ShownHeur = 0;
    u8 ShownPass = 0;
    u8 ShownRelaxation = 0;
    u32 ShownTempRegElements = 0;
    float ShownPercent = 0.0f;
    u64 ShownNodes = 0;
    u8 bShowPlyIndex = 0;
    // The thread line under the mouse (status lock): its index in MoveLines, the position after its move,
    // and its PlyIndex, Context and PliesFromRoot.
    u16 HoveredThreadLine = 0xFFFF;
    std::array<u8, 64> HoveredThreadBoard{};
    u16 HoveredLineDepth = 0;
    u16 HoveredLineThread = 0;
    u16 HoveredLinePly = 0;
    // The panel's client rectangle at its last paint (status lock): the mouse is tested against it.
    TPanelBox PanelRect;
    // Where the pass text went at the last paint, and whether the mouse rests on it (the heuristics in force
    // are then listed by name).
    TPanelBox PassTextRect;
    u8 bPassTextHovered = 0;
    // Progress lock.
    std::map<int, std::map<u64, u16>> ThreadNumbers;
    std::map<int, std::wstring> SolutionsText;
    // Without lock.
    std::atomic<u16> WatchedThread{0xFFFF};
    // The search state of the ply stack of the board shown last (null: none yet); a scheduler that retires a
    // worker's state replaces it. Only compared, never read through.
    std::atomic<const TSearchState*> WatchedSource{nullptr};
    std::atomic<u16> WatchedContext{0};
    std::atomic<u64> LastUpdateTick{0};
};

extern TProgressDisplay ProgressDisplay;
TPlatformRecursiveLock& GetProgressLock();

// The window's repaint request for the panel (any thread may call it; the window repaints on its own thread).
using TPanelRepaintHook = void (*)();
void SetPanelRepaintHook(TPanelRepaintHook hook);
void RequestPanelRepaint();

// The problem whose progress the window shows (false: none).
using TShownProblemQuery = bool (*)(int& problemId);
void SetShownProblemQuery(TShownProblemQuery query);

// The key under which a report of the board's thread is numbered: its ply stack's, or for a worker started
// by another thread for moves of its node, the key of the first thread of that chain not handed over.
u64 ReportingThreadKey(const TChessboard& board);
// The engine's progress hook while the window solves: (board, 0) progress of that board's thread, (null, key)
// the thread with this key has ended.
void WindowProgressCallback(const TChessboard* board, unsigned long long threadKey);
// Installs the engine's progress hook (WindowProgressCallback, the batch's console line, or a saved one).
inline void SetProgressCallback(TProgressCallback callback) { ProgressCallback = callback; }
// The same with the clock reading given (tests drive the 500 ms throttle with it).
void UpdateProgressDisplay(const TChessboard* board, unsigned long long threadKey, u64 nowMs);

// The Heur flags of the main search at this board: while its ply stack runs an iterative-deepening sub-search,
// those of the board two plies up (the search that started it), as long as there is one.
u32 GetMainSearchHeur(const TChessboard& board);

// The line under search from the root down to the board's parent, one entry per move made below the root.
std::vector<TProgressMoveLine> BuildProgressMoveLines(const TChessboard& board);
// Whether line `lineIndex` of a board whose ply stack has context number `context` gets its moves box, in a
// solve of `levels` multithreading levels of `threadsPerLevel` threads: with T = (threadsPerLevel + 1)^(levels
// - 1) - 1, the first 2 x (levels - 1) lines only for a context below T, the deeper ones only from T on.
bool IsMovesBoxLineOfContext(size_t lineIndex, int levels, int threadsPerLevel, i64 context);
// No line shows a moves box until the next full update gives the lines their moves again (a search that starts
// anew, whose nodes have published no list yet).
void InvalidateMovesBox();

// The window's watched-thread selector. The highest thread number of the problem's solve: its threads per
// level raised to its multithreading levels; with more than one thread per level and a thread limit kept with
// its multithreaded start board, that limit times (that number / threads per level).
u16 GetWatchedThreadMaximum(const TProblemContext& problem);
// One step of the selector (0xFFFF: all threads): forward all -> 1, the maximum -> all, k -> k + 1; backward
// all -> the maximum, 1 -> all, k -> k - 1.
u16 StepWatchedThread(u16 current, bool bForward, u16 maximum);
// Watches the thread: the next report of it passes the time test at once, and until then the panel shows the
// status text only (the lines of the thread watched before go).
void SelectWatchedThread(u16 thread, u64 nowMs);

// The end of a scheduler worker: when the search state shown last is `from`, it becomes `to`; otherwise nothing
// changes. The watched-thread filter goes by thread number only and is not moved. Returns the source shown
// before, in every case.
const TSearchState* RetargetWatchedSearchState(const TSearchState* from, const TSearchState* to);

// Starts a problem's progress: its thread numbers and "found so far" text are emptied, all threads watched.
void BeginProblemProgress(int problemId);
// Adds a key move to the problem's "found so far" text unless it is listed already; with no text, empties it.
// The list starts with "Refutations found so far: " when bRefutations (the moves come from a best-defence
// analysis, which lists Black's refutations), else with "Solutions found so far: ".
void AddSolutionFoundSoFar(int problemId, const TMove* move, const char* text, bool bRefutations);
std::wstring GetSolutionsFoundText(int problemId);

// "%dMB" below 1000 MB, else "%0.1fGB".
std::string FormatMemorySize(u64 bytes);
// The special-heuristics flag word the panel shows (ShownHeur) in lower-case hexadecimal with an "h": "200h".
std::string FormatHeuristicsFlagsHex();
// "Pass 1b SH(200h) " and so on; the flags are the shown ones, left out while they are 0.
std::string FormatPassText(u8 pass, u8 relaxation, bool bSafeModeNote);
