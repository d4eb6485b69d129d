#include "solving/tools/RegisterBrowsing.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "platform/LanguageTexts.h"
#include "platform/System.h"
#include "platform/TextUtils.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/MaxMateIndexes.h"
#include "solving/progress/ProgressPanelTexts.h"
#include "globalregister/PositionIndex.h"
#include "search/boardtests/BlockadeTests.h"
#include "search/boardfacts/LegalityFilters.h"

namespace {

// The longest-mate browsing: the sub-register its list belongs to (compared, never dereferenced) and the
// position counter shown to the user.
const TGlobalSubregister* MaxMateOwner = nullptr;
u64 MaxMateOwnerKey = 0;
i64 MaxMateCounter = 0;

const wchar_t* NoMateText = L"Brak mata w tej pozycji";

// Holds the displayed type's sub-register for the length of a command.
class TTypeReference {
public:
    // bLookUp false takes nothing (no type is loaded).
    explicit TTypeReference(const TChessboard& board, bool bLookUp = true)
        : m_Sub(bLookUp && GlobalRegisterInstance ? GetOrLoadSubregisterUnfiltered(board) : nullptr) {}
    ~TTypeReference() { ReleaseGlobalSubregister(m_Sub); }
    TTypeReference(const TTypeReference&) = delete;
    TTypeReference& operator=(const TTypeReference&) = delete;
    TGlobalSubregister* Get() const { return m_Sub; }

private:
    TGlobalSubregister* m_Sub;
};

void Inform(const TPrecalcCheckUi& ui, const std::wstring& text)
{
    if (ui.Ask) ui.Ask(text, Tr(TMsg::CaptionInformation), TPrecalcButtons::Ok, TPrecalcIcon::Information);
}

void SetStatus(const TPrecalcCheckUi& ui, const std::wstring& text)
{
    if (ui.SetStatus) ui.SetStatus(text);
}

void Repaint(const TPrecalcCheckUi& ui)
{
    if (ui.Repaint) ui.Repaint();
}

void PaintNow(const TPrecalcCheckUi& ui)
{
    if (ui.PaintNow) ui.PaintNow();
    else Repaint(ui);
}

std::wstring NoTypeInformation()
{
    return SelectLanguageText(L"Brak informacji o pozycjach tego typu", L"No information about positions of this type",
                              L"Немає інформації про позиції цього типу");
}

std::wstring MateText(u16 value) { return L"#" + std::to_wstring(value / 2 + 1); }

// By the type's pawns, as the position index defines its two schemes (the combination mapping only numbers
// groups of equal men, which both decoders read themselves): see the check of precalculated data.
bool DecodeOfType(const TGlobalSubregister& s, u64 index, TChessboard& board)
{
    return s.m_bHasPawns ? IndexToBoardKingOn32Fields(s, index, board) : IndexToBoardKingOn10Fields(s, index, board);
}

// The decoded fields onto the displayed board, White to move as before; false when they are no position.
// The decoders also give placements that no board can hold: a pawn on the first or last rank (types whose
// pawns are indexed over all 64 fields) or both kings in check. Their derived fields cannot be recomputed
// (the counters stop half-way), and a search started on such a board would take a king; so they are
// passed over like an index that decodes to nothing, and the displayed board is left as it was.
bool TakeDecodedPosition(TChessboard& displayed, const TChessboard& decoded)
{
    TChessboard board = displayed;
    std::copy(std::begin(decoded.Fields), std::end(decoded.Fields), board.Fields);
    if (!board.RecomputeFromSquares(true)) return false;
    displayed = board;
    return true;
}

} // namespace

std::wstring FormatGlobalRegisterStatus(u64 bytes, u64 pendingLoads, const std::map<std::string, TSubregisterListEntry>& details, u64 nowTick)
{
    std::wstring text = SelectLanguageText(L"Bieżący rozmiar rejestru globalnego w pamięci: ", L"Current size of global register in memory: ",
                                           L"Поточний розмір глобального реєстру в пам'яті: ") +
                        std::to_wstring(bytes >> 20) + L" MB";
    if (pendingLoads)
        text += SelectLanguageText(L"\nŁadowanie ", L"\nLoading ", L"\nЗавантаження ") + std::to_wstring(pendingLoads) +
                SelectLanguageText(L" rejestru/ów w toku.", L" register(s) pending.", L" реєстру(ів) триває.");
    if (details.empty()) return text;
    text += SelectLanguageText(L"\n\nSzczegóły:\n", L"\n\nDetails:\n", L"\n\nПодробиці:\n");
    // The types without data close the text on one line: their names, each followed by a blank, then the
    // reason once.
    std::wstring unavailable;
    for (const auto& [name, entry] : details) {
        const std::wstring wname = AnsiToWide(name);
        if (entry.Size < 0) {
            unavailable += wname + L" ";
            continue;
        }
        text += wname + L" " + std::to_wstring((u64)entry.Size / 1048576) + L" MB";
        if (entry.UseCount > 0) {
            text += L" AllocCount=" + std::to_wstring(entry.UseCount);
        } else {
            const u64 since = nowTick + 500 >= entry.LastUseTick ? (nowTick + 500 - entry.LastUseTick) / 1000 : 0;
            text += L" LastAccess " + std::to_wstring(since) + L" sec(s). ago";
        }
        text += L"\n";
    }
    if (!unavailable.empty())
        text += unavailable + L"-" +
                SelectLanguageText(L" niedostępny/zbędny/za mało pamięci\n", L" unavailable/redundant/not enough memory\n",
                                   L" недоступний/зайвий/недостатньо пам'яті\n");
    return text;
}

