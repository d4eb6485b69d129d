/*
 * Puts the global register's notices and yes/no questions into words and hands them to the
 * registers' hooks. Notices return nothing, while questions return the user's choice for the
 * caller to act on. Texts are wide throughout, so that paths keep letters outside the code page.
 */
#include "globalregister/PrecalcMessages.h"

#include "platform/LanguageTexts.h"
#include "globalregister/PackingOffer.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "temporaryregister/RegisterHooks.h"

namespace {

// The type names and reasons are ASCII texts of this program.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

} // namespace

void ShowQuotaExceededMessage()
{
    ShowRegisterMessage(L"Cannot load subregister: memory quota for data generation exceeded", L"Warning",
                        TRegisterMessageIcon::Information);
}

void ShowImproperDataFileMessage(const std::filesystem::path& path, u64 size, u64 expected)
{
    ShowRegisterMessage(L"Data file size and/or its header seems improper:\n\n" + DescribeRegisterPathWide(path) +
                            L"\n\nFile size=" + std::to_wstring(size) + L"\nExpected file size=" + std::to_wstring(expected),
                        Tr(TMsg::CaptionWarning), TRegisterMessageIcon::Warning);
}

void ShowIncompleteDataMessage(const std::string& posType)
{
    // The letters outside ASCII are written as escapes, so the text does not depend on the
    // encoding of the source.
    ShowRegisterMessage(L"Dane dla pozycji typu " + Widen(posType) + L" wygl\u0105daj\u0105 na nie do ko\u0144ca wygenerowane.",
                        Tr(TMsg::CaptionWarning), TRegisterMessageIcon::Information);
}

void ShowCustomTypeRefusedMessage(const std::string& reason)
{
    // The reason is widened char by char, so it must be ASCII; other bytes would show as wrong
    // letters.
    ShowRegisterMessage(L"Precalculated data not used: " + Widen(reason), L"Warning", TRegisterMessageIcon::Warning);
}

bool AskToSaveUnpackedData(const std::filesystem::path& path)
{
    return AskPrecalcQuestion(L"Save full decompressed data file " + DescribeRegisterPathWide(path) + L"?");
}

void ShowUnpackedDataSaved(const std::filesystem::path& path, bool saved)
{
    // Only the failure names the path; success needs no more than the short note.
    if (saved) ShowRegisterMessage(L"File saved.", L"Info");
    else ShowRegisterMessage(L"Error saving file " + DescribeRegisterPathWide(path), Tr(TMsg::CaptionInformation));
}

bool AskToKeepDataPacked()
{
    // The hook is read once into a local, so the test for null and the call use the same pointer
    // even if the hook is changed in between.
    const TPrecalcQuestionHook hook = PrecalcQuestionHook.load();
    return hook && hook(L"Not enough memory to load all the data unpacked.\n\nLet program use some data from disk and decompress?",
                        Tr(TMsg::CaptionInformation));
}
