/*
 * Loosens SH_KEEPKINGONTHEEDGE by degrees: the strict form first gains exceptions, then becomes
 * the plain form or gives way to SH_ASSERTBLACKKINGSURROUNDED, and finally the rule is removed and
 * a weaker one sought from the position. The three entry points that take a result return false
 * without writing it when they do not apply; on true they have changed the rules and recomputed
 * HeurParams to match Heur. The flags of the ply stack's search state carry the stage reached from
 * one call to the next.
 */
#include "search/heuristicchoice/EdgeRelaxation.h"

#include <algorithm>
#include <cstdlib>

#include "core/MaterialCounts.h"
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardtests/RelaxationPositionTests.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/kingwalks/BlackKingFences.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/shortsearches/BlackKingZoneTests.h"
#include "search/boardfacts/KingZone.h"
#include "search/shortsearches/WhiteOtherFigureMoves.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

// Null when the board has no ply stack, so callers must test it before reading or writing any
// stage flag.
TSearchStateData* StateOf(TChessboard& b) { return b.PlyStack ? &b.PlyStack->SearchState.Data : nullptr; }

void Recompute(TChessboard& b) { b.HeurParams = ComputeHeurParams(b); }

// Gives 0 when the last heuristic has gone and nothing replaced it, so a handled step can still
// report that no rule is left.
i8 HeurResult(TChessboard& b)
{
    Recompute(b);
    return b.Heur != 0 ? 1 : 0;
}

// Weighs 9, 5, 3 and 1: queen, rook and two pawns make 9 + 5 + 2 = 16. BlackMaterial must use the
// same weights, because the two sums are compared directly.
int WhiteMaterial(const TChessboard& b)
{
    return 9 * b.WhiteQueens + 5 * b.WhiteRooks + 3 * (b.WhiteBishops + b.WhiteKnights) + b.WhitePawns;
}
int BlackMaterial(const TChessboard& b)
{
    return 9 * b.BlackQueens + 5 * b.BlackRooks + 3 * (b.BlackBishops + b.BlackKnights) + b.BlackPawns;
}

// The black king off the edge line (its distance kept in the board's position flags).
bool EdgeModeSet(const TChessboard& b) { return b.BlackKingEdgeDistance() != 0; }

int EdgeDistanceOfBlackKing(const TChessboard& b)
{
    return std::min(EdgeDistance[b.BlackKingFile & 7], EdgeDistance[b.BlackKingRank & 7]);
}

bool BlackKingInCorner(const TChessboard& b)
{
    return (b.BlackKingFile == 0 || b.BlackKingFile == 7) && (b.BlackKingRank == 0 || b.BlackKingRank == 7);
}

// Neighbour fields of the black king on the board, and how many of them hold a black unit.
void CountKingNeighbours(const TChessboard& b, int& total, int& own)
{
    // The total depends on the king's place: 3 in a corner, 5 elsewhere on the edge, 8 inside.
    // Callers therefore compare own with total rather than with a fixed number.
    total = own = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
            ++total;
            if (IsBlackFigure(b.Fields[MakeSquare(f, r)])) ++own;
        }
}

int FirstSquareHolding(const TChessboard& b, u8 code)
{
    for (int s = 0; s < 64; ++s)
        if (b.Fields[s] == code) return s;
    return -1;
}

int KingsDistance(const TChessboard& b)
{
    return KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank);
}

