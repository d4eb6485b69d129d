// The pre-analysis of the FindForcedMate request: attacking patterns around the black king that settle
// the request before the material comparison of the full evaluation.
#include "core/AttacksGeometry.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "search/kingwalks/BlackKingFences.h"
#include "search/boardfacts/BlackKingWindow.h"
#include "search/probes/CandidateLookAheads.h"
#include "search/forcedmaterequest/FindForcedMateRequest.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/probes/ReplyFilterLookAheads.h"
#include "search/boardtests/PawnDomination.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

constexpr u16 kRaisedRangeTwo = 0x0302;

// A field that a black figure other than the king could take on (so the man standing there is defended).
bool IsDefendedByBlackFigure(const TChessboard& b, int file, int rank)
{
    u8 attacker = 0;
    return b.FindBlackAttackerOfFieldExceptKing(file, rank, &attacker);
}

// At least three defended black pawns in the files kf-2..kf+2 and ranks kr-1..kr+2 around the black
// king, and a defended black officer next to it.
bool IsBlackKingFortified(const TChessboard& b)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    int pawns = 0;
    for (int r = kr - 1; r <= kr + 2; ++r)
        for (int f = kf - 2; f <= kf + 2; ++f)
            if (IsOnBoard(f, r) && b.Fields[MakeSquare(f, r)] == BPAWN && IsDefendedByBlackFigure(b, f, r)) ++pawns;
    if (pawns < 3) return false;
    for (int r = kr - 1; r <= kr + 1; ++r)
        for (int f = kf - 1; f <= kf + 1; ++f) {
            if (!IsOnBoard(f, r)) continue;
            const u8 c = b.Fields[MakeSquare(f, r)];
            if (IsBlackFigure(c) && c != BKING && c != BPAWN && IsDefendedByBlackFigure(b, f, r)) return true;
        }
    return false;
}

// The white queens in ascending field order (the tracked one while the figure fields are valid);
// `visit` returns true to stop.
template <typename TVisit>
bool AnyWhiteQueen(const TChessboard& b, TVisit visit)
{
    if (b.FigureFieldsValid) return b.WhiteQueens && b.Fields[b.WhiteQueenField] == WQUEEN && visit((int)b.WhiteQueenField);
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WQUEEN && visit(sq)) return true;
    return false;
}

// White has few line figures that black pawns leave free, few figures near the black king, yet
// officers that black pawns do not dominate.
bool HasFreeOfficersAwayFromKing(const TChessboard& b)
{
    int dominatedRooks = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WROOK && IsWhiteRookDominatedByBlackPawns(b, sq)) ++dominatedRooks;
    if (b.WhiteQueens + b.WhiteRooks - dominatedRooks != 1) return false;
    if (CountWhiteFiguresNearBlackKing<3>(b) >= 3) return false;
    if (WhiteOfficers(b) + b.WhitePawns + 1 <= 3) return false;
    int dominated = 0;
    for (int sq = 0; sq < 64; ++sq) {
        switch (b.Fields[sq]) {
        case WBISHOP: dominated += IsWhiteBishopDominatedByBlackPawns(b, sq); break;
        case WROOK: dominated += IsWhiteRookDominatedByBlackPawns(b, sq); break;
        case WKNIGHT: dominated += IsWhiteKnightDominatedByBlackPawns(b, sq); break;
        case WQUEEN: dominated += IsWhiteQueenDominatedByBlackPawns(b, sq); break;
        default: break;
        }
    }
    return WhiteOfficers(b) - dominated > 1;
}

