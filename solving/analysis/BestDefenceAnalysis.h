// The best-defence analysis of a position reached later in a problem's game with Black to move: can Black
// still prevent the mate within the plies left, and which Black move is the best reply?
//
// RunBestDefenceAnalysis answers the question on the calling thread and touches no window: cheap answers
// first (a single reply, a single reply that avoids a fast mate, the precalculated data, the problem's
// registers), then the engine's exact defence search, then the choice of the move to present and its text.
// BlackDefenceThreadProc is the body of the analysis thread the solving control starts: it waits for its
// turn, runs the analysis and hands the outcome to the window, which shows it on its own thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "solving/results/AnalysisRecords.h"

class TProblemContext;

// How an analysis ended.
enum class TBestDefenceEnd : u8 {
    Presented,         // Moves[0] is the move to present, Headline says what it is
    NoPliesLeft,       // the position has no plies left: nothing was analysed
    RepetitionBefore,  // the position repeats an earlier one of the game: Message says so, no analysis
    StoppedByUser,     // stopped before any refutation was reported: no verdict
    NoMove,            // no valid move found (Message)
    Undecided,         // the exact search could not decide: no verdict, no move
    Error,             // an engine failure: Message holds its text, shown as "An error occurred"
};

// Verdicts of the analysis.
enum : i8 {
    BDV_REFUTED = 0,     // Black has a defence: the mate is refuted
    BDV_MATE = 1,        // White mates within the plies left whatever Black does
    BDV_UNDECIDED = -1,  // neither proved
};

struct TBestDefenceRequest {
    // The all-solutions command (else the normal solve command).
    bool bAllSolutions = false;
    // The pointer rests in the Start button's corner: the problem's solved-position register may answer.
    bool bUseSolvedPositions = false;
    // Called for every refutation the search reports; may be null. The window's puts each into the problem's
    // found-so-far text (AddSolutionFoundSoFar), which the analysis empties at its start: a stop ends the
    // analysis without a verdict unless that text lists a refutation.
    void (*RefutationFound)(u32 move, const char* text, u32 problemId, const wchar_t* description) = nullptr;
    // Called with true once the quick answers are in, before the engine's search (the solving clock starts from
    // 0 and the busy indicator runs), and with false after it, also when it throws; may be null.
    void (*SearchClock)(int32_t problemId, bool bOn) = nullptr;
};

struct TBestDefenceOutcome {
    TBestDefenceEnd End = TBestDefenceEnd::Undecided;
    i8 Verdict = BDV_UNDECIDED;
    // Longest mate length from the precalculated data (plies); 0x7FFF a reply avoids mate; 0xFFFF undetermined.
    u16 GlobalLength = 0xFFFF;
    bool bSingle = false;        // exactly one reply (or one that avoids a fast mate)
    bool bFast = false;          // ... the one that avoids a fast mate
    bool bWasSingle = false;     // single before the all-solutions test
    bool bFromRegister = false;  // the verdict came from the problem's solved-position register
    bool bStopped = false;       // a stop cut the analysis short after a refutation was proved
    // The move to present first, then the other moves the headline lists.
    std::vector<TMove> Moves;
    // The moves of equal worth listed after "Equivalent moves: ".
    std::vector<TMoveText> Equivalent;
    // The status text: the headline with the moves (empty when there is none).
    std::wstring Headline;
    // The text of the message box the window shows (information, or the error's text); empty for none.
    std::wstring Message;
    // A warning of the fallback choice ("No data in temporary register..."); empty for none.
    std::wstring Warning;
};

// Runs the analysis of `board` (Black to move, a board of the problem's game whose Parent chain leads to its
// start) on the calling thread. Nothing escapes it: every failure ends in TBestDefenceEnd::Error, but one
// in the choice of the best-looking defence (a stop included), which is dropped and leaves the move to show
// as the search found it. Everything it sets on the problem and the board comes
// back on return, also on an error; the problem's temporary register holds what it held before.
TBestDefenceOutcome RunBestDefenceAnalysis(TProblemContext& problem, TChessboard& board, const TBestDefenceRequest& request);

// What the analysis thread hands to the window at its end. The window shows the message, presents
// Outcome.Moves[0] on the displayed board (when the problem is still the current one; otherwise advances that
// problem's displayed board without a word), then tests the new position with IsRepetitionInGame and, while
// the main-variant play is on, starts the next analysis.
struct TBestDefenceReport {
    TProblemContext* Problem = nullptr;
    int32_t ProblemId = 0;
    // The solving control's generation when the thread started (GetSolveGeneration): a report of an older one
    // names a problem that may have been freed.
    u32 Generation = 0;
    // The board that was analysed (the problem's displayed board then).
    TChessboard* Board = nullptr;
    TBestDefenceOutcome Outcome;
    // Pause of the move presentation: 100 ms in batch mode, else 800 ms.
    u16 PresentationPauseMs = 800;
};

// The window installs this: called on the analysis thread at its end; the window takes the report over and
// handles it on its own thread. Without it the outcome is only shown as the status text.
using TBestDefenceReportHook = void (*)(const TBestDefenceReport& report);
void SetBestDefenceReportHook(TBestDefenceReportHook hook);

// The analysis thread's body (Black to move on `board`, the problem marked as being solved by the caller).
// Waits, without spinning, until no continuation analysis and no move presentation runs (a stop ends the
// wait), runs the analysis, sets the status text, unmarks the problem and hands the report to the window.
// Nothing escapes it.
void BlackDefenceThreadProc(TProblemContext* problem, TChessboard* board, bool bAllSolutions, bool bUseSolvedPositions,
                            bool bBatchMode);

// Whether `board` (any side to move) repeats an earlier position of its game: the walk up its Parent chain
// over reversible moves only, to the position four plies up and then two plies at a time, finds the same
// squares with the same side to move and the same castling rights of Black, with plies left within the
// stipulation.
bool IsRepetitionInGame(const TChessboard& board);

// The texts of the analysis' window messages.
std::wstring PositionRepetitionBeforeAnalysisText();
std::wstring PositionRepetitionAfterMoveText();
std::wstring NoValidMoveFoundText();

// --- steps of the analysis, also used by its tests ---

// Black to move: the one Black move that does not lose fast (to a mate in one, or in two, three or four moves
// when the plies allow them), found among Black's moves; false when none or more than one survive.
bool FindOnlyReplyAvoidingFastMate(TChessboard& board, TMove& only);
// Black to move: the problem's temporary register records a mate after the move.
bool IsReplyKnownLost(TChessboard& board, const TMove& move);
// The first candidate, unless it under-promotes and a queen promotion of the same pawn to the same square is
// among the others (with answeredByThreat 0 unless the first has it): that one is swapped to the front first.
TMoveText PreferQueenPromotion(std::vector<TDefenceCandidate>& candidates);
// The moves differ in from square, to square or promotion type (low five bits); the sort key is ignored.
bool IsDifferentMove(const TMove& a, const TMove& b);
