// The defender reply filter's analysis of its node, made once before the replies are scored.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/AttackAndReach.h"
#include "search/BlackKingFreeFields.h"
#include "search/PromotionRaces.h"
#include "search/ReplyFilterNode.h"

namespace {

bool MayBlackPawnMove(const TChessboard& b, int from, int to) { return !IsPinnedForCapture(b, false, from, to); }

// A rank-2 black pawn runs when White can take on none of its promotion squares.
bool DoesSecondRankPawnRun(TChessboard& b, int s)
{
    const int f = SquareFile(s);
    const int checker = b.BlackKingChecker;
    if (checker >= 0) {
        // In check, only capturing the checker on the promotion rank counts: a pawn on e2 needs a
        // checker on d1 or f1.
        if (checker >= 64 || SquareRank(checker) != 0 || AbsInt(SquareFile(checker) - f) != 1) return false;
        // The pawn is lifted so that white lines through its square count as cover of the
        // promotion square. It has to be back before the pin test, which asks about the pawn
        // standing on s.
        b.Fields[s] = EMPTY;
        const bool covered = CanWhiteCaptureOnField(b, SquareFile(checker), 0);
        b.Fields[s] = BPAWN;
        return !covered && MayBlackPawnMove(b, s, checker);
    }
    b.Fields[s] = EMPTY;
    // The push square s - 8 must be both empty and out of White's reach; a blocked or covered push
    // still leaves the captures below.
    const bool pushFree = b.Fields[s - 8] == EMPTY && !CanWhiteCaptureOnField(b, f, 0);
    b.Fields[s] = BPAWN;
    if (pushFree && MayBlackPawnMove(b, s, s - 8)) return true;
    b.Fields[s] = EMPTY;
    int capture = -1;
    if (f > 0 && IsWhiteFigure(b.Fields[s - 9]) && !CanWhiteCaptureOnField(b, f - 1, 0)) capture = s - 9;
    else if (f < 7 && IsWhiteFigure(b.Fields[s - 7]) && !CanWhiteCaptureOnField(b, f + 1, 0)) capture = s - 7;
    b.Fields[s] = BPAWN;
    return capture >= 0 && MayBlackPawnMove(b, s, capture);
}

// Away from the edge the code is 1 minus the distance, so distance 1 gives 0 and distance 3 gives
// -2. On the edge it is positive: 1 or 3 (corner) with flag 0x0008, 12 or 20 with flag 0x0002,
// otherwise 4 or 8. Flag 0x0008 wins when both are set.
i8 ComputeEdgeCode(const TChessboard& b)
{
    const int e = b.BlackKingEdgeDistance();
    const int bk = b.BlackKingSquare();
    const int corner = (bk == 0 || bk == 7 || bk == 56 || bk == 63) ? 1 : 0;
    if (e != 0) return (i8)(1 - e);
    if (b.NodeFlags & 0x0008) return (i8)(2 * corner + 1);
    if (b.NodeFlags & 0x0002) return (i8)(8 * corner + 12);
    return (i8)(4 * (corner + 1));
}

int MaterialSum(int minors, int queens, int rooks, int pawns) { return 3 * minors + 9 * queens + 5 * rooks + pawns; }

} // namespace

// Bishop and knight share rank 2, and a code of no known type, such as an empty square, gets 0.
int FigureRank(u8 code)
{
    switch (FigureType(code)) {
    case FT_KING: return 5;
    case FT_QUEEN: return 4;
    case FT_ROOK: return 3;
    case FT_BISHOP:
    case FT_KNIGHT: return 2;
    case FT_PAWN: return 1;
    default: return 0;
    }
}

int FigureRankMinorAsThree(const TChessboard& b, const TReplyFilterNode& node, u8 code, bool withoutRunner)
{
    const int rank = FigureRank(code);
    // A minor piece rises to 3, level with a rook, only when neither side has a rook or queen
    // left.
    if (rank != 2 || b.WhiteRooks + b.WhiteQueens + b.BlackRooks + b.BlackQueens != 0) return rank;
    if (withoutRunner && node.HasRunningBlackPawn) return rank;
    return 3;
}

u8 FindRunningBlackPawn(TChessboard& b)
{
    // Squares 8 to 15 are scanned upwards, so with several runners the one on the lowest file is
    // reported.
    for (int s = 8; s < 16; ++s)
        if (b.Fields[s] == BPAWN && DoesSecondRankPawnRun(b, s)) return (u8)s;
    if (b.BlackKingChecker >= 0) return FindRunningBlackPawnOnSecondRank(b);
    return NoSquare;
}

// Has to run before StartReplyFilterPass, which reads the board pointer and Near8 from the node.
void AnalyseReplyFilterNode(TReplyFilterNode& node, TChessboard& b)
{
    node.Board = &b;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const bool nested = s.MateProbeNesting != 0;
    node.Near8 = b.PliesLeft < 8 || nested;
    node.Near14 = b.PliesLeft < 14 || nested;
    node.WhiteFigureCount = (u8)(b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights);
    node.BlackFigureCount = (u8)(b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights);
    node.RunningBlackPawnSquare = node.Near8 ? NoSquare : FindRunningBlackPawn(b);
    // Any value below 128 counts as a found pawn, so NoSquare must not lie below that.
    node.HasRunningBlackPawn = node.RunningBlackPawnSquare < 128;
}

void StartReplyFilterPass(TReplyFilterNode& node)
{
    const TChessboard& b = *node.Board;
    node.KingReplyCount = 0;
    node.EnPriseFromSquare = NoSquare;
    node.FromSquareEnPrise = 0;
    node.RepetitionSeen = false;
    node.MinRepetitionPly = 599;
    node.ShortProbeFailed = false;
    node.EdgeCode = ComputeEdgeCode(b);
    node.WhiteLineFigureCount = (u8)(b.WhiteQueens + b.WhiteBishops + b.WhiteRooks);
    const int white = MaterialSum(b.WhiteBishops + b.WhiteKnights, b.WhiteQueens, b.WhiteRooks, b.WhitePawns);
    const int black = MaterialSum(b.BlackBishops + b.BlackKnights, b.BlackQueens, b.BlackRooks, b.BlackPawns);
    // Without the flag, Black dominates when twice White's sum less 2 does not exceed Black's.
    // Against a black rook and bishop (8), a white rook (5) gives 8 and the test holds, while a
    // queen (9) gives 16 and it fails.
    node.BlackMaterialDominant = (b.NodeFlags & 0x0100) != 0 || 2 * white - 2 <= black;
    if (!node.Near8) {
        // The king is taken off a copy, so white lines can run on through its square while the
        // node's own board stays unchanged.
        TChessboard lifted = b;
        lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
        node.BlackKingFreeFields = CountBlackKingFreeFields(lifted);
    } else {
        node.BlackKingFreeFields = 0;
    }
}
