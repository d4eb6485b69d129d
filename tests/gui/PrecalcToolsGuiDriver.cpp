// End-to-end test of the precalculated-data tools in the window, on a king-and-rook table generated here
// with one entry corrupted on purpose: the check of the type asks its questions, finds the entry, mends it
// in the data file to the value the engine's search confirms and lists it in its failure file; the register's status
// message lists the type; a pasted index shows its position and the next position of the type follows it;
// a text that is no index and a type without data get their messages.
// Usage: PrecalcToolsGuiDriver <Karvenlode.exe>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program/CommandIds.h"
#include "bench/PrecalcGenerator.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PositionType.h"
#include "tests/gui/GuiDriverTools.h"
#include "tests/support/TestBoards.h"

namespace {

// A king-and-rook problem (its type has data) and a king-and-queen one (no data).
const char* const kProblemFile =
    "UTF-8\n\n\n"
    "1 #3\n{\n\tDescription: Rook ending\n\tFEN: 8/8/8/4k3/8/8/8/R3K3\n}\n\n"
    "2 #3\n{\n\tDescription: Queen ending\n\tFEN: 8/8/8/4k3/8/8/8/Q3K3\n}\n";

class TTools {
public:
    explicit TTools(TProgramRun& run) : m_Run(run) {}
    HWND Window() const { return m_Run.Window(); }
    void Command(WORD id) { PostMessageW(m_Run.Window(), WM_COMMAND, id, 0); }
    // A command that opens no message box, carried out before this returns: a posted command may still be
    // waiting in the queue when a later step of the driver changes the clipboard it reads.
    void CommandAndWait(WORD id)
    {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(m_Run.Window(), WM_COMMAND, id, 0, SMTO_NORMAL, 5000, &result);
    }
    HWND NextBox(DWORD timeoutMs) { return WaitForOwnedDialog(m_Run.ProcessId(), m_Run.Window(), timeoutMs); }
    // The next message box of the program: its text, answered with the button; empty when none came.
    std::wstring Answer(int button, DWORD timeoutMs = 30000)
    {
        const HWND box = WaitForOwnedDialog(m_Run.ProcessId(), m_Run.Window(), timeoutMs);
        if (!box) return L"";
        const std::wstring text = MessageBoxText(box);
        AnswerDialog(box, button);
        return text;
    }
    std::string CopiedPlacement()
    {
        PutClipboardText("");
        CommandAndWait(CMD_COPY_FEN);
        // The sent command has copied when it returns; a slow answer is waited for.
        std::string text;
        WaitUntil([&] { return !(text = ClipboardText()).empty() && text != "<clipboard busy>"; }, 10000);
        return text;
    }

private:
    TProgramRun& m_Run;
};

std::vector<unsigned char> ReadBytes(const std::wstring& path)
{
    const std::string text = ReadFileText(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

// The placement of an index of the type when it stands for a position with White to move; empty if not.
std::string PlacementOfIndex(const TGlobalSubregister& shape, u64 index)
{
    TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
    if (!IndexToBoard(shape, index, board)) return "";
    TChessboard check = BoardFromPlacement(PlacementOfFields(board.Fields));
    if (!check.RecomputeFromSquares(false)) return "";
    return PlacementOfFields(board.Fields);
}

void CheckVerification(TTools& tools, const std::wstring& folder, u64 corrupted)
{
    tools.Command(CMD_VERIFY_PRECALC_TYPE);
    bool bFixAsked = false;
    for (int i = 0; i < 4 && !bFixAsked; ++i) {
        const HWND box = tools.NextBox(8000);
        if (!box) break;
        const std::wstring text = MessageBoxText(box);
        bFixAsked = text.find(L"Should program try to fix data") != std::wstring::npos;
        // The options that slow the check down are switched off for the run (Cancel); fixing is wanted.
        const bool bSlowOption = text.find(L"UseDataPackedForRandomAccess") != std::wstring::npos ||
                                 text.find(L"GlobalRegisterForceDiskAccess") != std::wstring::npos;
        AnswerDialog(box, bFixAsked ? IDYES : bSlowOption ? IDCANCEL : IDNO);
    }
    Check(bFixAsked, "the check asks whether to fix faults");
    // The check marks the shown problem as being solved while it runs: the start button shows STOP (its red)
    // until it has ended, and its outcome is in the data file and the failure file by then.
    const HWND window = tools.Window();
    const auto showsStop = [window] {
        TClientShot shot;
        return shot.Take(window) && shot.Count(RECT{2, 470, 49, 494}, 0xDC2828) > 300;
    };
    const bool bDone = WaitUntil([&] {
        const std::vector<unsigned char> data = ReadBytes(folder + L"\\Precalc\\R.precalc");
        return data.size() > corrupted && data[corrupted] == 3 && !ReadFileText(folder + L"\\PrecalcFailuresR.txt").empty() &&
               !showsStop();
    }, 240000);
    Check(bDone, "the check of the rook type runs and ends");
    // A text file of Windows: its lines end in CR LF, compared here without the CR.
    std::string failures = ReadFileText(folder + L"\\PrecalcFailuresR.txt");
    failures.erase(std::remove(failures.begin(), failures.end(), '\r'), failures.end());
    const std::string start = std::to_string(corrupted) + ",";
    const size_t at = failures.find(start);
    const bool bListed = at != std::string::npos && (at == 0 || failures[at - 1] == '\n');
    Check(bListed, "the corrupted index is listed in PrecalcFailuresR.txt");
    if (bListed) {
        const std::string entry = failures.substr(at, failures.find('\n', at) - at);
        Check(entry.size() > 4 && entry.compare(entry.size() - 4, 4, ",0,5") == 0, "listed as stored no mate, recomputed mate in three");
    }
    Check(std::count(failures.begin(), failures.end(), '\n') == 1, "one fault is found and listed");
    const std::vector<unsigned char> data = ReadBytes(folder + L"\\Precalc\\R.precalc");
    Check(data.size() > corrupted && data[corrupted] == 3, "the data file holds the confirmed mate in three again");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: PrecalcToolsGuiDriver <Karvenlode.exe>\n");
        return 2;
    }
    const std::wstring program = ToWindowsPath(argv[1]);
    const std::wstring folder = MakeProgramFolder(L"kv_precalc_tools");
    CreateDirectoryW((folder + L"\\Precalc").c_str(), nullptr);

    TPrecalcGenerator generator;
    std::string error;
    const std::filesystem::path plain = std::filesystem::path(folder) / "Precalc" / "R.precalc";
    if (!generator.Generate("R", error) || !generator.WritePlainFile("R", plain, error)) {
        std::printf("FAIL: cannot generate the rook table: %s\n", error.c_str());
        return 1;
    }
    const TGlobalSubregister shape(PosTypeToMaterialKey("R"));
    const TGeneratedTable& table = *generator.Find("R");
    u64 corrupted = 0;
    for (u64 i = 5000; i < table.White.size() && !corrupted; ++i) {
        if (table.White[i] != 3) continue;
        const std::string placement = PlacementOfIndex(shape, i);
        if (placement.empty()) continue;
        TChessboard board = BoardFromPlacement(placement);
        if (board.RecomputeFromSquares(false) && board.BlackKingChecker < 0) corrupted = i;
    }
    std::vector<unsigned char> bytes = ReadBytes(plain.wstring());
    Check(corrupted != 0 && bytes.size() > corrupted, "a mate in three of the rook table is found");
    bytes[corrupted] = 0;
    WriteFileText(plain.wstring(), std::string(bytes.begin(), bytes.end()));
    WriteFileText(folder + L"\\precalc_tools.cp", kProblemFile);

    {
        TProgramRun run(program, folder, folder + L"\\precalc_tools.cp");
        if (!run.Window()) return 1;
        WaitForPostedMessages(run.Window());
        TTools tools(run);
        CheckVerification(tools, folder, corrupted);

        tools.Command(CMD_GLOBAL_REGISTER_STATUS);
        const std::wstring status = tools.Answer(IDOK);
        Check(status.find(L"Current size of global register in memory: ") == 0, "the register status gives its memory");
        Check(status.find(L"\n\nDetails:\nR ") != std::wstring::npos, "the register status lists the rook type");

        u64 index = 12000;
        while (PlacementOfIndex(shape, index).empty()) ++index;
        u64 next = index + 1;
        while (PlacementOfIndex(shape, next).empty()) ++next;
        PutClipboardText("  " + std::to_string(index) + " ");
        tools.CommandAndWait(CMD_PASTE_POSITION_BY_INDEX);
        Check(tools.CopiedPlacement() == PlacementOfIndex(shape, index), "a pasted index shows its position");
        tools.CommandAndWait(CMD_NEXT_POSITION_OF_TYPE);
        Check(tools.CopiedPlacement() == PlacementOfIndex(shape, next), "the next position of the type is the next index's");

        PutClipboardText("12a");
        tools.Command(CMD_PASTE_POSITION_BY_INDEX);
        Check(tools.Answer(IDOK) == L"Expected a integer number", "a text that is no index is refused with its message");
        Check(tools.CopiedPlacement() == PlacementOfIndex(shape, next), "and the position stays");

        // The browsed position changed the problem: the change is not kept.
        tools.Command(CMD_NEXT_PROBLEM);
        Check(tools.Answer(IDNO).find(L"There are changes in the current problem.") == 0, "leaving the browsed problem asks about its change");
        // The queen problem is shown before its type is asked about.
        Check(WaitUntil([&] { return tools.CopiedPlacement() == "8/8/8/4k3/8/8/8/Q3K3"; }, 30000),
              "the next problem is shown after the change is dropped");
        tools.Command(CMD_POSITION_INFORMATION);
        const std::wstring information = tools.Answer(IDOK);
        if (information != L"No information about positions of this type") std::printf("     message: %ls\n", information.c_str());
        Check(information == L"No information about positions of this type", "a type without data has no information");
    }
    std::printf("%s\n", Failures ? "FAILED" : "PASSED");
    return Failures ? 1 : 0;
}
