// One-field queries of the second level.
#include "search/shortsearches/FieldPawnQueries.h"

#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/FreeMoveTest.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

// The cast turns a negative index into a huge unsigned number, so one comparison rejects both
// ends: -1 fails just as 8 does.
bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }

// A white knight bears on the field and may leave its square (a pinned knight never may).
bool IsFieldAttackedByFreeWhiteKnight(const TChessboard& b, int file, int rank)
{
    // Knight jumps are symmetric, so the search starts on the target and looks back along its
    // jumps. A pinned knight does not end the loop, since another one may be free.
    const int sq = MakeSquare(file, rank);
    for (int i = 0; i < KnightJumps.Count[sq]; ++i) {
        const int from = sq + KnightJumps.Offsets[sq][i];
        if (b.Fields[from] == WKNIGHT && !IsPinnedForCapture(b, true, from, sq)) return true;
    }
    return false;
}

int CheapestUnmarked(const TChessboard& b, const u8* list, int n)
{
    // Entries from 64 up carry a mark and are passed over; an empty or fully marked list gives 99.
    int best = 99;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64) best = std::min(best, FigureValue(b.Fields[list[i]]));
    return best;
}

} // namespace

// Tries en passant first, then a capture on the target itself, which is judged by comparing
// attackers with defenders and not by playing the exchange out.
bool CanBlackWinLastMovedWhiteUnit(const TChessboard& board)
{
    const int t = board.LastMove.To, from = board.LastMove.From;
    if (board.Parent && board.Parent->Fields[t] != EMPTY) return false;
    const int tf = SquareFile(t), tr = SquareRank(t);
    // Squares run eight to a rank, so a double pawn step differs by 16: e2-e4 goes from 12 to 28.
    // A black pawn beside it on rank index 3 would land on rank index 2, the skipped field.
    if (tr == 3 && t - from == 16 && board.BlackPawns) {
        bool enPassant = false;
        for (int df : {-1, 1}) {
            if (!OnBoard(tf + df, 3) || board.Fields[MakeSquare(tf + df, 3)] != BPAWN) continue;
            if (!IsPinnedForCapture(board, false, MakeSquare(tf + df, 3), MakeSquare(tf, 2))) enPassant = true;
            if (enPassant) break;
        }
        // En passant can only answer true here. If White can retake on the skipped field and no
        // second pawn helps, the ordinary capture tests below still decide.
        if (enPassant && !IsFieldAttackedByFreeWhitePawn(board, tf, 2)) {
            if (!IsFieldAttackedByWhite(board, tf, 2)) return true;
            // White can retake, but with a black pawn on either side the second one captures there
            // in turn. The file range keeps both neighbours on the board.
            if (tf >= 1 && tf <= 6 && board.Fields[MakeSquare(tf - 1, 3)] == BPAWN && board.Fields[MakeSquare(tf + 1, 3)] == BPAWN)
                return true;
        }
    }
    const bool kingNext = KingDistance(board.BlackKingFile, board.BlackKingRank, tf, tr) == 1;
    if (!kingNext && !board.IsFieldAttackedByBlackExceptKing(tf, tr)) return false;
    u8 defender = 0;
    u8 black[40];
    const bool whiteKingNext = KingDistance(board.WhiteKingFile, board.WhiteKingRank, tf, tr) == 1;
    if (!board.FindWhiteAttackerOfFieldExceptKing(tf, tr, &defender)) {
        // Only the white king can still guard the unit. When it stands next to it, Black needs a
        // second attacker, because a king may not take on a guarded field.
        if (!whiteKingNext) return true;
        return board.ListBlackFiguresAttackingField(tf, tr, black) >= 2;
    }
    // The king together with another defender counts as enough guard, whatever the figures are
    // worth.
    if (whiteKingNext) return false;
    const u8 nb = board.ListBlackFiguresAttackingField(tf, tr, black);
    if (nb < 2) return false;
    // The yardstick is the defender that was found, not the unit that moved: Black's cheapest
    // unmarked attacker may be worth at most as much.
    return CheapestUnmarked(board, black, nb) <= FigureValue(board.Fields[defender & 63]);
}

bool IsFieldAttackedByFreeWhiteBishop(const TChessboard& board, int file, int rank)
{
    if (board.WhiteBishops == 0) return false;
    const int target = MakeSquare(file, rank);
    for (const auto& d : {std::pair{-1, -1}, std::pair{-1, 1}, std::pair{1, -1}, std::pair{1, 1}})
        for (int x = file + d.first, y = rank + d.second; OnBoard(x, y); x += d.first, y += d.second) {
            const u8 code = board.Fields[MakeSquare(x, y)];
            if (code == EMPTY) continue;
            if (code == WBISHOP && !IsPinnedForCapture(board, true, MakeSquare(x, y), target)) return true;
            // The first figure met ends the diagonal, even a pinned bishop, so nothing behind it
            // is seen.
            break;
        }
    return false;
}

