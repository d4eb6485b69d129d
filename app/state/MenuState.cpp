#include "app/state/MenuState.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>

#include "platform/LanguageTexts.h"
#include "app/model/EditHistory.h"
#include "app/state/GuiThread.h"
#include "platform/Options.h"
#include "app/state/ShellState.h"
#include "app/state/ControlState.h"
#include "app/program/CommandIds.h"
#include "app/program/ProblemFileLogic.h"
#include "app/state/CommandTypes.h"
#include "app/state/OpenProblemFile.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/SavedSnapshot.h"
#include "app/state/MenuBuilder.h"
#include "app/model/MoveRedoLists.h"
#include "solving/control/SolvingControl.h"
#include "solving/control/SolvingWindow.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/tools/ProblemSearch.h"

namespace {

std::atomic<TCommandTableQuery> CommandTableQuery{nullptr};

std::vector<uint32_t> ViewedProblems;
int32_t ViewedProblemIndex = -1;

HWND RemainingMovesCheckbox = nullptr;
RECT RemainingMovesRect{};

enum class TTipEmptyWhen : uint8_t { Never, Busy, NoMovesMade, NoRedo, NotUnsaved, NoSeveralThreadSolve };

struct TControlToolTip {
    const wchar_t* body;  // Polish in every language
    TToolTipTitle title;
    TTipEmptyWhen emptyWhen;
    HWND window;
    TOOLINFOW info;
    std::wstring shownBody;
};

// In the order in which they are created.
TControlToolTip ControlToolTips[] = {
    {L"Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość ruchów (w trybie ustawiania pozycji)",
     {L"Click at the top/bottom to increase/decrease number of moves (stipulation) in pos.setting mode",
      L"Клацніть угорі/унизу, щоб збільшити/зменшити кількість ходів (у режимі розстановки)"},
     TTipEmptyWhen::Busy, nullptr, {}, {}},
    {L"Cofnij ostatni ruch (prawy klawisz: kilka ruchów)",
     {L"Move back (right click: move back a few moves)", L"Хід назад (правий клік: кілька ходів назад)"},
     TTipEmptyWhen::NoMovesMade, nullptr, {}, {}},
    {L"Ponów wykonanie ruchu (prawy klawisz: kilka ruchów)",
     {L"Redo move (right click: redo a few moves)", L"Повторити хід (правий клік: кілька ходів)"},
     TTipEmptyWhen::NoRedo, nullptr, {}, {}},
    {L"Zapisz zmiany do pliku", {L"Save changes to file", L"Зберегти зміни у файл"}, TTipEmptyWhen::NotUnsaved,
     nullptr, {}, {}},
    {L"Zacznij/zakończ ustawianie pozycji", {L"Start/stop position setting", L"Почати/завершити розстановку позиції"},
     TTipEmptyWhen::Busy, nullptr, {}, {}},
    {L"Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość wątków (dotyczy tylko analizy pierwszego ruchu)",
     {L"Click at the bottom/top of icon to decrease/increase number of engine threads (applies to 1st move)",
      L"Клацніть унизу/угорі значка, щоб зменшити/збільшити кількість потоків рушія (для 1-го ходу)"},
     TTipEmptyWhen::Busy, nullptr, {}, {}},
    {L"Opcje programu", {L"Program options", L"Параметри програми"}, TTipEmptyWhen::Never, nullptr, {}, {}},
    {L"Zmiana opisu (można tworzyć linki do Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, np. Y123)",
     {L"Change description. You can use links to Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, e.g. Y123",
      L"Змінити опис. Можна вставляти посилання на Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, напр. Y123"},
     TTipEmptyWhen::Never, nullptr, {}, {}},
    {L"Kliknij, aby dodać taga (etykietę)", {L"Click to add a tag to the problem", L"Клацніть, щоб додати тег до задачі"},
     TTipEmptyWhen::Never, nullptr, {}, {}},
    {L"Kliknij, aby zmienić rozmiar panelu postępu",
     {L"Click to change size of progress information area", L"Клацніть, щоб змінити розмір панелі перебігу"},
     TTipEmptyWhen::Busy, nullptr, {}, {}},
    {L"Kliknij, aby wybrać inny problem (prawy klawisz: lista z opisem problemu)",
     {L"Click to select another problem (right click: list with problem descriptions)",
      L"Клацніть, щоб вибрати іншу задачу (правий клік: список з описами задач)"},
     TTipEmptyWhen::Never, nullptr, {}, {}},
    {L"Ilość pozycji w rejestrze tymczasowym (mat/brak mata/mat wątpliwy/mat nie jest wątpliwy)",
     {L"Number of positions in temporary register (either checkmate or not, mate doubtful or not doubtful)",
      L"Кількість позицій у тимчасовому реєстрі (мат чи ні, мат сумнівний чи ні)"},
     TTipEmptyWhen::Never, nullptr, {}, {}},
    {L"Start/stop (prawy klawisz: wszystkie rozwiązania/pauza; +Ctrl: okno wyboru heurystyk)",
     {L"Start/stop (right click: find all solutions/pause; +Ctrl: display heuristics selection dialog)",
      L"Старт/стоп (правий клік: усі розв'язки/пауза; +Ctrl: вікно вибору евристик)"},
     TTipEmptyWhen::Never, nullptr, {}, {}},
    {L"Poprzedni problem", {L"Previous problem", L"Попередня задача"}, TTipEmptyWhen::Never, nullptr, {}, {}},
    {L"Następny problem", {L"Next problem", L"Наступна задача"}, TTipEmptyWhen::Never, nullptr, {}, {}},
    {L"Zaznacz, aby wyświetlać pozostałą ilość ruchów",
     {L"Check this box to display remaining number of moves (instead of ordinal numbering)",
      L"Позначте, щоб показувати кількість ходів, що залишилися (замість порядкових номерів)"},
     TTipEmptyWhen::Never, nullptr, {}, {}},
    {L"Oznacz jako wariant główny (prawy klawisz: menu kontekstowe)",
     {L"Mark as main variant (right click: display context menu)",
      L"Позначити як головний варіант (правий клік: контекстне меню)"},
     TTipEmptyWhen::Busy, nullptr, {}, {}},
};
constexpr size_t kAddTagToolTip = (size_t)TControlToolTipId::AddTag;
constexpr size_t kRemainingMovesToolTip = (size_t)TControlToolTipId::RemainingMoves;
static_assert(std::size(ControlToolTips) == (size_t)TControlToolTipId::MainVariantMark + 1,
              "one control tool-tip per id, in the order of the ids");

// Not among the control tool-tips created at WM_USER+1: the painting creates it with the icon.
TControlToolTip ThreadPeekToolTip = {
    L"Kliknij u dołu/u góry, aby zmienić podglądany wątek (A = losowo informacja z różnych wątków)",
    {L"Click at the botton/top of the icon to change thread to peek (A = info from all threads)",
     L"Клацніть унизу/угорі значка, щоб змінити потік, який переглядається (A = відомості з усіх потоків)"},
    TTipEmptyWhen::NoSeveralThreadSolve, nullptr, {}, {}};
// The language of the titles the tool-tips carry (-1 before the first titles): a tool-tip made later gets it.
int ToolTipTitleLanguage = -1;

constexpr size_t kMovesPanelCellCount = 42;
constexpr size_t kVariantBranchCount = 64;
struct TPoolToolTip {
    HWND window;
    TOOLINFOW info;
    std::wstring text;  // kept alive while the tool-tip shows it
};
TPoolToolTip MovesPanelCellTooltips[kMovesPanelCellCount];
TPoolToolTip VariantBranchTooltips[kVariantBranchCount];
size_t VariantBranchTooltipsInUse = 0;

// Sends a new text and rectangle, each only when it changed.
void UpdatePoolToolTip(TPoolToolTip& tip, const RECT* rect, const std::wstring& text)
{
    if (!tip.window) return;
    if (rect && !EqualRect(&tip.info.rect, rect)) {
        tip.info.rect = *rect;
        SendMessageW(tip.window, TTM_NEWTOOLRECTW, 0, (LPARAM)&tip.info);
    }
    if (tip.text == text) return;
    tip.text = text;
    tip.info.lpszText = tip.text.data();
    SendMessageW(tip.window, TTM_UPDATETIPTEXTW, 0, (LPARAM)&tip.info);
}
bool bToolTipsCreated = false;

// The state terms of the menu refresh. Without a loaded problem nothing is busy and no board is shown.
struct TMenuStateTerms {
    bool bBusy = false;
    bool bMovesMade = false;
    bool bRedoAvailable = false;
    bool bWhiteToMove = true;
    bool bPliesLeft = false;
    bool bBelowRoot = false;
    bool bPausedForAll = false;
    bool bUnsaved = false;
    bool bNotFirstProblem = false;
    bool bUndoAvailable = false;
    bool bRedoEditAvailable = false;
    int runState = 0;
    int animationState = 0;
    bool bWatchingOneThread = false;  // the progress panel shows one thread, not all of them
    bool bHasVariants = false;
    bool bHasMainVariant = false;
    bool bSolvedOnSeveralThreads = false;  // the displayed board's problem runs on more than one thread
    bool bIdle() const { return !bBusy && runState == 0 && animationState == 0; }
};

TMenuStateTerms ReadMenuStateTerms()
{
    TMenuStateTerms terms;
    // Busy is the current problem's own solve or analysis (another problem's solve leaves this one's items
    // alone), or a running regression test.
    terms.bBusy = IsCurrentProblemBeingSolved() || RegressionTestRunning;
    terms.bUnsaved = HasUnsavedChanges();
    if (const TChessboard* board = DisplayedChessboard) {
        // The solve state of the displayed board's problem.
        if (const TProblemContext* problem = board->Problem) {
            const TSolveState& state = problem->SolveState;
            terms.bPausedForAll = state.GetState() == SS_PAUSE && state.GetTarget() == SS_ALL_THREADS;
        }
        terms.bMovesMade = !terms.bBusy && CurrentProblem && board != CurrentProblem->StartBoard;
        terms.bWhiteToMove = board->IsWhiteToMove();
        terms.bPliesLeft = board->PliesLeft > 0;
        terms.bBelowRoot = board->PliesLeft < board->RootPliesLeft;
        // "Solved on several threads": the problem's thread setting is above 1, the setting by which the progress
        // panel shows the watched-thread selector that this icon serves.
        terms.bSolvedOnSeveralThreads = board->Problem && board->Problem->GetThreadSetting() > 1;
    }
    terms.animationState = VariantAnimationState;
    terms.runState = MainVariantRunState;
    terms.bWatchingOneThread = ProgressDisplay.WatchedThread.load() != 0xFFFF;
    terms.bRedoAvailable = !terms.bBusy && CurrentProblem && !GetRedoMoveList(-1).empty();
    if (CurrentProblem) {
        terms.bHasVariants = !CurrentProblem->Variants.empty();
        terms.bHasMainVariant = FindMainVariant(*CurrentProblem) != nullptr;
    }
    // An edit record may be applied while idle; during a solve only one that leaves what the solve reads alone.
    const bool bIdle = terms.bIdle();
    terms.bUndoAvailable = !EditUndoStack.empty() && (bIdle || (CurrentProblem && CanUndoEditWhileSolving(*CurrentProblem)));
    terms.bRedoEditAvailable = !EditRedoStack.empty() && (bIdle || (CurrentProblem && CanRedoEditWhileSolving(*CurrentProblem)));
    terms.bNotFirstProblem = CurrentProblem && !TheOpenFile.Problems.empty() &&
                             TheOpenFile.Problems.begin()->second.get() != CurrentProblem;
    return terms;
}

bool IsAvailable(TAvailability rule, const TMenuStateTerms& t)
{
    const bool bIdle = t.bIdle();
    switch (rule) {
    case TAvailability::Unsaved: return t.bUnsaved;
    case TAvailability::Idle: return bIdle;
    case TAvailability::IdleAndMovesMade: return bIdle && t.bMovesMade;
    case TAvailability::IdleAndRedoAvailable: return bIdle && t.bRedoAvailable;
    case TAvailability::IdleWhiteToMove: return bIdle && t.bWhiteToMove;
    case TAvailability::IdleWhiteToMoveNoMoves: return bIdle && t.bWhiteToMove && !t.bMovesMade;
    case TAvailability::IdleBlackToMoveWithPlies: return bIdle && !t.bWhiteToMove && t.bPliesLeft;
    case TAvailability::IdleWithPlies: return bIdle && t.bPliesLeft;
    case TAvailability::IdleBelowRoot: return bIdle && t.bBelowRoot;
    case TAvailability::NotIdle: return !bIdle;
    case TAvailability::CanPause:
        return !bIdle && !t.bPausedForAll && t.runState != 2 && t.animationState != 2;
    case TAvailability::CanResume: return !bIdle && (t.bPausedForAll || t.runState == 2 || t.animationState == 2);
    case TAvailability::CanPauseOneThread:
        return t.bBusy && !t.bPausedForAll && t.bWatchingOneThread && t.runState != 2 && t.animationState != 2;
    case TAvailability::Busy: return t.bBusy;
    case TAvailability::HistoryBack: return ViewedProblemIndex > 0;
    case TAvailability::HistoryForward: return ViewedProblemIndex != (int32_t)ViewedProblems.size() - 1;
    case TAvailability::RegisterSaveAllowed:
        return t.runState == 0 && t.animationState == 0 && (!t.bBusy || t.bPausedForAll);
    case TAvailability::CanSaveVariant: return !t.bBusy && t.bBelowRoot && t.animationState == 0;
    case TAvailability::AnimationRunning: return t.animationState != 0;
    case TAvailability::UndoAvailable: return t.bUndoAvailable;
    case TAvailability::RedoEditAvailable: return t.bRedoEditAvailable;
    case TAvailability::NotFirstProblem: return t.bNotFirstProblem;
    case TAvailability::HasVariants: return t.bHasVariants;
    case TAvailability::HasMainVariant: return !t.bBusy && t.bHasMainVariant && t.animationState == 0;
    case TAvailability::VariantChoiceAllowed: return !t.bBusy && t.bHasVariants && t.animationState == 0;
    case TAvailability::FoundProblems: return !FindState.FoundIds.empty();
    case TAvailability::Unchanged: return true;
    }
    return true;
}

void CheckPriorityItems()
{
    const DWORD priority = GetPriorityClass(GetCurrentProcess());
    // A class the items do not name (GetPriorityClass failed) checks none of them.
    uint16_t checked = 0;
    switch (priority) {
    case BELOW_NORMAL_PRIORITY_CLASS: checked = CMD_PRIORITY_BELOW_NORMAL; break;
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS: checked = CMD_PRIORITY_HIGH; break;
    case ABOVE_NORMAL_PRIORITY_CLASS: checked = CMD_PRIORITY_ABOVE_NORMAL; break;
    case NORMAL_PRIORITY_CLASS: checked = CMD_PRIORITY_NORMAL; break;
    case IDLE_PRIORITY_CLASS: checked = CMD_PRIORITY_LOW; break;
    default: break;
    }
    for (uint16_t id = CMD_PRIORITY_HIGH; id <= CMD_PRIORITY_LOW; ++id)
        CheckMenuItem(MainMenu, id, MF_BYCOMMAND | (id == checked ? MF_CHECKED : MF_UNCHECKED));
}

void ApplyEnabledStates(const TMenuStateTerms& terms)
{
    const TCommandTableQuery query = CommandTableQuery.load();
    for (const TCommand& command : query ? query() : std::span<const TCommand>()) {
        if (command.availability == TAvailability::Unchanged) continue;
        EnableMenuItem(MainMenu, command.id,
                       MF_BYCOMMAND | (IsAvailable(command.availability, terms) ? MF_ENABLED : MF_GRAYED));
    }
    const u8 type = CurrentProblem ? CurrentProblem->Type : (u8)PT_MATE;
    CheckMenuItem(MainMenu, CMD_TYPE_DIRECT_MATE, MF_BYCOMMAND | (type == PT_MATE ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(MainMenu, CMD_TYPE_SELFMATE, MF_BYCOMMAND | (type == PT_SELFMATE ? MF_CHECKED : MF_UNCHECKED));
    // The self-mate and the help-mate cannot be chosen, but they show normally: disabled, not greyed.
    EnableMenuItem(MainMenu, CMD_TYPE_SELFMATE, MF_BYCOMMAND | MF_DISABLED);
    EnableMenuItem(MainMenu, CMD_TYPE_HELPMATE, MF_BYCOMMAND | MF_DISABLED);
}

std::wstring BuildTagListText()
{
    std::wstring text = Tr(TMsg::TagsWord);
    if (!CurrentProblem || CurrentProblem->Tags.empty()) return text;
    text += L": ";
    bool bFirst = true;
    for (const std::wstring& tag : CurrentProblem->Tags) {
        if (!bFirst) text += L", ";
        text += tag;
        bFirst = false;
    }
    return text;
}

bool IsToolTipBodyEmpty(TTipEmptyWhen rule, const TMenuStateTerms& terms)
{
    switch (rule) {
    case TTipEmptyWhen::Busy: return terms.bBusy;
    case TTipEmptyWhen::NoMovesMade: return !terms.bMovesMade;
    case TTipEmptyWhen::NoRedo: return !terms.bRedoAvailable;
    case TTipEmptyWhen::NotUnsaved: return !terms.bUnsaved;
    case TTipEmptyWhen::NoSeveralThreadSolve: return !terms.bBusy || !terms.bSolvedOnSeveralThreads;
    case TTipEmptyWhen::Never: return false;
    }
    return false;
}

void SendToolTipBody(TControlToolTip& tip, std::wstring body)
{
    tip.shownBody = std::move(body);
    tip.info.lpszText = const_cast<wchar_t*>(tip.shownBody.c_str());
    SendMessageW(tip.window, TTM_UPDATETIPTEXTW, 0, (LPARAM)&tip.info);
}

// The tool-tips whose texts a refresh sends: those whose body follows the state, and the tag list. The others
// keep the body they were created with.
constexpr TControlToolTipId kRefreshedToolTips[] = {
    TControlToolTipId::StipulationArrows, TControlToolTipId::ProgressPanel, TControlToolTipId::MoveBack,
    TControlToolTipId::RedoMove,          TControlToolTipId::Threads,       TControlToolTipId::HandTool,
    TControlToolTipId::Save,              TControlToolTipId::RegisterCount, TControlToolTipId::AddTag,
    TControlToolTipId::MainVariantMark,
};

void UpdateToolTipBodies(const TMenuStateTerms& terms)
{
    if (!bToolTipsCreated) return;
    for (const TControlToolTipId id : kRefreshedToolTips) {
        const size_t i = (size_t)id;
        TControlToolTip& tip = ControlToolTips[i];
        if (!tip.window) continue;
        SendToolTipBody(tip, i == kAddTagToolTip ? BuildTagListText()
                             : IsToolTipBodyEmpty(tip.emptyWhen, terms) ? std::wstring()
                                                                        : std::wstring(tip.body));
    }
    if (ThreadPeekToolTip.window)
        SendToolTipBody(ThreadPeekToolTip, IsToolTipBodyEmpty(ThreadPeekToolTip.emptyWhen, terms)
                                               ? std::wstring()
                                               : std::wstring(ThreadPeekToolTip.body));
}

// A tool-tip with a title cut the last line of its body at the bottom. The tool-tip control (Wine's) paints
// the title's line as high as a title icon, 16 pixels, but sizes its window for the title's text alone:
// under a title font lower than that, the body lost as many rows at its bottom (three under the usual
// 8-point font, the lower part of every letter with a descender). So a titled tool-tip's window is made
// taller by that shortfall whenever the control sizes it; a control that lays the title out by its text
// leaves as many blank rows below the body.
constexpr wchar_t kTitleShortfallProperty[] = L"KvToolTipTitleShortfall";
constexpr wchar_t kToolTipProcedureProperty[] = L"KvToolTipProcedure";
constexpr int kToolTipTitleLineHeight = 16;

LRESULT CALLBACK TitledToolTipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC procedure = reinterpret_cast<WNDPROC>(GetPropW(window, kToolTipProcedureProperty));
    if (message == WM_WINDOWPOSCHANGING) {
        WINDOWPOS* place = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!(place->flags & SWP_NOSIZE)) place->cy += (int)(INT_PTR)GetPropW(window, kTitleShortfallProperty);
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
        RemovePropW(window, kTitleShortfallProperty);
        RemovePropW(window, kToolTipProcedureProperty);
    }
    return procedure ? CallWindowProcW(procedure, window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

// The rows the title's line lacks: the title line's height less the title's height in its font, the bold
// form of the tool-tip's font, measured as the control measures it; 0 for an empty title.
int ToolTipTitleShortfall(HWND window, const wchar_t* title)
{
    if (!title || !*title) return 0;
    LOGFONTW font{};
    const HFONT bodyFont = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (!bodyFont || !GetObjectW(bodyFont, sizeof font, &font)) return 0;
    font.lfWeight = FW_BOLD;
    const HFONT titleFont = CreateFontIndirectW(&font);
    HDC dc = GetDC(window);
    int height = kToolTipTitleLineHeight;
    if (dc && titleFont) {
        const HGDIOBJ old = SelectObject(dc, titleFont);
        RECT measured{};
        DrawTextW(dc, title, -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        height = measured.bottom - measured.top;
        SelectObject(dc, old);
    }
    if (dc) ReleaseDC(window, dc);
    if (titleFont) DeleteObject(titleFont);
    return std::max(0, kToolTipTitleLineHeight - height);
}

void SetToolTipTitle(const TControlToolTip& tip, int language)
{
    const wchar_t* title = language == 1 ? tip.title.en : language == 2 ? tip.title.uk : L"";
    if (GetWindowLongPtrW(tip.window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&TitledToolTipProcedure)) {
        SetPropW(tip.window, kToolTipProcedureProperty, reinterpret_cast<HANDLE>(GetWindowLongPtrW(tip.window, GWLP_WNDPROC)));
        SetWindowLongPtrW(tip.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TitledToolTipProcedure));
    }
    SetPropW(tip.window, kTitleShortfallProperty, reinterpret_cast<HANDLE>((INT_PTR)ToolTipTitleShortfall(tip.window, title)));
    SendMessageW(tip.window, TTM_SETTITLEW, TTI_NONE, (LPARAM)title);
}

void CheckAffinityItems()
{
    DWORD_PTR processMask = 0, systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) return;
    for (unsigned i = 0; i < 64; ++i)
        CheckMenuItem(MainMenu, kFirstAffinityCommand + i,
                      MF_BYCOMMAND | ((processMask >> i) & 1 ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

void InstallCommandTableQuery(TCommandTableQuery query) { CommandTableQuery = query; }

void UpdateMenusAndTooltips()
{
    if (!WindowReady) return;
    if (!IsGuiThread()) {
        PostToGuiThread(UpdateMenusAndTooltips);
        return;
    }
    SetMenuTexts();
    CheckPriorityItems();
    // Without a shown board only the texts and the priority marks follow the state; the check box keeps its own.
    if (!HasDisplayedBoard()) return;
    const TMenuStateTerms terms = ReadMenuStateTerms();
    ApplyEnabledStates(terms);
    UpdateToolTipBodies(terms);
    CheckAffinityItems();
    if (RemainingMovesCheckbox) ShowWindow(RemainingMovesCheckbox, terms.bBusy ? SW_SHOW : SW_HIDE);
}

HWND CreateToolTip(HWND owner, TOOLINFOW& info, const RECT& rect, const wchar_t* text)
{
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                               AppInstance, nullptr);
    if (!tip) return nullptr;
    SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    info = TOOLINFOW{};
    // The record is 72 bytes with its last field (lpReserved), but the common controls of version 5, which the
    // program gets without a manifest, refuse TTM_ADDTOOLW with that size and add no tool: the record is sent
    // in its size without that field, which every version takes.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    // A tool-tip that subclasses its owner hears the mouse only while it is the owner's last such tool-tip:
    // the subclasses of all tool-tips share one procedure and id, and each replaces the one before. The main
    // window's many tool-tips hear it from the message loop instead (RelayMouseMessageToToolTips).
    info.uFlags = owner == MainWindow ? 0 : TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = (UINT_PTR)tip;
    info.rect = rect;
    info.hinst = AppInstance;
    info.lpszText = const_cast<wchar_t*>(text);
    SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&info);
    return tip;
}

void CreateRemainingMovesCheckbox()
{
    if (RemainingMovesCheckbox) return;
    // At 610, 494 and 13 by 13 pixels, not 9 by 10: the box of a check box is 12 pixels square (drawn at the
    // control's left, centred in its height), and a control of 9 by 10 cut it down to its left and bottom
    // edges. At 13 by 13 it lies whole inside the client area of the window's working size (its bottom row
    // is 506).
    RemainingMovesCheckbox =
        CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 610, 494, 13, 13, MainWindow,
                        (HMENU)(UINT_PTR)CTL_REMAINING_MOVES_CHECKBOX, AppInstance, nullptr);
    if (RemainingMovesCheckbox) GetClientRect(RemainingMovesCheckbox, &RemainingMovesRect);
}

void CreateControlToolTips(TControlRectSource rectOf)
{
    const RECT empty{};
    // The pools get their rectangles when the moves panel shows what they describe.
    for (TPoolToolTip& tip : MovesPanelCellTooltips) tip.window = CreateToolTip(MainWindow, tip.info, empty, L"");
    for (TPoolToolTip& tip : VariantBranchTooltips) tip.window = CreateToolTip(MainWindow, tip.info, empty, L"");
    // Each control's tool-tip starts over the control as the first paint at the working size placed it; later
    // paints move it with the layout.
    for (size_t i = 0; i < std::size(ControlToolTips); ++i) {
        TControlToolTip& tip = ControlToolTips[i];
        const bool bCheckbox = i == kRemainingMovesToolTip && RemainingMovesCheckbox;
        const RECT rect = bCheckbox ? RemainingMovesRect : i == kRemainingMovesToolTip || !rectOf ? empty
                                                                                                   : rectOf((TControlToolTipId)i);
        tip.shownBody = tip.body;
        tip.window = CreateToolTip(bCheckbox ? RemainingMovesCheckbox : MainWindow, tip.info, rect, tip.shownBody.c_str());
    }
    bToolTipsCreated = true;
}

void RelayMouseMessageToToolTips(const MSG& message)
{
    if (!bToolTipsCreated || message.hwnd != MainWindow || message.message < WM_MOUSEFIRST || message.message > WM_MOUSELAST) return;
    MSG copy = message;
    for (const TControlToolTip& tip : ControlToolTips)
        if (tip.window && tip.info.hwnd == MainWindow) SendMessageW(tip.window, TTM_RELAYEVENT, 0, (LPARAM)&copy);
    if (ThreadPeekToolTip.window) SendMessageW(ThreadPeekToolTip.window, TTM_RELAYEVENT, 0, (LPARAM)&copy);
    for (const TPoolToolTip& tip : MovesPanelCellTooltips)
        if (tip.window) SendMessageW(tip.window, TTM_RELAYEVENT, 0, (LPARAM)&copy);
    for (size_t i = 0; i < VariantBranchTooltipsInUse && i < kVariantBranchCount; ++i)
        if (VariantBranchTooltips[i].window) SendMessageW(VariantBranchTooltips[i].window, TTM_RELAYEVENT, 0, (LPARAM)&copy);
}

void SetControlToolTipRect(TControlToolTipId id, const RECT& rect)
{
    const size_t index = (size_t)id;
    if (index >= std::size(ControlToolTips) || index == kRemainingMovesToolTip) return;
    TControlToolTip& tip = ControlToolTips[index];
    if (!tip.window || EqualRect(&tip.info.rect, &rect)) return;
    tip.info.rect = rect;
    SendMessageW(tip.window, TTM_NEWTOOLRECTW, 0, (LPARAM)&tip.info);
}

void SetControlToolTipTitles(int language)
{
    ToolTipTitleLanguage = language;
    for (TControlToolTip& tip : ControlToolTips)
        if (tip.window) SetToolTipTitle(tip, language);
    if (ThreadPeekToolTip.window) SetToolTipTitle(ThreadPeekToolTip, language);
}

void DropThreadPeekToolTip()
{
    if (ThreadPeekToolTip.window) DestroyWindow(ThreadPeekToolTip.window);
    ThreadPeekToolTip.window = nullptr;
}

void PlaceThreadPeekToolTip(const RECT& rect)
{
    if (!bToolTipsCreated) return;
    TControlToolTip& tip = ThreadPeekToolTip;
    if (!tip.window) {
        tip.shownBody = tip.body;
        tip.window = CreateToolTip(MainWindow, tip.info, rect, tip.shownBody.c_str());
        // Made after the titles were given: it takes the language they carry.
        if (tip.window && ToolTipTitleLanguage >= 0) SetToolTipTitle(tip, ToolTipTitleLanguage);
        return;
    }
    if (EqualRect(&tip.info.rect, &rect)) return;
    tip.info.rect = rect;
    SendMessageW(tip.window, TTM_NEWTOOLRECTW, 0, (LPARAM)&tip.info);
}

void SetMovesPanelCellTooltip(int index, const RECT& rect, const std::wstring& text)
{
    if (index < 0 || index >= (int)kMovesPanelCellCount) return;
    UpdatePoolToolTip(MovesPanelCellTooltips[index], &rect, text);
}

void ClearMovesPanelCellTooltip(int index)
{
    if (index < 0 || index >= (int)kMovesPanelCellCount) return;
    UpdatePoolToolTip(MovesPanelCellTooltips[index], nullptr, L"");
}

void ClearVariantBranchTooltips()
{
    for (size_t i = 0; i < VariantBranchTooltipsInUse; ++i) UpdatePoolToolTip(VariantBranchTooltips[i], nullptr, L"");
    VariantBranchTooltipsInUse = 0;
}

void AddVariantBranchTooltip(const RECT& rect, const std::wstring& text)
{
    // More icons than tool-tips: the further icons simply have none.
    if (VariantBranchTooltipsInUse >= kVariantBranchCount) return;
    UpdatePoolToolTip(VariantBranchTooltips[VariantBranchTooltipsInUse++], &rect, text);
}

void PushViewedProblem(uint32_t problemNumber)
{
    if (ViewedProblemIndex != (int32_t)ViewedProblems.size() - 1) ViewedProblems.resize(ViewedProblemIndex + 1);
    ViewedProblems.push_back(problemNumber);
    ViewedProblemIndex = (int32_t)ViewedProblems.size() - 1;
}

bool StepViewedProblemHistory(int step)
{
    if (step < 0) {
        if (ViewedProblemIndex <= 0) return false;
        --ViewedProblemIndex;
        return true;
    }
    if (ViewedProblemIndex == (int32_t)ViewedProblems.size() - 1) return false;
    ++ViewedProblemIndex;
    return true;
}

uint32_t GetViewedProblemAtIndex()
{
    return ViewedProblemIndex >= 0 && ViewedProblemIndex < (int32_t)ViewedProblems.size()
               ? ViewedProblems[ViewedProblemIndex]
               : 0;
}

const std::vector<uint32_t>& GetViewedProblems() { return ViewedProblems; }
int32_t GetViewedProblemIndex() { return ViewedProblemIndex; }

void RemoveViewedProblem(uint32_t problemNumber)
{
    RemoveViewedProblemEntries(ViewedProblems, ViewedProblemIndex, problemNumber);
}

void ClearViewedProblems()
{
    ViewedProblems.clear();
    ViewedProblemIndex = -1;
}
