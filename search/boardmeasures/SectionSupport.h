// Small steps the sections of the position test share.
#pragma once
#include "core/AttacksGeometry.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/QuickMateSupport.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardtests/WhitePromotionTests.h"

inline int WhiteFigureCount(const TChessboard& b) { return b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights; }
inline int BlackFigureCount(const TChessboard& b) { return b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights; }
inline bool IsCornerField(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }
inline int KingsDistance(const TChessboard& b)
{
    return KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank);
}

// No figure stands between the two squares (on one line or diagonal), the ends left out.
inline bool IsOpenBetween(const TChessboard& b, int fa, int ra, int fb, int rb)
{
    const int sf = Sign(fb - fa), sr = Sign(rb - ra);
    for (int f = fa + sf, r = ra + sr; f != fb || r != rb; f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// A black figure other than the king attacks the square.
inline bool BlackFigureTakes(const TChessboard& b, int sq)
{
    u8 out = 0;
    return b.FindBlackAttackerOfFieldExceptKing(SquareFile(sq), SquareRank(sq), &out);
}

// Whether a violation of the edge rules may be deferred: with bDeferCheckNeedsPawn and no black figure left to
// capture, only a white pawn that can promote within the deferral changes the material, so only it defers.
inline bool IsDeferralOpen(const TChessboard& b, const TSearchStateData& s)
{
    if (!s.bDeferCheckNeedsPawn || BlackFigureCount(b) != 0) return true;
    const u8 pawn = FindLastWhitePawnSquare(b);
    return pawn != 255 && SquareRank(pawn) >= 7 - (int)s.DeferCheckMoves;
}

// The figure count of a side (kings included, pawns not) in the problem's start position, as the check of
// the start position stored it: a continuation from a later position still counts from the start. A board
// of no problem, or of one whose start position was never checked, counts from the first board of its line.
inline int StartFigureCount(const TChessboard& b, bool white)
{
    if (b.Problem && b.Problem->StartMaterial[0] != 0) return white ? b.Problem->StartMaterial[2] : b.Problem->StartMaterial[4];
    const TChessboard* root = b.GetChainRootBoard();
    if (!root) root = &b;
    return 1 + (white ? WhiteFigureCount(*root) : BlackFigureCount(*root));
}

// White (to move) mates in one, or in two on the board or on a copy with three plies left.
inline bool HasShortWhiteMate(TChessboard& board) { return HasWhiteMateWithinTwoMoves(board); }