bool IsFieldDeniedToWhiteByBlackPawns(const TChessboard& board, int file, int rank)
{
    bool covered = false;
    // The covering pawn stands one rank above the field and no pawn stands on rank index 7, so
    // fields from rank index 6 up need no look.
    if (rank < 6 && board.BlackPawns)
        for (int df : {-1, 1}) {
            if (!OnBoard(file + df, rank + 1) || board.Fields[MakeSquare(file + df, rank + 1)] != BPAWN) continue;
            if (!IsPinnedForCapture(board, false, MakeSquare(file + df, rank + 1), MakeSquare(file, rank))) {
                covered = true;
                break;
            }
        }
    if (!covered) {
        // Without a free pawn, a black bishop diagonally just below the field will do. Unlike the
        // pawn, it is not tested for a pin.
        for (int df : {-1, 1})
            if (OnBoard(file + df, rank - 1) && IsBlackDiagonalSlider(board.Fields[MakeSquare(file + df, rank - 1)]) &&
                FigureType(board.Fields[MakeSquare(file + df, rank - 1)]) == FT_BISHOP)
                covered = true;
        if (!covered) return false;
    }
    // A white rook, queen or king bearing on the field does not lift the denial.
    return !IsFieldAttackedByFreeWhitePawn(board, file, rank) && !IsFieldAttackedByFreeWhiteBishop(board, file, rank) &&
           !IsFieldAttackedByFreeWhiteKnight(board, file, rank);
}

bool IsBlackMoveToFieldCovered(const TChessboard& board, int from, int to)
{
    // The pin test of a black figure's move with the edge rule: a figure on the board's edge counts as
    // free when the position flags carry the black king's edge bits, as in the unpinned-move test of the
    // material-risk rules (MayBlackFigureMove) and of the check-giving tests.
    if (!PassesFreeMoveTest<false>(board, from, to)) return false;
    const int tf = SquareFile(to), tr = SquareRank(to);
    u8 white[40];
    // An attack by the white king alone is not counted, so the field needs no cover then.
    if (ListWhiteFiguresAttackingFieldExceptKing(board, tf, tr, white) == 0) return true;
    u8 black[40];
    const u8 nb = board.ListBlackFiguresAttackingFieldExceptKing(tf, tr, black);
    // The moving figure may be in the list itself, but it cannot cover the field it lands on. The
    // mask strips the mark before the comparison.
    for (int i = 0; i < nb; ++i)
        if ((black[i] & 63) != from) return true;
    return false;
}

bool HasBlackBishopOnDiagonalNeighbour(const TChessboard& board, int file, int rank)
{
    for (const auto& d : {std::pair{-1, -1}, std::pair{-1, 1}, std::pair{1, -1}, std::pair{1, 1}})
        if (OnBoard(file + d.first, rank + d.second) && board.Fields[MakeSquare(file + d.first, rank + d.second)] == BBISHOP) return true;
    return false;
}

bool CanWhiteWinFieldAfterMove(TChessboard& board, int file, int rank, int from, int to)
{
    // Undoing a promotion takes the new queen off the counters but leaves its field in the tracked queen
    // slot: the board would come back changed. The tracked fields are put back as they were.
    i8 tracked[7];
    std::memcpy(tracked, board.WhiteRookFields, 2);
    std::memcpy(tracked + 2, board.WhiteBishopFields, 2);
    std::memcpy(tracked + 4, board.WhiteKnightFields, 2);
    tracked[6] = board.WhiteQueenField;
    const u8 trackedValid = board.FigureFieldsValid;
    bool wins;
    {
        // A pawn that reaches the last rank stands there as a queen. Left a pawn on the last rank, as the
        // plain move of the unit would leave it, it would attack nothing and count as a pawn: the answer
        // would be about a position that cannot arise and would miss every field the new queen wins.
        TMovedFigure moved(&board, (u8)from, (u8)to, 0);
        u8 list[40];
        const u8 n = board.ListWhiteFiguresAttackingField(file, rank, list);
        // Under this heuristic other attackers are ignored for both the cheapest value and the
        // count.
        const bool rooksOnly = (board.Heur & SH_SWEEPINGWHITEROOK) != 0;
        int cheapest = 99, count = 0;
        for (int i = 0; i < n; ++i) {
            if (list[i] >= 64) continue;
            const u8 code = board.Fields[list[i]];
            if (rooksOnly && code != WROOK) continue;
            ++count;
            cheapest = std::min(cheapest, FigureValue(code));
        }
        // Still 99 means that no entry counted, so White has nothing to take with.
        if (cheapest == 99) {
            wins = false;
        } else if (FigureValue(board.Fields[MakeSquare(file, rank)]) <= cheapest) {
            // A unit worth no more than the attacker is won only if Black cannot retake. A black
            // king beside the field can do so only against a single attacker, as a second one
            // would guard the field.
            u8 found;
            wins = !board.FindBlackAttackerOfFieldExceptKing(file, rank, &found) &&
                   !(count == 1 && KingDistance(board.BlackKingFile, board.BlackKingRank, file, rank) <= 1);
        } else {
            // A unit dearer than the cheapest attacker is won even if Black retakes, so its
            // defenders are not looked at.
            wins = true;
        }
    }
    // This has to stay after the inner block: the move is taken back when `moved` goes out of
    // scope, and that undo would otherwise still run over the restored values.
    std::memcpy(board.WhiteRookFields, tracked, 2);
    std::memcpy(board.WhiteBishopFields, tracked + 2, 2);
    std::memcpy(board.WhiteKnightFields, tracked + 4, 2);
    board.WhiteQueenField = tracked[6];
    board.FigureFieldsValid = trackedValid;
    return wins;
}

