/*
 * Compares a board with a recorded position and searches whether White can force that position.
 * The listing routines count officers first, then collect differing squares, excusing some pawns
 * through the pawn reach test. The match test demands exact agreement of kings and officers and
 * serves both the move ordering and the forcing search. That search needs one white move that
 * works, but an answer to every black reply. Ordering and search share one child slot, so a child
 * lasts only until the next copy.
 */
#include "search/quickermate/RecordPositionReach.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

// Queens, rooks, bishops and knights of one colour that `record` has more of than `board`, kind by kind.
int MissingOfficers(const TChessboard& board, const TChessboard& record, bool white)
{
    const u8 kinds[4] = {FT_QUEEN, FT_ROOK, FT_BISHOP, FT_KNIGHT};
    int missing = 0;
    for (const u8 kind : kinds) {
        int onBoard = 0, inRecord = 0;
        for (int sq = 0; sq < 64; ++sq) {
            const u8 b = board.Fields[sq], r = record.Fields[sq];
            if (b != EMPTY && (white ? IsWhiteFigure(b) : IsBlackFigure(b)) && (b & 31) == kind) ++onBoard;
            if (r != EMPTY && (white ? IsWhiteFigure(r) : IsBlackFigure(r)) && (r & 31) == kind) ++inRecord;
        }
        // A surplus of one kind does not offset a lack of another: two queens against a recorded
        // queen and rook give 1.
        missing += std::max(0, inRecord - onBoard);
    }
    return missing;
}

// A black pawn from `pawnField` could come to take on `field` in the record position: it stands one rank
// above and one file beside it, or gets there by steps onto fields that are empty or hold black pawns and by
// captures onto white figures. A pawn that would come to the field by a straight step does not reach it: the
// difference lists follow this rule of the pawn's own test, not the evaluator's reach-or-attack test, which
// also counts the straight step (the two texts differ; the routine's own definition holds).
bool CanBlackPawnReachField(const TChessboard& record, int field, int pawnField)
{
    const int f = SquareFile(field), r = SquareRank(field);
    const int pf = SquareFile(pawnField), pr = SquareRank(pawnField);
    // The recursion goes down one rank per call and ends here or one rank above the field. For
    // field e4, a pawn on d6 passes through an empty d5 and succeeds, while e6 to e5 fails on the
    // same file.
    if (pr <= r) return false;
    if (pr == r + 1) return std::abs(pf - f) == 1;
    const u8 ahead = record.Fields[MakeSquare(pf, pr - 1)];
    if ((ahead == EMPTY || ahead == BPAWN) && CanBlackPawnReachField(record, field, MakeSquare(pf, pr - 1))) return true;
    for (const int df : {-1, 1}) {
        const int nf = pf + df;
        if (nf < 0 || nf > 7) continue;
        const int to = MakeSquare(nf, pr - 1);
        if (IsWhiteFigure(record.Fields[to]) && CanBlackPawnReachField(record, field, to)) return true;
    }
    return false;
}

int KingDistanceOf(int a, int b)
{
    return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b)));
}

bool IsPawn(u8 code) { return code == WPAWN || code == BPAWN; }

}  // namespace

u8 ListWhiteFieldsDifferingFromRecord(const TChessboard& board, const TChessboard& record, const u8* pawnFields,
                                      u8 pawnCount, TFieldList<23>& out)
{
    const int missing = MissingOfficers(board, record, true);
    if (missing != 0) return (u8)std::min(missing, 255);
    for (int file = 0; file < 8; ++file) {
        for (int rank = 0; rank < 8; ++rank) {
            const int sq = MakeSquare(file, rank);
            const u8 code = board.Fields[sq];
            // A figure that moved counts once, where it stands now; the square it left adds
            // nothing while empty.
            if (code == record.Fields[sq] || code == EMPTY || !IsWhiteFigure(code)) continue;
            if (code == WPAWN) {
                bool reachable = false;
                if (pawnCount != 0) {
                    for (int i = 0; i < pawnCount && !reachable; ++i)
                        reachable = CanBlackPawnReachField(record, sq, pawnFields[i]);
                } else {
                    for (int p = 0; p < 64 && !reachable; ++p)
                        reachable = board.Fields[p] == BPAWN && CanBlackPawnReachField(record, sq, p);
                }
                if (reachable) continue;
            }
            out.AddUnique((u8)sq);
        }
    }
    return 0;
}

u8 ListBlackFieldsDifferingFromRecord(const TChessboard& board, const TChessboard& record, const u8* pawnFields,
                                      u8 pawnCount, TFieldList<23>& out)
{
    const int missing = MissingOfficers(board, record, false);
    if (missing != 0) return (u8)std::min(missing, 255);
    // Each listed square explains at most one pawn: a working copy loses the squares used.
    u8 listed[23];
    int listedCount = std::min<int>(pawnCount, 23);
    for (int i = 0; i < listedCount; ++i) listed[i] = pawnFields[i];
    for (int file = 0; file < 8; ++file) {
        for (int rank = 0; rank < 8; ++rank) {
            const int sq = MakeSquare(file, rank);
            const u8 code = board.Fields[sq];
            if (code == record.Fields[sq] || code == EMPTY || !IsBlackFigure(code)) continue;
            if (code == BPAWN && listedCount != 0) {
                int used = -1;
                // A listed square that still holds a black pawn explains nothing, as its pawn has
                // not left. With d7 listed and now empty, a black pawn on c5 is explained if d6 is
                // empty in the record.
                for (int i = 0; i < listedCount && used < 0; ++i)
                    if (listed[i] < 64 && board.Fields[listed[i]] != BPAWN && CanBlackPawnReachField(record, sq, listed[i]))
                        used = i;
                if (used >= 0) {
                    // Removing the square keeps it from explaining a second pawn; once none
                    // remain, further differing black pawns are listed.
                    for (int i = used; i + 1 < listedCount; ++i) listed[i] = listed[i + 1];
                    --listedCount;
                    continue;
                }
            }
            out.AddUnique((u8)sq);
        }
    }
    return 0;
}

