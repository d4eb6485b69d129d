/*
 * Runs a modal dialog in which the heuristics held on a chessboard can be looked over and changed
 * before a search. The opener parks the board and the moves in file-level variables, because the
 * dialog procedure and its helpers reach them there and not through a parameter. On opening,
 * values derived from the board are written into the controls; on OK or Show the controls are read
 * back into the same kind of id-keyed input and judged by the logic module, which returns messages
 * and, if it accepts, a choice. OK applies that choice to the board and closes, while Show only
 * displays the passes it would lead to. Balloon tool-tips are kept in a table beside the dialog
 * and are released when it is destroyed.
 */
#include "solving/dialogs/HeuristicsDialog.h"

#include <commctrl.h>

#include <iterator>
#include <string>

#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "resources/ResourceIds.h"
#include "solving/dialogs/HeuristicsDialogLogic.h"
#include "solving/dialogs/SortIndicationsDialog.h"

using namespace HeurDlg;

namespace {

// The board of the open dialog and the White moves handed to it (for the sea-snake detection). One dialog is
// open at a time in the process (the prompt serialises them).
TChessboard* DialogBoard = nullptr;
// Handed on together with DialogMoves to the sea-snake detection and to the passes text; the two
// are set and reset as a pair, so that a count is not left standing beside a pointer from another
// opening.
u8 DialogMoveCount = 0;
// Borrowed from the caller, like the board: nothing here copies or frees the moves, so they have
// to stay valid until the modal call in OpenHeuristicsDialog returns.
const TMove* DialogMoves = nullptr;

constexpr UINT WM_HEUR_CREATE_TOOLTIPS = WM_USER;

// Every control the dialog reads: check boxes and radio buttons, then edits.
constexpr int CheckControls[] = {
    KingNoMove, KingNoMoveExceptions, KingOnEdge, EdgeInclCorners, ExtEdge, ExtEdgeMoveUnlessOnEdge, Surrounded,
    NearCorner, CornerSquares, CornerMoves, SurroundedStrict, KingsNear, DontRecede, SaveQueenRook, DontLoseFigures,
    DontLoseInclPawns, DontLoseInclPromotable, MainDiagonal, PromotedFigure, PromotedQueen, PromotedAnyMove,
    PromotedStrict, QueenCheckTwice, Unblock, UnblockDynamic, SingleQueenMate, SkipWorstMoves, ReduceToGlobalRegister,
    ThreeMovesToMate, KeyWhiteFigure, OneColourPlay, SweepingRook, KeyLine, KeyDiagonal, CaptureKnight, SeaSnake,
    Zugzwang, RelaxOnAdvancedPawn, RelaxExtEdgeOnly, SkipDeferCheckIfBalanceFixed, AutoDynamicRelaxation, FindForcedMate, LevelCheck, LevelThreat1, LevelThreat1Plus,
    LevelThreat2, LevelThreat2Plus, AddCaptures, LetRelax, HeuristicsFallback, RunPass2, LevelThreat3, LevelThreat4,
    LevelThreat5, VerifyYes, VerifyNo, VerifyPartially, VerifyPartiallyWithEdge,
};
// ReadControls makes one text entry for each id listed here, so an edit left out of the list does
// not reach the checks behind OK and Show. The eight unblock fields are addressed as UnblockField1
// plus 0 to 7, which requires their resource ids to stay consecutive; renumbering one of them
// would make the dialog read some other control.
constexpr int EditControls[] = {
    CornerDistance, MainDiagonalField, UnblockField1, UnblockField1 + 1, UnblockField1 + 2, UnblockField1 + 3,
    UnblockField1 + 4, UnblockField1 + 5, UnblockField1 + 6, UnblockField1 + 7, KeyWhiteFigureField, KeyLineFile,
    KeyDiagonalField1, KeyDiagonalField2, SeaSnakeApproach, SeaSnakeTurnBack, SeaSnakePendulum1, SeaSnakePendulum2,
    RelaxOnCaptures, DeferCheckMoves, FFMRelaxationCount, ZugzwangMoves, SeaSnakeOnlyAfter,
};
// The move lists take up to 1,023 characters; every other edit a field or a number.
int EditTextRoom(int id) { return id == ZugzwangMoves || id == SeaSnakeOnlyAfter ? 1024 : 8; }

// Tool-tips (English in every language).
struct TToolTip {
    // The dialog control the tip belongs to; also the key by which RecreateToolTip finds the
    // entry.
    int id;
    // A string literal, so it outlives every tip window that is given it. Line breaks inside it
    // show as such once CreateToolTip has set a maximum width.
    const wchar_t* text;
};
// The order of the entries is free, but the position of an entry counts while the dialog is open:
// entry i has its window in ToolTipWindows[i]. Buttons can have a tip as well, as SortIndications
// does, though it is in neither list of controls that are read. An entry whose control is absent
// from the template simply gets no tip.
const TToolTip ToolTips[] = {
    {KingNoMove, L"In a pass with this heuristics on checkmate is considered doubtful after any move by black king (when there is no immediate mate after such move)"},
    {KingNoMoveExceptions, L"When this option is on, black king is supposed to be forced to move back immediately after any its move (there is an exception for moves by ultimately blocked black pawns); otherwise checkmate is considered doubtful.\nExamples of such problems can be found in file sample_problems.cp, e.g. 9233, 2578, 10773"},
    {KingOnEdge, L"When this option is on, black king is supposed to stay on the edge line of the chessboard); otherwise checkmate is considered doubtful (unless immediate mate)"},
    {ExtEdge, L"When this option is on, black king is supposed to stay on the edge line of the chessboard or its adjacent line); otherwise checkmate is considered doubtful (unless immediate mate)"},
    {ExtEdgeMoveUnlessOnEdge, L"When this option is on, black king is supposed to stay on the line adjacent to the chessboard edge line or move to the chessboard edge line only; otherwise checkmate is considered doubtful (unless immediate mate)"},
    {NearCorner, L"When this option is on, black king is supposed to stay near the corner of the chessboard; otherwise checkmate is considered doubtful (unless immediate mate).\n\nThis heuristics requires additionally:\n1) to enter the maximum allowed distance\n2) mark the radio button to specify, if distance is in squares (e.g. c2 is 3 is squares from the corner) or moves (c2 is 2 moves by King from the corner)"},
    {Surrounded, L"In a pass with this heuristics on checkmate is considered doubtful when there are more than three unattacked fields around black king (there is quite a large set of quite precisely tailored exceptions)"},
    {SweepingRook, L"This heuristics is for zugzwang position type in which white rook operates (usually) on line 1 and it forces black pawns to advance and be captured (see e.g. problems 579 and 417 in file sample_problems.cp)"},
    {KingsNear, L"This heuristics assumes that white king has to be adjacent to black king in the final mating position. Thus, mate is considered doubtful as soon as this is impossible (white king is too far from black king to approach it on time). This heuristics is usually suitable for miniatures only, like positions 26, 28, 114 in file sample_problems.cp"},
    {DontRecede, L"This heuristics assumes that white king should not step back from black king. Otherwise mate is considered doubtful. This heuristics is usually suitable for miniatures only, like position 1700 in file sample_problems.cp"},
    {SaveQueenRook, L"With this heuristics on checkmate is considered doubtful as soon as the last white major piece is captured. There is a set of exceptions, for example an incoming promotion like in position 454 in file sample_problems.cp"},
    {DontLoseFigures, L"When this heuristics is on, checkmate is considered doubtful as soon as any of white figures is captured (there is a set of exceptions, like immediate mate etc.)\nOptionally, also capture of white pawns or white pawns that are near promotion triggers mate doubtful.\nThis heuristics makes a big difference for example when solving problem 208 from file sample_problems.cp"},
    {MainDiagonal, L"White bishop that occupies main diagonal cannot leave it - otherwise checkmate is considered doubtful. This heuristic is useful only in very specific positions like 28 and 4656 from file sample_problems.cp. Another use was for problem 133 - and this composition proved to be cooked"},
    {PromotedFigure, L"When this heuristics is on, checkmate is considered doubtful as soon as a black promoted figure/queen can move (without en prise, immediate mate etc.)"},
    {QueenCheckTwice, L"When this heuristics is on, checkmate is considered doubtful as soon as a black queen checks white king for the second time (without en prise, immediate mate etc.)"},
    {Unblock, L"When this heuristics is on, black figure or a set of them is not supposed to move from its initial position more than 1 field (without en prise, immediate mate etc.)\n\nIt is worth to distinguish two logically different cases:\na) a figure that is really blocked and we don't want to let it go free, see e.g. position 138, 206, 207, 212, 294 in file sample_problems.cp\nb) a figure that is not blocked but it is not supposed to be let move, see e.g. position 296 from file sample_problems.cp\nSometimes there is a mix of such figures, like in case of positon 269"},
    {UnblockDynamic, L"This option lets set SH_DONTLETFIGUREUNBLOCK dynamically, that is during analysis. Sometimes the initial position is not the most suitable for setting this heurisitics (or at least for some of the black pieces).\nThis is option is on by default. When this option is off, analysis is slightly simplified (but is not necesserily the most efficient one), so that the program stability may be increased.\n\nAn example of a composition that can be solved efficiently after this heuristics is applied dynamically is position 193 from file sample_problems.cp: after first 5 moves, when black king occupies b2, all the major black pieces can be considered blocked.\nAlso in case of problem 369, this heuristics is applied after first 3 moves: when black king occupies b7 and blocks its figures."},
    {ReduceToGlobalRegister, L"This heuristics involves analysis of a simplified/reduced position - without some white pieces. Checkmate is assumed doubtful, if even without these pieces mate is impossible (using lookup to Nalimov endgame tablebases). This heuristics is useful only for miniatures without stalemate motive and only if endgame tablebases are available/downloaded (in a default installation package only 3-piece endgames are included: KkQ, KkR etc.)"},
    {ThreeMovesToMate, L"This heuristics works only on all subpositions with final #3 and checks if checkmate #3 looks possible. This heuristics can be selective (enhance speed) only for specific type of positions but usually should make no harm, so it is set on by default for majority of problems."},
    {SingleQueenMate, L"This heuristics is for a specific position type in which all pieces - except for white queen and black king - are engaged in defending roles and, thus, are immovable. Checkmate can be made at a specific field(s) that may be called cul-de-sacs in a virtual chessboard (carved by immovable pieces).\n\nExamples of such compositions can be found in file sample_problems.cp: position 378, 486, 491, 581, 294, 453, 1116, 1147, 1157 etc.\n\nIt is worth noting that this position type is suitable for custom precalculated endgame tablebases (some of them are included in the installation package). The process of generation of this data can be a little tricky in positions with movable black pawns (in such case data file with this pawn on the final/blocked position must be generated first)"},
    {SkipWorstMoves, L"This is an experimental heuristics (actually never set/detected automatically by the engine). Its purpose is to skip analysis of white moves that are considered the worst ones in order to speed up analysis."},
    {OneColourPlay, L"This is a 'legacy' heuristics dedicated to specific positions with opposite-colored bishops: it allows to simplify analysis by assuming that: 1) white pieces move only on the fields that are unreachable for black bishops 2) moves by black bishop are skipped (thus, black 'no move' is allowed).\n\nOne of the modes of this heuristics is still useful when solving p.656 from file sample_problems.cp"},
    {KeyWhiteFigure, L"This heuristics is useful when there is a safely located white figure that pins an important black figure (and black king is immovable, so the position is stable as far as the pinning is concerned). The main advantage of this heuristics is that moves by the key white figure (and non-safe captures of the pinned figure in particular) are usually not considered/not analyzed when this heuristics is on.\n\nThere are quite many positions that qualify to this heuristics. You can find them in file sample_problems.cp: for example position 655, 1895, 2976, 3072, 3117 or 3414 (you can also use search by heuristics, although it is slightly time-consuming)"},
    {KeyLine, L"This is a 'legacy'/obsolete heuristics, not used currently. For example it helped to find out that in composition 133 from file sample_problems.cp #17 mate is refuted with 2...Rh5! "},
    {KeyDiagonal, L"This is a 'legacy'/obsolete heuristics, not used currently. For example it helped to find out that in composition 133 from file sample_problems.cp #17 mate is refuted with 2...Rh5! "},
    {Zugzwang, L"This heuristics is for detection a specific type of zugwang positions. In particular it is very useful in case of a composion like problem 344 from file sample_problems.cp "},
    {CaptureKnight, L"This heuristics should be set in positions when the prerequisite for checkmate is capturing a black knight.\nCurrently it can be considered a legacy/obsolete heuristics.\nOriginally it was designed to let improve solving for example the following compositions from sample_problems.cp: 590, 1894"},
    {SeaSnake, L"This heuristics is for a specific dual zugzwang position type (both white and black are in zugzwang) in which black have a \"pendulum\" piece (a piece that have only two available fields). Usually white king has to walk in order to perform a tempo-loss manoeuvre on a triangle consisting of three adjacent available fields.\n\nThis is a relatively complex heuristics; for example white king's turn-back fields may dynamically change dependent on position of black pawns.\nAs a result of this complexity, this heuristics will probably not work as expected, if set manually (only if detected by the engine, all the internal structures are sure to be filled properly to make it work)\n\nExamples of such positions can be found in file sample_problems.cp: positions 371, 1737, 1995, 1996/9, 2524, 2563, 2564, 2565, 2728, 2783, 2893, 2894, 2895, 2905, 2933, 2941, 2943, 3066, 3117, 3735, 3749, 3750, 3752, 4175, 4895, 4896 etc. Search by tag 'w\u0105\u017c morski' (Polish for 'sea snake') may be used (or even search by heuristics, although the latter is more time-consuming)."},
    {FindForcedMate, L"This heuristics lets considerably speed up analysis by reducing number of moves by white: only moves that check and/or cause a mate threat are considered. There is a set of predefined/built-in exceptions. It is useful for a very broad range of long mate problems."},
    {VerifyPartially, L"This is a 'pragmatic' approach that proved to be useful (default setting in case of majority of compositions that qualify to FindForcedMate heuristics). 'Partially with other heuristics' means that these additional heuristics will be considered only near the end of the analysis (when making first moves of the analysis, only FindForcedMate heuristics will be applied)"},
    {VerifyPartiallyWithEdge, L"This options lets use a pragmatic mixture of FindForcedMate passes: first FFM run with a selected set of heuristics is performed, then it is relaxed into a standard run 'partially with other heuristics' (see tooltip for this option for details)"},
    {FFMRelaxationCount, L"Use this field to instruct the engine how many FindForcedMate runs are needed. For example if #1 is selected and this field specifies to perform 2 relaxations, also passes FFM#1+ and FFM#2 will be run. After last FFM run, this heuristics will be taken off."},
    {LetRelax, L"Heuristics dialog window displays set of heuristics used in Pass 1. However these set of heuristics may prove to be too restrictive/selective and some solution(s) may be missed in this run. This is why, when this option is on (recommended), program tries to relax set of heuristics as soon as this pass is complete. Subsequent passes with heuristics are called 1, 1b, 1c, 1d etc. There is a small button 'Show' just on the right of this check box: you can use it in order to display the whole path of heuristics relaxation. Heuristics relaxation is currently a fully automated process and there is no possibility to change its order."},
    {RunPass2, L"While passes with heuristics are numbered 1, 1b, 1c and so on, pass 2 is a pass without heuristics (so it is expected to run very slow, but it will find all the solutions that might be missed in runs with heuristics)\n\nNote that there is an important exception: there is also an implicit heuristics called 'Quick mode' (set in Options dialog) and if quick mode is on, this implicit heuristics is used also in Pass 2.\nThus, in order to perform a run that is really without any heuristics, Safe mode should be used (Quick mode should be off)."},
    {HeuristicsFallback, L"This option enables dynamic heuristics fallback. Heuristics fallback is an operation opposite to heuristics relaxation: after a few/several moves the position type may change so significantly that it may be reasonable to use stricter heuristics in the remaining variant in order to obtain solution in an efficient way (fast).\n\nAn example is position 4472 from file sample_problems.cp: after first five moves position type changes: white king occupies a good position blocking black pawn near promotion, while black king is forced to edge of the chessboard. Now more strict heuristics not to let black king move can be applied (any move by black king without immediate mate will now mean 'mate doubtful')"},
    {SortIndications, L"Sort indications sometimes help to speed up solving. They let to improve sorting moves by white only. For example in regression tests the following problems use sort indications (see file sample_problems.cp):\n1920: 1.Kd4-e5; 2.Nf6-g8; 3.Ng8-h6; 4.Nh6-f5; 5.Nf5-e3; 6.Ne3:f1\n3402: 5.Bc5-b4\n7374: 1.Bh4-f2\n\nNote that there is a simpler alternative to use the option 'Use main variant as sort indications'."},
    {RelaxOnAdvancedPawn, L"Dynamic heuristics relaxation is a relaxation during the analysis (removal or using a less strict one) after some event in the position occurs.\n\nIn this case the dynamic heuristics relaxation (removal of having to keep the black king near the border of the chessboard) can take place as soon as white have an advanced pawn near promotion.\n\nThere is also another option to dynamically relax heuristics as soon as some black figures are captured (a number of black figures has to be specified).\n\nThere is also a possibility to defer check - which means that when the heuristics is violated (e.g. black king is able to leave the border of the chessboard), it is not immediately triggered (checkmate isn't immediately considered doubtful) but the evaluation is postponed in order to make sure if white are able to meet the target (have promotable black pawn or capture black figure(s)) that would let dynamically relax heuristics (let avoid considering checkmate doubtful). Example of such composition is problem 475 from file sample_problems.cp. In this position white queen sometimes lets black king move to c2 (while black rook on c1), but in such case there is Qe2+ and black king has to return or black rook is lost (because after Kc3 there is Qb2+)"},
    {AutoDynamicRelaxation, L"Dynamic heuristics relaxation is a relaxation during the analysis (removal or using a less strict one) after some event in the position occurs.\n\nThe engine should also by able to perform such dynamic relaxation automatically in specific positions it finds suitable, so this option should be on. It can be off only if, for some reason, in need to increase stability."},
    {RelaxExtEdgeOnly, L"If this checkbox is selected, then the dynamic relaxation will apply only to 'Don't black king out of (sub)band' (and will NOT apply to 'Don't let king out of band' version of heuristics)"},
};
// One slot per entry of ToolTips, sized from that table so that a new tip needs no second change.
// Null means that no window exists for the entry, either because the dialog is not open or because
// the control or the tip could not be obtained; the code that destroys tips tests for it.
HWND ToolTipWindows[std::size(ToolTips)] = {};

// Makes the balloon for entry i and ties it to its control. Each entry has a tip window of its
// own, so one can be replaced without touching the others. The slot is written only at the end and
// without a look at its former value, which is why RecreateToolTip destroys and clears the old one
// first.
void CreateToolTip(HWND dialog, size_t i)
{
    {
        // A control missing from the template ends the call here, before a window is created, and
        // leaves the slot as it was.
        const HWND control = GetDlgItem(dialog, ToolTips[i].id);
        if (!control) return;
        // The dialog is passed as the owner of this popup. TTS_ALWAYSTIP lets the tip appear even
        // while the dialog is inactive, and TTS_NOPREFIX keeps an ampersand in a text from being
        // taken as a prefix character.
        const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON,
                                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                         GetModuleHandleW(nullptr), nullptr);
        // Failure costs only this one balloon: the dialog goes on without it, and no message is
        // shown.
        if (!tip) return;
        TOOLINFOW info{};
        // The size of the structure without its last, reserved member. Version 5 of the common
        // controls refuses the larger size that sizeof can give, and the tool would then not be
        // added; version 6 accepts this size as well.
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        // TTF_IDISHWND says that uId is a window handle and not a number, which is why the
        // control's handle is cast into it below. TTF_SUBCLASS lets the tip watch the control's
        // mouse messages itself; without it the dialog would have to relay them with
        // TTM_RELAYEVENT.
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = dialog;
        info.uId = (UINT_PTR)control;
        // The cast is needed only because the structure declares the member as non-const; the
        // literal must not be written to.
        info.lpszText = const_cast<wchar_t*>(ToolTips[i].text);
        SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&info);
        // Setting a width is what turns on multi-line tips. Without it the line breaks in the
        // texts would not be honoured and the long ones would run on in a single line. The value
        // is in pixels.
        SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 750);
        // Keeps a tip up for 32 seconds, since many texts are whole paragraphs. The time is passed
        // as a signed 16-bit number of milliseconds, so 32000 is close to the limit of 32767 and a
        // larger value would not work as a longer delay.
        SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 32000);
        ToolTipWindows[i] = tip;
    }
}

