// The FindForcedMate step: its hooks, the helpers that are no templates, and the instances of the grid that
// serve the position test of the special heuristics and the entry of the deep levels (the rows of the
// dispatch grid are built by threat level in FindForcedMateStepLevels*.cpp).
#include "search/forcedmate/FindForcedMateStepBody.h"

std::atomic<TFFMProofAudit> FFMProofAuditHook{nullptr};
TFFMStepCallees FFMStepCallees{};

namespace ffm_step {

int KingsDistance(const TChessboard& b)
{
    return std::max(std::abs(b.WhiteKingFile - b.BlackKingFile), std::abs(b.WhiteKingRank - b.BlackKingRank));
}

void AuditProof(const TChessboard& board, int kind, u16 plies)
{
    if (const TFFMProofAudit hook = FFMProofAuditHook.load(std::memory_order_acquire)) hook(board, kind, plies);
}

bool CanCheckingQueenBeWon(TChessboard& b, int square, u32 heurOfCheck)
{
    const int file = SquareFile(square), rank = SquareRank(square);
    u8 list[17];
    u8 count = b.ListWhiteFiguresAttackingField(file, rank, list);
    if (heurOfCheck & SH_SWEEPINGWHITEROOK) KeepOnlyWhiteRookFields(b, list, count);
    if (count == 0) return false;
    const u8 cheapest = GetCheapestAttacker(b, count, list);
    if (cheapest == 255) return false;
    if (FigureValueByType[BQUEEN & 31] > FigureValueByType[b.Fields[cheapest & 63] & 31]) return true;
    u8 taker = 0;
    if (b.FindBlackAttackerOfFieldExceptKing(file, rank, &taker)) return false;
    if (count != 1) return true;
    return KingDistance(square, b.BlackKingSquare()) > 1;
}

bool HoldsHeuristicsFallbackCondition(const TChessboard& b)
{
    const TChessboard* p = b.Parent;
    if (!p || !p->Parent) return false;
    const TChessboard& q = *p->Parent;
    const int square = p->LastMove.To;
    if (square > 63 || q.Fields[square] != BQUEEN) return false;
    if (b.RootPliesLeft - b.PliesLeft > 2 && IsFigureFromBlackPawn(q, square)) return false;
    return b.PlyStack->SearchState.Data.EnableHeurFallback != 0;
}

} // namespace ffm_step

#define KV_FFM_BUILD_STEP(t, g, log, reg, cap, q) template bool FindForcedMateThreadLevel<t, g, log, reg, cap, q>(TChessboard&, u16);
KV_FFM_EXTRA_GRID_ROWS(KV_FFM_BUILD_STEP)