bool MatchesRecordPosition(const TChessboard& board, const TChessboard& record, const u8* pawnFields, u8 pawnCount)
{
    const int blackKing = board.BlackKingSquare();
    for (int sq = 0; sq < 64; ++sq) {
        const u8 b = board.Fields[sq], r = record.Fields[sq];
        if (b == r) continue;
        // A king or officer that differs on either side fails in one of these two branches. An
        // empty square may stand for a recorded pawn, but not for a white one that the last move
        // took away.
        if (b != EMPTY) {
            if (!IsPawn(b) || (r != EMPTY && !IsPawn(r))) return false;
        } else if (!(r == BPAWN || (r == WPAWN && sq != board.LastMove.From))) {
            return false;
        }
        if (r == BPAWN && pawnCount != 0) {
            bool listed = false;
            for (int i = 0; i < pawnCount && !listed; ++i) listed = pawnFields[i] == sq;
            if (!listed) return false;
            continue;
        }
        // Without a list, the surroundings of the black king must agree: with the king on g8, a
        // difference on g6 (distance 2) fails and one on g5 (distance 3) passes.
        if (pawnCount == 0 && KingDistanceOf(sq, blackKing) < 3) return false;
    }
    return true;
}

void SortWhiteMovesTowardRecord(TChessboard& board, TMove* moves, u8 count, const TChessboard& record,
                                const u8* pawnFields, u8 pawnCount)
{
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) {
            moves[i].SortKey = 127;
            continue;
        }
        const int file = SquareFile(moves[i].To), rank = SquareRank(moves[i].To);
        // Attacks are tested after the move, so lines it opens or closes count. The terms add up:
        // a check from an attacked, uncovered square gets 10 - 5 = 5 and sorts behind a quiet move
        // with 0.
        int key = child.IsFieldAttackedByBlack(file, rank) && !IsFieldAttackedByWhite(child, file, rank) ? 10 : 0;
        if (child.BlackKingChecker >= 0) key -= 5;
        if (MatchesRecordPosition(child, record, pawnFields, pawnCount)) key = -128;
        // The key is kept as an unsigned byte, -5 as 251, so the comparison must cast it back to
        // signed or checks would sort behind quiet moves.
        moves[i].SortKey = (u8)(i8)key;
    }
    std::stable_sort(moves, moves + count,
                     [](const TMove& a, const TMove& b) { return (i8)a.SortKey < (i8)b.SortKey; });
}

bool CanForceRecordPosition(TChessboard& board, u16 plies, const TChessboard& record, const u8* pawnFields,
                            u8 pawnCount, bool castling, bool quickerMateFallback)
{
    if (!board.PlyStack || board.PliesLeft == 0 || plies == 0) return false;
    TMove moves[MaxMovesPerPosition];
    // Parity alone selects the side, so callers must pass an even count with Black to move; each
    // move lowers it by one.
    if ((plies & 1) == 0) {
        // Black to move: every reply must leave White on the way.
        const u8 n = GenerateBlackReplies(board, moves);
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyIntoChildSlot(board);
            TMove m = moves[i];
            const i8 made = child.MakeBlackMove(&m, false);
            if (made < 0) return false;
            if (made == 0) continue;
            // The target is read on the parent, since the child already has the moved figure
            // there. A capture skips the search for the record and can be met only by the
            // fallback.
            const bool capture = board.Fields[moves[i].To] != EMPTY;
            if (!capture && CanForceRecordPosition(child, (u16)(plies - 1), record, pawnFields, pawnCount, castling,
                                                   quickerMateFallback))
                continue;
            // The look-ahead above wrote the slots below the child; the child itself is still in place.
            if (quickerMateFallback && FindQuickerMateWithAdditionalMoves(child)) continue;
            return false;
        }
        return true;
    }
    const u8 n = castling && plies >= 2 ? board.GenerateWhiteMovesWithCastling(moves) : GenerateWhiteReplies(board, moves);
    // Sorting overwrites the child slot, so it must finish before the loop makes its own children
    // there.
    SortWhiteMovesTowardRecord(board, moves, n, record, pawnFields, pawnCount);
    for (int i = 0; i < n; ++i) {
        if (moves[i].SortKey == 127) break;  // refused moves come last
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        if (MatchesRecordPosition(child, record, pawnFields, pawnCount)) return true;
        // At the last ply a mate counts too. If the check test does not settle it, the child needs
        // two plies, for Black's reply and White's mating move, and a black king without flight
        // squares.
        if (plies == 1) {
            if (child.BlackKingChecker >= 0 && !child.CanBlackParryCheck()) return true;
            if (child.PliesLeft >= 2 && !BlackKingHasFlightSquare(child, child.BlackKingFile, child.BlackKingRank) &&
                DoAllBlackRepliesAllowMate(child))
                return true;
            continue;
        }
        if (CanForceRecordPosition(child, (u16)(plies - 1), record, pawnFields, pawnCount, castling, quickerMateFallback))
            return true;
    }
    return false;
}