// White has a queen and the black king is off the corners.
u16 PreEvaluateQueenAttack(TChessboard& b, int W, int B, u8 F)
{
    const int men = CountAllMen(b);
    if (F == 0) {
        if (W <= B && WhiteOfficers(b) >= 4 && b.BlackQueens == 0 && men >= 22) return 1;
    } else {
        if (F >= 2 && HasFreeOfficersAwayFromKing(b)) return 1;
        if (B > W + W / 3 && IsBlackKingFortified(b))
            return AnyWhiteQueen(b, [&](int sq) { return TestWhiteFiguresAroundBlackKing(b, sq); }) ? 1 : 2;
    }
    const bool offEdge = (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) != 0;
    if (offEdge || WhiteOfficers(b) < 2) return 0;
    if (CountBlackMenNearBlackKing(b, 1) >= 3 && CountBlackMenNearBlackKing(b, 2) >= 7) return 1;

    const auto blackPawnsNear = [&](int radius) { return CountInBlackKingWindow(b, radius, [](u8 c) { return c == BPAWN; }); };
    if (ScoreWhiteControlAroundBlackKing(b) >= 5 && blackPawnsNear(1) >= 1 && blackPawnsNear(2) >= 2
        && WhiteOfficers(b) + BlackOfficers(b) >= 9
        && b.WhiteQueens + b.WhiteRooks + b.BlackQueens + b.BlackRooks >= 5
        && CountWhiteFiguresExceptPawnsControllingBlackKingZone(b) >= 3) {
        TFieldList<23> defenders;
        if (ListBlackDefendersOfBlackKingZone(b, defenders) >= 3 && !SearchWhiteMovesWithBlackPassingLegal(b, 255, 0)) return 3;
    }

    if (b.WhiteKingFile > 5 || b.WhiteKingRank > 5 || b.BlackQueens == 0 || BlackOfficers(b) < 5 || WhiteOfficers(b) > 3)
        return 0;
    if (CountBlackPawnsOnSecondRank(b) < 2 || CountAdvancedWhitePawns(b) == 0) return 0;
    if (CountBlackChecksNotAnsweredByCapture(b, false) == 0 || SearchWhiteMovesWithBlackPassingLegal(b, 255, 0)) return 0;
    return kRaisedRangeTwo;
}

// White has no queen: two rooks against a king that they cut off or that sits in a crowd.
u16 PreEvaluateRookPair(const TChessboard& b, int W, int B, u8 F)
{
    if (b.WhiteRooks != 2) return 0;
    const int minors = b.WhiteBishops + b.WhiteKnights;
    if (minors >= 3 && CountWhiteFiguresNearBlackKing<1>(b) < 3) return 1;
    if (minors >= 2 && DoesWhiteRookCutOffBlackKing(b)) return B < 2 * W - 2 ? 1 : 2;
    if (F != 0 || b.BlackQueens == 0 || b.BlackQueens + b.BlackRooks < 2 || CountBlackMenNearBlackKing(b, 1) < 5) return 0;
    return minors >= 2 ? 1 : 0;
}

} // namespace

u16 PreEvaluateFindForcedMateRequest(TChessboard& b, u16 white, u16 black, u8 F)
{
    const int W = (i16)white, B = (i16)black;
    if (W < B && b.BlackRooks + b.BlackQueens >= 2)
        if (b.WhiteKingChecker >= 0 || CountBlackChecksNotAnsweredByCapture(b, true) > 3) return 2;

    int p2 = 0;
    for (int sq = 8; sq < 16; ++sq) p2 += b.Fields[sq] == BPAWN;
    const int officers = WhiteOfficers(b);
    const bool many = officers >= 2;
    if (W > B + (many ? 2 * p2 : 0)) return 0;

    bool pawnRule = false;
    if (B + 3 * p2 > 2 * W) {
        if (many) pawnRule = true;
        else if (officers == 1 && !(!b.IsWhiteToMove() && b.WhitePawns == 0)) pawnRule = HasWhitePromotionThreat(b);
    }
    if (pawnRule && p2 >= 3) return 1;

    if (b.WhiteQueens > 0) {
        if (!IsCornerField(b.BlackKingFile, b.BlackKingRank)) return PreEvaluateQueenAttack(b, W, B, F);
        // In the corner: only a king stripped of its officers, against many white officers.
        const int guards = CountInBlackKingWindow(b, 3, [](u8 c) { return IsBlackFigure(c) && c != BPAWN && c != BKING; });
        return guards == 0 && officers >= 4 ? 1 : 0;
    }
    return PreEvaluateRookPair(b, W, B, F);
}