void CreateToolTips(HWND dialog)
{
    // The calls are independent: one that returns early for want of a control or a window does not
    // stop those after it.
    for (size_t i = 0; i < std::size(ToolTips); ++i) CreateToolTip(dialog, i);
}

// The tool-tip of one control destroyed and created again.
void RecreateToolTip(HWND dialog, int id)
{
    // The search runs through the whole table without stopping at a match, so every entry with
    // this id would be renewed. An id without an entry changes nothing.
    for (size_t i = 0; i < std::size(ToolTips); ++i) {
        if (ToolTips[i].id != id) continue;
        if (ToolTipWindows[i]) DestroyWindow(ToolTipWindows[i]);
        // Cleared before the new attempt, because CreateToolTip may return without writing the
        // slot. The handle of the destroyed window would otherwise remain there and be destroyed a
        // second time in DestroyToolTips.
        ToolTipWindows[i] = nullptr;
        CreateToolTip(dialog, i);
    }
}

void DestroyToolTips()
{
    // Taken by reference, so that the assignment below clears the slot in the table and not a
    // copy. The table outlives the dialog, and the next opening has to start from null slots.
    for (HWND& tip : ToolTipWindows) {
        if (tip) DestroyWindow(tip);
        tip = nullptr;
    }
}

const wchar_t* InformationCaption() { return Tr(TMsg::CaptionInformation); }

