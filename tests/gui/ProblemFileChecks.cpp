#include "tests/gui/ProblemFileChecks.h"

#include <windows.h>

#include <cstdio>
#include <utility>

#include "app/program/CommandIds.h"
#include "tests/gui/GuiDriverTools.h"

namespace {

// Colours of the figures' fills and of the board's squares in the program's pictures.
constexpr uint32_t kWhiteFigure = 0xFCFCF6;
constexpr uint32_t kBlackFigure = 0x1C1C22;
constexpr uint32_t kLightSquare = 0xF1D3AD;
constexpr uint32_t kDarkSquare = 0xB05A2B;
constexpr uint32_t kSaveIconUnsaved = 0x28BE46;
constexpr RECT kTitleStrip{30, 0, 598, 30};
constexpr RECT kBoard{0, 30, 400, 430};
constexpr long kFigurePixels = 150;

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class TScenario {
public:
    TScenario(TProgramRun& run, const std::wstring& folder) : m_Run(run), m_Folder(folder) {}

    TClientShot Shot()
    {
        TClientShot shot;
        shot.Take(m_Run.Window());
        return shot;
    }

    // Posts a command and waits until the board or the title changes (false when nothing changed).
    bool CommandChangingView(WORD command)
    {
        const TClientShot before = Shot();
        PostMessageW(m_Run.Window(), WM_COMMAND, command, 0);
        return WaitUntil([&] {
            const TClientShot now = Shot();
            return now.Hash(kBoard) != before.Hash(kBoard) || now.Hash(kTitleStrip) != before.Hash(kTitleStrip);
        }, 5000);
    }

    HWND WaitForDialog(DWORD timeoutMs = 8000)
    {
        HWND dialog = nullptr;
        // The file watch is polled by the message loop: keep messages coming, as a user's mouse would.
        WaitUntil([&] {
            PostMessageW(m_Run.Window(), WM_NULL, 0, 0);
            return (dialog = FindOwnedDialog(m_Run.ProcessId(), m_Run.Window())) != nullptr;
        }, timeoutMs);
        // The box is read once its thread has finished setting it up.
        if (dialog) WaitForWindowIdle(dialog);
        return dialog;
    }

    // Waits until a picture of the window passes the test (the repaint may lag behind the command).
    template <class TTest>
    bool WaitForView(TTest test, TClientShot& shot)
    {
        return WaitUntil([&] {
            shot = Shot();
            return test(shot);
        }, 5000);
    }

    HWND Window() const { return m_Run.Window(); }
    void Post(WORD command) { PostMessageW(m_Run.Window(), WM_COMMAND, command, 0); }

    bool NoDialogFor(DWORD milliseconds) { return WaitForDialog(milliseconds) == nullptr; }

    // A command that opens a file dialog, answered with the path.
    bool CommandWithFile(WORD command, const std::wstring& path)
    {
        PostMessageW(m_Run.Window(), WM_COMMAND, command, 0);
        const HWND dialog = WaitForDialog(15000);
        return dialog && ChooseFileInDialog(dialog, path);
    }

    std::wstring File(const wchar_t* name) const { return m_Folder + L"\\" + name; }
    std::wstring Title() const { return WindowText(m_Run.Window()); }

private:
    TProgramRun& m_Run;
    std::wstring m_Folder;
};

bool HasFigure(const TClientShot& shot, const char* square, uint32_t colour)
{
    return shot.Count(SquareRect(square), colour) > kFigurePixels;
}

bool IsEmptySquare(const TClientShot& shot, const char* square)
{
    return shot.Count(SquareRect(square), kWhiteFigure) == 0 && shot.Count(SquareRect(square), kBlackFigure) == 0;
}

void CheckNavigation(TScenario& s)
{
    const TClientShot first = s.Shot();
    Check(s.CommandChangingView(CMD_NEXT_PROBLEM), "next problem changes the view");
    TClientShot shot;
    Check(s.WaitForView([](const TClientShot& v) { return HasFigure(v, "d3", kWhiteFigure) && HasFigure(v, "d5", kBlackFigure); }, shot),
          "problem 2: white king on d3, black king on d5");
    Check(shot.Hash(kTitleStrip) != first.Hash(kTitleStrip), "problem 2: the title bar changed");
    Check(s.CommandChangingView(CMD_PREVIOUS_PROBLEM), "previous problem changes the view");
    // At start the board was in position-setting mode (its dashed frame); moving left that mode.
    TClientShot back;
    Check(s.WaitForView([](const TClientShot& v) {
        return HasFigure(v, "c6", kWhiteFigure) && HasFigure(v, "e3", kBlackFigure) && IsEmptySquare(v, "d3");
    }, back), "previous: problem 1 again");
    Check(s.CommandChangingView(CMD_LAST_PROBLEM), "last problem changes the view");
    Check(s.WaitForView([](const TClientShot& v) { return HasFigure(v, "e6", kWhiteFigure) && HasFigure(v, "e8", kBlackFigure); }, shot),
          "problem 8: white king on e6, black king on e8");
    const TClientShot last = shot;
    s.Post(CMD_NEXT_PROBLEM);
    const HWND question = s.WaitForDialog();
    Check(question && MessageBoxText(question) == L"This is the last problem.\nDo you want to create a new one?",
          "next at the last problem offers a new one");
    if (question) AnswerDialog(question, IDNO);
    Check(WaitForWindowIdle(s.Window()) && s.Shot().Hash(kBoard) == last.Hash(kBoard), "answering No keeps the last problem");
    Check(s.CommandChangingView(CMD_FIRST_PROBLEM), "first problem changes the view");
    Check(s.WaitForView([&](const TClientShot& v) {
        return v.Hash(kBoard) == back.Hash(kBoard) && v.Hash(kTitleStrip) == back.Hash(kTitleStrip);
    }, shot), "first: problem 1 again, board and title as before");

    // The problem-number box: a typed number and Enter go to that problem and close the box.
    s.Post(CMD_SELECT_PROBLEM_NUMBER);
    HWND box = nullptr;
    Check(WaitUntil([&] { return (box = GetDlgItem(s.Window(), CTL_PROBLEM_NUMBER_BOX)) != nullptr; }, 5000),
          "the problem-number box opens");
    if (!box) return;
    const HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
    SendMessageW(box, WM_SETTEXT, 0, (LPARAM)L"2");
    PostMessageW(edit ? edit : box, WM_KEYDOWN, VK_RETURN, 1);
    Check(s.WaitForView([](const TClientShot& v) { return HasFigure(v, "d3", kWhiteFigure) && HasFigure(v, "d5", kBlackFigure); }, shot) &&
              WaitUntil([&] { return !GetDlgItem(s.Window(), CTL_PROBLEM_NUMBER_BOX); }, 3000),
          "a typed number and Enter go to problem 2 and close the box");
    Check(s.CommandChangingView(CMD_FIRST_PROBLEM), "back to the first problem");
}

void CheckSaveRoundTrip(TScenario& s, HWND window)
{
    const std::wstring path = s.File(L"sample_problems.cp");
    const std::string original = ReadFileText(path);
    PostMessageW(window, WM_COMMAND, CMD_SAVE_FILE, 0);
    // The backup comes first and the new file after it: the file is read once the save has been handled.
    Check(WaitUntil([&] { return ReadFileText(path + L".BAK") == original; }, 30000) && WaitForWindowIdle(window),
          "save keeps the old file as .BAK");
    const std::string saved = ReadFileText(path);
    Check(CountOf(saved, "FEN: ") == 8 && saved.find("2Kp2Q1") != std::string::npos, "saved file holds all 8 problems");
    Check(s.NoDialogFor(1500), "the program's own save is not offered for reload");
    PostMessageW(window, WM_COMMAND, CMD_SAVE_FILE, 0);
    Check(WaitUntil([&] { return ReadFileText(path + L".BAK") == saved; }, 30000) && WaitForWindowIdle(window) &&
              ReadFileText(path) == saved,
          "saving again writes the same text (round trip)");
}

void CheckReloadOffer(TScenario& s)
{
    const std::wstring path = s.File(L"sample_problems.cp");
    std::string text = ReadFileText(path);
    const size_t at = text.find("2Kp2Q1");
    if (at == std::string::npos) return Check(false, "problem 1 found in the saved file");
    text.replace(at, 6, "K2p2Q1");  // the white king moves from c6 to a6
    WriteFileText(path, text);
    const HWND question = s.WaitForDialog(10000);
    Check(question && MessageBoxText(question).find(L"changed by an external application") != std::wstring::npos,
          "a file changed on disk is offered for reload");
    if (!question) return;
    AnswerDialog(question, IDYES);
    Check(WaitUntil([&] {
        const TClientShot shot = s.Shot();
        return HasFigure(shot, "a6", kWhiteFigure) && IsEmptySquare(shot, "c6");
    }, 5000), "reloaded problem 1 shows the king on a6");

    // A file that no longer reads: the reader's message; the old problems stay and count as changed.
    WriteFileText(path, "UTF-8\n\n1 #2\n{\n\tFEN: this is no position\n}\n");
    const HWND again = s.WaitForDialog(10000);
    Check(again != nullptr, "the broken file is offered for reload too");
    if (!again) return;
    AnswerDialog(again, IDYES);
    const HWND error = s.WaitForDialog();
    Check(error && !MessageBoxText(error).empty(), "reloading a broken file shows the reader's message");
    if (error) AnswerDialog(error, IDOK);
    TClientShot shot;
    Check(s.WaitForView([](const TClientShot& v) {
        return HasFigure(v, "a6", kWhiteFigure) && v.Count(RECT{591, 93, 621, 123}, kSaveIconUnsaved) > 100;
    }, shot), "the old problems stay and count as changed");
    Check(s.NoDialogFor(1000), "the same change is not offered again");
}

void CheckSaveAs(TScenario& s)
{
    const std::wstring copy = s.File(L"copy.cp");
    Check(s.CommandWithFile(CMD_SAVE_FILE_AS, copy), "save as: file dialog answered");
    Check(WaitUntil([&] { return CountOf(ReadFileText(copy), "FEN: ") == 8; }, 5000), "save as writes all problems");
    Check(ReadFileText(copy).find("K2p2Q1") != std::string::npos, "save as writes the reloaded problem");
    Check(WaitUntil([&] { return s.Title() == L"Karvenlode - " + copy; }, 3000), "title names the new file");

    // Onto another existing file: no question; the file is replaced and its old text kept as its backup.
    const std::wstring sample = s.File(L"sample_problems.cp");
    const std::string before = ReadFileText(sample);
    Check(s.CommandWithFile(CMD_SAVE_FILE_AS, sample), "save as onto an existing file: dialog answered");
    Check(WaitUntil([&] { return s.Title() == L"Karvenlode - " + sample; }, 5000) && s.NoDialogFor(1000),
          "save as replaces an existing file without a question");
    Check(CountOf(ReadFileText(sample), "FEN: ") == 8 && ReadFileText(sample + L".BAK") == before,
          "the replaced file holds the problems, its old text is the backup");
    // Back to the copy for the checks below, and the other file as it was.
    Check(s.CommandWithFile(CMD_SAVE_FILE_AS, copy), "save as back onto the copy: dialog answered");
    Check(WaitUntil([&] { return s.Title() == L"Karvenlode - " + copy; }, 5000), "the copy is the open file again");
    Check(WaitForWindowIdle(s.Window()) && WriteFileText(sample, before), "the other file is put back");
}

void CheckAppendAndRemove(TScenario& s)
{
    const std::wstring copy = s.File(L"copy.cp");
    const std::string before = ReadFileText(copy);
    // One new position, and problem 2's position as a mate in three.
    WriteFileText(s.File(L"extra.cp"), "UTF-8\n\n1 #2\n{\n\tDescription: appended\n\tFEN: 8/8/8/3k4/8/8/2Q5/4K3\n}\n\n"
                                       "2 #3\n{\n\tFEN: 7n/2p1Pp2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8\n}\n");
    WriteFileText(s.File(L"remove.cp"), "UTF-8\n\n1 #2\n{\n\tFEN: 8/8/8/3k4/8/8/2Q5/4K3\n}\n");
    Check(s.CommandWithFile(CMD_APPEND_PROBLEMS, s.File(L"extra.cp")), "append: file dialog answered");
    HWND question = s.WaitForDialog();
    const std::wstring report = question ? MessageBoxText(question) : L"";
    Check(report.find(L"Appended problems: 1") == 0 && report.find(L"2 #2 vs. #3") != std::wstring::npos,
          "append reports one new problem and the stipulation difference");
    if (question) AnswerDialog(question, IDYES);
    Check(WaitUntil([&] { return CountOf(ReadFileText(copy), "FEN: ") == 9; }, 5000) &&
              ReadFileText(copy).find("Description: appended") != std::wstring::npos,
          "Yes saves the file with the appended problem");

    Check(s.CommandWithFile(CMD_REMOVE_LISTED_PROBLEMS, s.File(L"remove.cp")), "remove: file dialog answered");
    question = s.WaitForDialog();
    Check(question && MessageBoxText(question).find(L"Removed problems: 1") == 0, "remove reports one problem");
    if (question) AnswerDialog(question, IDYES);
    Check(WaitUntil([&] { return ReadFileText(copy) == before; }, 5000),
          "after remove the file is as before the append (round trip)");
}

// Nothing can be created below /proc, not even by root, so the save must fail there, whatever the user's
// rights (a read-only folder does not stop root).
void CheckSaveThatCannotBeWritten(TScenario& s)
{
    const std::wstring copy = s.File(L"copy.cp");
    const std::string before = ReadFileText(copy);
    const std::wstring target = L"Z:\\proc\\karvenlode_cannot_write.cp";
    Check(s.CommandWithFile(CMD_SAVE_FILE_AS, target), "save into a read-only place: dialog answered");
    const HWND error = s.WaitForDialog();
    Check(error && MessageBoxText(error) == L"Error writing to file", "the failed save says so");
    if (error) AnswerDialog(error, IDOK);
    Check(ReadFileText(copy) == before, "the open file is unchanged");
    Check(s.Title() == L"Karvenlode - " + copy, "the title keeps the old name after the failed save as");
    Check(GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES, "nothing was written there");
    // The open file is the new name all the same: a plain save goes there and fails the same way.
    s.Post(CMD_SAVE_FILE);
    const HWND again = s.WaitForDialog();
    Check(again && MessageBoxText(again) == L"Error writing to file", "a save after the failed save as writes to its name");
    if (again) AnswerDialog(again, IDOK);
    Check(ReadFileText(copy) == before, "and the old file stays as it was");
}

// A file with no problems: the starter problem stands in for it under no file name, while the title names the
// file that was read. A save then asks for a name, and the empty file stays as it was.
void CheckEmptyFileOpened(TScenario& s)
{
    const std::wstring empty = s.File(L"empty.cp");
    const std::string text = "UTF-8\n\n";
    Check(WriteFileText(empty, text), "an empty problem file written");
    Check(s.CommandWithFile(CMD_OPEN_FILE, empty), "open: dialog answered (empty file)");
    Check(WaitUntil([&] { return s.Title() == L"Karvenlode - " + empty; }, 5000), "the title names the empty file");
    TClientShot shot;
    Check(s.WaitForView([](const TClientShot& v) {
        return HasFigure(v, "e1", kWhiteFigure) && HasFigure(v, "e8", kBlackFigure);
    }, shot), "the starter problem stands in for the empty file");
    const std::wstring named = s.File(L"starter.cp");
    Check(s.CommandWithFile(CMD_SAVE_FILE, named), "the save asks for a name: dialog answered");
    Check(WaitUntil([&] { return CountOf(ReadFileText(named), "FEN: ") == 1; }, 5000),
          "the starter problem is saved under the name given");
    Check(ReadFileText(empty) == text, "the empty file stays as it was");
}

// Open through the dialog: a file that no longer reads gives the reader's message and the starter problem
// under no file name; a good file is shown with its name in the title.
void CheckOpenCommand(TScenario& s)
{
    Check(s.CommandWithFile(CMD_OPEN_FILE, s.File(L"sample_problems.cp")), "open: dialog answered (broken file)");
    const HWND error = s.WaitForDialog();
    Check(error && !MessageBoxText(error).empty(), "opening a broken file shows the reader's message");
    if (error) AnswerDialog(error, IDOK);
    TClientShot shot;
    Check(s.WaitForView([](const TClientShot& v) {
        return HasFigure(v, "e1", kWhiteFigure) && HasFigure(v, "e8", kBlackFigure);
    }, shot) && s.Title() == L"Karvenlode", "the starter problem stands in, under no file name");
    const std::wstring copy = s.File(L"copy.cp");
    Check(s.CommandWithFile(CMD_OPEN_FILE, copy), "open: dialog answered (good file)");
    Check(s.WaitForView([](const TClientShot& v) {
        return HasFigure(v, "a6", kWhiteFigure) && HasFigure(v, "e3", kBlackFigure);
    }, shot) && WaitUntil([&] { return s.Title() == L"Karvenlode - " + copy; }, 3000),
          "the opened file's first problem and its name in the title");
}

void CheckUnsavedChangesAtQuit(TScenario& s, TProgramRun& run)
{
    const std::wstring copy = s.File(L"copy.cp");
    const std::string before = ReadFileText(copy);
    Check(s.CommandChangingView(CMD_NEW_PROBLEM), "new problem is shown");
    // No edit: a new problem counts as changed until it is saved.
    Check(WaitUntil([&] { return s.Shot().Count(RECT{591, 93, 621, 123}, kSaveIconUnsaved) > 100; }, 3000),
          "the save icon shows unsaved changes for the untouched new problem");
    // A change on disk while edits are unsaved is only warned about: a reload would lose them. (The short
    // pause gives the write a later time stamp than the save before; nothing of the window is read after it.)
    Sleep(20);
    WriteFileText(copy, before);
    const HWND warning = s.WaitForDialog(10000);
    Check(warning && MessageBoxText(warning).find(L"Any unsaved changes will be lost") != std::wstring::npos,
          "a change on disk with unsaved edits is warned about");
    if (warning) AnswerDialog(warning, IDOK);
    PostMessageW(run.Window(), WM_CLOSE, 0, 0);
    HWND question = s.WaitForDialog();
    Check(question && MessageBoxText(question) == L"There are changes in the current problem.\nDo you want to save them?",
          "closing asks about the unsaved changes");
    if (question) AnswerDialog(question, IDCANCEL);
    Check(WaitForWindowIdle(run.Window()), "Cancel keeps the program running");
    PostMessageW(run.Window(), WM_CLOSE, 0, 0);
    question = s.WaitForDialog();
    if (question) AnswerDialog(question, IDNO);
    Check(run.WaitForEnd(15000), "No discards the new problem and the program ends");
    Check(ReadFileText(copy) == before, "the file was not written");
}

// A file named on the command line that does not exist: the reader's message, then the starter problem (the
// two kings on e1 and e8) under no file name.
void CheckMissingFileAtStart(const std::wstring& program, const std::wstring& folder)
{
    TProgramRun run(program, folder, L"no_such_file.cp", false);
    if (!run.Window()) return;
    TScenario s(run, folder);
    const HWND error = s.WaitForDialog(15000);
    Check(error && MessageBoxText(error).find(L"no_such_file.cp") != std::wstring::npos,
          "a missing file on the command line is reported");
    if (error) AnswerDialog(error, IDOK);
    Check(WaitUntil([&] {
        const TClientShot shot = s.Shot();
        return HasFigure(shot, "e1", kWhiteFigure) && HasFigure(shot, "e8", kBlackFigure);
    }, 10000), "the starter problem shows the two kings");
    Check(s.Title() == L"Karvenlode", "the title names no file");
}

// Quitting with a new problem whose position the file already has: answering No to the duplicate question
// writes nothing and reports no failure, so the quit goes on and the file stays as it was; Yes saves and quits.
void CheckDuplicateQuestionAtQuit(const std::wstring& program, const std::wstring& folder)
{
    const std::wstring path = folder + L"\\kings.cp";
    WriteFileText(path, "UTF-8\n\n1 #2\n{\n\tDescription: two kings\n\tFEN: 4k3/8/8/8/8/8/8/3K4\n}\n");
    const std::string before = ReadFileText(path);
    for (const int duplicateAnswer : {IDNO, IDYES}) {
        TProgramRun run(program, folder, L"kings.cp");
        if (!run.Window()) return;
        TScenario s(run, folder);
        // The new problem, then an edit that makes it the file's position: the white king from e1 to d1. Each
        // is handled to its end before the next.
        DWORD_PTR result = 0;
        SendMessageTimeoutW(run.Window(), WM_COMMAND, CMD_NEW_PROBLEM, 0, SMTO_NORMAL, 10000, &result);
        for (const auto& [message, square] : {std::pair<UINT, const char*>{WM_LBUTTONDOWN, "e1"}, {WM_LBUTTONUP, "d1"}}) {
            const RECT r = SquareRect(square);
            SendMessageTimeoutW(run.Window(), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                                MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2), SMTO_NORMAL, 10000, &result);
        }
        PostMessageW(run.Window(), WM_CLOSE, 0, 0);
        HWND question = s.WaitForDialog();
        if (question) AnswerDialog(question, IDYES);
        question = s.WaitForDialog();
        Check(question && MessageBoxText(question).find(L"The same position already exists") == 0,
              "saving at quit asks about the duplicate position");
        if (question) AnswerDialog(question, duplicateAnswer);
        if (duplicateAnswer == IDNO) {
            Check(run.WaitForEnd(15000) && ReadFileText(path) == before,
                  "No to the duplicate question writes nothing and the program quits");
        } else {
            Check(run.WaitForEnd(15000), "Yes to both saves and quits");
            Check(CountOf(ReadFileText(path), "FEN: ") == 2, "the new problem was saved");
        }
    }
    DeleteFileW(path.c_str());
    DeleteFileW((path + L".BAK").c_str());
}

}  // namespace

