#include "tests/gui/VariantChecks.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "app/program/CommandIds.h"
#include "tests/gui/GuiDriverTools.h"

namespace {

// A #2 with two stored variants, a tag and a database reference in its description.
const char* const kVariantFile =
    "UTF-8\n\n"
    "1 #2\n"
    "//#TAGS\n//#theme\n"
    "//!VARIANTS\n"
    "//!{Main variant} Ra1-a8[key]\n"
    "//!{side} Ra1-a7 Kh8-g8 Ra7-a8\n"
    "//!ENDVARIANTS\n"
    "{\n\tDescription: See Y123\n\tFEN: 7k/8/6K1/8/8/8/8/R7\n}\n";

// A #2 with two variants that part at the first move; the second holds a move that cannot be played there.
const char* const kBrokenVariantFile =
    "UTF-8\n\n"
    "1 #2\n"
    "//!VARIANTS\n"
    "//!{broken} Ra1-a7 Kh8-g8 Qd1-d8\n"
    "//!{good} Ra1-a8\n"
    "//!ENDVARIANTS\n"
    "{\n\tFEN: 7k/8/6K1/8/8/8/8/R7\n}\n";

constexpr RECT kTitleStrip{30, 0, 598, 30};
constexpr RECT kStatusLine{57, 471, 550, 500};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class TVariantScenario {
public:
    TVariantScenario(TProgramRun& run) : m_Run(run) {}

    HWND Window() const { return m_Run.Window(); }
    DWORD ProcessId() const { return m_Run.ProcessId(); }
    void Post(WORD command) { PostMessageW(Window(), WM_COMMAND, command, 0); }

    // Waits for an in-place control of the main window to appear.
    HWND WaitForControl(int id)
    {
        HWND control = nullptr;
        WaitUntil([&] { return (control = GetDlgItem(Window(), id)) != nullptr; }, 5000);
        return control;
    }

    // Opens the control with the command, types the text and presses Enter.
    bool Enter(WORD command, int controlId, const wchar_t* text)
    {
        Post(command);
        const HWND control = WaitForControl(controlId);
        if (!control) return false;
        SendMessageW(control, WM_SETTEXT, 0, (LPARAM)text);
        PostMessageW(control, WM_KEYDOWN, VK_RETURN, 0);
        // Enter is handled: the control has closed, or a question of the program is up.
        return WaitUntil([&] { return !IsWindow(control) || FindOwnedDialog(m_Run.ProcessId(), Window()); }, 20000) &&
               WaitForWindowIdle(Window());
    }

    // Answers the next message box of the program; its text, empty when none came.
    std::wstring Answer(int button)
    {
        const HWND box = WaitForOwnedDialog(m_Run.ProcessId(), Window(), 5000);
        if (!box) return L"";
        const std::wstring text = MessageBoxText(box);
        AnswerDialog(box, button);
        return text;
    }

    // After the command was handled (a box would be open by then) no message box is up.
    bool NoMessageBox() { return WaitForWindowIdle(Window()) && FindOwnedDialog(m_Run.ProcessId(), Window()) == nullptr; }

    // The placement of the shown position (Ctrl+Shift+C), read back from the clipboard.
    std::string Placement()
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        SendMessageW(Window(), WM_COMMAND, CMD_COPY_FEN, 0);
        return ClipboardText();
    }

private:
    TProgramRun& m_Run;
};