// Only a full check mark counts: the indeterminate state reads as false, and so does an id the
// template lacks, as the query then yields 0. That makes ReadControls usable with controls that
// SetDialogCheck has passed over.
bool IsDialogItemChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// A control the dialog's template lacks is passed over.
void SetDialogCheck(HWND dialog, int id, bool bChecked)
{
    // CheckDlgButton changes this one button and, unlike CheckRadioButton, does not clear the
    // others of its group. The input therefore has to carry a value for each radio button of a
    // group whose selection it changes, or two could end up marked.
    if (GetDlgItem(dialog, id)) CheckDlgButton(dialog, id, bChecked ? BST_CHECKED : BST_UNCHECKED);
}

// Brings the controls to the state derived from the board; called once, from WM_INITDIALOG, when
// the file-level variables are already set.
void FillHeuristicsDialog(HWND dialog)
{
    // Detection comes before the input is built from the same board, so that its findings can be
    // part of what the controls show. In the other order the dialog would be filled from the board
    // as it stood before detection.
    DetectHeuristicsDialogSeaSnake(*DialogBoard, DialogMoveCount, DialogMoves);
    const THeuristicsDialogInput input = FillHeuristicsDialogInput(*DialogBoard);
    for (const auto& [id, bChecked] : input.Checked) SetDialogCheck(dialog, id, bChecked);
    // The logic works with narrow strings and the controls with wide ones. ReadControls converts
    // the other way, so both directions have to keep to the same code page.
    for (const auto& [id, text] : input.Texts) SetDlgItemTextW(dialog, id, AnsiToWide(text).c_str());
    // Controls are only switched off here, and nothing in the dialog switches them on again.
    // Disabling does not take a control out of the reading: ReadControls still collects its check
    // mark or text, as it does for the enabled ones.
    for (int id : input.Disabled) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// Takes a snapshot of the controls without judging it. Each id of the two lists gets an entry,
// even when it is unchecked, empty or missing from the template, so the logic can tell an empty
// field only by its empty text, not by an absent key.
THeuristicsDialogInput ReadControls(HWND dialog)
{
    THeuristicsDialogInput input;
    for (int id : CheckControls) input.Checked[id] = IsDialogItemChecked(dialog, id);
    for (int id : EditControls) {
        // The room includes the terminating null that GetDlgItemTextW writes, so a short edit
        // yields at most 7 characters and a move list 1,023. Longer text is cut off without a
        // message.
        std::wstring text((size_t)EditTextRoom(id), L'\0');
        const UINT length = GetDlgItemTextW(dialog, id, text.data(), EditTextRoom(id));
        // Drops the unused rest of the buffer. With "c2" in a short edit, the string starts with 8
        // characters, the call returns 2, and the string shrinks to those 2; without this step the
        // text would carry null characters at its end. An empty edit, or a failed call, returns 0
        // and gives an empty string.
        text.resize(length);
        input.Texts[id] = WideToAnsi(text);
    }
    return input;
}

// The controls read and every message shown; accepted: the choice.
bool ReadHeuristicsDialog(HWND dialog, THeuristicsChoice& choice)
{
    // OK and Show share this check, so a set of entries is judged by the same rules for both.
    const THeuristicsReadResult result = ReadHeuristicsDialogInput(*DialogBoard, ReadControls(dialog));
    // Shown one after the other, each waiting for the user, and whether or not the input was
    // accepted: a message by itself is no refusal. Only bAccepted decides.
    for (const std::wstring& message : result.Messages) MessageBoxW(dialog, message.c_str(), InformationCaption(), MB_OK | MB_ICONINFORMATION);
    // After a refusal the caller's variable keeps its old content, so it may be used only when the
    // function returns true.
    if (result.bAccepted) choice = result.Choice;
    return result.bAccepted;
}

// The board receives the choice only after the whole input has been accepted. A refusal returns
// with the dialog still open and the user's entries in place, so that they can be corrected.
void OnOk(HWND dialog)
{
    THeuristicsChoice choice;
    if (!ReadHeuristicsDialog(dialog, choice)) return;
    ApplyHeuristicsChoice(*DialogBoard, choice);
    // The 1 becomes the result of DialogBoxParamW, and so of OpenHeuristicsDialog. EndDialog only
    // marks the dialog for closing; the window goes after the procedure has returned, which is why
    // the board must be updated by then.
    EndDialog(dialog, 1);
}

// Explains the passes for what the controls say at this moment, not for what was last confirmed.
// The choice lives only in this call: ApplyHeuristicsChoice is not used and the dialog stays open,
// so a later Cancel still ends with 2.
void OnShow(HWND dialog)
{
    THeuristicsChoice choice;
    if (!ReadHeuristicsDialog(dialog, choice)) return;
    MessageBoxW(dialog, BuildHeuristicsPassesText(*DialogBoard, choice, DialogMoveCount, DialogMoves).c_str(), InformationCaption(),
                MB_OK | MB_ICONINFORMATION);
}

}  // namespace

