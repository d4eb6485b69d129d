#include "globalregister/PackingOffer.h"

#include <cstdio>
#include <memory>

#include "platform/EngineSettings.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/Lz4eBucketContainer.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PrecalcPacking.h"
#include "globalregister/SimpleRandomAccessPacking.h"
#include "temporaryregister/RegisterHooks.h"

std::atomic<TPrecalcQuestionHook> PrecalcQuestionHook{nullptr};

namespace {

namespace fs = std::filesystem;

const wchar_t* ByLanguage(const wchar_t* polish, const wchar_t* english) { return LanguageId == 0 ? polish : english; }

std::wstring PathText(const fs::path& path)
{
    try {
        return path.wstring();
    } catch (...) {
        return AnsiToWide(path.string());
    }
}

// The offer's notices: message boxes without an owner window, on the loading thread, which waits until the
// user has closed them.
void ShowPackingFailed()
{
    ShowRegisterMessage(ByLanguage(L"Wyst\u0105pi\u0142 b\u0142\u0105d.", L"An error occurred."), Tr(TMsg::CaptionInformation),
                        TRegisterMessageIcon::Information);
}

void OfferSimple(TGlobalSubregister& s, const fs::path& path)
{
    const std::wstring question =
        ByLanguage(L"Czy przygotowa\u0107 spakowan\u0105 wersj\u0119 (simple for random access) danych pliku ",
                   L"Should prepare a compressed version (simple for random access) of file ") +
        PathText(path);
    if (!AskPrecalcQuestion(question)) return;
    if (PackSimpleRandomAccess(s, path))
        ShowRegisterMessage(ByLanguage(L"Gotowe", L"Done"), Tr(TMsg::CaptionInformation), TRegisterMessageIcon::Information);
}

void OfferLzw(TGlobalSubregister& s, const fs::path& path, u64 count)
{
    const std::wstring question = ByLanguage(L"Czy przygotowa\u0107 spakowan\u0105 wersj\u0119 (LZW for random access) danych pliku ",
                                             L"Should prepare a compressed version (LZW for random access) of file ") +
                                  PathText(path);
    if (!AskPrecalcQuestion(question)) return;
    const u16 flags = PackedHeaderFlags(s);
    std::unique_ptr<CRandomAccessPackedBufferBase> buffer = CreatePackingLzwBuffer(s.m_nEntryWidth == 2);
    const fs::path out = BuildPackedFileName(path, true);
    bool ok;
    if (s.m_pDiskFile) {
        std::rewind(s.m_pDiskFile.get());
        ok = buffer->PackFile(out, s.m_pDiskFile.get(), count, flags);
    } else {
        // The table must hold every entry the container names, or the packer would read past it.
        ok = s.m_pData && s.m_uDataSize >= count * s.m_nEntryWidth && buffer->Pack(count, s.m_pData.get(), false, 0, 0, 1) &&
             buffer->Save(out, true, flags);
    }
    if (!ok) ShowPackingFailed();
}

void OfferLz4e(TGlobalSubregister& s, const fs::path& path, u64 count)
{
    // This question has only its Polish text.
    const std::wstring question = L"Czy przygotowa\u0107 spakowan\u0105 wersj\u0119 (LZ4e for random access) danych pliku " + PathText(path);
    if (!AskPrecalcQuestion(question) || !s.m_pDiskFile) return;
    std::rewind(s.m_pDiskFile.get());
    if (!PackLz4eBuckets(BuildPackedFileName(path, false), s.m_pDiskFile.get(), count * s.m_nEntryWidth, PackedHeaderFlags(s)))
        ShowPackingFailed();
}

} // namespace

bool AskPrecalcQuestion(const std::wstring& text)
{
    const TPrecalcQuestionHook hook = PrecalcQuestionHook.load();
    return hook && hook(text, Tr(TMsg::CaptionQuestion));
}

void OfferPackedDataVersion(TGlobalSubregister& s, const fs::path& path, u8 maxKind)
{
    // The option was clamped to UseDataPackedForRandomAccess once, where the options are read; it is read
    // alone here, so a run that turns random-access reading off for itself (the precalculated-data check)
    // still offers packing for the tables it loads.
    const u8 level = EngineSettings.AskForGlobalRegisterRecompression;
    if (level == 0) return;
    const size_t letters = s.m_sPosType.size();
    if (maxKind >= 1 && letters == 3) OfferSimple(s, path);
    if (s.m_nPackingKind != 0) return;
    const u64 count = s.GetIndexCount();
    if (level >= 2 && maxKind >= 2 && letters >= 3) OfferLzw(s, path, count);
    if (level >= 3 && maxKind >= 3 && letters >= 3) OfferLz4e(s, path, count);
}
