#include "app/variants/VariantWindow.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "app/state/ClipboardText.h"
#include "app/state/OpenProblemFile.h"
#include "app/paint/MainWindowPaint.h"
#include "app/paint/MovesAndDetailsPaint.h"
#include "app/state/GuiThread.h"
#include "app/state/ShellState.h"
#include "app/variants/CommentEdits.h"
#include "app/board/BoardCommands.h"
#include "app/model/EditHistory.h"
#include "app/model/MoveEntry.h"
#include "app/model/MoveRedoLists.h"
#include "app/variants/TagCombo.h"
#include "app/model/VariantEdits.h"
#include "app/program/CommandIds.h"
#include "app/state/MenuBuilder.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/SavedSnapshot.h"
#include "core/PlyStack.h"
#include "platform/EngineSettings.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/StatusText.h"
#include "solving/state/SolvingRegistry.h"

HWND VariantNameCombo = nullptr;
uint8_t VariantComboMode = VCM_SAVE;
std::wstring RenameTargetVariant;
std::vector<std::wstring> VariantListNames;
std::vector<std::string> VariantListMoves;

namespace {

std::thread AnimationThread;

const wchar_t* InformationCaption() { return Tr(TMsg::CaptionInformation); }

TEditServices WindowEditServices()
{
    return {[](const std::wstring& question) {
                return ShowMessage(MainWindow, question, Tr(TMsg::CaptionQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES;
            },
            [](const std::wstring& message) {
                ShowMessage(MainWindow, message, InformationCaption(), MB_OK | MB_ICONINFORMATION);
            },
            [] {
                if (CurrentProblem) RecordPositionEdit(*CurrentProblem->StartBoard, true, nullptr, nullptr);
                UpdateMenusAndTooltips();
            }};
}

// Keeps the start board's special-heuristics words out of the moves played for the display.
class THeuristicsPause {
public:
    explicit THeuristicsPause(TChessboard* board) : m_Board(board), m_Heur(board->Heur), m_Params(board->HeurParams)
    {
        board->Heur = 0;
        board->HeurParams = 0;
    }
    ~THeuristicsPause()
    {
        m_Board->Heur = m_Heur;
        m_Board->HeurParams = m_Params;
    }

private:
    TChessboard* m_Board;
    u32 m_Heur, m_Params;
};

class TShowingVariant {
public:
    TShowingVariant() { ++VariantsBeingShown; }
    ~TShowingVariant() { --VariantsBeingShown; }
};

// Plays one stored move on a copy of `board` in its child slot; null when it cannot be made.
TChessboard* PlayOnChild(TChessboard* board, const TVariantMove& move)
{
    if (!board->PlyStack || board->PliesLeft == 0 || !IsVariantMovePlausible(*board, move)) return nullptr;
    TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
    *child = *board;
    child->Parent = board;
    TMove played = move.Move;
    played.SortKey = 0;
    // White's or Black's move maker by the side to move of the board played on, not by the move's place in
    // the list: on a start board with Black to move the even places are Black's moves, and the maker of the
    // other side would play them as the wrong colour's (a wrong line, or a refusal of a right one).
    const bool made = board->IsWhiteToMove() ? child->MakeWhiteMoveCheckedForGUI(&played)
                                             : child->MakeBlackMoveForGUIVariant(&played) != 0;
    return made ? child : nullptr;
}

void ReportInvalidMove(const TVariantMove& move)
{
    const std::wstring text = FillPlaceholders(SelectLanguageText(L"Ruch %s w zapisanym wariancie jest niepoprawny",
                                                                  L"Move %s in the stored variant is invalid",
                                                                  L"Хід %s у збереженому варіанті неправильний"),
                                               {AnsiToWide(move.Text)});
    ShowMessage(MainWindow, text, InformationCaption(), MB_OK | MB_ICONINFORMATION);
}

void TakeBackToStart(bool bClearStatus)
{
    while (CurrentProblem && DisplayedChessboard && DisplayedChessboard != CurrentProblem->StartBoard &&
           DisplayedChessboard->Parent) {
        const TChessboard* before = DisplayedChessboard;
        TakeBackMove(bClearStatus, DisplayedChessboard->Parent->Parent != nullptr);
        if (DisplayedChessboard == before) break;  // nothing was taken back
    }
}

const TVariant* FindStoredVariant(const std::wstring& name)
{
    if (!CurrentProblem) return nullptr;
    const auto found = CurrentProblem->Variants.find(name);
    return found == CurrentProblem->Variants.end() ? nullptr : &found->second;
}

// Set while the GUI thread waits for the animation thread to end without dispatching its messages (the
// close): no task posted to it could run then, so none is waited for.
std::atomic<bool> AnimationJoinPending{false};

// Runs a task on the GUI thread and waits for its answer; false when the animation is stopped or the program
// ends first (the task then finds the stop flag and does nothing). With bEvenAfterStop the task is one step of
// a move already begun: it runs and is waited for after a stop too, and only the program's end or the close's
// wait for this thread skips it. Task and waiter claim the step: a waiter that gives up first leaves the task
// nothing to do, and a task that has begun is waited for.
bool RunOnGuiThread(std::function<bool()> task, bool bEvenAfterStop = false)
{
    struct TStep {
        std::promise<bool> Answer;
        std::atomic<int> Claim{0};  // 1 the task runs, 2 the waiter gave up
    };
    auto step = std::make_shared<TStep>();
    std::future<bool> result = step->Answer.get_future();
    auto skipped = [bEvenAfterStop] {
        return ShutdownRequested || AnimationJoinPending || (!bEvenAfterStop && StopVariantAnimation);
    };
    const bool posted = PostToGuiThread([step, skipped, task = std::move(task)] {
        int none = 0;
        if (!step->Claim.compare_exchange_strong(none, 1)) return;
        step->Answer.set_value(!skipped() && task());
    });
    if (!posted) return false;
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (!skipped()) continue;
        int none = 0;
        if (step->Claim.compare_exchange_strong(none, 2)) return false;
    }
    return result.get();
}

// The delay of an animated move, in short steps, cut short by a stop (the move being presented is still played,
// see AnimateMove). A pause holds the wait where it is (the animation stands still within 10 ms of it) until it
// is resumed or stopped. Both are kept by this project's stop rule: a stop or a pause lands within 100 ms, and
// every wait that can run longer polls in steps of 10 ms. Taken only between whole moves, a pause or stop would
// land up to two delays (1.6 s) late.
void AnimationDelay(int ms)
{
    for (int waited = 0; waited < ms && !StopVariantAnimation && !ShutdownRequested && !AnimationJoinPending;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (VariantAnimationState != 2) waited += 10;
    }
}

// Between two moves a pause holds the animation until it is resumed or stopped. Each round first takes the
// pending messages for the main window that reach this thread and dispatches them (a WM_QUIT ends that); none
// does while the window belongs to the GUI thread, which keeps dispatching them itself. Between its tests the
// wait sleeps 10 ms, as this project's stop rule has every wait that can run longer poll: a stop or a resume
// lands within that step, and a long pause does not spin a core.
void WaitWhileAnimationPaused()
{
    while (VariantAnimationState == 2 && !StopVariantAnimation && !ShutdownRequested) {
        MSG message;
        while (MainWindow && PeekMessageW(&message, MainWindow, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) break;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::wstring VariantTooLongText(const TVariant& variant)
{
    return FillPlaceholders(SelectLanguageText(L"Zapisany wariant jest za długi: %s ruchów", L"The stored variant is too long: %s moves",
                                               L"Збережений варіант задовгий: %s ходів"),
                            {std::to_wstring((variant.Moves.size() + 1) / 2)});
}

// Counted among the running presentations of a move: a problem switch waits for it to end.
class TCountedPresentation {
public:
    TCountedPresentation() { ++MovePresentationsRunning; }
    ~TCountedPresentation() { --MovePresentationsRunning; }
    TCountedPresentation(const TCountedPresentation&) = delete;
    TCountedPresentation& operator=(const TCountedPresentation&) = delete;
};

// One move of the animation, presented as a found move is: its from square is marked, the move is played
// on the shown board after the delay (the redo list in step), and the mark goes after the delay again.
// A stop during the move cuts its waits short and still plays it, then the animation ends: the stop lands
// at once and the move being shown is finished.
// False when the move was not played; a move that cannot be made is reported as invalid.
bool AnimateMove(const std::shared_ptr<const TVariant>& variant, size_t i, int delay,
                 const std::function<bool()>& stillCurrent)
{
    const TCountedPresentation counted;
    // The move is shown on the window's board from its mark to the pause after it: presses wait meanwhile.
    const TShownMovePresentation shown;
    const int from = variant->Moves[i].Move.From;
    bool bPlayed = RunOnGuiThread(
        [stillCurrent, from] {
            if (!stillCurrent()) return false;
            HighlightedField = from;
            InvalidateMainWindow();
            return true;
        },
        true);
    if (bPlayed) {
        AnimationDelay(delay);
        bPlayed = RunOnGuiThread([variant, stillCurrent, i] {
            if (!stillCurrent() || !DisplayedChessboard) return false;
            // The moves of the display are made with the start board's special-heuristics words at 0, as
            // the plain pass makes them (the make-move routines read them). The words are back between two
            // moves: the window may free the problem while this thread waits, and no restore may reach it then.
            const THeuristicsPause pause(CurrentProblem->StartBoard);
            TChessboard* child = PlayOnChild(DisplayedChessboard, variant->Moves[i]);
            if (!child) {
                ReportInvalidMove(variant->Moves[i]);
                return false;
            }
            u32 move = 0;
            std::memcpy(&move, &variant->Moves[i].Move, sizeof move);
            SetDisplayedChessboard(child, false, true);
            UpdateRedoMovesAfterMove(move, -1);
            InvalidateMainWindow();
            return true;
        }, true);
        if (bPlayed) AnimationDelay(delay);
    }
    // The mark goes also after a stop; a later move's mark stays.
    int marked = from;
    if (HighlightedField.compare_exchange_strong(marked, -1)) PostToGuiThread([] { InvalidateMainWindow(); });
    return bPlayed;
}

// The animation: the variant is shown and taken back, then its moves are replayed one by one.
void AnimateStoredVariant(std::shared_ptr<const TVariant> variant, int32_t problemId)
{
    // A variant is being shown for the whole animation, its moves between the first pass and the end included.
    const TShowingVariant showing;
    std::function<bool()> stillCurrent = [problemId] { return CurrentProblem && CurrentProblem->Id == problemId; };
    // The first pass always rewinds, whatever the caller's rewind flag: the replay plays the moves from the
    // start position with the redo list holding the whole variant, and a pass left at the variant's end would
    // have it play them on from there.
    bool bShown = RunOnGuiThread([variant, stillCurrent] { return stillCurrent() && DisplayVariant(*variant, true, true); });
    const int delay = RegressionTestRunning ? 100 : 800;
    for (size_t i = 0; bShown && i < variant->Moves.size(); ++i) {
        if (StopVariantAnimation) break;
        // The move must fit the stipulation and be plausible on the shown board before it is presented.
        bShown = RunOnGuiThread([variant, stillCurrent, i] {
            if (!stillCurrent() || !DisplayedChessboard) return false;
            if (DisplayedChessboard->PliesLeft == 0) {
                SetStatusText(VariantTooLongText(*variant));
                return false;
            }
            if (!IsVariantMovePlausible(*DisplayedChessboard, variant->Moves[i])) {
                ReportInvalidMove(variant->Moves[i]);
                return false;
            }
            return true;
        });
        if (!bShown) break;
        bShown = AnimateMove(variant, i, delay, stillCurrent) && !StopVariantAnimation;
        if (bShown) WaitWhileAnimationPaused();
    }
}

void EndAnimation()
{
    VariantAnimationState = 0;
    PostToGuiThread([] { UpdateMenusAndTooltips(); });
}

// The thread of a variant named in the combo box (Enter in the animate mode).
void AnimateVariantThreadProc(std::shared_ptr<const TVariant> variant, int32_t problemId)
{
    AnimateStoredVariant(std::move(variant), problemId);
    EndAnimation();
}

// The thread of command 275: the main variant of the language, looked up when the thread starts.
void AnimateMainVariantThreadProc(int32_t problemId)
{
    // The copy is handed over in a holder the task owns too: a stopped wait may return while the task runs.
    auto holder = std::make_shared<std::shared_ptr<const TVariant>>();
    const bool bFound = RunOnGuiThread([holder, problemId] {
        if (!CurrentProblem || CurrentProblem->Id != problemId) return false;
        const TVariant* found = FindMainVariant(*CurrentProblem);
        if (found) *holder = std::make_shared<const TVariant>(*found);
        return found != nullptr;
    });
    if (bFound && *holder) AnimateStoredVariant(*holder, problemId);
    EndAnimation();
}

// One animation at a time, on a thread whose handle stays: a second one started while the first runs (a
// command that comes although its items are greyed then) would play its moves on the same board between the
// first one's, and a new thread put into the handle of one still joinable ends the process at once; the handle
// kept is what the close waits on before the problems that the animation plays on are freed.
template <typename TProc, typename... TArgs>
void StartAnimationThread(TProc proc, TArgs&&... args)
{
    if (VariantAnimationState != 0 || !CurrentProblem) return;
    if (AnimationThread.joinable()) AnimationThread.join();  // the last animation has ended
    StopVariantAnimation = false;
    VariantAnimationState = 1;
    UpdateMenusAndTooltips();
    try {
        AnimationThread = std::thread(proc, std::forward<TArgs>(args)...);
    } catch (const std::system_error&) {
        VariantAnimationState = 0;  // no thread: the board stays as it is
        UpdateMenusAndTooltips();
    }
}

std::wstring MainVariantName() { return GetLocalMainVariantName(); }

// The items of the combo box: in save mode the main variant's name first.
void FillVariantNameCombo()
{
    SendMessageW(VariantNameCombo, CB_RESETCONTENT, 0, 0);
    const std::wstring main = MainVariantName();
    if (VariantComboMode == VCM_SAVE) SendMessageW(VariantNameCombo, CB_ADDSTRING, 0, (LPARAM)main.c_str());
    if (CurrentProblem)
        for (const auto& [name, variant] : CurrentProblem->Variants)
            if (VariantComboMode != VCM_SAVE || name != main)
                SendMessageW(VariantNameCombo, CB_ADDSTRING, 0, (LPARAM)name.c_str());
    const std::wstring prompt = VariantComboMode == VCM_RENAME
                                    ? RenameTargetVariant
                                    : SelectLanguageText(L"Wybierz/wpisz nazwę", L"Select/enter name", L"Виберіть/введіть назву");
    SetWindowTextW(VariantNameCombo, prompt.c_str());
    SendMessageW(VariantNameCombo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    SetFocus(VariantNameCombo);
}

std::wstring ReadComboText(HWND combo)
{
    wchar_t text[512] = {};
    GetWindowTextW(combo, text, 512);
    return text;
}

}  // namespace

std::vector<TMove> CurrentRedoMoves()
{
    std::vector<TMove> moves;
    if (!CurrentProblem) return moves;
    const auto found = RedoMoveLists.find(CurrentProblem->Id);
    if (found != RedoMoveLists.end())
        for (const TRedoMove& redo : found->second) moves.push_back(redo.Move);
    return moves;
}

bool DisplayVariant(const TVariant& variant, bool bRewind, bool bClearStatus)
{
    TProblemContext* problem = CurrentProblem;
    if (!problem || !problem->StartBoard) return false;
    const TShowingVariant showing;
    if (bClearStatus) SetStatusText(L"");
    // Taken back clearing the status line whatever the caller's flag: the flag says only whether the text is
    // emptied before the variant is shown.
    TakeBackToStart(true);
    RedoMoveLists[problem->Id].clear();

    const THeuristicsPause pause(problem->StartBoard);
    TChessboard* end = problem->StartBoard;
    for (const TVariantMove& move : variant.Moves) {
        if (end->PliesLeft == 0) {
            SetStatusText(VariantTooLongText(variant));
            break;
        }
        TChessboard* next = PlayOnChild(end, move);
        if (!next) {
            ReportInvalidMove(move);
            return false;
        }
        end = next;
    }
    if (CurrentProblem == problem) SetDisplayedChessboard(end, false, false);
    if (bRewind) TakeBackToStart(false);
    UpdateMenusAndTooltips();
    InvalidateMainWindow();
    return true;
}

void DisplayMainVariant(bool bForce, bool bRewind, bool bAnimate, bool bClearStatus)
{
    if (!CurrentProblem) return;
    if (!bForce) {
        const std::vector<TMove> redo = CurrentRedoMoves();
        if (DisplayedChessboard != CurrentProblem->StartBoard || !redo.empty()) return;
    }
    const TVariant* main = FindMainVariant(*CurrentProblem);
    if (!main) return;
    if (bAnimate)
        StartAnimationThread(AnimateMainVariantThreadProc, CurrentProblem->Id);
    else
        DisplayVariant(*main, bRewind, bClearStatus);
}

void ShowMainVariantAutomatically()
{
    if (EngineSettings.ShowMainVariant) DisplayMainVariant(false, true, false, false);
}

namespace {

// The board commands below show the main variant again after an undo or redo of the variants.
const bool MainVariantRedisplayInstalled = (MainVariantRedisplay.store(ShowMainVariantAutomatically), true);

}  // namespace

void SaveMovesAsMainVariant()
{
    if (!CurrentProblem || !DisplayedChessboard) return;
    TVariant variant{MainVariantName(), {}};
    const std::vector<TMove> redo = CurrentRedoMoves();
    BuildVariantFromMovesMade(*CurrentProblem, DisplayedChessboard, redo, variant);
    if (variant.Moves.empty() || !StoreVariant(*CurrentProblem, variant, WindowEditServices())) return;
    UpdateMenusAndTooltips();
    InvalidateMainWindow();
}

void StartVariantAnimation(const TVariant& variant)
{
    if (!CurrentProblem) return;
    StartAnimationThread(AnimateVariantThreadProc, std::make_shared<const TVariant>(variant), CurrentProblem->Id);
}

void StopVariantAnimationAndWait()
{
    StopVariantAnimation = true;
    // The join dispatches nothing: the thread must not wait for the step of its move it would post.
    AnimationJoinPending = true;
    if (AnimationThread.joinable()) AnimationThread.join();
    AnimationJoinPending = false;
}

void OpenVariantNameCombo(uint8_t mode)
{
    VariantComboMode = mode;
    if (VariantNameCombo) return;
    const int top = MainVariantMarkRect.bottom + 5;
    // 200 pixels high: the height given to a drop-down combo box is that of the box with its open list, so
    // a box of 20 pixels would drop down no list at all and its names could not be chosen.
    VariantNameCombo = CreateWindowExW(0, L"COMBOBOX", L"",
                                       WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL |
                                           CBS_HASSTRINGS,
                                       MoveBackRect.left, top, SaveRect.right - MoveBackRect.left, 200, MainWindow,
                                       (HMENU)(INT_PTR)CTL_VARIANT_NAME_BOX, AppInstance, nullptr);
    if (!VariantNameCombo) return;
    SendMessageW(VariantNameCombo, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
    FillVariantNameCombo();
    ShowWindow(VariantNameCombo, SW_SHOW);
}

void CloseVariantNameCombo()
{
    if (!VariantNameCombo) return;
    const HWND combo = VariantNameCombo;
    VariantNameCombo = nullptr;
    SendMessageW(combo, WM_CLOSE, 0, 0);
    DestroyWindow(combo);
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
}

void CommitVariantNameCombo()
{
    if (!VariantNameCombo || !CurrentProblem) return;
    const std::wstring entered = ReadComboText(VariantNameCombo);
    const std::wstring name = CleanEnteredVariantName(entered, true);
    const TEditServices services = WindowEditServices();
    switch (VariantComboMode) {
    case VCM_SAVE: {
        TVariant variant{name, {}};
        const std::vector<TMove> redo = CurrentRedoMoves();
        BuildVariantFromMovesMade(*CurrentProblem, DisplayedChessboard, redo, variant);
        if (StoreVariant(*CurrentProblem, variant, services)) CloseVariantNameCombo();
        return;  // not stored: the box stays open for another name
    }
    case VCM_SHOW:
    case VCM_ANIMATE: {
        const TVariant* variant = FindStoredVariant(name);
        const uint8_t mode = VariantComboMode;
        CloseVariantNameCombo();
        if (!variant) return;
        if (mode == VCM_SHOW)
            DisplayVariant(*variant, true, true);
        else
            StartVariantAnimation(*variant);
        return;
    }
    // The question and the messages come before the box closes (the box they take the focus from closes by
    // itself meanwhile; closing it again does nothing).
    case VCM_DELETE:
        if (!DeleteVariantByEnteredName(*CurrentProblem, entered, services))
            ShowMessage(MainWindow, Tr(TMsg::CaptionErrorOccurred), InformationCaption(), MB_OK | MB_ICONINFORMATION);
        CloseVariantNameCombo();
        InvalidateMainWindow();
        return;
    case VCM_RENAME:
        if (!RenameTargetVariant.empty() &&
            RenameStoredVariant(*CurrentProblem, RenameTargetVariant, name, services) == TRenameOutcome::Renamed)
            RenameTargetVariant.clear();
        CloseVariantNameCombo();
        InvalidateMainWindow();
        return;
    default: CloseVariantNameCombo(); return;
    }
}

void ShowVariantListItem(unsigned index)
{
    try {
        if (index >= VariantListNames.size() || VariantListNames[index].empty() || !CurrentProblem) return;
        const std::wstring name = VariantListNames[index];
        const TVariant* variant = FindStoredVariant(name);
        if (!variant) return;
        // A stored move that cannot be played stops the display at the start position with its message; the
        // item goes on all the same, so the status line still gives the variant's moves (the refused one among
        // them) while the board stays at the start. The message box lets other messages through
        // meanwhile: the variant is looked up again afterwards.
        DisplayVariant(*variant, false, true);
        variant = FindStoredVariant(name);
        if (!variant) return;
        const std::string& moveText = index < VariantListMoves.size() ? VariantListMoves[index] : std::string();
        if (!moveText.empty() && DisplayedChessboard) {
            // The item names a move ("3. Qd1-h5" or "3...g7-g6"): go back to the position after it.
            const int number = std::atoi(moveText.c_str());
            const int black = moveText.find("...") != std::string::npos ? 1 : 0;
            const int target = (int)DisplayedChessboard->RootPliesLeft - black - 2 * number + 1;
            while (DisplayedChessboard && (int)DisplayedChessboard->PliesLeft < target &&
                   DisplayedChessboard != CurrentProblem->StartBoard) {
                const TChessboard* before = DisplayedChessboard;
                TakeBackMove(false, false);
                if (DisplayedChessboard == before) break;
            }
        }
        SetStatusText(FormatVariantText(*variant, true, 0, true, nullptr, nullptr, nullptr, false));
        // A display that stopped at a refused move repaints nothing itself.
        InvalidateMainWindow();
    } catch (...) {
        // A broken stored move ends the command quietly.
    }
}

void ShowVariantMenu(POINT screenPoint)
{
    if (!VariantMenu || !CurrentProblem) return;
    const bool animating = VariantAnimationState != 0;
    const auto enable = [](UINT id, UINT state) { EnableMenuItem(VariantMenu, id, MF_BYCOMMAND | state); };
    const UINT saving = (DisplayedChessboard == CurrentProblem->StartBoard || animating) ? MF_GRAYED : MF_ENABLED;
    enable(CMD_SAVE_MAIN_VARIANT, saving);
    enable(CMD_SAVE_VARIANT, saving);
    const UINT main = FindMainVariant(*CurrentProblem) && !animating ? MF_ENABLED : MF_GRAYED;
    enable(CMD_SHOW_MAIN_VARIANT, main);
    enable(CMD_ANIMATE_MAIN_VARIANT, main);
    enable(CMD_STOP_ANIMATION, animating ? MF_ENABLED : MF_GRAYED);
    if (CurrentProblem->Variants.empty() || animating) {
        for (UINT id : {CMD_SHOW_VARIANT, CMD_ANIMATE_VARIANT, CMD_RENAME_VARIANT, CMD_REMOVE_VARIANT}) enable(id, MF_GRAYED);
    } else {
        for (UINT id : {CMD_SHOW_VARIANT, CMD_ANIMATE_VARIANT, CMD_REMOVE_VARIANT}) enable(id, MF_ENABLED);
        const std::vector<TMove> redo = CurrentRedoMoves();
        const size_t a = CountMainVariantMovesInGame(*CurrentProblem, DisplayedChessboard, redo);
        const TVariant* furthest = nullptr;
        const size_t b = FindLongestMatchingVariant(*CurrentProblem, DisplayedChessboard, redo, &furthest);
        RenameTargetVariant = furthest ? furthest->Name : std::wstring();
        // Rename is offered for a variant the moves follow further than the main variant.
        enable(CMD_RENAME_VARIANT, b > a ? MF_ENABLED : MF_DISABLED);
    }
    TrackPopupMenu(ContextPopup(VariantMenu), TPM_LEFTALIGN | TPM_TOPALIGN, screenPoint.x, screenPoint.y, 0, MainWindow,
                   nullptr);
}

void CopyVariantsToClipboard(bool shortNotation)
{
    if (!CurrentProblem) return;
    TProblemContext& problem = *CurrentProblem;
    bool withComments = true;
    bool anyComment = false;
    for (const auto& [name, variant] : problem.Variants)
        for (const TVariantMove& move : variant.Moves) anyComment = anyComment || !move.Comment.empty();
    if (anyComment) {
        const int answer = ShowMessage(MainWindow,
                                       SelectLanguageText(L"Czy dołączyć komentarze?", L"Do you want to include comments?",
                                                          L"Додати коментарі?"),
                                       Tr(TMsg::CaptionQuestion), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            CopyWideTextToClipboard(L"");
            return;
        }
        withComments = answer == IDYES;
    }
    // The moves are written from the start position; a problem being solved keeps its boards as they are.
    const TChessboard* board = nullptr;
    if (!RequestStopForProblem(problem.Id, false)) {
        TakeBackToStart(true);
        board = problem.StartBoard;
    }
    CopyWideTextToClipboard(FormatAllVariantsText(problem.Variants, FindMainVariant(problem), withComments, board,
                                                  shortNotation));
}