// The call blocks until the dialog ends, with the message loop running on the calling thread. A
// second call before the first has returned would replace the board under the open dialog and then
// clear it.
INT_PTR OpenHeuristicsDialog(HWND owner, TChessboard& board, u8 count, const TMove* moves)
{
    // Set before the dialog is created, since WM_INITDIALOG arrives inside DialogBoxParamW and
    // FillHeuristicsDialog dereferences the board at once.
    DialogBoard = &board;
    DialogMoveCount = count;
    DialogMoves = moves;
    // The instance handle is that of the running executable, so the template has to be in its
    // resources. If the dialog cannot be created, the call returns -1, or 0 for an invalid owner,
    // which callers can tell from the 1 and 2 of a finished dialog.
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_HEURISTICS), owner, HeuristicsDlgProc, 0);
    // The board and the moves belong to the caller and may be gone after the return, so the
    // pointers are not kept beyond the modal call.
    DialogBoard = nullptr;
    DialogMoveCount = 0;
    DialogMoves = nullptr;
    return result;
}

// Returns TRUE for the messages it handles and FALSE for the rest, which leaves those to the
// dialog manager. Every path that closes the dialog goes through EndDialog with 1 or 2.
INT_PTR CALLBACK HeuristicsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextW(dialog, SelectLanguageText(L"Wyb\u00f3r heurystyk", L"Selection of heuristics",
                                                  L"\u0412\u0438\u0431\u0456\u0440 \u0435\u0432\u0440\u0438\u0441\u0442\u0438\u043a\u0438 "));
        FillHeuristicsDialog(dialog);
        SendMessageW(dialog, WM_HEUR_CREATE_TOOLTIPS, 0, 0);
        // TRUE lets the system give the keyboard focus to the first suitable control; the
        // procedure sets no focus of its own.
        return TRUE;
    case WM_HEUR_CREATE_TOOLTIPS: CreateToolTips(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnOk(dialog); break;
        // A stop of the solve answers the open questions with No: the dialog ends like Cancel. Left open, it would
        // hold the stopped run (its thread waits for the answer) until the user answered it.
        case IDCANCEL:
        // Ends without reading the controls, so invalid entries cannot keep the dialog from
        // closing and no choice is applied. Escape arrives here too, as IDCANCEL.
        case IDNO: EndDialog(dialog, 2); break;
        case ShowPasses: OnShow(dialog); break;
        // Owned by this dialog, not by the main window: a dialog owned by the main window (another thread's,
        // already disabled) would leave this one enabled under it, so that its OK, Show or a second
        // sort-indications dialog could run inside the inner modal loop and end or reopen dialogs under it.
        case SortIndications: OpenSortIndicationsDialog(dialog, DialogBoard); break;
        // An edit reports several events under the same id, with the kind in the high word. Only
        // the loss of focus renews the tip; typing, which sends EN_CHANGE, leaves it alone. The
        // new tip has the same text as the old one.
        case FFMRelaxationCount:
            if (HIWORD(wParam) == EN_KILLFOCUS) RecreateToolTip(dialog, FFMRelaxationCount);
            break;
        default: break;
        }
        // Every command counts as handled, including notifications from controls that have no case
        // above.
        return TRUE;
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    // Reached however the dialog was ended, so the tip windows need no clean-up in the separate
    // OK, Cancel and close paths.
    case WM_DESTROY: DestroyToolTips(); return TRUE;
    default: return FALSE;
    }
}
