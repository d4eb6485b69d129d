/*
 * Answers static questions about a position for play restricted to squares of one colour: whether
 * the white knights can come near the black king or guard squares by it, whether the pawns are
 * fixed, and whether a black bishop can be parted from its king or still has enough moves. The
 * tests are independent, leave the board unchanged and share only small helpers for knight
 * approach squares, white attackers and black pins. Most read the board as it stands, but the
 * separation test also follows the Parent links, so these must lead along the board's own line.
 */
#include "search/shortsearches/OneColourPlay.h"

#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "search/shortsearches/PositionPredicateServices.h"

namespace {


// Does no bounds check: the caller passes at most two squares, already tested to be on the board.
void AddApproach(TKnightApproachFields& r, int file, int rank)
{
    r.Squares[r.Count][0] = (u8)file;
    r.Squares[r.Count][1] = (u8)rank;
    ++r.Count;
}

// The white figures attacking the square, pins ignored.
u8 CountWhiteAttackers(const TChessboard& board, int file, int rank, u8* list)
{
    return board.ListWhiteFiguresAttackingField(file, rank, list);
}

// The black figure on `from` is pinned to its king for the move to `to`.
bool IsBlackMovePinned(const TChessboard& board, int from, int to) { return AttackScan::MoveBreaksPin<false>(board, from, to); }

} // namespace

// Switches on the sum of the file and rank distances, with the signs mirroring each case to the
// knight's side of the target. Squares off the board are dropped, so a Count of 0 can mean out of
// reach, on the target itself or cut off by the edge. Occupancy is left to the caller.
TKnightApproachFields GetKnightApproachFields(int knightSquare, int targetSquare)
{
    TKnightApproachFields r;
    const int tf = SquareFile(targetSquare), tr = SquareRank(targetSquare);
    const int dx = SquareFile(knightSquare) - tf, dy = SquareRank(knightSquare) - tr;
    const int ax = AbsInt(dx), ay = AbsInt(dy), sx = Sign(dx), sy = Sign(dy);
    if (ax > 3 || ay > 3 || ax + ay > 5) return r;
    int c[2][2];
    int n = 2;
    switch (ax + ay) {
    case 0: return r;
    case 1:
        if (dx == 0) c[0][0] = tf - 1, c[0][1] = tr - sy, c[1][0] = tf + 1, c[1][1] = tr - sy;
        else c[0][0] = tf - sx, c[0][1] = tr - 1, c[1][0] = tf - sx, c[1][1] = tr + 1;
        break;
    case 2:
        if (dx == 0) c[0][0] = tf - 1, c[0][1] = tr, c[1][0] = tf + 1, c[1][1] = tr;
        else if (dy == 0) c[0][0] = tf, c[0][1] = tr - 1, c[1][0] = tf, c[1][1] = tr + 1;
        else c[0][0] = tf, c[0][1] = tr - dy + 1, c[1][0] = tf - dx + 1, c[1][1] = tr;
        break;
    case 3:
        // With the target on file 4, rank 7 and the knight on file 4, rank 4, sy is -1 and the
        // squares are files 3 and 5 on rank 6.
        if (dx == 0) c[0][0] = tf - 1, c[0][1] = tr + sy, c[1][0] = tf + 1, c[1][1] = tr + sy;
        else c[0][0] = tf + sx, c[0][1] = tr - 1, c[1][0] = tf + sx, c[1][1] = tr + 1;
        break;
    case 4:
        if (ax == ay) c[0][0] = tf, c[0][1] = tr + sy, c[1][0] = tf + sx, c[1][1] = tr;
        else if (ax == 1) n = 1, c[0][0] = tf, c[0][1] = tr + sy;
        else if (ax == 3) n = 1, c[0][0] = tf + sx, c[0][1] = tr;
        else return r;  // four files or ranks apart on one line: out of reach
        break;
    // Only distances of 2 and 3 get here, and they leave a single square: target (4,7) and knight
    // (2,4) give (3,6).
    default: n = 1, c[0][0] = tf + sx, c[0][1] = tr + sy; break;
    }
    for (int i = 0; i < n; ++i)
        if (IsOnBoard(c[i][0], c[i][1])) AddApproach(r, c[i][0], c[i][1]);
    return r;
}

