#include "app/clipboard/ClipboardCommands.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "app/board/BoardCommands.h"
#include "app/model/BoardTexts.h"
#include "app/model/BoardTransforms.h"
#include "app/model/EditHistory.h"
#include "app/model/BoardRecognition.h"
#include "app/model/CopyTexts.h"
#include "app/model/PastedText.h"
#include "app/state/ShellState.h"
#include "app/model/MoveRedoLists.h"
#include "app/variants/VariantWindow.h"
#include "app/state/MenuState.h"
#include "app/state/ProblemDisplay.h"
#include "app/state/WindowMessages.h"
#include "core/ChessException.h"
#include "core/Fen.h"
#include "solving/progress/HoveredThreadLine.h"
#include "solving/progress/ProgressHover.h"
#include "platform/EngineSettings.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "problems/ProblemClipboardText.h"
#include "problems/ProblemRegisters.h"
#include "solving/progress/StatusText.h"
#include "solving/control/SolvingWindow.h"
#include "solving/state/SolvingRegistry.h"

namespace {

void Inform(const std::wstring& text, UINT icon = MB_ICONINFORMATION)
{
    ShowMessage(MainWindow, text, Tr(TMsg::CaptionInformation), MB_OK | icon);
}

bool Ask(TBoardText question)
{
    return ShowMessage(MainWindow, BoardText(question), Tr(TMsg::CaptionQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Text of the clipboard as UTF-8 (Unicode text) or bytes (ANSI text); false when it holds no text.
bool TakeClipboardText(std::string& text, std::wstring& wide, bool bUnicode)
{
    HANDLE data = GetClipboardData(bUnicode ? CF_UNICODETEXT : CF_TEXT);
    if (!data) return false;
    const void* locked = GlobalLock(data);
    if (!locked) return false;
    // The block's size bounds the read: a text without its terminator is never read past its end.
    const size_t size = GlobalSize(data);
    if (bUnicode) {
        const wchar_t* chars = static_cast<const wchar_t*>(locked);
        const size_t limit = size / sizeof(wchar_t);
        size_t length = 0;
        while (length < limit && chars[length]) ++length;
        wide.assign(chars, length);
        text = WideToUtf8(wide);
    } else {
        const char* chars = static_cast<const char*>(locked);
        size_t length = 0;
        while (length < size && chars[length]) ++length;
        text.assign(chars, length);
    }
    GlobalUnlock(data);
    return true;
}

// Closes the clipboard when the scope ends, also when a reader throws: the clipboard is shared by every
// program and must never stay open after a paste.
class TOpenClipboard {
public:
    TOpenClipboard() : m_bOpen(OpenClipboard(nullptr) != FALSE) {}
    ~TOpenClipboard() { Close(); }
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;
    bool IsOpen() const { return m_bOpen; }
    void Close()
    {
        if (m_bOpen) CloseClipboard();
        m_bOpen = false;
    }

private:
    bool m_bOpen;
};

// A paste is refused while the problem is solved and while a main-variant run or a variant presentation
// runs or is paused: both play the shown game themselves.
bool IsPasteRefused()
{
    if (!IsShownProblemBusy() && MainVariantRunState.load() == 0 && VariantAnimationState.load() == 0) return false;
    ShowMessage(MainWindow, BoardText(TBoardText::AnalysisPending), Tr(TMsg::CaptionInformation), MB_OK | MB_ICONINFORMATION);
    return true;
}

// The mirror of a pasted position. Its position check throws for a position that cannot be played (a position id
// and a picture are taken as they stand); the error goes to the paste's failure handling.
void MirrorPastedPosition(TProblemContext& problem, bool bPicture)
{
    const bool bCastlingKept = MirrorFiles(*problem.StartBoard);
    if (!bCastlingKept) {
        if (bPicture)
            Inform(SelectLanguageText(L"Uwaga: w pozycji lustrzanej zmieniaj\u0105 si\u0119 mo\u017cliwo\u015bci roszad",
                                      L"Note: in mirror position possiblities of castling are changed",
                                      L"\u0423\u0432\u0430\u0433\u0430: \u0443 \u0434\u0437\u0435\u0440\u043a\u0430\u043b\u044c\u043d\u0456\u0439 "
                                      L"\u043f\u043e\u0437\u0438\u0446\u0456\u0457 \u0437\u043c\u0456\u043d\u044e\u044e\u0442\u044c\u0441\u044f "
                                      L"\u043c\u043e\u0436\u043b\u0438\u0432\u043e\u0441\u0442\u0456 \u0440\u043e\u043a\u0456\u0440\u043e\u0432\u043a\u0438"));
        else
            Inform(BoardText(TBoardText::MirrorCastlingNote));
    }
    if (problem.Variants.empty()) return;
    if (!MirrorAllVariants(problem.Variants)) Inform(BoardText(TBoardText::MirrorVariantsNote));
    // The mirrored main variant is shown as a freshly shown problem shows it.
    if (EngineSettings.ShowMainVariant && CurrentProblem == &problem) {
        if (problem.DisplayedBoard && problem.DisplayedBoard != DisplayedChessboard)
            SetDisplayedChessboard(problem.DisplayedBoard, false, true);
        DisplayMainVariant(false, true, false, true);
    }
}

// The solved-position register follows a pasted start position: tied to the position before the paste, it would
// lend that position's stored answers to the pasted one (the start button would show a mate known that belongs
// to the other position). A move list leaves the start position as it was.
void TieRegisterToPastedPosition(TProblemContext& problem) { TieSolvedProblemRegister(problem, problem.StartBoard->Fields); }

// The end of a pasted text: the window size of the big progress panel, the precalculated verdict of the shown
// position, the repaint, the menus, and the shown position's tablebase look-up.
void PasteTail()
{
    ReapplyProgressPanelSize();
    ShowPrecalculatedResultForDisplayedBoard();
    InvalidateMainWindow();
    UpdateMenusAndTooltips();
    if (DisplayedChessboard) StartTablebaseLookupOfBoard(*DisplayedChessboard);
}

// The paste's edit record holds the problem as it was before the paste: put back from it when the paste fails
// after the pasted position was taken (the mirror's position check). Only dropped, the record would leave the
// pasted position in place with no way back to the position it replaced, under a message that says the paste
// failed.
void PutBackProblemBeforePaste(TProblemContext& problem)
{
    if (EditUndoStack.empty()) return;
    (void)ApplyEditRecord(problem, EditUndoStack.back(), true);
    (void)problem.StartBoard->RecomputeFromSquares(true);
    // The paste's own error is the one shown; a contradiction in the files of the position put back leaves
    // that register with the records before it, as the position was read.
    (void)TieSolvedProblemRegisterOrMessage(problem, problem.StartBoard->Fields);
    InvalidateMainWindow();
}

void PasteText(TProblemContext& problem, const std::string& raw, const std::wstring& wide, bool bUnicode, bool bMirror)
{
    const TRedoMoveList savedRedo = GetRedoMoveList(problem.Id);
    TPasteWindowSteps steps;
    steps.ShowStartBoard = [&problem] {
        if (DisplayedChessboard != problem.StartBoard) SetDisplayedChessboard(problem.StartBoard, false, false);
    };
    steps.AwardNotFound = [] {
        SetStatusText(L"");
        InvalidateMainWindow();
    };
    bool bPositionTaken = false;
    const auto fail = [&](const std::wstring& message) {
        GetRedoMoveList(problem.Id) = savedRedo;
        if (bPositionTaken) PutBackProblemBeforePaste(problem);
        DropLastEditRecord();
        UpdateMenusAndTooltips();
        Inform(BoardText(TBoardText::OperationFailedColon) + message, MB_ICONWARNING);
    };
    try {
        const std::string text = TrimBlanks(raw);
        TPasteOutcome outcome = InterpretPastedText(problem, text, bUnicode, wide, steps);
        if (outcome.bMoves) {
            // The last board made is shown; mirroring and the description stay out of a move list.
            problem.DisplayedBoard = outcome.Board;
            SetDisplayedChessboard(outcome.Board, false, false);
        } else {
            bPositionTaken = true;
            if (bMirror) MirrorPastedPosition(problem, false);
            if (!outcome.Comment.empty()) problem.Description = PastedDescription(outcome.Comment, bMirror);
            problem.DisplayedBoard = outcome.Board;
            TieRegisterToPastedPosition(problem);
        }
        PasteTail();
        if (outcome.bFenFlags) Inform(BoardText(TBoardText::FenNote));
        return;
    } catch (const ChessException& error) {
        fail(AnsiToWide(error.Message));
    } catch (const std::string& error) {
        fail(AnsiToWide(error));
    } catch (const std::wstring& error) {
        fail(error);
    }
}

}  // namespace

bool CopyHoveredLineFENToClipboard()
{
    const std::string placement = GetHoveredLinePlacement();
    if (placement.empty()) return false;
    CopyTextToClipboard(placement);
    return true;
}

bool CopyHoveredLineProblemText()
{
    uint16_t line = 0;
    uint8_t squares[64] = {};
    if (!CurrentProblem || !CurrentProblem->StartBoard || !GetHoveredThreadPosition(line, squares)) return false;
    const int pliesLeft = (int)CurrentProblem->StartBoard->RootPliesLeft - line - 1;
    if (pliesLeft < 0) return true;  // a line deeper than the stipulation: nothing sensible to copy
    const std::wstring text = WriteSolvedProblemText((u16)(line + 1), (u16)pliesLeft, CurrentProblem->Description.c_str(), squares);
    if (!text.empty()) CopyWideTextToClipboard(text);
    return true;
}

void CopyFENToClipboard(bool bPlacementOnly)
{
    // The position of a hovered thread line is squares only: its side to move and rights are unknown.
    if (IsThreadLineHovered()) {
        if (!bPlacementOnly) Inform(BoardText(TBoardText::FenUnavailable));
        else CopyHoveredLineFENToClipboard();
        return;
    }
    if (!DisplayedChessboard) return;
    const TChessboard copy = *DisplayedChessboard;
    CopyTextToClipboard(GetFENString(copy, bPlacementOnly));
}

void CopyProblemTextToClipboard(bool bWithVariants, bool bWithTags)
{
    if (CopyHoveredLineProblemText()) return;
    if (!CurrentProblem || !DisplayedChessboard) return;
    const TChessboard& board = *DisplayedChessboard;
    if (&board != CurrentProblem->StartBoard && !Ask(TBoardText::NotStartPosition)) return;
    if (board.Parent && IsPositionAmbiguousAlone(board) && !Ask(TBoardText::CastlingEnPassantQuestion)) return;
    const std::wstring text = std::to_wstring(CurrentProblem->Id) + L" " + WriteProblemText(board, bWithVariants, 1, bWithTags);
    CopyWideTextToClipboard(text);
}

bool CopyMovesToClipboard(bool bShortNotation)
{
    // Refused (no message) only while the current problem is being solved.
    if (!DisplayedChessboard || IsCurrentProblemBeingSolved()) return false;
    CopyTextToClipboard(BuildMovesText(*DisplayedChessboard, bShortNotation));
    return true;
}

std::string ReadClipboardText()
{
    const bool bUnicode = IsClipboardFormatAvailable(CF_UNICODETEXT);
    std::string text;
    std::wstring wide;
    bool bTaken = false;
    {
        TOpenClipboard clipboard;
        if (!clipboard.IsOpen()) {
            Inform(BoardText(TBoardText::OperationFailed));
            return {};
        }
        bTaken = TakeClipboardText(text, wide, bUnicode);
    }
    if (!bTaken) {
        Inform(BoardText(TBoardText::NoTextInClipboard));
        return {};
    }
    return bUnicode ? WideToAnsi(wide) : text;
}

bool RecognizeClipboardBitmap(HBITMAP bitmap, TProblemContext& problem)
{
    BITMAP description{};
    if (!GetObjectW(bitmap, sizeof description, &description)) return false;
    // The recogniser keeps the picture's sides in 16-bit signed fields: a picture wider or higher than 32767
    // pixels (or one with no pixels) is said to be no diagram rather than read with its sides cut.
    if (description.bmWidth <= 0 || description.bmHeight <= 0 || description.bmWidth > 32767 ||
        description.bmHeight > 32767) {
        Inform(BoardText(TBoardText::ImageNotRecognized));
        return false;
    }
    // The recogniser reads pictures of 32 bits per pixel (the depth of today's screens, and so of the pictures
    // the system makes for the clipboard); a picture of another depth is refused rather than converted.
    const int bits = description.bmPlanes * description.bmBitsPixel;
    const int depth = bits < 2 ? 1 : bits < 5 ? 4 : bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 24 ? 24 : 32;
    if (depth != 32) {
        Inform(BoardText(TBoardText::UnableFormat));
        return false;
    }
    // Read as 32-bit pixels, bottom row first.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = description.bmWidth;
    info.bmiHeader.biHeight = description.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> pixels;
    try {
        pixels.resize((size_t)description.bmWidth * description.bmHeight * 4);
    } catch (const std::bad_alloc&) {
        return false;  // no memory for the pixels: no message
    }
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, (UINT)description.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    // Rows the system did not deliver would be recognised as whatever the buffer held: garbage read as a
    // position. A short read is a format this program cannot take.
    if (rows != description.bmHeight) {
        Inform(BoardText(TBoardText::UnableFormat));
        return false;
    }
    TBoardRecognition recognition;
    if (!RecognizeBoardBitmap(recognition, description.bmWidth, description.bmHeight, pixels.data(), pixels.size())) {
        Inform(BoardText(TBoardText::ImageNotRecognized));
        return false;
    }
    ApplyRecognisedSquares(problem, recognition.Result);
    return true;
}

namespace {

void PasteFromOpenClipboard(TProblemContext& problem, bool bMirror, bool bUnicode, TOpenClipboard& clipboard)
{
    std::string text;
    std::wstring wide;
    if (TakeClipboardText(text, wide, bUnicode)) {
        clipboard.Close();
        PasteText(problem, text, wide, bUnicode, bMirror);
        return;
    }
    HBITMAP bitmap = (HBITMAP)GetClipboardData(CF_BITMAP);
    if (!bitmap) {
        clipboard.Close();
        Inform(BoardText(TBoardText::OperationFailed));
        DropLastEditRecord();
        UpdateMenusAndTooltips();
        return;
    }
    GetRedoMoveList(problem.Id).clear();
    if (problem.DisplayedBoard != problem.StartBoard) SetDisplayedChessboard(problem.StartBoard, false, false);
    problem.DisplayedBoard = problem.StartBoard;
    (void)RecognizeClipboardBitmap(bitmap, problem);
    clipboard.Close();
    // The edit record of this paste stays whether or not the picture was read, and a paste as mirror mirrors
    // the start position either way (a mirror whose position check fails ends the paste with its error, the
    // record kept for Ctrl+Z).
    if (bMirror) MirrorPastedPosition(problem, true);
    TieRegisterToPastedPosition(problem);
    ShowPrecalculatedResultForDisplayedBoard();
    InvalidateMainWindow();
    if (DisplayedChessboard) StartTablebaseLookupOfBoard(*DisplayedChessboard);
}

}  // namespace

void PasteFromClipboard(TProblemContext* problem, bool bMirror)
{
    if (!problem || !problem->StartBoard || IsPasteRefused()) return;
    if (IsInPositionSettingMode()) TogglePositionSettingMode();
    RecordStartPositionEdit();
    const bool bUnicode = IsClipboardFormatAvailable(CF_UNICODETEXT);
    try {
        TOpenClipboard clipboard;
        if (!clipboard.IsOpen()) {
            Inform(BoardText(TBoardText::OperationFailed));
            DropLastEditRecord();
            UpdateMenusAndTooltips();
            return;
        }
        PasteFromOpenClipboard(*problem, bMirror, bUnicode, clipboard);
    } catch (...) {
        // What the readers above do not answer themselves (no memory for a huge text or picture, a fault of
        // the system's clipboard): the clipboard is closed by now and the paste ends with its own message.
        ShowMessage(MainWindow, BoardText(TBoardText::ErrorPasting), Tr(TMsg::CaptionError), MB_OK | MB_ICONINFORMATION);
        InvalidateMainWindow();
        UpdateMenusAndTooltips();
    }
}
