/*
 * Answers yes-or-no and counting questions about the squares round the black king, plus one about
 * the white king, by walking king neighbours or small boxes and asking the board for attacker
 * lists. The measures take a const board and keep no state between calls, so their order does not
 * matter. Attacker lists can hold entries of 64 and above, which carry a mark on top of the
 * square; each caller decides whether to skip such entries or mask them with 63. The last function
 * is the exception: it edits the unblock list and may clear a heuristic flag on the board.
 */
#include "search/pawnraces/ChoicePawnPredicates.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardtests/UnblockList.h"
#include "search/shortsearches/WhiteOtherFigureMoves.h"
#include "search/boardfacts/Attackers.h"

namespace {

// The order matters where a search stops at its first hit: FindWeakSoleGuardOfBlackKingZone
// returns the guard of the earliest step that qualifies.
constexpr int NeighbourSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
// Room for any attacker list (at most 16 entries are written).
constexpr int AttackerListRoom = 32;

// Calls visit(file, rank) for each neighbour field of (kf, kr) on the board, in the order of NeighbourSteps.
template <typename Visit>
void ForEachNeighbour(int kf, int kr, Visit visit)
{
    for (const auto& step : NeighbourSteps) {
        const int f = kf + step[0], r = kr + step[1];
        if (IsOnBoard(f, r)) visit(f, r);
    }
}

bool IsNextToBlackKing(const TChessboard& board, int square)
{
    return KingDistance(SquareFile(square), SquareRank(square), board.BlackKingFile, board.BlackKingRank) == 1;
}

// Bounds are inclusive and may run off the board, so callers can pass king plus or minus 2
// unchecked: a fileLo of -2 starts at 0 and a fileHi of 9 ends at 7.
u8 CountCodeInBox(const TChessboard& board, u8 code, int fileLo, int rankLo, int fileHi, int rankHi)
{
    u8 count = 0;
    for (int f = fileLo < 0 ? 0 : fileLo; f <= fileHi && f < 8; ++f)
        for (int r = rankLo < 0 ? 0 : rankLo; r <= rankHi && r < 8; ++r)
            if (board.Fields[MakeSquare(f, r)] == code) ++count;
    return count;
}

// Expects a square of 48-55. The file tests keep captures from wrapping: from 48, +7 would give 55
// on the same rank, and from 55, +9 would give 64, past the board.
bool IsWhitePawnOnSeventhAdvancing(const TChessboard& board, int sq)
{
    const int f = SquareFile(sq);
    return board.Fields[sq + 8] == EMPTY || (f > 0 && IsBlackFigure(board.Fields[sq + 7])) ||
           (f < 7 && IsBlackFigure(board.Fields[sq + 9]));
}

// Unmarked white attackers of the black king's neighbour fields that `keep` accepts, without duplicates.
template <typename Keep>
TFieldList<23>& CollectWhiteGuards(const TChessboard& board, TFieldList<23>& out, Keep keep)
{
    // The caller's list is reused, so old entries must go first. One figure often attacks several
    // neighbour fields, hence AddUnique below.
    out.Clear();
    ForEachNeighbour(board.BlackKingFile, board.BlackKingRank, [&](int f, int r) {
        u8 list[AttackerListRoom];
        const u8 n = board.ListWhiteFiguresAttackingField(f, r, list);
        for (int i = 0; i < n; ++i)
            if (list[i] < 64 && keep(board.Fields[list[i]])) out.AddUnique(list[i]);
    });
    return out;
}

u8 CountUnmarked(const u8* list, int n)
{
    u8 count = 0;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64) ++count;
    return count;
}

// The sole white guard on `guard` is weak: Black attacks it away from the king, or next to the king it stands
// unprotected or is attacked twice; a queen only when it cannot move.
bool IsWeakSoleGuard(const TChessboard& board, int guard)
{
    u8 list[AttackerListRoom];
    // The inner call fills the list before CountUnmarked's body reads it, so sharing the buffer is
    // sound. Marked attackers do not count as a threat to the guard.
    const u8 attackers =
        CountUnmarked(list, ListBlackFiguresAttackingFieldWithXRayMarkPinned(board, SquareFile(guard), SquareRank(guard), list));
    bool weak;
    // Away from the king one attacker is enough. Beside the king, a protected guard needs two,
    // while an unprotected one is weak whatever the list says, because the king itself can take
    // it.
    if (!IsNextToBlackKing(board, guard)) weak = attackers >= 1;
    else if (IsFieldAttackedByWhite(board, SquareFile(guard), SquareRank(guard))) weak = attackers >= 2;
    else weak = true;
    return weak && (board.Fields[guard] != WQUEEN || !CanWhiteFigureMove(board, guard, 0));
}