bool CanWhiteOfficerTakeOnField(const TChessboard& board, int file, int rank)
{
    const u8 code = board.Fields[MakeSquare(file, rank)];
    if (IsWhiteFigure(code)) return false;
    // The comparison leans on the numeric order of the figure codes, so reordering them changes
    // who counts as an officer.
    auto isOfficer = [&](int sq) { return board.Fields[sq] >= WBISHOP && IsWhiteFigure(board.Fields[sq]); };
    if (code == EMPTY) {
        // Each figure takes two bytes, file and rank, so 32 bytes hold 16 figures, White's full
        // set.
        u8 pairs[32];
        std::memset(pairs, 255, sizeof pairs);
        const u8 n = board.ListWhiteFiguresReachingField(file, rank, pairs);
        for (int i = 0; i < n; ++i)
            if (isOfficer(MakeSquare(pairs[2 * i], pairs[2 * i + 1]))) return true;
        return false;
    }
    u8 list[40];
    const u8 n = ListWhiteFiguresAttackingFieldExceptKing(board, file, rank, list);
    for (int i = 0; i < n; ++i)
        if (isOfficer(list[i] & 63)) return true;
    return false;  // the white king, even when it may take, is no officer
}

u8 CollectSoleGuardsOfBlackKingZone(TChessboard& board, TFieldList<23>& guards, const TMove& move)
{
    // On this return and on the failed move below, `guards` is left as it came in.
    if (!board.PlyStack || board.PliesLeft == 0) return 0;
    TChessboard& child = CopyIntoChildSlot(board);
    TMove m = move;
    if (!child.MakeWhiteMove(&m)) return 0;
    u8 flag = 1;
    // A guard listed late can settle an earlier field. If units on 18 and 27 attack one field and
    // 18 is listed only afterwards, the second pass finds 27 as the single unlisted attacker and
    // adds it. The flag is therefore judged in the second pass alone; a field without white
    // attackers clears it.
    for (int pass = 0; pass < 2; ++pass)
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = board.BlackKingFile + df, r = board.BlackKingRank + dr;
                // Zone and attackers are read on `board`, before the move. The king's own square
                // drops out here as a black figure.
                if (!OnBoard(f, r) || IsBlackFigure(board.Fields[MakeSquare(f, r)])) continue;
                u8 list[40];
                const u8 n = board.ListWhiteFiguresAttackingField(f, r, list);
                if (n == 1) {
                    guards.AddUnique((u8)(list[0] & 63));
                    continue;
                }
                TFieldList<23> fresh;
                for (int i = 0; i < n; ++i)
                    if (!guards.Contains((u8)(list[i] & 63))) fresh.AddUnique((u8)(list[i] & 63));
                if (fresh.Count == 1) guards.AddUnique(fresh.Fields[0]);
                else if (pass == 1) flag = 0;
            }
    if (child.BlackKingChecker != 64) {
        const int tf = SquareFile(m.To), tr = SquareRank(m.To);
        u8 list[40];
        const u8 n = ListBlackFiguresAttackingFieldWithXRayMarkPinned(child, tf, tr, list);
        for (int i = 0; i < n; ++i) {
            if (!(list[i] & 64)) continue;
            const int sq = list[i] & 63;
            // The step points from the black king through the pinned figure: king g8 and figure f7
            // give (-1, -1), so the scan goes on to e6, d5 and beyond. The loop's test for a
            // non-zero step keeps it from running forever on one square.
            const int sf = Sign(SquareFile(sq) - child.BlackKingFile), sr = Sign(SquareRank(sq) - child.BlackKingRank);
            for (int x = SquareFile(sq) + sf, y = SquareRank(sq) + sr; OnBoard(x, y) && (sf || sr); x += sf, y += sr)
                if (child.Fields[MakeSquare(x, y)] != EMPTY) {
                    // The first figure behind the pinned one is taken as the pinner without a look
                    // at its colour.
                    guards.AddUnique((u8)MakeSquare(x, y));
                    break;
                }
        }
    }
    return flag;
}
