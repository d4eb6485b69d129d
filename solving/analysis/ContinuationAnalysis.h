// The continuation analysis: a position reached later in a problem's game, White to move. Which White moves
// still force mate within the plies left there, and which mates fastest?
//
// The analysis answers from the precalculated data of the global register when they cover the position,
// else it searches a ladder of depths (1, 3, 5 ... plies and the full depth) so that quick mates are found by
// cheap searches and reported with their depth. It runs on a thread of its own and never touches a window:
// its result, the status text, the message to show and the move to play on the board go to the window in a
// report, which the window takes over on its own thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "solving/analysis/ContinuationSearch.h"

class TProblemContext;

// White's moves grouped by the mate length (plies, from the analysed position) the global register gives them.
using TMovesByMateLength = std::map<i16, std::vector<TMove>>;

// The depth ladder of a position with `pliesLeft` (odd) plies left: the full depth, 1, the depth of a mate the
// temporary register already knows (`quickestKnownMate`, when between 0 and the full depth), and 3, 5, 7, 9,
// 11 as the full depth allows; 13 only above 15 plies and when `bThirteenAllowed`.
DepthLadder BuildDepthLadder(u16 pliesLeft, i32 quickestKnownMate, bool bThirteenAllowed);
// Whether the 13-ply depth may join the ladder: the board is fresh, no zugzwang-triangle play is going on,
// and the mate the register knows did not come with heuristics stored with the problem.
bool IsThirteenPlyDepthAllowed(const TChessboard& board, bool bStoredHeuristics, i32 quickestKnownMate);

// The answer of the global register for a position with White to move.
struct TRegisterContinuations {
    // White's moves that mate within the plies left, quickest first.
    std::vector<TMove> Found;
    // "Qh5, Qf3 | Rd8 >> #7 Rd1": the mating moves grouped by length; the groups that take more plies than
    // are left are introduced by " >> #" and their mate length in moves from the problem's start.
    std::wstring MovesText;
    // The same groups without the mate kinds, while no move mates within the plies left.
    std::wstring AlternativeText;
    TMovesByMateLength Groups;
};

// Scores every White move of the board (White to move, at least 3 plies left, with its ply stack) by the
// precalculated data of every Black reply. False when the register has no data for the board's type, or when
// some position cannot be judged with certainty (then nothing of the answer may be used and the caller
// searches). `stipulationPlies` is the problem's stipulation rounded up to odd. Uses the board's child slots.
bool AnswerContinuationsFromGlobalRegister(TChessboard& board, u16 stipulationPlies, TRegisterContinuations& answer);
// One White move's score: the plies to mate after it (1 a mate at once), 0 no mate or not known to mate,
// -1 when the position after some reply cannot be judged with certainty.
i16 ScoreWhiteMoveByGlobalRegister(TChessboard& board, const TMove& move);

// How an analysis ended, handed to the window (which shows it on its own thread).
struct TContinuationReport {
    TProblemContext* Problem = nullptr;
    int32_t ProblemId = 0;
    // The solving control's generation when the thread started (GetSolveGeneration): a report of an older one
    // names a problem that may have been freed.
    u32 Generation = 0;
    // Pause of the move presentation: 100 ms in batch mode, else 800 ms.
    u16 PresentationPauseMs = 800;
    // The board analysed (the displayed board when the analysis started) and the move to play on it: the
    // quickest continuation, or none (from and to 0). The window plays it on a copy in the board's child
    // slot (PlayContinuationOnBoard), makes that copy the displayed board and lets the redo list follow.
    TChessboard* AnalysedBoard = nullptr;
    TMove MoveToPlay{0, 0, 0, 0};
    // Every continuation found, quickest first.
    std::vector<TMove> Continuations;
    // The problem was still the one shown when the analysis ended: the status text is set, and the window
    // shows the message and presents the move. Otherwise the window plays the move on that problem's own
    // board and reports the completion.
    bool bCurrent = false;
    bool bFromRegister = false;
    // The user stopped the analysis (or every thread was told to end): what was found so far is shown, a
    // missing continuation is no verdict.
    bool bStopped = false;
    // Some White move was left undecided by the search: a missing continuation is no verdict either.
    bool bUndecided = false;
    bool bError = false;
    std::wstring ErrorText;
    // The status text as it was set ("Qh5x (0.25 sec.); threat: ..."), empty when none was set.
    std::wstring StatusText;
    // An information box to show (caption "Result of analysis"), empty when none.
    std::wstring MessageText;
    // The result was stored in the problem's register of solved positions.
    bool bStored = false;
    // The time of the search, without the time the heuristics dialog stood open meanwhile.
    u64 ElapsedMs = 0;
    // After the move the position has plies left: the main-variant play goes on with the best defence.
    bool bPliesLeftAfterMove = false;
    // The problem has left the registry of running solves already (the analysis took it out itself, right after
    // the status text or in its error handling); whoever ends the thread leaves it out.
    bool bLeftRegistry = false;
};

// The analysis of `board` (the displayed board of the problem's game, White to move, plies left) on the
// calling thread. Takes its turn among the analyses (AnalysisTurns.h: it waits, without spinning, until no
// best-defence analysis and no move presentation runs; a stop ends the wait without a verdict) and leaves it
// on return. The solutions mode is the problem's (SolvingMode, set by the solving control). Sets the status
// text when the problem is the one shown. Never throws: a failure ends in bError and its text. Everything it
// sets on the problem and the board comes back on return. Leaves the problem in the registry of running
// solves; the thread body takes it out.
TContinuationReport RunContinuationAnalysis(TProblemContext& problem, TChessboard& board);

// The body of the analysis thread that the solving control starts for a later position with White to move
// (the problem marked as being solved by the caller, its SolvingMode set): the analysis of the board, then the
// problem leaves the registry of running solves and the report goes to the window. Nothing escapes it.
void WhiteMoveAnalysisThreadProc(TProblemContext* problem, TChessboard* analysedBoard, bool bBatchMode);

// The window takes a finished analysis over (any thread calls it; the window shows it on its own thread).
// Unset, the report is dropped.
using TContinuationReportHook = void (*)(const TContinuationReport& report);
void SetContinuationReportHook(TContinuationReportHook hook);

// Plays the move on a copy of `board` in the board's child slot (its parent the board); the copy, or null
// when the move cannot be made there.
TChessboard* PlayContinuationOnBoard(TChessboard& board, const TMove& move);

// The caption of the analysis's message boxes: "Result of analysis".
std::wstring ContinuationResultCaption();
// " (12.34 sec.)"-style status text of a searched result and " (from register)" of a register answer.
std::wstring BuildContinuationStatusText(const std::wstring& resultText, bool bFromRegister, u64 elapsedMs,
                                         const std::wstring& threatText);
// The message when nothing was found: "No solution found" or "No solution found (" + alternatives + ")",
// with the note on the switched-off pass without heuristics.
std::wstring BuildNoContinuationMessage(std::wstring alternativeText, bool bPassWithoutHeuristicsOff);