// The rook or queen on `square` reaches the black king's zone along its file or rank.
bool ReachesZoneStraight(const TChessboard& board, int square)
{
    const int pf = SquareFile(square), pr = SquareRank(square);
    const int df = board.BlackKingFile - pf, dr = board.BlackKingRank - pr;
    // Within one file of the king, the piece's own file runs through a neighbour field. With the
    // king on (4,7) and a rook on (3,0), the target is (3,6), so (3,1) to (3,5) must be empty; the
    // target itself may be occupied. At a rank distance of 2 or less nothing can stand between.
    if (AbsInt(df) <= 1) {
        if (AbsInt(dr) <= 2) return true;
        if (IsLineBetweenEmpty(board.Fields, pf, pr, pf, board.BlackKingRank - Sign(dr))) return true;
    }
    if (AbsInt(dr) <= 1) {
        if (AbsInt(df) <= 2) return true;
        if (IsLineBetweenEmpty(board.Fields, pf, pr, board.BlackKingFile - Sign(df), pr)) return true;
    }
    return false;
}

// The queen on `square` reaches the black king's zone along a diagonal.
bool ReachesZoneDiagonally(const TChessboard& board, int square)
{
    const int pf = SquareFile(square), pr = SquareRank(square);
    const int df = board.BlackKingFile - pf, dr = board.BlackKingRank - pr;
    if (KingDistance(pf, pr, board.BlackKingFile, board.BlackKingRank) <= 2) return true;
    // Both offsets shrink by one per diagonal step, so a gap above 2 can never end beside the
    // king: offsets 5 and 3 become 1 and -1 after four steps, but 5 and 2 become 1 and -2. Past
    // this test neither offset is zero, so the walk below is truly diagonal.
    if (AbsInt(AbsInt(df) - AbsInt(dr)) > 2) return false;
    const int sf = Sign(df), sr = Sign(dr);
    for (int f = pf + sf, r = pr + sr; IsOnBoard(f, r); f += sf, r += sr) {
        // Tested before occupancy, so a neighbour field counts as reached even when a unit stands
        // on it.
        if (KingDistance(f, r, board.BlackKingFile, board.BlackKingRank) == 1) return true;
        if (board.Fields[MakeSquare(f, r)] != EMPTY) return false;
    }
    return false;
}

} // namespace

u8 CountWhitePawnsOnSeventhRank(const TChessboard& board)
{
    if (board.WhitePawns == 0) return 0;
    return CountCodeInBox(board, WPAWN, 0, 6, 7, 6);
}

u8 CountAdvancingWhitePawnsOnSeventhRank(const TChessboard& board)
{
    if (board.WhitePawns == 0) return 0;
    u8 count = 0;
    for (int sq = 48; sq < 56; ++sq)
        if (board.Fields[sq] == WPAWN && IsWhitePawnOnSeventhAdvancing(board, sq)) ++count;
    return count;
}

u8 CountWhitePawnsInBlackKingZone(const TChessboard& board)
{
    const int bf = board.BlackKingFile, br = board.BlackKingRank;
    // Pawns cannot stand on rank indexes 0 and 7, hence the limits 1 and 6. A king on index 7
    // gives 5 to 6, on index 4 it gives 1 to 5.
    const int low = std::max(br == 4 ? br - 3 : br - 2, 1), high = std::min(br + 1, 6);
    return CountCodeInBox(board, WPAWN, bf - 2, low, bf + 2, high);
}

u8 CountBlackPawnsNextToBlackKing(const TChessboard& board)
{
    const int bf = board.BlackKingFile, br = board.BlackKingRank;
    return CountCodeInBox(board, BPAWN, bf - 1, br - 1, bf + 1, br + 1);
}

u8 CountFreeFieldsTwoStepsFromBlackKing(const TChessboard& board)
{
    const int bf = board.BlackKingFile, br = board.BlackKingRank;
    u8 count = 0;
    for (int f = bf - 2; f <= bf + 2; ++f)
        for (int r = br - 2; r <= br + 2; ++r) {
            // Leaves the outer ring of the 5x5 square, at most 16 fields.
            if (!IsOnBoard(f, r) || KingDistance(f, r, bf, br) != 2) continue;
            // A field holding a white unit still counts as free when White does not attack it.
            if (!IsBlackFigure(board.Fields[MakeSquare(f, r)]) && !IsFieldAttackedByWhite(board, f, r)) ++count;
        }
    return count;
}