// The tests under which the strict rule may allow exceptions, in their order.
bool MayAllowEdgeExceptions(TChessboard& b)
{
    // The tests only read the position and the first that holds decides. Test B, for example,
    // holds for a king on h8 with two of g8, g7 and h7 occupied by Black: 3 neighbours, 2 own.
    const int w = WhiteOfficers(b), bo = BlackOfficers(b);
    const bool loneQueen = b.WhiteQueens == 1 && b.WhiteRooks + b.WhiteBishops + b.WhiteKnights == 0;
    // A: lone queen two squares off, the king has a flight but no walk of two steps.
    if (loneQueen && bo >= 2 && KingsDistance(b) == 2 && !EdgeModeSet(b) &&
        BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank) && !CanBlackKingWalkTwoSteps(b))
        return true;
    int neighbours = 0, own = 0;
    CountKingNeighbours(b, neighbours, own);
    // B: all but one neighbour field held by Black's own units.
    if (own == neighbours - 1) return true;
    // C: a queen with support around the king and room to move safely.
    if (b.WhiteQueens > 0 && CountWhiteFiguresExceptPawnsControllingBlackKingZone(b) >= 2) {
        const int queen = FirstSquareHolding(b, WQUEEN);
        if (queen >= 0 && CountSafeMovesOfWhiteFigure(b, queen) >= 2) return true;
    }
    // D: little material and all but two neighbour fields held by Black.
    if (bo + w < 4 && own == neighbours - 2) return true;
    // E: Black's only mobile unit is a rook beside its king, and White has little room besides the queen.
    TFieldList<23> mobile;
    mobile.Count = 0;
    if (CountMobileBlackFigures(b, &mobile) == 1 && mobile.Count >= 1) {
        const int s = mobile.Fields[0];
        if (b.Fields[s] == BROOK && KingDistance(SquareFile(s), SquareRank(s), b.BlackKingFile, b.BlackKingRank) <= 1 &&
            b.WhiteQueens == 1 && CountMobileWhiteFiguresAfterKingStep(b) <= 2) {
            const int queen = FirstSquareHolding(b, WQUEEN);
            if (queen >= 0 && CanWhiteFigureMove(b, queen, 0)) return true;
        }
    }
    return false;
}

// White pawns in the box of three files and ranks around the black king; a lower rank bound of 2 is
// lowered to 1.
int WhitePawnsAroundBlackKing(const TChessboard& b)
{
    int lo = std::max(b.BlackKingRank - 3, 0);
    // With the king on f6 (file 5, rank 5) the bound would be 5 - 3 = 2; lowering it to 1 takes in
    // pawns still on their starting rank, so the box runs from c2 to h8.
    if (lo == 2) lo = 1;
    const int hi = std::min(b.BlackKingRank + 3, 7);
    int n = 0;
    for (int f = std::max(b.BlackKingFile - 3, 0); f <= std::min(b.BlackKingFile + 3, 7); ++f)
        for (int r = lo; r <= hi; ++r)
            if (b.Fields[MakeSquare(f, r)] == WPAWN) ++n;
    return n;
}

// A point is closed by a locked pawn pair or by the attack of a free white pawn. The pair is a
// black pawn on the point with a white pawn directly below it, such as d4 against d3.
bool IsPawnPointClosed(const TChessboard& b, int f, int r)
{
    const u8 below = r > 0 ? b.Fields[MakeSquare(f, r - 1)] : (u8)EMPTY;
    if (b.Fields[MakeSquare(f, r)] == BPAWN && below == WPAWN) {
        // A white figure beside the lower pawn or a black figure beside the upper one counts as
        // able to open the pair, as pawns there could capture: for d4 against d3 these are c3 and
        // e3 for White, c4 and e4 for Black. An open pair can still pass by the pawn attack below.
        bool open = false;
        for (int df : {-1, 1}) {
            if (IsOnBoard(f + df, r - 1) && IsWhiteFigure(b.Fields[MakeSquare(f + df, r - 1)])) open = true;
            if (IsOnBoard(f + df, r) && IsBlackFigure(b.Fields[MakeSquare(f + df, r)])) open = true;
        }
        if (!open) return true;
    }
    return IsFieldAttackedByFreeWhitePawn(b, f, r);
}

} // namespace

