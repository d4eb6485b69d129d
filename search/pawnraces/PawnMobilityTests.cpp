/*
 * Answers narrow questions about pawn mobility by scanning the 64 fields, where adding 8 to a
 * square goes one rank up, the way White's pawns move. The answers are read straight off the
 * position with attack and pin queries, except in the block test. That one edits a local copy,
 * puts a figure in front of a black pawn and asks whether the black king still has a flight
 * square. The caller's board is const throughout and no state is kept between calls.
 */
#include "search/pawnraces/PawnMobilityTests.h"

#include <cstdlib>
#include <initializer_list>

#include "core/BoardQueries.h"
#include "search/boardtests/PawnDomination.h"

namespace {

bool IsDefendedByBlack(const TChessboard& b, int f, int r) { return b.IsFieldAttackedByBlack(f, r); }
bool HasBlackOfficer(const TChessboard& b) { return b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights != 0; }

}  // namespace

u8 FindAdvanceableBlackPawn(const TChessboard& b)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    for (int s = 0; s < 64; ++s) {
        if (b.Fields[s] != BPAWN) continue;
        const int f = SquareFile(s), r = SquareRank(s);
        // Squares rise rank by rank, so once a pawn above index 3 is met no lower one is left to
        // find.
        if (r > 3) return NoSquare;
        // A pin on a rank or diagonal stops a push, while a pin along the king's own file does
        // not, so that file is exempt. On file 0 or 7 there is no square beyond the pawn for a
        // figure pinning it on a rank or diagonal.
        const bool onLine = r == kr || std::abs(f - kf) == std::abs(r - kr);
        if (f != kf && onLine && f != 0 && f != 7 && b.IsPinnedToBlackKing(f, r)) continue;
        if (AreOtherWhiteFiguresFree(b, f, r - 1)) return (u8)s;
        for (int x : {f - 1, f + 1})
            if (x >= 0 && x < 8 && b.Fields[MakeSquare(x, r - 1)] == WPAWN && AreOtherWhiteFiguresFree(b, x, r - 1) &&
                !IsFieldAttackedByWhite(b, x, r - 1))
                return (u8)s;
    }
    return NoSquare;
}

bool IsBlackPawnBlockedOnFile(const TChessboard& b, i8 f)
{
    for (int r = 1; r <= 6; ++r) {
        // The pair is the pawn on r + 1 and whatever stands on r, of either colour. With a pawn on
        // e5 and a blocker on e4, a white knight on d4 could be taken, so this pair does not count
        // and the scan goes on upwards.
        if (b.Fields[MakeSquare(f, r + 1)] != BPAWN || b.Fields[MakeSquare(f, r)] == EMPTY) continue;
        if (f > 0 && IsWhiteFigure(b.Fields[MakeSquare(f - 1, r)])) continue;
        if (f < 7 && IsWhiteFigure(b.Fields[MakeSquare(f + 1, r)])) continue;
        return true;
    }
    return false;
}

u8 FindPawnBelowOnFile(const TChessboard& b, i8 f, i8 r, u8* figureMet)
{
    // Rank 0 can serve as "none" because no pawn stands there. The flag is set but not cleared
    // here, so the caller must start it at 0; it may also be set when no pawn is found.
    for (int y = r - 1; y >= 0; --y) {
        const u8 c = b.Fields[MakeSquare(f, y)];
        if (c == WPAWN || c == BPAWN) return (u8)y;
        if (c != EMPTY && figureMet) *figureMet = 1;
    }
    return 0;
}

bool IsBlackImmobileAfterPawnBlock(const TChessboard& board, i8 f, i8 r, const u8* fields, u8 count)
{
    if (HasBlackOfficer(board) || r < 1) return false;
    const int block = MakeSquare(f, r - 1), pawn = MakeSquare(f, r);
    if (board.Fields[block] != EMPTY) return false;
    // The other black pawns are checked on the position before the block, so the blocking figure's
    // departure has to be allowed for.
    if (board.BlackPawns > 1)
        for (int p = 8; p < 64; ++p) {
            if (board.Fields[p] != BPAWN || p == pawn) continue;
            if (board.Fields[p - 8] == EMPTY) return false;
            // A figure leaving this square to make the block would free the pawn above it. The
            // test looks at the first listed square.
            if (count > 0 && p - 8 == fields[0]) return false;
            // The file tests prevent wrapping: from a5 (32), p - 9 would be 23, which is h3. From
            // d5 (35) the targets are 26 and 28, c4 and e4. A target that is itself the sole
            // blocker will have left, so it is no capture.
            for (int c : {SquareFile(p) > 0 ? p - 9 : -1, SquareFile(p) < 7 ? p - 7 : -1})
                if (c >= 0 && IsWhiteFigure(board.Fields[c]) && !(count == 1 && c == fields[0])) return false;
        }
    TChessboard b = board;  // the pawn lifted and the blocks tried on a copy
    b.Fields[pawn] = EMPTY;
    // The fields are edited by hand from here on, so the tracked figure squares no longer match
    // them.
    b.FigureFieldsValid = 0;
    // Each candidate is put on the block square, judged and put back, so the next one starts from
    // the same position. One flight square is enough to fail; an empty list passes once the other
    // pawns are stuck.
    for (int i = 0; i < count; ++i) {
        const int from = fields[i];
        if (from > 63) continue;
        const u8 code = b.Fields[from];
        b.Fields[from] = EMPTY;
        b.Fields[block] = code;
        // The king's file and rank bytes move with it: left on the field it came from, they would judge
        // the king's cover from an empty field (a plainly wrong flight-square answer).
        if (code == WKING) {
            b.WhiteKingFile = (i8)f;
            b.WhiteKingRank = (i8)(r - 1);
        }
        const bool flight = BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank);
        b.Fields[block] = EMPTY;
        b.Fields[from] = code;
        b.WhiteKingFile = board.WhiteKingFile;
        b.WhiteKingRank = board.WhiteKingRank;
        if (flight) return false;
    }
    return true;
}