// Every knight examined, at most the first two, needs one open approach square. Without white
// knights the answer is true, but figure fields marked invalid give false even then.
bool DoWhiteKnightsHaveFreeApproachToBlackKing(const TChessboard& board)
{
    if (!board.FigureFieldsValid) return false;
    if (board.WhiteKnights == 0) return true;
    const int king = board.BlackKingSquare();
    u8 list[17];
    for (int k = 0; k < board.WhiteKnights && k < 2; ++k) {
        const int knight = board.WhiteKnightFields[k];
        if (knight < 0 || knight > 63) return false;
        const TKnightApproachFields a = GetKnightApproachFields(knight, king);
        if (a.Count == 0) return false;
        bool open = false;
        for (int i = 0; i < a.Count && !open; ++i) {
            const int f = a.Squares[i][0], r = a.Squares[i][1];
            const u8 code = board.Fields[MakeSquare(f, r)];
            // A black bishop does not close the square, and neither does a white figure standing
            // on it.
            if (IsBlackFigure(code) && code != BBISHOP) continue;
            // The knight counts itself when it attacks the square, so two attackers mean that
            // another white figure covers it too.
            if (CountWhiteAttackers(board, f, r, list) >= 2) continue;
            open = true;
        }
        if (!open) return false;
    }
    return true;
}

// Each examined knight must be the sole white attacker of at least one candidate square on the
// king's side of it. Unlike the approach test, this one does not consult FigureFieldsValid.
bool DoWhiteKnightsGuardFieldsNearBlackKing(const TChessboard& board)
{
    if (board.WhiteKnights == 0) return true;
    const int bf = board.BlackKingFile, br = board.BlackKingRank;
    u8 list[17];
    for (int k = 0; k < board.WhiteKnights && k < 2; ++k) {
        const int knight = board.WhiteKnightFields[k];
        if (knight < 0 || knight > 63) return false;
        const int kf = SquareFile(knight), kr = SquareRank(knight);
        const int fd = AbsInt(bf - kf), rd = AbsInt(br - kr), sx = Sign(bf - kf), sy = Sign(br - kr);
        const int distance = fd > rd ? fd : rd;
        if (distance > 3 || (fd == 3 && rd == 3)) return false;
        // Each branch below adds at most two squares, which is all this array holds.
        int c[2][2];
        int n = 0;
        auto add = [&](int f, int r) { c[n][0] = f, c[n][1] = r, ++n; };
        if (kr == br) {
            if (kr > 0) add(kf + 2 * sx, kr - 1);
            if (kr < 7) add(kf + 2 * sx, kr + 1);
        } else if (kf == bf) {
            if (kf > 0) add(kf - 1, kr + 2 * sy);
            if (kf < 7) add(kf + 1, kr + 2 * sy);
        } else if (distance == 3) {
            if (fd == 3) add(kf + 2 * sx, kr + sy);
            else add(kf + sx, kr + 2 * sy);
        } else {
            add(kf + sx, kr + 2 * sy);
            add(kf + 2 * sx, kr + sy);
        }
        bool good = false;
        for (int i = 0; i < n && !good; ++i) {
            if (!IsOnBoard(c[i][0], c[i][1])) continue;
            // The low six bits of a list entry are the attacker's square; comparing them makes
            // sure the single attacker is this knight and not another figure.
            good = CountWhiteAttackers(board, c[i][0], c[i][1], list) == 1 && (list[0] & 63) == knight;
        }
        if (!good) return false;
    }
    return true;
}

