/*
 * Reports which types lack precalculated data and, when asked, has the present types checked as
 * well. The caller puts the yes/no question first and hands the answer on as a flag. The run
 * itself is done by RunPrecalcFilesStatus, which gets callbacks for logging, checking one type and
 * showing a list of missing types; the window and menus are refreshed after it returns.
 */
#include "app/commands/PrecalcStatusCommand.h"

#include <optional>
#include <string>
#include <vector>

#include "app/program/ProgramLog.h"
#include "app/state/MenuState.h"
#include "app/state/ShellState.h"
#include "platform/LanguageTexts.h"
#include "solving/tools/PrecalcFilesStatus.h"

namespace {

const TText kVerifyQuestion{
    L"Czy sprawdzić poprawność danych?\n\n(znacznie spowolni to działanie - w razie wykrycia błędów zostaną "
    L"utworzone logi błędów)",
    L"Should correctness of data be verified?\n\n(it would slow down significantly - in case of error detection, "
    L"error logs will be created)",
    L"Чи перевірити правильність даних?\n\n(це значно сповільнить роботу - у разі виявлення помилок буде створено "
    L"журнали помилок)"};
const TText kMoreQuestion{L"\n\nCzy program ma szukać brakujących danych dla pozycji z większą liczbą bierek?",
                          L"\n\nShould program look for missing precalculated data for positions with more pieces?",
                          L"\n\nЧи має програма шукати відсутні дані для позицій з більшою кількістю фігур?"};
const TText kWithPawns{L"z pionkami", L"with pawns", L"з пішаками"};
const TText kWithoutPawns{L"bez pionków", L"without pawns", L"без пішаків"};

// Widens char by char without decoding, so it suits plain ASCII names; a multi-byte character
// would become several wrong ones.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// With English texts, men = 5, bWithPawns, names A and B and bLast, the result is "List of missing
// precalculated data for positions with 5 pieces with pawns:", a line break, then "A; B".
std::wstring MissingListText(int men, bool bWithPawns, const std::vector<std::string>& missing, bool bLast)
{
    const std::wstring count = std::to_wstring(men);
    std::wstring text;
    switch (LanguageId) {
    case 0: text = L"Lista brakujących danych dla pozycji " + count + L"-bierkowych "; break;
    case 2: text = L"Список відсутніх попередньо обчислених даних для позицій з " + count + L" фігурами "; break;
    default: text = L"List of missing precalculated data for positions with " + count + L" pieces "; break;
    }
    text += SelectText(bWithPawns ? kWithPawns : kWithoutPawns);
    text += L":\n";
    for (size_t i = 0; i < missing.size(); ++i) text += (i ? L"; " : L"") + Widen(missing[i]);
    // Must agree with the buttons ShowMissing picks from the same bLast: the question needs Yes
    // and No.
    if (!bLast) text += SelectText(kMoreQuestion);
    return text;
}

}  // namespace

bool AskPrecalcFilesVerification(HWND owner)
{
    return ShowMessage(owner, SelectText(kVerifyQuestion), Tr(TMsg::CaptionQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void ShowPrecalculatedFilesStatus(HWND owner, bool bVerify, const TChessboard* resume)
{
    // Taken before the first check replaces the shown position by a type's sample position.
    std::optional<std::string> resumeType;
    // Without bVerify or a board this stays empty.
    if (bVerify && resume) resumeType = GetPrecalcStatusResumeTypeName(*resume);
    TPrecalcStatusCallbacks callbacks;
    callbacks.Log = [](const std::string& line) { WriteLogLine(line.c_str()); };
    // Each check runs on a thread of its own while this thread keeps dispatching the window's messages, so
    // the solving commands' stop and pause reach it through the current problem's solve state.
    callbacks.CheckType = [log = callbacks.Log](const std::string& name) { return VerifyPrecalcTypeForStatus(name, log); };
    callbacks.ShowMissing = [owner](int men, bool bWithPawns, const std::vector<std::string>& missing, bool bLast) {
        const std::wstring text = MissingListText(men, bWithPawns, missing, bLast);
        const UINT flags = bLast ? MB_OK | MB_ICONINFORMATION : MB_YESNO | MB_ICONQUESTION;
        // The last list has just an OK button, which gives IDOK, so the callback then returns
        // false.
        return ShowMessage(owner, text, Tr(TMsg::CaptionInformation), flags) == IDYES;
    };
    RunPrecalcFilesStatus(bVerify, resumeType, callbacks);
    // A null window would make InvalidateRect repaint every window on the desktop.
    if (owner) InvalidateRect(owner, nullptr, FALSE);
    UpdateMenusAndTooltips();
}
