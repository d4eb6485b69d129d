#include "solving/progress/ProgressPanelTexts.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalSubregister.h"
#include "search/boardfacts/SpecialHeuristicsDescription.h"
#include "solving/progress/ProgressDisplay.h"

namespace {
constexpr u32 kGrey = 0x808080, kGreen = 0x008000, kOrange = 0x0080FF, kDarkRed = 0x000080, kBlack = 0x000000;
constexpr u32 kOrangeRed = 0x0045FF, kLightGrey = 0xC8C8C8, kBlue = 0xFF0000, kLightBlue = 0xFFC8C8;
}  // namespace

std::string FormatThreadsText(int threadsPerLevel, int finishedFirstLevel, int levels, int keptCount, int schedulerWorkers)
{
    const int perLevel = threadsPerLevel >= 2 && keptCount != 0 && keptCount < threadsPerLevel ? keptCount : threadsPerLevel;
    // A short problem solved for all its solutions deals its first moves to more workers than a level has
    // threads: more of them can finish than the level counts, and the count stops at 0.
    std::string text = std::to_string(std::max(0, threadsPerLevel - finishedFirstLevel));
    for (int level = 1; level < levels; ++level) {
        text += "*";
        text += std::to_string(perLevel);
    }
    if (schedulerWorkers > 0) {
        text += "+";
        text += std::to_string(schedulerWorkers);
    }
    return text;
}

std::string FormatMemoryAndThreadsText(u32 tempRegElements, u64 globalRegisterBytes, const std::string& threads)
{
    const u64 registerBytes = (u64)((double)tempRegElements * 96.0 * (1.0 / 0.73));
    std::string text = "TR=" + FormatMemorySize(registerBytes);
    if (globalRegisterBytes != 0) text += " GR=" + FormatMemorySize(globalRegisterBytes);
    if (!threads.empty()) text += " Thrds=" + threads;
    return text;
}

std::string FormatHeuristicShownName(const std::string& name, const std::string& params)
{
    const std::string shown = params.empty() ? name : name + "(" + params + ")";
    if (shown == "SH_KEEPKINGONTHEEDGE(strict)" || shown == "SH_KEEPKINGONTHEEDGE(STRICT)") return "SH_DONTLETKINGMOVE";
    if (shown == "SH_KEEPKINGONTHEEDGE(ALMOST_STRICT)") return "SH_DONTLETKINGMOVE(excptns)";
    return shown;
}

std::string HeuristicListEntry(u32 bit, const TChessboard& board)
{
    const char* name = GetSpecialHeuristicName(bit);
    std::string params = GetSpecialHeuristicParamsText(bit, &board);
    if (bit == SH_CAPTUREKNIGHT && board.PlyStack) {
        // The knight-capture variant byte (0: the ordinary mode). No routine sets it, so it stays at its reset
        // value and nothing is appended: the value the panel is to show has no field that any move preparation
        // writes. The key white figure's rook flag, read here before, is another heuristic's: it showed a
        // variant that no search used.
        const u8 value = board.PlyStack->SearchState.Data.CaptureKnightVariant;
        if (value != 0) params += (params.empty() ? "" : ", ") + std::to_string(value);
    }
    return FormatHeuristicShownName(name ? name : "SH_" + std::to_string(bit), params);
}

u32 HeuristicNameColour(u32 bit, u32 shownHeur, bool bPreliminary, bool bCustom, u8 verifyHeuristics)
{
    if (!(shownHeur & SH_FINDFORCEDMATE)) return kBlue;
    if (bPreliminary) return bit == SH_FINDFORCEDMATE || bit == SH_KEEPKINGWITHINEXTEDGE ? kOrangeRed : kBlue;
    if (bit == SH_FINDFORCEDMATE) return kBlue;
    if (verifyHeuristics == 0) return kLightGrey;
    if (verifyHeuristics == 255 && !bCustom) return kLightBlue;
    return kBlue;
}