// White pawns must stand on `colour` and black pawns off it; beyond that, each must pass a test of
// its mobility. A board without pawns passes at once.
bool ArePawnsFixedForOneColourPlay(const TChessboard& board, int colour)
{
    if (board.WhitePawns == 0 && board.BlackPawns == 0) return true;
    for (int p = 0; p < 64; ++p) {
        if (board.Fields[p] != BPAWN) continue;
        if (SquareColour(p) == colour) return false;
        const int f = SquareFile(p), r = SquareRank(p);
        if (r == 0) return false;  // cannot happen in play; never call such a pawn fixed
        const int below = p - 8;
        const u8 s = board.Fields[below];
        if (IsBlackFigure(s)) continue;
        if (s == EMPTY) {
            for (const int df : {-1, 1}) {
                if (f + df < 0 || f + df > 7) continue;
                const int target = below + df;
                // A capture that would break a pin to the black king cannot be played, so it does
                // not count against the pawn.
                if (IsWhiteFigure(board.Fields[target]) && !IsBlackMovePinned(board, p, target)) return false;
            }
            // The pin already stops the push, so who attacks the square in front no longer
            // matters.
            if (IsBlackMovePinned(board, p, below)) continue;
            if (!IsFieldAttackedByWhite(board, f, r - 1)) return false;
        }
        // Reached with a white figure in front, which Black could capture and so free the pawn, or
        // with an empty square White attacks, where Black could take back after a push.
        if (board.IsFieldAttackedByBlack(f, r - 1)) return false;
    }
    // Squares 8 to 55 keep p + 8 on the board.
    for (int p = 8; p < 56; ++p) {
        if (board.Fields[p] != WPAWN) continue;
        if (SquareColour(p) != colour) return false;
        const int r = SquareRank(p);
        // A white pawn not directly blocked by a black pawn passes only on ranks 2 to 4, counted
        // from 0: one on square 12 (rank 1) needs a black pawn on square 20.
        if (board.Fields[p + 8] != BPAWN && (r < 2 || r > 4)) return false;
    }
    return true;
}

// A bishop not next to its king is separable outright. For an adjacent one the recent moves are
// tried first, then the attack and the square colours.
bool IsBlackBishopSeparableFromKing(const TChessboard& board, int field)
{
    const int king = board.BlackKingSquare();
    if (KingDistance(field, king) > 1) return true;
    // The history counts only when at least three plies have been played since the root, enough
    // for the three ancestors read below.
    if (board.RootPliesLeft >= board.PliesLeft + 3) {
        // The parent and the grandparent are read along the board's own line, not from the ply stack's
        // snapshot slots of their ply counts: under the second-block redirect, and for the boards a probe
        // makes outside the slots, those slots hold boards of another line, and a stale slot would lift a
        // bishop that the position still needs.
        const TChessboard* parent = board.Parent;
        const TChessboard* grandparent = parent ? parent->Parent : nullptr;
        if (parent && grandparent) {
            if (parent->LastMove.To == field && grandparent->Fields[field] == EMPTY) return true;
            const TChessboard* above = grandparent->Parent;
            // The move leading to the grandparent was made by the black king, and no check had
            // forced it.
            if (above && grandparent->LastMove.To == grandparent->BlackKingSquare() && above->BlackKingChecker < 0) return true;
        }
    }
    if (!IsFieldAttackedByWhite(board, SquareFile(field), SquareRank(field))) return false;
    // Of the squares next to the king, those on its rank or file differ from it in colour and the
    // diagonal ones do not, so a diagonal neighbour fails here even when White attacks it.
    return SquareColour(field) != SquareColour(king);
}

// The mobility demand of five generated moves applies only while Black has pawns.
bool HasBlackBishopEnoughMoves(const TChessboard& board, int field)
{
    if (board.BlackPawns == 0) return true;
    TMove moves[MaxMovesPerPosition];
    return GenerateBlackFigureMoves(board, field, moves) >= 5;
}
