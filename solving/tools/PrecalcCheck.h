// The check of a position type's precalculated data from the window: every position index of the displayed
// position's type recomputed from its successors, the faults listed in a failure file in the program folder,
// and, when asked, the faulty entries of the plain data file corrected. A correction is written only when
// the engine's own search (run without the precalculated data) confirms the recomputed value: a wrong
// successor entry must never spread into its predecessors as a false mate.
//
// The run is portable; the window hands in how to ask, show and repaint (TPrecalcCheckUi), and it starts
// the run on a thread of its own (VerifyPrecalculatedData in PrecalcCheckCommand.h).
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "core/Types.h"

class TProblemContext;
struct TChessboard;
class TSolveState;

enum class TPrecalcAnswer : u8 { Yes, No, Cancel };
enum class TPrecalcButtons : u8 { Ok, YesNo, YesNoCancel };
enum class TPrecalcIcon : u8 { Information, Question, Error };

// What the run needs of the window. Every member may be empty; an empty Ask answers No. The run calls them
// from its own threads: the window's side hands them to the GUI thread.
struct TPrecalcCheckUi {
    std::function<TPrecalcAnswer(const std::wstring& text, const std::wstring& caption, TPrecalcButtons buttons, TPrecalcIcon icon)> Ask;
    std::function<void(const std::wstring& text)> SetStatus;
    std::function<void()> Repaint;
    // Invalidates the window's status area (where the status text shows) with its background erased, so that a
    // shorter text leaves nothing of the one before; empty: Repaint.
    std::function<void()> RepaintStatusArea;
    // Paints the window at once, not merely marks it for painting (a text that must show while a long step
    // runs on the GUI thread); empty: Repaint.
    std::function<void()> PaintNow;
};

// The fix mode of a run.
enum : u8 { PCF_FIX_OFF = 0, PCF_FIX_ON = 1, PCF_FIX_ASK = 255 };

// Judges a fix: see ConfirmPrecalcValueByOwnSearch.
using TPrecalcFixConfirmation = bool (*)(const TChessboard& board, i16 moves, i16 storedMoves, const TSolveState* stop);

struct TPrecalcCheckCounts {
    u64 Found = 0;
    u64 Fixable = 0;
    u64 Fixed = 0;
};

// Set by the status command of the precalculated files before it runs a check (no questions, fixing off,
// no messages but the failure report), cleared by the window's check commands.
extern std::atomic<bool> PrecalcCheckUnattended;
// The stop flag of the verification of the displayed position's type: cleared by the window's check commands
// before they start, and read by the loop beside the problem's stop. No command sets it (a stop comes through
// the problem's solve state), so it stays at the value the commands clear it to.
extern std::atomic<bool> PrecalcVerificationStopped;
// Set while the loop of a run has started (the waiting GUI thread then waits longer between its checks).
extern std::atomic<bool> PrecalcCheckLoopStarted;
// The faults found by the last run (0 when it ended before its loop), and all its counts.
extern std::atomic<u64> PrecalcCheckLastFaultCount;
TPrecalcCheckCounts GetLastPrecalcCheckCounts();

// Threads of the loop: 0 takes the physical core count.
extern std::atomic<u32> PrecalcCheckThreadCount;
// The judge of fixes (ConfirmPrecalcValueByOwnSearch unless a test sets another).
extern std::atomic<TPrecalcFixConfirmation> PrecalcCheckConfirmation;

// The check of the displayed board's type, on the calling thread. `problem` is the problem the board
// belongs to (its solve state stops and pauses the run; an attended run leaves it at stop); bPartial: the
// data are partially generated (entries beyond their largest mate stay "no mate"). Returns 1 when the run
// was refused or ended before its loop, else 0.
u32 RunPrecalcCheck(TProblemContext& problem, TChessboard& displayed, bool bPartial, const TPrecalcCheckUi& ui);

// "PrecalcFailures" + type + ".txt", or + "_pass2.txt", in the program folder.
std::wstring PrecalcFailureFilePath(const std::string& posType, bool bSecondPass);
// One line of a failure file: index, FEN placement, stored value (signed plies, -1 unknown), recomputed plies.
std::string FormatPrecalcFailureLine(u64 index, const std::string& placement, i16 stored, u16 computed);