std::wstring FormatPositionVerdict(u16 value, u64 index)
{
    const std::wstring verdict = value == 0 ? NoMateText : value == GlobalRegisterNoAnswer ? L"Brak danych o tej pozycji" : MateText(value);
    return verdict + L" (indeks tej pozycji: " + std::to_wstring(index) + L")";
}

bool ParsePositionIndexText(const std::string& text, u64& index)
{
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty()) return false;
    for (char c : trimmed)
        if (!std::isdigit((unsigned char)c)) return false;
    errno = 0;
    const unsigned long long value = std::strtoull(trimmed.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    index = value;
    return true;
}

std::wstring FormatMaterialVerdict(int whiteMen, int blackMen, bool bHasValue, u16 value)
{
    std::wstring text = std::to_wstring(whiteMen) + L"+" + std::to_wstring(blackMen);
    if (bHasValue && value != GlobalRegisterNoAnswer) text += L"  DB: " + (value == 0 ? std::wstring(NoMateText) : MateText(value));
    return text;
}

void ShowGlobalRegisterStatus(const TPrecalcCheckUi& ui)
{
    u64 bytes = 0, pending = 0;
    std::map<std::string, TSubregisterListEntry> details;
    if (TGlobalRegister* reg = GlobalRegisterInstance) {
        bytes = GetLoadedAndPendingDataSize(*reg);
        {
            TPlatformLockGuard<TPlatformLock> claims(PendingLoadLock);
            pending = PendingLoadMap.size();
        }
        reg->ListLoadedSubregisters(details);
    }
    Inform(ui, FormatGlobalRegisterStatus(bytes, pending, details, GetTickCountMs()));
}

void ShowPositionInformation(const TChessboard& displayed, const TPrecalcCheckUi& ui)
{
    if (!displayed.IsWhiteToMove()) {
        Inform(ui, SelectLanguageText(L"Brak informacji o pozycjach przed ruchem czarnych", L"No information about positions before Black's move",
                                      L"Немає інформації про позиції перед ходом чорних"));
        return;
    }
    TTypeReference type(displayed);
    if (!type.Get()) return Inform(ui, NoTypeInformation());
    const u64 index = GetPositionIndexOfType(*type.Get(), displayed);
    const u16 value = TGlobalRegister::IsMateByIndex(type.Get(), displayed);
    SetStatus(ui, FormatPositionVerdict(value, index));
    Repaint(ui);
}

bool GoToAdjacentPositionOfType(TChessboard& displayed, int step, const TPrecalcCheckUi& ui)
{
    if (!displayed.IsWhiteToMove()) {
        Inform(ui, SelectLanguageText(L"Brak informacji o pozycjach przed ruchem czarnych", L"No info about positions before Black's move",
                                      L"Немає інформації про позиції перед ходом чорних"));
        return false;
    }
    TTypeReference type(displayed);
    if (!type.Get()) {
        Inform(ui, SelectLanguageText(L"Brak informacji o pozycjach tego typu", L"No info on positions of this type",
                                      L"Немає інформації про позиції цього типу"));
        return false;
    }
    const TGlobalSubregister& s = *type.Get();
    const u64 count = s.GetIndexCount();
    TChessboard decoded = displayed;
    for (u64 index = GetPositionIndexOfType(s, displayed);;) {
        if (step < 0 ? index == 0 : index + 1 >= count) return false;
        index = step < 0 ? index - 1 : index + 1;
        if (DecodeOfType(s, index, decoded) && TakeDecodedPosition(displayed, decoded)) return true;
    }
}