u8 CountBlackKingNeighboursOnWhiteRookLines(const TChessboard& board)
{
    constexpr int Lines[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    u8 count = 0;
    ForEachNeighbour(board.BlackKingFile, board.BlackKingRank, [&](int nf, int nr) {
        for (const auto& line : Lines) {
            // The walk starts one step beyond the neighbour field, so whatever stands on that
            // field itself is not looked at.
            int f = nf + line[0], r = nr + line[1];
            while (IsOnBoard(f, r) && board.Fields[MakeSquare(f, r)] == EMPTY) f += line[0], r += line[1];
            if (IsOnBoard(f, r) && board.Fields[MakeSquare(f, r)] == WROOK) {
                ++count;
                // Leaves only the visit of this neighbour, so a field seen by two rooks counts
                // once.
                return;
            }
        }
    });
    return count;
}

u8 CountBlackRooksGuardingWhiteKingNeighbours(const TChessboard& board)
{
    TFieldList<64> rooks;
    ForEachNeighbour(board.WhiteKingFile, board.WhiteKingRank, [&](int f, int r) {
        u8 list[AttackerListRoom];
        const u8 n = ListBlackFiguresAttackingFieldExceptKingWithXRay(board, f, r, list);
        // Masking with 63 keeps marked attackers in the count, unlike the white guard lists, which
        // skip them.
        for (int i = 0; i < n; ++i)
            if (board.Fields[list[i] & 63] == BROOK) rooks.AddUnique((u8)(list[i] & 63));
    });
    return rooks.Count;
}

TFieldList<23>& CollectWhiteGuardsOfBlackKingNeighbours(const TChessboard& board, TFieldList<23>& out, u8)
{
    return CollectWhiteGuards(board, out, [](u8 code) { return code != WPAWN; });
}

TFieldList<23>& CollectWhiteLinePiecesGuardingBlackKingNeighbours(const TChessboard& board, TFieldList<23>& out, u8)
{
    return CollectWhiteGuards(board, out, [](u8 code) { return code == WBISHOP || code == WROOK || code == WQUEEN; });
}

bool CanBlackTakeAnyListedField(const TChessboard& board, const TFieldList<23>& list)
{
    for (int i = 0; i < list.Count; ++i) {
        const int sq = list.Fields[i];
        if (sq >= 64) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        u8 attacker;
        // Any black attacker but the king settles it, even if the square is defended; the king may
        // take only what White does not protect.
        if (board.FindBlackAttackerOfFieldExceptKing(f, r, &attacker)) return true;
        if (IsNextToBlackKing(board, sq) && !IsFieldAttackedByWhite(board, f, r)) return true;
    }
    return false;
}

TFieldList<23>& FindWeakSoleGuardOfBlackKingZone(const TChessboard& board, TFieldList<23>& out, u8)
{
    out.Clear();
    for (const auto& step : NeighbourSteps) {
        const int f = board.BlackKingFile + step[0], r = board.BlackKingRank + step[1];
        if (!IsOnBoard(f, r)) continue;
        u8 list[AttackerListRoom];
        // The raw length is compared, so a marked attacker also counts as a second guard. A sole
        // guard that is marked is accepted and unmasked on the next line.
        if (board.ListWhiteFiguresAttackingField(f, r, list) != 1) continue;
        const u8 guard = (u8)(list[0] & 63);
        if (IsWeakSoleGuard(board, guard)) {
            out.AddUnique(guard);
            // Stopping here keeps the result to one square at most.
            break;
        }
    }
    return out;
}

// The rooks and queens are found by scanning the board, so stale tracked squares cannot mislead the answer.
bool CanWhiteRookOrQueenReachBlackKingZone(const TChessboard& board)
{
    // The tracked counts serve only as a quick exit; the squares come from the scan.
    if (board.WhiteRooks == 0 && board.WhiteQueens == 0) return false;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        if (code != WROOK && code != WQUEEN) continue;
        if (ReachesZoneStraight(board, sq)) return true;
        if (code == WQUEEN && ReachesZoneDiagonally(board, sq)) return true;
    }
    return false;
}

void RemoveRecordFiguresFromUnblockList(TChessboard& board, const TSeaSnakeRecord* record)
{
    // The list's count and the default record both live in the ply stack, so without one there is
    // nothing to trim.
    if (!(board.Heur & SH_DONTLETFIGUREUNBLOCK) || !board.PlyStack) return;
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    if (!record) {
        if (!(board.Heur & SH_SEASNAKE)) return;
        record = &d.SeaSnakeRecord;
    }
    if (d.UnblockCount == 0) return;
    // The index advances only past a kept entry. After a removal the same slot is read again, so
    // the loop relies on RemoveDontLetFigureUnblockField lowering UnblockCount.
    for (int i = 0; i < d.UnblockCount && i < UnblockListCapacity;) {
        const u8 field = board.DontLetFigureUnblock[i];
        if (field >= 64 || (field != record->PendulumField1 && field != record->PendulumField2)) {
            ++i;
            continue;
        }
        RemoveDontLetFigureUnblockField(board, i, nullptr);
        // The emptied list ends the heuristic; the caller packs HeurParams once it is done with the board.
        if (d.UnblockCount == 0) board.Heur &= ~(u32)SH_DONTLETFIGUREUNBLOCK;
    }
}