// Applies only when all three state flags are set; it then skips the gradual stages and swaps the
// edge rule for the surround rule at once. The edge bit is gone afterwards, so a second call does
// nothing.
bool RelaxEarlySurroundKeepKingOnTheEdge(TChessboard& board, i8& result)
{
    const TSearchStateData* d = StateOf(board);
    if (!d || !(board.Heur & SH_KEEPKINGONTHEEDGE) || !d->KeepKingOnTheEdgeStrict || !d->bKeepKingAllowExceptions ||
        !d->bEdgeEarlySurround)
        return false;
    board.Heur = (board.Heur & ~(u32)SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
    Recompute(board);
    result = 1;
    return true;
}

// Each call takes at most one stage, in this order: drop the unblock list, allow exceptions, give
// up strictness. The argument unblockJustRestored keeps the first stage from repeating right after
// the list came back, which would otherwise alternate without reaching the later stages.
bool RelaxStrictKeepKingOnTheEdge(TChessboard& board, bool unblockJustRestored, i8& result)
{
    TSearchStateData* d = StateOf(board);
    if (!d || !(board.Heur & SH_KEEPKINGONTHEEDGE) || !d->KeepKingOnTheEdgeStrict) return false;
    // One pass without the watched figures of a single white officer, which the next step brings back.
    if ((board.Heur & SH_DONTLETFIGUREUNBLOCK) && !unblockJustRestored && WhiteOfficers(board) == 1 &&
        d->UnblockCount >= 3) {
        board.Heur &= ~(u32)SH_DONTLETFIGUREUNBLOCK;
        d->bRestoreDLFU = 1;
        Recompute(board);
        result = 1;
        return true;
    }
    // The flag is tested first, so this stage is taken once; with exceptions already allowed, the
    // next call goes on to the stage below.
    if (!d->bKeepKingAllowExceptions && MayAllowEdgeExceptions(board)) {
        d->bKeepKingAllowExceptions = 1;
        Recompute(board);
        result = 1;
        return true;
    }
    // Strictness is given up here only for a king standing on the edge; for any other the caller
    // gets false and the strict flag stays.
    if (EdgeModeSet(board)) return false;
    // With at most one mobile black figure at the root the edge rule stays and merely loses its
    // strictness.
    if (d->MobileBlackFiguresAtRoot > 1) {
        bool surround = !(board.NodeFlags & 0x2) && board.WhiteRooks + board.WhiteQueens == 2 && board.WhiteBishops > 0 &&
                        !BlackKingHasFlightSquare(board, board.BlackKingFile, board.BlackKingRank);
        if (!surround) surround = CanAssertBlackKingSurrounded(board) || EdgeModeSet(board);
        if (surround) board.Heur = (board.Heur & ~(u32)SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
    }
    // Cleared whether or not the surround rule took over. While the edge bit stays set, this is
    // what makes the next call return false at the top.
    d->KeepKingOnTheEdgeStrict = 0;
    Recompute(board);
    result = 1;
    return true;
}

// Removes the edge rule first and then looks for successors, so it succeeds once per setting of
// the bit. Result may be 0 if none fits and Heur held nothing else.
bool ReplaceKeepKingOnTheEdge(TChessboard& board, i8& result)
{
    if (!(board.Heur & SH_KEEPKINGONTHEEDGE)) return false;
    board.Heur &= ~(u32)SH_KEEPKINGONTHEEDGE;
    const int dist = EdgeDistanceOfBlackKing(board);
    const int w = WhiteOfficers(board);
    const int f = FreeFieldsOfLiftedBlackKing(board);
    const bool fewMen = (board.NodeFlags & 0x2) != 0;
    // kX considers the extended edge, kP finishes in its own block, and kR goes straight to the
    // shared rules below. A king on the edge against a lone queen gives dist 0 and w 1, hence kX;
    // a king two steps inside gives kR whatever the material.
    enum { kX, kP, kR } next;
    if (dist > 1) next = kR;
    else if (dist == 1 || w > 0) next = kX;
    else next = CanWhitePromotePawnSafelyNoCheckTest(board) ? kX : kP;

    if (next == kP) {
        // King and pawns only: a wall of white pawns around the cornered king keeps it surrounded.
        if (f <= 1 && board.WhitePawns > 0 && WhitePawnsAroundBlackKing(board) >= 5) {
            board.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
            Recompute(board);
            result = 1;
            return true;
        }
        result = HeurResult(board);
        return true;
    }
    if (next == kX) {
        bool addExtEdge;
        // Without node flag 0x2 the full position test decides. With it, a queen, a rook or a safe
        // promotion is enough, unless White's queen and rook face a black queen and rook.
        if (!fewMen) addExtEdge = ShouldAddKeepKingWithinExtEdge(board);
        else if (board.WhiteQueens > 0 || board.WhiteRooks > 0 || CanWhitePromotePawnSafely(board))
            addExtEdge = !(board.WhiteQueens > 0 && board.WhiteRooks > 0 && board.BlackRooks > 0 && board.BlackQueens > 0);
        else addExtEdge = false;
        if (addExtEdge) {
            board.Heur |= SH_KEEPKINGWITHINEXTEDGE;
            DetectPawnClosedBlackKingCorner(board);
        }
    }
    // The replacement rules, in order.
    if (!(board.Heur & SH_KEEPKINGWITHINEXTEDGE) && w >= 2) {
        int men = 0;
        for (int s = 0; s < 64; ++s)
            if (board.Fields[s] != EMPTY) ++men;
        // The count includes both kings and all pawns, so five men mean three units besides the
        // kings.
        if (f < 3 && men >= 5) {
            bool surround;
            if (w >= 3 || board.WhiteQueens > 0 || board.WhiteRooks > 0) surround = true;
            else surround = KingsDistance(board) <= 2 && !(board.WhiteKnights == 2 && board.WhitePawns == 0);
            if (surround) board.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
        }
    }
    if (fewMen && dist < 2 && !(board.Heur & SH_ASSERTBLACKKINGSURROUNDED)) {
        board.Heur |= SH_KEEPKINGWITHINEXTEDGE;
        DetectPawnClosedBlackKingCorner(board);
    }
    // The two successors are alternatives here: a king with at most one free field is called
    // surrounded only if the extended edge was not chosen.
    if (!(board.Heur & SH_KEEPKINGWITHINEXTEDGE) && f <= 1) board.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    result = HeurResult(board);
    return true;
}

bool ShouldAddKeepKingWithinExtEdge(TChessboard& board)
{
    const TChessboard& b = board;
    u8 figures = 0, pawns = 0, whiteFigures = 0, whitePawns = 0;
    TChessboard::CountFiguresAndPawns(b.Fields, figures, pawns, whiteFigures, whitePawns);
    // Both limits must be passed: 13 units with only 5 white ones are not crowded.
    const bool crowded = figures + pawns > 12 && whiteFigures + whitePawns > 5;
    if (!crowded && CountWhiteFiguresNearBlackKing<3>(b) < 3) {
        if (b.WhiteQueens > 0 || b.WhiteRooks > 0 || CanWhitePromotePawnSafely(board)) {
            const int f = FreeFieldsOfLiftedBlackKing(b);
            const int ring = CountFreeFieldsInBlackKingSecondRing(b);
            if (WhiteMaterial(b) > BlackMaterial(b) || b.BlackQueens == 0 || f < 2 || ring < 4) return true;
            int neighbours = 0, own = 0;
            CountKingNeighbours(b, neighbours, own);
            if (own > 1) return true;
        }
    }
    // From here on only White without queen and rook, and with at most three figures, can still
    // get the rule.
    if (whiteFigures > 3 || b.WhiteQueens > 0 || b.WhiteRooks > 0) return false;
    // Room is the number of fields within three steps that White does not attack and no other
    // black unit holds; the king's own field counts too. A corner king has a box of 16 fields and
    // needs 7 of them, one elsewhere on the edge needs 9.
    int room = 0;
    for (int f = std::max(b.BlackKingFile - 3, 0); f <= std::min(b.BlackKingFile + 3, 7); ++f)
        for (int r = std::max(b.BlackKingRank - 3, 0); r <= std::min(b.BlackKingRank + 3, 7); ++r) {
            const u8 code = b.Fields[MakeSquare(f, r)];
            if (IsBlackFigure(code) && code != BKING) continue;
            if (!IsFieldAttackedByWhite(b, f, r)) ++room;
        }
    if (BlackKingInCorner(b)) return room >= 7;
    if (EdgeModeSet(b)) return false;
    return room >= 9;
}

// Picks the quadrant of the king and requires all three of its pawn points to be closed. A king on
// g1 is lower right, so e3, f4 and e4 are tested. On failure bInclCorner keeps its former value.
bool DetectPawnClosedBlackKingCorner(TChessboard& board)
{
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    // Files d and e and the fourth rank belong to no quadrant, whereas the fifth rank counts as
    // upper.
    if (kf == 3 || kf == 4 || kr == 3) return false;
    const bool left = kf <= 2, lower = kr <= 2;
    // (file, rank) of the first, second and third pawn point of the quadrant.
    static constexpr int Points[2][2][3][2] = {
        // lower: left d3 c4 d4, right e3 f4 e4
        {{{3, 2}, {2, 3}, {3, 3}}, {{4, 2}, {5, 3}, {4, 3}}},
        // upper: left d6 c5 d5, right e6 f5 e5
        {{{3, 5}, {2, 4}, {3, 4}}, {{4, 5}, {5, 4}, {4, 4}}},
    };
    const auto& p = Points[lower ? 0 : 1][left ? 0 : 1];
    for (int i = 0; i < 2; ++i)
        if (!IsPawnPointClosed(board, p[i][0], p[i][1])) return false;
    if (!IsPawnPointClosed(board, p[2][0], p[2][1])) return false;
    if (TSearchStateData* d = StateOf(board)) d->bInclCorner = 1;
    return true;
}
