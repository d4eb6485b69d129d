#include "search/forcedmaterequest/MajorPieceApproach.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/probes/IterativeDeepening.h"
#include "search/kingwalks/WhiteKingProbes.h"

namespace {

constexpr int MoveRoom = 248;
// Room for every pseudo-legal reply of sixteen black men (a queen has 27 at most, a pawn 12 with its
// promotions): a reply left out would be a reply called mated without a search.
constexpr int ReplyRoom = 16 * 28;
static_assert(ReplyRoom >= MaxMovesPerPosition);

// The geometric tests made on the board before the move is played.
bool PassesApproachGeometry(const TChessboard& b, const TMove& m)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int ff = SquareFile(m.From), fr = SquareRank(m.From), tf = SquareFile(m.To), tr = SquareRank(m.To);
    const bool arrives = (AbsInt(tf - kf) <= 1 && tf != ff) || (AbsInt(tr - kr) <= 1 && tr != fr);
    if (!arrives) return false;
    if (KingDistance(tf, tr, kf, kr) > 3 && RateApproachToBlackKing(b, tf, tr) > 2) return false;
    if (AbsInt(ff - kf) > 1 && AbsInt(fr - kr) > 1) return true;
    return KingDistance(ff, fr, kf, kr) > 3 && RateApproachToBlackKing(b, ff, fr) > 2;
}

// Every playable reply leaves a mate DeepeningSearch<9> finds; with no playable reply the move must mate.
bool IsMatedAfterEveryReply(TChessboard& child)
{
    TMove replies[ReplyRoom];
    int count = 0;
    if (child.BlackKingChecker >= 0) {
        count = child.GenerateBlackCheckEvasions(replies);
    } else {
        for (int sq = 0; sq < 64; ++sq)
            if (IsBlackFigure(child.Fields[sq])) count += GenerateBlackFigureMoves(child, sq, replies + count);
    }
    bool playable = false;
    for (int i = 0; i < count; ++i) {
        TChessboard& g = CopyIntoChildSlot(child);
        TMove reply = replies[i];
        const i8 r = g.MakeBlackMove(&reply, false);
        if (r == 0) continue;
        if (r < 0) return false;
        playable = true;
        if (!DeepeningSearch<9>(g)) return false;
    }
    return playable || child.BlackKingChecker >= 0;
}

} // namespace

bool HasWhiteMajorPieceApproachMove(TChessboard& b)
{
    if (b.PliesLeft < 11 || !b.PlyStack || b.BlackKingFile < 0) return false;
    TMove moves[MoveRoom + 32];
    int count = 0;
    for (int sq = 0; sq < 64 && count < MoveRoom; ++sq)
        if (IsWhiteLineSlider(b.Fields[sq])) count += b.GenerateWhiteFigureMoves(sq, moves + count);
    for (int i = 0; i < count; ++i) {
        const TMove m = moves[i];
        if (!PassesApproachGeometry(b, m)) continue;
        TChessboard& child = CopyIntoChildSlot(b);
        TMove made = m;
        if (!child.MakeWhiteMove(&made)) continue;
        const int tf = SquareFile(m.To), tr = SquareRank(m.To);
        if (KingDistance(tf, tr, child.BlackKingFile, child.BlackKingRank) <= 1 && !IsFieldAttackedByWhite(child, tf, tr)) continue;
        u8 taker = 0;
        if (child.FindBlackAttackerOfFieldExceptKing(tf, tr, &taker)) continue;
        if (child.BlackKingChecker < 0 && !HasWhiteMateInFourAfterBlackPass(child)) continue;
        if (IsMatedAfterEveryReply(child)) return true;
    }
    return false;
}