// Edits the variants, tags, a comment and the description as a user would, then saves.
void EditAndSave(TVariantScenario& s, const std::wstring& path)
{
    // Animating "side" plays its three moves on the board and leaves them made.
    Check(s.Enter(CMD_ANIMATE_VARIANT, CTL_VARIANT_NAME_BOX, L"side"), "animate: the variant box opens");
    // A board transform while the animation plays is refused: the animation would play on onto the changed board.
    Check(WaitUntil([&] { return s.Placement() != "7k/8/6K1/8/8/8/8/R7"; }, 20000), "the animation plays its first move");
    s.Post(CMD_ROTATE_POSITION);
    Check(s.Answer(IDOK) == L"Analysis pending - position cannot be modified",
          "a rotation during the animation is refused with its message");
    // So is a paste: the animation plays the shown game itself.
    PutClipboardText("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    s.Post(CMD_PASTE);
    Check(s.Answer(IDOK) == L"Analysis pending - position cannot be modified", "a paste during the animation is refused");
    Check(WaitUntil([&] { return s.Placement() == "R5k1/8/6K1/8/8/8/8/8"; }, 30000), "the animation plays to its end");
    // The animation's thread ends right after its last move: until then the save is refused as the rotation was.
    std::wstring question;
    WaitUntil([&] {
        s.Post(CMD_SAVE_MAIN_VARIANT);
        const HWND box = WaitForOwnedDialog(s.ProcessId(), s.Window(), 10000);
        question = box ? MessageBoxText(box) : L"";
        const bool bRefused = question.find(L"A variant is being played") == 0;
        if (box) AnswerDialog(box, bRefused ? IDOK : IDYES);
        return !bRefused;
    }, 20000);
    Check(question.find(L"Variant \"Main variant\" already exists") == 0,
          "saving the moves as main variant asks before overwriting");

    // The comment of the last move: ']' is dropped and reported once the edit closes.
    s.Post(CMD_EDIT_LAST_MOVE_COMMENT);
    const HWND comment = s.WaitForControl(CTL_COMMENT_EDIT);
    Check(comment != nullptr, "the comment edit opens for a move of the main variant");
    if (comment) {
        SendMessageW(comment, WM_SETTEXT, 0, (LPARAM)L"mate]!");
        PostMessageW(comment, WM_KEYDOWN, VK_RETURN, 0);
        Check(s.Answer(IDOK) == L"Komentarze nie mog\u0105 zawiera\u0107 znaku ']'", "a ']' in a comment is reported");
    }

    Check(s.Enter(CMD_SAVE_VARIANT, CTL_VARIANT_NAME_BOX, L"copy"), "save as: the variant box opens");
    Check(s.NoMessageBox(), "a new variant name is stored without a question");
    Check(s.Enter(CMD_REMOVE_VARIANT, CTL_VARIANT_NAME_BOX, L"{side}"), "delete: the variant box opens");
    Check(s.Answer(IDYES) == L"Do you really want to delete variant \"side\"?", "deleting asks first");

    Check(s.Enter(CMD_REMOVE_TAG, CTL_TAG_NAME_BOX, L"theme"), "remove tag: the tag box opens");
    Check(s.Answer(IDOK).find(L"Are you sure you want to delete the following tag") == 0, "removing a tag asks");
    // Enter on the untouched add box: its hint is a text like any other, the name of a new tag, and the creation
    // question comes; Cancel adds nothing (the question took the focus, and the box is gone).
    s.Post(CMD_ADD_TAG);
    if (const HWND hinted = s.WaitForControl(CTL_TAG_NAME_BOX)) {
        Check(WaitForWindowIdle(s.Window()) && WindowText(hinted) == L"Select or enter tag/label", "the add box shows its hint");
        PostMessageW(hinted, WM_KEYDOWN, VK_RETURN, 0);
        Check(s.Answer(IDCANCEL) == L"Are you sure you want to create a new tag:\nSelect or enter tag/label",
              "Enter on the hint asks whether to create that tag");
        if (GetDlgItem(s.Window(), CTL_TAG_NAME_BOX)) PostMessageW(hinted, WM_KEYDOWN, VK_ESCAPE, 0);
        Check(WaitUntil([&] { return !GetDlgItem(s.Window(), CTL_TAG_NAME_BOX); }, 10000), "the add box is closed");
    } else {
        Check(false, "add tag: the tag box opens for the hint");
    }
    Check(s.Enter(CMD_ADD_TAG, CTL_TAG_NAME_BOX, L"fresh \u00e9t\u00e9"), "add tag: the tag box opens");
    Check(s.Answer(IDOK).find(L"Are you sure you want to create a new tag") == 0, "a new tag is confirmed first");
    s.Post(CMD_REMOVE_TAG);
    HWND box = s.WaitForControl(CTL_TAG_NAME_BOX);
    Check(box && WaitForWindowIdle(s.Window()) && SendMessageW(box, CB_GETCOUNT, 0, 0) == 1,
          "the remove box offers the one tag left");
    if (box) PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
    Check(WaitUntil([&] { return !GetDlgItem(s.Window(), CTL_TAG_NAME_BOX); }, 10000), "Escape closes the tag box");

    Check(s.Enter(CMD_EDIT_DESCRIPTION, CTL_DESCRIPTION_EDIT, L"See Y77 and P5"), "the description edit opens");

    const std::string before = ReadFileText(path);
    s.Post(CMD_SAVE_FILE);
    Check(WaitUntil([&] { return ReadFileText(path) != before; }, 5000), "the edited problem is saved");
}

// After the closing ']' is dropped, the comment survives the save.
void CheckSavedText(const std::string& text)
{
    Check(Contains(text, "{Main variant} Ra1-a7 Kh8-g8 Ra7-a8[mate!]"), "the main variant holds the moves and the comment");
    Check(Contains(text, "{copy} Ra1-a7 Kh8-g8 Ra7-a8[mate!]"), "the saved copy takes the main variant's comment");
    Check(!Contains(text, "{side}"), "the deleted variant is gone");
    Check(Contains(text, "//#fresh \xc3\xa9t\xc3\xa9") && !Contains(text, "//#theme") && !Contains(text, "Select or enter"),
          "the tags were changed, and the box's hint is none of them");
    Check(Contains(text, "Description: See Y77 and P5"), "the new description is saved");
}

// The description's first link, found by its blue text in the title bar.
bool FindLinkPoint(HWND window, POINT& point)
{
    TClientShot shot;
    if (!shot.Take(window)) return false;
    for (int y = kTitleStrip.top; y < kTitleStrip.bottom; ++y)
        for (int x = kTitleStrip.left; x < kTitleStrip.right; ++x)
            if (shot.At(x, y) == 0x0000FF) {
                point = POINT{x, y};
                return true;
            }
    return false;
}

// The status line holds nothing but its background.
bool IsStatusLineBlank(HWND window)
{
    TClientShot shot;
    if (!shot.Take(window)) return false;
    return shot.Count(kStatusLine, shot.At(kStatusLine.left, kStatusLine.top)) ==
           (long)(kStatusLine.right - kStatusLine.left) * (kStatusLine.bottom - kStatusLine.top);
}

uint64_t StatusLineHash(HWND window)
{
    TClientShot shot;
    return shot.Take(window) ? shot.Hash(kStatusLine) : 0;
}

// The visible popup menu of the program, or nullptr.
HWND FindPopupMenu(DWORD processId)
{
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        if (process == processId && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// The variants icon where the variants part at the start position opens the list of them; its first item
// shows "broken", whose third move cannot be played: the display stops with its message, and the status
// line still gives the variant.
void CheckBrokenVariantFromList(const std::wstring& program, const std::wstring& folder)
{
    const std::wstring path = folder + L"\\broken.cp";
    WriteFileText(path, kBrokenVariantFile);
    {
        TProgramRun run(program, folder, L"broken.cp");
        if (!run.Window()) return;
        SetForegroundWindow(run.Window());
        // The lists are drawn in play mode, which going to the problem gives.
        PostMessageW(run.Window(), WM_COMMAND, CMD_FIRST_PROBLEM, 0);
        WaitForPostedMessages(run.Window());
        TVariantScenario s(run);
        const uint64_t startStatus = StatusLineHash(run.Window());
        // The icon of the cell after the last move (none made yet): left of White's first cell.
        PostMessageW(run.Window(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(467, 143));
        HWND menu = nullptr;
        Check(WaitUntil([&] { return (menu = FindPopupMenu(run.ProcessId())) != nullptr; }, 10000),
              "a right click on the variants icon opens the list of the variants");
        if (!menu) return;
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        Check(s.Answer(IDOK) == L"Move Qd1-d8 in the stored variant is invalid",
              "the variant chosen from the list stops at its move that cannot be played");
        Check(WaitForPostedMessages(run.Window()) && !IsStatusLineBlank(run.Window()) &&
                  StatusLineHash(run.Window()) != startStatus,
              "the status line gives the variant all the same, in place of the start-up's line");
        PostMessageW(run.Window(), WM_CLOSE, 0, 0);
        if (HWND question = WaitForOwnedDialog(run.ProcessId(), run.Window(), 5000)) AnswerDialog(question, IDNO);
        Check(run.WaitForEnd(15000), "the program ends after the broken variant");
    }
    DeleteFileW(path.c_str());
}

}  // namespace

void RunVariantChecks(const std::wstring& program, const std::wstring& folder, const TShellOpenWatch& watch)
{
    const std::wstring path = folder + L"\\variants.cp";
    WriteFileText(path, kVariantFile);
    WritePrivateProfileStringW(L"chess", L"LanguageId", L"1", (folder + L"\\options.ini").c_str());
    // The browser is not started under test: the watch takes the address the program hands to the shell, and
    // Wine's browser launcher is switched off as well.
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES", L"winebrowser.exe=d");
    std::string saved;
    {
        TProgramRun run(program, folder, L"variants.cp");
        if (!run.Window()) return;
        Check(watch.Start(run.Window()), "the addresses the program opens are heard");
        SetForegroundWindow(run.Window());
        WaitForPostedMessages(run.Window());
        TVariantScenario s(run);
        EditAndSave(s, path);
        saved = ReadFileText(path);
        CheckSavedText(saved);

        POINT link{};
        Check(WaitUntil([&] { return FindLinkPoint(run.Window(), link); }, 10000), "the description's link is drawn in blue");
        // While the animation's thread still presents its last move, a click on the board's panel does nothing:
        // the click is made again until the link opens.
        const auto opened = [&] {
            for (const std::wstring& address : watch.Opened())
                if (address == L"http://www.yacpdb.org/?id=77") return true;
            return false;
        };
        bool bOpened = false;
        for (int attempt = 0; attempt < 10 && !bOpened; ++attempt) {
            WaitForWindowIdle(run.Window());
            PostMessageW(run.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link.x, link.y));
            PostMessageW(run.Window(), WM_LBUTTONUP, 0, MAKELPARAM(link.x, link.y));
            bOpened = WaitUntil(opened, 3000);
        }
        Check(bOpened, "a click on the link opens the Yacpdb address of the reference");
    }
    watch.Stop();
    SetEnvironmentVariableW(L"WINEDLLOVERRIDES", nullptr);
    {
        // Read back and saved again, the file does not change.
        TProgramRun run(program, folder, L"variants.cp");
        if (!run.Window()) return;
        WaitForPostedMessages(run.Window());
        PostMessageW(run.Window(), WM_COMMAND, CMD_SAVE_FILE, 0);
        Check(WaitForPostedMessages(run.Window()) && ReadFileText(path) == saved, "variants, tags and comments survive a save and a reload unchanged");

        // The file changed by another program and read again: its first problem shows its main variant, ready
        // for "Redo move", as after an opening (the moves replayed before the reload are no longer to redo).
        TVariantScenario s(run);
        for (int i = 0; i < 3; ++i) SendMessageW(run.Window(), WM_COMMAND, CMD_REDO_MOVE, 0);
        Check(s.Placement() == "R5k1/8/6K1/8/8/8/8/8", "the main variant shown at start is replayed to its end");
        std::string changed = saved;
        const size_t description = changed.find("See Y77 and P5");
        if (description != std::string::npos) changed.insert(description, "Read again. ");
        WriteFileText(path, changed);
        HWND question = nullptr;
        // The file watch is polled by the message loop: messages are kept coming, as a user's mouse would.
        Check(WaitUntil([&] {
                  PostMessageW(run.Window(), WM_NULL, 0, 0);
                  return (question = FindOwnedDialog(run.ProcessId(), run.Window())) != nullptr;
              }, 10000),
              "the file changed on disk is offered for reload");
        if (question) {
            WaitForWindowIdle(question);
            AnswerDialog(question, IDYES);
        }
        Check(WaitForPostedMessages(run.Window()) && s.Placement() == "7k/8/6K1/8/8/8/8/R7",
              "the reloaded problem is shown at its start");
        SendMessageW(run.Window(), WM_COMMAND, CMD_REDO_MOVE, 0);
        Check(s.Placement() == "7k/R7/6K1/8/8/8/8/8", "after the reload Redo plays the main variant's first move");
        SendMessageW(run.Window(), WM_COMMAND, CMD_MOVE_BACK, 0);

        // "Animate main variant" plays the stored main variant move by move from the start position.
        PostMessageW(run.Window(), WM_COMMAND, CMD_ANIMATE_MAIN_VARIANT, 0);
        Check(WaitUntil([&] { return s.Placement() == "R5k1/8/6K1/8/8/8/8/8"; }, 8000),
              "the animation of the main variant ends on its last position");

        // The problem copied at its start and pasted as a mirror: the mirrored main variant is shown again,
        // ready for "Redo move", whose first move is Rh1-h7.
        for (int i = 0; i < 3; ++i) SendMessageW(run.Window(), WM_COMMAND, CMD_MOVE_BACK, 0);
        SendMessageW(run.Window(), WM_COMMAND, CMD_COPY, 0);
        // The animation's thread ends a moment after its last move (the move's mark goes after its delay); a
        // paste until then is refused as one during the animation, and is tried again.
        std::wstring answer;
        Check(WaitUntil([&] {
                  PostMessageW(run.Window(), WM_COMMAND, CMD_PASTE_MIRROR, 0);
                  const HWND box = WaitForOwnedDialog(s.ProcessId(), s.Window(), 2000);
                  answer = box ? MessageBoxText(box) : L"";
                  if (box) AnswerDialog(box, IDOK);
                  return answer != L"Analysis pending - position cannot be modified";
              }, 20000) && answer.empty() && s.NoMessageBox(),
              "the problem text pastes as a mirror without a message");
        Check(s.Placement() == "k7/8/1K6/8/8/8/8/7R", "the pasted mirror is shown at its start");
        SendMessageW(run.Window(), WM_COMMAND, CMD_REDO_MOVE, 0);
        Check(s.Placement() == "k7/7R/1K6/8/8/8/8/8", "redo plays the first move of the mirrored main variant");
        // A FEN pasted as a mirror replaces only the position: the stored variants stay, are mirrored with it
        // (back to their first form here) and the main variant is shown again, ready for "Redo move".
        PutClipboardText("k7/8/1K6/8/8/8/8/7R w - - 0 1");
        // Sent: the answer comes once the paste is made (a message box would hold it).
        DWORD_PTR pasted = 0;
        Check(SendMessageTimeoutW(run.Window(), WM_COMMAND, CMD_PASTE_MIRROR, 0, SMTO_NORMAL, 10000, &pasted) != 0 &&
                  s.NoMessageBox(),
              "a FEN pastes as a mirror without a message");
        Check(s.Placement() == "7k/8/6K1/8/8/8/8/R7", "the mirrored FEN is shown at its start");
        SendMessageW(run.Window(), WM_COMMAND, CMD_REDO_MOVE, 0);
        Check(s.Placement() == "7k/R7/6K1/8/8/8/8/8", "redo plays the first move of the main variant, mirrored with the FEN");
        // The pasted position is not saved: the question at quit is answered with No.
        PostMessageW(run.Window(), WM_CLOSE, 0, 0);
        if (HWND question = WaitForOwnedDialog(run.ProcessId(), run.Window(), 5000)) AnswerDialog(question, IDNO);
        Check(run.WaitForEnd(15000), "the program ends after the variant checks");
    }
    DeleteFileW(path.c_str());
    DeleteFileW((path + L".BAK").c_str());
    CheckBrokenVariantFromList(program, folder);
}
