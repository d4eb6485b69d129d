// White king walk toward the black king.
#include "search/kingwalks/WhiteKingWalkSteps.h"

#include <cstring>

#include "core/PlyStack.h"
#include "search/boardtests/PositionTestPawnTests.h"
#include "search/kingwalks/KingRegion.h"
#include "search/boardfacts/KingWalkServices.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/kingwalks/KingPathSearch.h"
#include "search/kingwalks/WhiteKingWalks.h"

namespace {

// A board without a ply stack has no barred squares.
bool IsForbidden(const TChessboard& b, int sq)
{
    if (!b.PlyStack) return false;
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    for (int i = 0; i < d.KingWalkBarredCount && i < 64; ++i)
        if (d.KingWalkBarredFields[i] == sq) return true;
    return false;
}

u8 RelaxedUsable(const TChessboard& b, int s, const TFieldList<8>& seventhRankPawns)
{
    const u8 code = b.Fields[s];
    if (IsWhiteFigure(code) && s != b.WhiteKingSquare()) return 0;
    const bool blackKing = s == b.BlackKingSquare();
    if (!blackKing && (IsForbidden(b, s) || (b.IsFieldAttackedByBlackExceptKing(SquareFile(s), SquareRank(s)) &&
                                            IsPromotionFieldGuardedOnce(b, s) == 0)))
        return 0;
    if (blackKing) return 1;
    TMove moves[MaxMovesPerPosition];
    u8 n = GenerateOtherBlackMovesBearingOnField(b, SquareFile(s), SquareRank(s), moves);
    if (n == 0) return 1;
    n = RemoveKingMovesNearField(moves, n, (i8)b.BlackKingSquare(), (i8)s);
    if (n == 0) return 1;
    if (seventhRankPawns.Count == 0) return 0;
    for (int i = 0; i < n; ++i) {
        bool abandoned = false;
        for (int p = 0; p < seventhRankPawns.Count && !abandoned; ++p)
            abandoned = DoesBlackMoveAbandonPromotionGuard(b, moves[i], seventhRankPawns.Fields[p]);
        if (!abandoned) return 0;
    }
    return 1;
}

}  // namespace

u8 GetWhiteKingWalkStepToBlackKing(TChessboard& b)
{
    const u8 strict = GetWhiteKingFirstStepToBlackKing(b);
    if ((i8)strict >= 0) return strict;
    TFieldList<8> pawns;
    for (int sq = 48; sq < 56; ++sq)
        if (b.Fields[sq] == WPAWN) pawns.AddUnique((u8)sq);
    u8 map[64];
    for (int s = 0; s < 64; ++s) map[s] = RelaxedUsable(b, s, pawns);
    u8 path[64];
    std::memset(path, NoSquare, sizeof path);
    const u8 length = FindKingPath(b, (u8)b.WhiteKingFile, (u8)b.WhiteKingRank, (u8)b.BlackKingFile, (u8)b.BlackKingRank, map, path,
                                   0, nullptr, 0xFF);
    if ((i8)length > 0 && path[1] < 64) return path[1];
    return NoSquare;
}

bool IsKingWalkFirstStepThroughVacatedField(TChessboard& b, u8 s)
{
    // A king lifted from its square would leave its coordinates on an empty square, and the walk would start
    // from or lead to a square with no king on it.
    if (s > 63 || FigureType(b.Fields[s]) == FT_KING) return false;
    if (b.Fields[s] == EMPTY) return GetWhiteKingWalkStepToBlackKing(b) == s;
    u8 q;
    {
        const TRemovedFigure lifted(&b, s);
        q = GetWhiteKingWalkStepToBlackKing(b);
    }
    return q == s;
}

bool FindFigureMoveOpeningKingWalk(TChessboard& b, u8 s, u32* move)
{
    // The figure's moves are made on the ply stack's child slot: without a ply stack, or with no plies left,
    // that slot lies outside the stack and its copy would overwrite memory that is not a board.
    if (!b.PlyStack || s > 63 || !IsWhiteFigure(b.Fields[s]) || b.PliesLeft < 1) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = b.GenerateWhiteFigureMoves(s, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& c = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (!c.MakeWhiteMove(&m)) continue;
        if ((i8)GetWhiteKingWalkStepToBlackKing(c) >= 0) {
            if (move) std::memcpy(move, &moves[i], sizeof *move);
            return true;
        }
    }
    return false;
}

bool FindWhiteKingPathAvoidingFields(TChessboard& b, u8 from, u8 to, u8* path, const TFieldList<64>* forbidden)
{
    if (from > 63 || to > 63) return false;
    u8 usable[64], deadEnds[64], buffer[64];
    std::memset(usable, 255, sizeof usable);
    if (forbidden)
        for (int i = 0; i < forbidden->Count; ++i)
            if (forbidden->Fields[i] < 64) usable[forbidden->Fields[i]] = 1;
    std::memset(buffer, NoSquare, sizeof buffer);
    buffer[0] = from;
    std::memset(deadEnds, 255, sizeof deadEnds);
    if (!FindWhiteKingPathDepthFirstMemo(b, 1, buffer, from, to, usable, deadEnds)) return false;
    if (path) std::memcpy(path, buffer, sizeof buffer);
    return true;
}