void RunProblemFileChecks(const std::wstring& program, const std::wstring& folder, const std::wstring& sample,
                          const std::wstring& screenshot)
{
    Check(WriteFileText(folder + L"\\sample_problems.cp", ReadFileText(sample)), "sample file copied");
    // The texts checked below are the English ones.
    WritePrivateProfileStringW(L"chess", L"LanguageId", L"1", (folder + L"\\options.ini").c_str());
    TProgramRun run(program, folder, L"sample_problems.cp");
    if (!run.Window()) return;
    TScenario s(run, folder);
    SetForegroundWindow(run.Window());
    Check(WaitUntil([&] {
        const TClientShot shot = s.Shot();
        return HasFigure(shot, "c6", kWhiteFigure) && HasFigure(shot, "e3", kBlackFigure);
    }, 10000), "problem 1 of the file on the command line: white king on c6, black king on e3");
    // The start-up ends in position-setting mode, with its frame around the board, and the file's name in the
    // title.
    Check(WaitUntil([&] { return s.Title() == L"Karvenlode - sample_problems.cp"; }, 20000), "title names the file");
    Check(WaitForPostedMessages(run.Window()), "the start-up has ended");
    const TClientShot shot = s.Shot();
    Check(shot.Count(kBoard, kLightSquare) > 20000 && shot.Count(kBoard, kDarkSquare) > 20000,
          "the board's squares are painted");
    Check(IsEmptySquare(shot, "d3") && IsEmptySquare(shot, "e4"), "empty squares show no figure");
    Check(shot.SaveBmp(screenshot), "screenshot of the sample file kept");

    CheckNavigation(s);
    CheckSaveRoundTrip(s, run.Window());
    CheckReloadOffer(s);
    CheckSaveAs(s);
    CheckAppendAndRemove(s);
    CheckSaveThatCannotBeWritten(s);
    CheckEmptyFileOpened(s);
    CheckOpenCommand(s);
    CheckUnsavedChangesAtQuit(s, run);
    CheckMissingFileAtStart(program, folder);
    CheckDuplicateQuestionAtQuit(program, folder);
    for (const wchar_t* name : {L"sample_problems.cp", L"sample_problems.cp.BAK", L"copy.cp", L"copy.cp.BAK",
                                L"extra.cp", L"remove.cp", L"empty.cp", L"starter.cp"})
        DeleteFileW((folder + L"\\" + name).c_str());
}
