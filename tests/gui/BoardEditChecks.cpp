#include "tests/gui/BoardEditChecks.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "app/program/CommandIds.h"
#include "tests/gui/GuiDriverTools.h"

namespace {

constexpr UINT kSendTimeoutMs = 3000;

class TBoardUser {
public:
    TBoardUser(TProgramRun& run) : m_Run(run) {}

    void Send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(m_Run.Window(), message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result);
    }
    void Command(WORD id) { Send(WM_COMMAND, id, 0); }
    HWND Window() const { return m_Run.Window(); }

    static POINT Centre(const char* square)
    {
        const RECT r = SquareRect(square);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Press(POINT p) { Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Release(POINT p) { Send(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
    void Click(POINT p) { Press(p), Release(p); }
    void Click(const char* square) { Click(Centre(square)); }
    void Drag(const char* from, const char* to) { Press(Centre(from)), Release(Centre(to)); }
    void Drag(const char* from, POINT to) { Press(Centre(from)), Release(to); }
    void RightClick(const char* square)
    {
        const POINT p = Centre(square);
        Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    }
    // The palette: columns king, queen, rook, bishop, knight, pawn; White's row above Black's.
    void Choose(int column, bool bWhite) { Click(POINT{430 + 32 * column + 16, bWhite ? 43 : 70}); }

    // Ctrl+Shift+C: the placement of the shown position, read back from the clipboard.
    std::string CopiedPlacement()
    {
        EmptyOurClipboard();
        Command(CMD_COPY_FEN);
        return ClipboardText();
    }

    // A message box of the program, answered with OK; its text, empty when none came.
    std::wstring AnswerMessage(DWORD timeoutMs = 4000)
    {
        const HWND box = WaitForOwnedDialog(m_Run.ProcessId(), m_Run.Window(), timeoutMs);
        if (!box) return L"";
        const std::wstring text = MessageBoxText(box);
        AnswerDialog(box, IDOK);
        return text;
    }

    // Posts a paste and answers the message it raises (none expected for a good paste).
    std::wstring Paste(WORD command = CMD_PASTE, DWORD messageWaitMs = 1500)
    {
        PostMessageW(m_Run.Window(), WM_COMMAND, command, 0);
        const std::wstring message = AnswerMessage(messageWaitMs);
        Send(WM_NULL, 0, 0);
        return message;
    }

    static void EmptyOurClipboard()
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    static bool PutText(const std::string& text) { return PutClipboardText(text); }
    // A 32-bit picture, `pixels` top row first (0x00RRGGBB).
    static bool PutPicture(int width, int height, const std::vector<uint32_t>& pixels)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, pixels.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        if (!bitmap || !OpenClipboard(nullptr)) return false;
        EmptyClipboard();
        const bool bOk = SetClipboardData(CF_BITMAP, bitmap) != nullptr;
        CloseClipboard();
        return bOk;
    }

    // The same picture as a 24-bit bitmap of its own (not one compatible with the screen).
    static bool PutPicture24(int width, int height, const std::vector<uint32_t>& pixels)
    {
        const int stride = (width * 3 + 1) & ~1;  // bitmap rows are whole 16-bit words
        std::vector<uint8_t> bytes((size_t)stride * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = pixels[(size_t)y * width + x];
                uint8_t* out = &bytes[(size_t)y * stride + 3 * x];
                out[0] = (uint8_t)p, out[1] = (uint8_t)(p >> 8), out[2] = (uint8_t)(p >> 16);
            }
        HBITMAP bitmap = CreateBitmap(width, height, 1, 24, bytes.data());
        if (!bitmap || !OpenClipboard(nullptr)) return false;
        EmptyClipboard();
        const bool bOk = SetClipboardData(CF_BITMAP, bitmap) != nullptr;
        CloseClipboard();
        return bOk;
    }

private:
    TProgramRun& m_Run;
};

// A 32-bit BMP file as pixels, top row first.
bool ReadBmp(const std::wstring& path, int& width, int& height, std::vector<uint32_t>& pixels)
{
    const std::string bytes = ReadFileText(path);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data() + 14, sizeof header);
    uint32_t offset;
    std::memcpy(&offset, bytes.data() + 10, 4);
    if (header.biBitCount != 32 || header.biWidth <= 0) return false;
    width = header.biWidth;
    height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (offset + (size_t)width * height * 4 > bytes.size()) return false;
    pixels.resize((size_t)width * height);
    for (int y = 0; y < height; ++y) {
        const int sourceRow = header.biHeight < 0 ? y : height - 1 - y;
        std::memcpy(&pixels[(size_t)y * width], bytes.data() + offset + (size_t)sourceRow * width * 4, (size_t)width * 4);
    }
    return true;
}

void CheckSetUpByClicks(TBoardUser& u)
{
    // The starter problem: the two kings on e1 and e8, in position-setting mode.
    Check(u.CopiedPlacement() == "4k3/8/8/8/8/8/8/4K3", "the starter position is copied as FEN");
    u.RightClick("e1");
    u.RightClick("e8");
    Check(u.CopiedPlacement() == "8/8/8/8/8/8/8/8", "right clicks empty the board");
    u.Choose(0, true), u.Click("e1");
    u.Choose(0, false), u.Click("e8");
    u.Choose(2, true), u.Click("a1");
    u.Choose(1, true), u.Click("d4");
    u.Choose(5, true), u.Click("h2"), u.Click("g2");
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/6PP/R3K3", "figures placed from the palette");
    u.Drag("a1", "a2");
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/R5PP/4K3", "a figure dragged to another square");
    u.Drag("h2", POINT{520, 250});
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/R5P1/4K3", "a figure dragged off the board is removed");
    u.Command(CMD_UNDO_EDIT);
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/R5PP/4K3", "Ctrl+Z brings the removed figure back");
    u.Command(CMD_REDO_EDIT);
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/R5P1/4K3", "Ctrl+Y removes it again");
    for (int i = 0; i < 40; ++i) u.Command(CMD_REDO_EDIT);  // past the end of the history: nothing
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/R5P1/4K3", "redo past the end changes nothing");

    // Let go on a control, a dragged figure makes no edit: the control takes the click (the tag icon, "#" in
    // the tool row, opens the box of the tags to add) and the figure stays on its square.
    u.Drag("g2", POINT{514, 110});
    Check(WaitUntil([&] { return GetDlgItem(u.Window(), CTL_TAG_NAME_BOX) != nullptr; }, 5000),
          "a figure let go on the tag icon opens the tag box");
    PostMessageW(u.Window(), WM_KEYDOWN, VK_ESCAPE, 1);
    Check(WaitUntil([&] { return GetDlgItem(u.Window(), CTL_TAG_NAME_BOX) == nullptr; }, 5000), "Escape closes the tag box");
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/R5P1/4K3", "the figure let go on the tag icon stays on g2");
}

void CheckTransforms(TBoardUser& u)
{
    u.Command(CMD_ROTATE_POSITION);
    Check(u.CopiedPlacement() == "1R6/8/8/3Q4/K6k/8/1P6/8", "a quarter turn moves a1 to a8 and e1 to a4");
    u.Command(CMD_UNDO_EDIT);
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/R5P1/4K3", "Ctrl+Z undoes the turn");
    u.Command(CMD_SHIFT_RIGHT);
    Check(u.CopiedPlacement() == "5k2/8/8/8/4Q3/8/1R5P/5K2", "Ctrl+R shifts every figure one file right");
    u.Command(CMD_UNDO_EDIT);
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/R5P1/4K3", "Ctrl+Z undoes the shift");
}

void CheckMoves(TBoardUser& u)
{
    u.Command(CMD_TOGGLE_POSITION_SETTING);  // play mode
    // Let go on a control, a figure dragged in play mode makes no move: the control takes the click (the tag
    // icon opens the box of the tags to add), and the drag ends with the figure on its square.
    u.Drag("d4", POINT{514, 110});
    Check(WaitUntil([&] { return GetDlgItem(u.Window(), CTL_TAG_NAME_BOX) != nullptr; }, 5000),
          "a figure dragged in play mode and let go on the tag icon opens the tag box");
    PostMessageW(u.Window(), WM_KEYDOWN, VK_ESCAPE, 1);
    Check(WaitUntil([&] { return GetDlgItem(u.Window(), CTL_TAG_NAME_BOX) == nullptr; }, 5000), "Escape closes the tag box");
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/R5P1/4K3", "the figure let go on the tag icon in play mode makes no move");
    u.Drag("d4", "d7");
    Check(u.CopiedPlacement() == "4k3/3Q4/8/8/8/8/R5P1/4K3", "a legal move dragged on the board is made");
    u.Drag("e8", "e7");
    Check(u.CopiedPlacement() == "4k3/3Q4/8/8/8/8/R5P1/4K3", "an illegal move (king into check) is refused");
    u.Drag("a2", "a3");
    Check(u.CopiedPlacement() == "4k3/3Q4/8/8/8/8/R5P1/4K3", "a figure of the side not to move stays");
    u.Command(CMD_MOVE_BACK);
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/R5P1/4K3", "the move is taken back");
    for (int i = 0; i < 5; ++i) u.Command(CMD_MOVE_BACK);  // at the start: nothing
    Check(u.CopiedPlacement() == "4k3/8/8/8/3Q4/8/R5P1/4K3", "taking back past the start changes nothing");
    u.Command(CMD_REDO_MOVE);
    Check(u.CopiedPlacement() == "4k3/3Q4/8/8/8/8/R5P1/4K3", "the move is replayed");
    for (int i = 0; i < 5; ++i) u.Command(CMD_REDO_MOVE);  // nothing left to replay
    Check(u.CopiedPlacement() == "4k3/3Q4/8/8/8/8/R5P1/4K3", "replaying past the end changes nothing");
    u.Drag("e8", "d7");
    Check(u.CopiedPlacement() == "4k3/3Q4/8/8/8/8/R5P1/4K3" || u.CopiedPlacement() == "8/3k4/8/8/8/8/R5P1/4K3",
          "Kxd7 is legal (or refused because White could no longer mate)");
    u.AnswerMessage(800);
}

void CheckPastes(TBoardUser& u, const std::wstring& picturePath, const std::string& pictureFen)
{
    Check(TBoardUser::PutText("8/8/8/8/8/8/8/K1k5 w - - 0 1"), "FEN put on the clipboard");
    Check(u.Paste().empty(), "a FEN pastes without a message");
    Check(u.CopiedPlacement() == "8/8/8/8/8/8/8/K1k5", "the pasted FEN is shown");

    // A full FEN followed by a note: the position is set; the note is not read (a FEN gives the position
    // alone), so the description stays as it was.
    Check(TBoardUser::PutText("5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1 White mates in 4 with castling"),
          "FEN with a note put on the clipboard");
    Check(u.Paste().empty(), "a FEN with a note pastes without a message");
    Check(u.CopiedPlacement() == "5k2/7R/8/Pn6/8/8/8/R3K3", "the FEN before the note is shown");
    TBoardUser::EmptyOurClipboard();
    u.Command(CMD_COPY_WITHOUT_VARIANTS_OR_TAGS);
    const std::string problemText = ClipboardText();
    Check(problemText.find("White mates in 4 with castling") == std::string::npos,
          "the note after the FEN does not become the problem's description");

    TBoardUser::PutText("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    u.Paste();
    TBoardUser::PutText("1. e4 e5 2. Nf3");
    Check(u.Paste().empty(), "a move list pastes without a message");
    Check(u.CopiedPlacement() == "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R", "the pasted moves are played");

    TBoardUser::PutText("4k3/8/8/8/8/8/8/3K2R1 w - - 0 1");
    Check(u.Paste(CMD_PASTE_MIRROR).empty(), "paste as mirror of a position without castling says nothing");
    Check(u.CopiedPlacement() == "3k4/8/8/8/8/8/8/1R2K3", "paste as mirror mirrors the files");

    const std::string before = u.CopiedPlacement();
    // A refused text leaves the start position shown, also when moves had been played on it.
    TBoardUser::PutText("1. Ke1-e2");
    Check(u.Paste().empty(), "a move pastes without a message");
    Check(u.CopiedPlacement() != before, "the pasted move is played");
    TBoardUser::PutText("this is not chess \x01\x02 at all");
    Check(!u.Paste().empty(), "garbage text is refused with a message");
    Check(u.CopiedPlacement() == before, "garbage text leaves the start position shown, unchanged");
    // A FEN of an illegal position is no FEN: the other readers refuse it with their own message.
    TBoardUser::PutText("KK6/8/8/8/8/8/8/k7 w - - 0 1");
    const std::wstring refusal = u.Paste();
    Check(!refusal.empty() && refusal.find(L"Illegal number of kings.") == std::wstring::npos,
          "an illegal FEN is refused by the problem-text reader");
    Check(u.CopiedPlacement() == before, "the illegal FEN leaves the position unchanged");

    // A position id is taken as it stands. Pasted as a mirror, the id of a position without a black king fails
    // the mirror's position check: the paste ends with the check's message, and the position it would have
    // replaced is back (the paste's edit record dropped with it).
    u.Command(CMD_TOGGLE_POSITION_SETTING);
    u.RightClick("d8");
    PostMessageW(u.Window(), WM_COMMAND, CMD_SHOW_POSITION_ID, 0);
    Check(!u.AnswerMessage().empty(), "the position id is shown");
    const std::string report = ClipboardText();
    u.Command(CMD_UNDO_EDIT);
    Check(u.CopiedPlacement() == before, "Ctrl+Z brings the black king back");
    const size_t idAt = report.find(" Id: ");
    const std::string id = idAt == std::string::npos ? "" : report.substr(idAt + 5, report.find('\n', idAt) - idAt - 5);
    Check(!id.empty() && TBoardUser::PutText(id), "the id of the position without a black king put on the clipboard");
    const std::wstring mirrorRefusal = u.Paste(CMD_PASTE_MIRROR);
    Check(mirrorRefusal.rfind(L"Operation failed", 0) == 0 && mirrorRefusal.find(L"Illegal number of kings.") != std::wstring::npos,
          "the mirror of a position without a black king is refused with the check's message");
    Check(u.CopiedPlacement() == before, "the refused mirror leaves the position as it was before the paste");

    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    Check(ReadBmp(picturePath, width, height, pixels), "the diagram picture is read");
    Check(TBoardUser::PutPicture(width, height, pixels), "the diagram put on the clipboard");
    Check(u.Paste(CMD_PASTE, 2500).empty(), "a diagram pastes without a message");
    Check(u.CopiedPlacement() == pictureFen, "the pasted diagram's position is recognised");

    std::mt19937 random(15);
    std::vector<uint32_t> noise(300 * 200);
    for (uint32_t& p : noise) p = random() & 0xFFFFFF;
    TBoardUser::PutPicture(300, 200, noise);
    Check(!u.Paste(CMD_PASTE, 2500).empty(), "a random picture is refused with a message");
    Check(u.CopiedPlacement() == pictureFen, "a random picture leaves the position unchanged");
    // A 24-bit picture is not read: the recogniser takes 32 bits per pixel.
    Check(TBoardUser::PutPicture24(width, height, pixels), "the diagram put on the clipboard as a 24-bit picture");
    Check(u.Paste(CMD_PASTE, 2500) == L"Program is unable handle this format", "a 24-bit picture is refused with a message");
    Check(u.CopiedPlacement() == pictureFen, "the 24-bit picture leaves the position unchanged");
    // A picture wider than any diagram is not read and says so.
    Check(TBoardUser::PutPicture(40000, 2, std::vector<uint32_t>(80000, 0xFFFFFF)), "a very wide picture put on the clipboard");
    Check(u.Paste(CMD_PASTE, 2500) == L"Image was not recognized properly", "a picture too wide for a diagram is refused with a message");
    Check(u.CopiedPlacement() == pictureFen, "the wide picture leaves the position unchanged");
}

}  // namespace

void RunBoardEditChecks(const std::wstring& program, const std::wstring& folder, const std::wstring& boardPicture,
                        const std::string& boardPictureFen)
{
    const std::wstring work = folder + L"\\board";
    CreateDirectoryW(work.c_str(), nullptr);
    TProgramRun run(program, work);
    if (!run.Window()) return;
    Check(WaitForPostedMessages(run.Window()), "the board checks' program has started");
    TBoardUser user(run);
    CheckSetUpByClicks(user);
    CheckTransforms(user);
    CheckMoves(user);
    CheckPastes(user, boardPicture, boardPictureFen);
    // The edits are not saved: the question at quit is answered with No.
    PostMessageW(run.Window(), WM_CLOSE, 0, 0);
    if (HWND question = WaitForOwnedDialog(run.ProcessId(), run.Window(), 5000)) AnswerDialog(question, IDNO);
    Check(run.WaitForEnd(15000), "the program ends after the board checks");
}