bool PastePositionOfTypeByIndex(TChessboard& displayed, const std::string& text, const TPrecalcCheckUi& ui)
{
    u64 index = 0;
    if (!ParsePositionIndexText(text, index)) {
        Inform(ui, SelectLanguageText(L"Oczekiwano liczby całkowitej", L"Expected a integer number", L"Очікувалося ціле число"));
        return false;
    }
    TTypeReference type(displayed);
    if (!type.Get()) {
        Inform(ui, NoTypeInformation());
        return false;
    }
    // The index is not compared with the type's count: an index beyond the type decodes like its remainder,
    // and that position is shown.
    TChessboard decoded = displayed;
    if (!DecodeOfType(*type.Get(), index, decoded) || !TakeDecodedPosition(displayed, decoded)) return false;
    Repaint(ui);
    return true;
}

void ResetMaxMateBrowsing()
{
    ResetMaxMatePositions();
    MaxMateOwner = nullptr;
    MaxMateOwnerKey = 0;
    MaxMateCounter = 0;
}

bool GoToMaxMatePositionOfType(const TChessboard& displayed, TChessboard& target, bool bPrevious, const TPrecalcCheckUi& ui)
{
    TTypeReference type(displayed);
    if (!type.Get()) {
        Inform(ui, NoTypeInformation());
        return false;
    }
    TGlobalSubregister& s = *type.Get();
    // A sub-register unloaded and loaded again may come back at the same address: the key must match too.
    const bool bOwned = MaxMateOwner == &s && MaxMateOwnerKey == s.m_uKey && !MaxMateIndexSet.empty();
    bool bReset = !bOwned;
    if (bOwned) {
        if (bPrevious && MaxMateCursor == MaxMateIndexSet.begin()) return false;
        if (!bPrevious && MaxMateCursor == MaxMateIndexSet.end()) {
            if (!ui.Ask || ui.Ask(L"Nie ma więcej takich pozycji. Czy zacząć poszukiwanie od początku?", Tr(TMsg::CaptionQuestion),
                                  TPrecalcButtons::YesNo, TPrecalcIcon::Question) != TPrecalcAnswer::Yes)
                return false;
            bReset = true;
        }
    } else if (bPrevious) {
        return false;
    }
    if (bReset) {
        ResetMaxMatePositions();
        MaxMateOwner = &s;
        MaxMateOwnerKey = s.m_uKey;
        MaxMateCounter = 0;
    }
    TChessboard decoded = target;
    u64 skipped = 0;
    const i32 moves = bPrevious ? GetPreviousMaxMatePosition(s, decoded, nullptr, skipped) : GetNextMaxMatePosition(s, decoded, nullptr, skipped);
    // 0 is no position either: the walk gives it when no index is left (a type without any mate has an empty
    // set), and then leaves the board unwritten. Taken as a step it would show "#0 (1/0)" over the unchanged
    // position and have the caller throw the problem's redo list away; so it ends the command like -1.
    if (moves <= 0) return false;
    MaxMateCounter += bPrevious ? -(i64)(1 + skipped) : (i64)(1 + skipped);
    if (!TakeDecodedPosition(target, decoded)) return false;
    SetStatus(ui, L"#" + std::to_wstring(moves) + L" (" + std::to_wstring(MaxMateCounter) + L"/" + std::to_wstring(MaxMateIndexSet.size()) + L")");
    Repaint(ui);
    return true;
}

void ShowPrecalculatedResultForPosition(TChessboard& board, const TPrecalcCheckUi& ui)
{
    int white = 0, black = 0;
    for (u8 f : board.Fields) {
        if (IsWhiteFigure(f)) ++white;
        else if (IsBlackFigure(f)) ++black;
    }
    bool bHasValue = false;
    u16 value = 0;
    try {
        const bool valid = board.CheckPositionValidity(true);
        if (valid && board.BlackKingChecker < 0) {
            // Shown while the type loads, which may take a while on the GUI thread.
            SetStatus(ui, L"Odczyt danych prekalkulowanych dla tego typu pozycji...");
            PaintNow(ui);
            const int men = white + black - 2;
            // More than five men: only a custom type, a blockade with the white queen lifted (the heuristics
            // were reset above, so the blockade is always tested).
            const bool bLookUp = men >= 1 && (men <= 5 || ClassifyBigMaterialCoverage(board) == TBigMaterialCoverage::MayBeCovered);
            TTypeReference type(board, bLookUp);
            TGlobalSubregister* sub = type.Get();
            if (sub) board.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
            else board.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
            if (sub && HasNoCastlingOrEnPassantRights(board)) {
                value = TGlobalRegister::IsMateByIndex(sub, board);
                bHasValue = true;
            }
            SetStatus(ui, L"");
            Repaint(ui);
        }
    } catch (...) {
        // An invalid set-up or a failed look-up leaves the material alone.
        bHasValue = false;
    }
    SetStatus(ui, FormatMaterialVerdict(white, black, bHasValue, value));
    Repaint(ui);
}
