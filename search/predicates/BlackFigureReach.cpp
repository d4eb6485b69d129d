/*
 * Answers two questions about one black figure by trying positions on board copies, so the
 * caller's board stays unchanged. The move test filters generated moves by king safety, then asks
 * what the figure reaches from its new square. The distance map instead spreads in rounds over the
 * diagonals and does not test king safety.
 */
#include <initializer_list>

#include "search/predicates/BlackFigureReach.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/predicates/AttackAndReach.h"

namespace {

// The black move from `from` to `to` leaves the black king out of White's reach.
bool IsBlackMoveLegal(const TChessboard& b, int from, int to)
{
    TChessboard after = b;
    const u8 moved = after.Fields[from];
    after.Fields[to] = moved;
    after.Fields[from] = EMPTY;
    after.FigureFieldsValid = 0;
    // The king's stored square must follow the move, or the test below would look at the square it
    // left.
    if (moved == BKING) {
        after.BlackKingFile = (i8)SquareFile(to);
        after.BlackKingRank = (i8)SquareRank(to);
    }
    return !IsFieldAttackedByWhite(after, after.BlackKingFile, after.BlackKingRank);
}

// The bishop is lifted because it cannot protect the square it would itself stand on.
bool IsWhiteKingGuard(const TChessboard& b, int sq, int bishopField)
{
    if (KingDistance(sq, b.WhiteKingSquare()) != 1) return false;
    TChessboard lifted = b;
    lifted.Fields[bishopField] = EMPTY;
    return !lifted.IsFieldAttackedByBlack(SquareFile(sq), SquareRank(sq));
}

} // namespace

bool CanBlackFigureMove(const TChessboard& board, int field, int target, u8)
{
    const u8 code = board.Fields[field];
    if (!IsBlackFigure(code)) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = code == BKING ? board.GenerateBlackKingMoves(SquareFile(field), SquareRank(field), moves)
                               : GenerateBlackFigureMoves(board, field, moves);
    for (int i = 0; i < n; ++i) {
        const int to = moves[i].To;
        // A king move of two files is castling, such as e8 to g8 (files 4 and 6).
        if (code == BKING && AbsInt(SquareFile(to) - SquareFile(field)) == 2) continue;
        if (!IsBlackMoveLegal(board, field, to)) continue;
        TChessboard after = board;
        after.Fields[field] = EMPTY;
        after.Fields[to] = code;
        if (CanFigureReachField(after, target, to)) return true;
    }
    return false;
}

// Frontier squares need their distance set beforehand: 255 + 1 would wrap to 0. The caller's
// frontier is used up.
void FillBlackBishopDistanceMap(const TChessboard& board, u8 distances[64], TFieldList<64>& frontier, u8 bishopField)
{
    // Each round gives distances only to squares still at 255: at most 64 rounds.
    for (int round = 0; frontier.Count > 0 && round < 64; ++round) {
        TFieldList<64> next;
        for (int i = 0; i < frontier.Count; ++i) {
            const int from = frontier.Fields[i];
            for (int df : {-1, 1})
                for (int dr : {-1, 1})
                    for (int f = SquareFile(from) + df, r = SquareRank(from) + dr; IsOnBoard(f, r); f += df, r += dr) {
                        const int sq = MakeSquare(f, r);
                        const u8 code = board.Fields[sq];
                        if (IsBlackFigure(code) && sq != bishopField) break;
                        // A square numbered earlier keeps its value but does not end the ray;
                        // squares behind it may still be new.
                        if (distances[sq] == 255) {
                            distances[sq] = (u8)(distances[from] + 1);
                            const bool stops = CanWhiteCaptureOnField(board, f, r) || IsWhiteKingGuard(board, sq, bishopField);
                            if (!stops) next.AddUnique((u8)sq);
                        }
                        // A white unit's square gets a distance, as a capture, and ends the ray.
                        if (code != EMPTY && sq != bishopField) break;
                    }
        }
        frontier = next;
    }
}