bool FormatMovesBoxMove(const TMove& move, std::string& text)
{
    const u8 promotion = move.Promotion & 0x1F;
    if (move.From >= 64 || move.To >= 64 || move.From == move.To) return false;
    char letter = 0;
    switch (promotion) {
    case 0: case 2: letter = ' '; break;
    case 1: letter = 'K'; break;
    case 4: letter = 'B'; break;
    case 8: letter = 'R'; break;
    case 12: letter = 'Q'; break;
    case 16: letter = 'N'; break;
    default: return false;
    }
    char cell[16];
    std::snprintf(cell, sizeof cell, "%c%d-%c%d%c", 'a' + SquareFile(move.From), 1 + SquareRank(move.From), 'a' + SquareFile(move.To),
                  1 + SquareRank(move.To), letter);
    text = cell;
    return true;
}

u32 MovesBoxMoveColour(int j, int current, int limit, int count)
{
    const int shownLimit = limit < count ? limit : 0;
    if (j < current) return kGrey;
    if (j > shownLimit) return kBlack;
    return current < limit ? kOrange : kGreen;
}

u32 FirstMoveColour(i8 result, u8 busy, u8 counter, u8 smallestCounter)
{
    if (result >= 0) return kDarkRed;
    if (busy != 0) return kGreen;
    return counter == smallestCounter ? kBlack : kGrey;
}

std::vector<u32> MovesBoxColours(const TProgressMoveLine& line)
{
    const size_t n = std::min<size_t>(line.PlyMoves.size(), kMovesBoxMoves);
    const bool bPerFirstMove = line.bFirstMoves && line.FirstMoveResults.size() >= n && line.FirstMoveBusy.size() >= n &&
                               line.FirstMoveCounters.size() >= n;
    u8 smallest = 255;
    if (bPerFirstMove)
        for (size_t k = 0; k < n; ++k)
            if (line.FirstMoveResults[k] < 0) smallest = std::min(smallest, line.FirstMoveCounters[k]);
    std::vector<u32> colours(n, kMovesBoxSkipped);
    int j = 0;
    for (size_t k = 0; k < n; ++k) {
        std::string text;
        if (!FormatMovesBoxMove(line.PlyMoves[k], text)) continue;
        colours[k] = bPerFirstMove ? FirstMoveColour(line.FirstMoveResults[k], line.FirstMoveBusy[k], line.FirstMoveCounters[k], smallest)
                                   : MovesBoxMoveColour(j, line.PlyCurrent, line.PlyLimit, (int)n);
        ++j;
    }
    return colours;
}

u64 GetLoadedAndPendingDataSize(TGlobalRegister& reg)
{
    u64 total = 0;
    {
        TPlatformLockGuard<TPlatformRecursiveLock> loaded(reg.m_csLoaded);
        for (const auto& [key, sub] : reg.m_mapLoaded)
            if (sub) total += sub->GetMemorySize();
    }
    TPlatformLockGuard<TPlatformLock> claims(PendingLoadLock);
    // The map holds one entry per load in progress: its size is the count of pending loads.
    if (PendingLoadMap.size() > 0)
        for (const auto& [key, claim] : PendingLoadMap) total += claim;
    return total;
}

u64 ReadGlobalRegisterMemory()
{
    static std::atomic<u64> last{0};
    TGlobalRegister* reg = GlobalRegisterInstance;
    if (!reg) return 0;
    // The painter holds the status lock; a register thread may wait for it while holding these, so they are
    // only tried.
    if (!reg->m_csLoaded.TryLock()) return last.load();
    if (PendingLoadLock.TryLock()) {
        last = reg->GetLoadedDataSize(~0ull);
        PendingLoadLock.Unlock();
    }
    reg->m_csLoaded.Unlock();
    return last.load();
}

bool AreGlobalRegisterLoadsPending()
{
    if (!PendingLoadLock.TryLock()) return false;
    const bool bPending = !PendingLoadMap.empty();
    PendingLoadLock.Unlock();
    return bPending;
}

int ProgressLineMoveNumber(u16 pliesFromRoot) { return (pliesFromRoot + 1) / 2; }