bool IsBlackImmobileAfterPawnBlockFromField(const TChessboard& board, i8 f, i8 r, u8 field)
{
    return IsBlackImmobileAfterPawnBlock(board, f, r, &field, 1);
}

bool HasOtherWhitePawnSafeMove(const TChessboard& b, u8 field)
{
    // Clearing the low three bits gives the start of the field's rank, for example 29 becomes 24.
    // Stopping before 56 keeps s + 8 on the board.
    for (int s = field & ~7; s < 56; ++s) {
        if (s == field || b.Fields[s] != WPAWN) continue;
        const int f = SquareFile(s), r = SquareRank(s);
        if (b.Fields[s + 8] == EMPTY && !IsDefendedByBlack(b, f, r + 1)) return true;
        for (int x : {f - 1, f + 1})
            if (x >= 0 && x < 8 && IsBlackFigure(b.Fields[MakeSquare(x, r + 1)]) && !IsDefendedByBlack(b, x, r + 1)) return true;
    }
    return false;
}

void ClassifyUndefendedBlackPawnPaths(const TChessboard& b, TFieldList<23>& stopped, TFieldList<23>& free)
{
    for (int s = 0; s < 64; ++s) {
        if (b.Fields[s] != BPAWN) continue;
        const int f = SquareFile(s), r = SquareRank(s);
        // A defended pawn goes into neither list.
        if (IsDefendedByBlack(b, f, r)) continue;
        bool blocked = false;
        for (int y = r - 1; y >= 0 && !blocked; --y) {
            const u8 c = b.Fields[MakeSquare(f, y)];
            u8 attacker = 0;
            // Black pawns and the white king do not count as stops, nor do attacks by that king. A
            // white pawn beside rank y strikes y + 1, so on the first step it is attacking the
            // black pawn where it stands.
            blocked = (c != EMPTY && c != BPAWN && c != WKING) || (f > 0 && b.Fields[MakeSquare(f - 1, y)] == WPAWN) ||
                      (f < 7 && b.Fields[MakeSquare(f + 1, y)] == WPAWN) || b.FindWhiteAttackerOfFieldExceptKing(f, y, &attacker);
        }
        (blocked ? stopped : free).AddUnique((u8)s);
    }
}

bool IsBlackPawnColumnSupported(const TChessboard& b, u8 field)
{
    const bool diagonal = b.BlackQueens + b.BlackBishops != 0, straight = b.BlackQueens + b.BlackRooks != 0;
    for (int v = field + 8; v < 56; v += 8) {
        if (b.Fields[v] != BPAWN) return false;
        const int f = SquareFile(v), r = SquareRank(v);
        // This checks just the board's ends, so the callers must test the file first to keep a
        // neighbour from wrapping onto another rank.
        auto holds = [&](int s, bool (*is)(u8)) { return s >= 0 && s < 64 && is(b.Fields[s]); };
        if (diagonal) {
            if (f > 0 && (holds(v + 7, IsBlackDiagonalSlider) || holds(v - 9, IsBlackDiagonalSlider))) return true;
            if (f < 7 && (holds(v + 9, IsBlackDiagonalSlider) || holds(v - 7, IsBlackDiagonalSlider))) return true;
        }
        if (straight && ((f > 0 && holds(v - 1, IsBlackLineSlider)) || (f < 7 && holds(v + 1, IsBlackLineSlider)) ||
                         holds(v - 8, IsBlackLineSlider) || holds(v + 8, IsBlackLineSlider)))
            return true;
        // Unequal file and rank steps leave the eight knight jumps out of the sixteen
        // combinations.
        for (int df : {-2, -1, 1, 2})
            for (int dr : {-2, -1, 1, 2})
                if (std::abs(df) != std::abs(dr) && IsOnBoard(f + df, r + dr) && b.Fields[MakeSquare(f + df, r + dr)] == BKNIGHT) return true;
    }
    return false;
}
