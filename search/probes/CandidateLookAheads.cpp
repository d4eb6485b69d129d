/*
 * Judges candidate moves and positions by counting attackers and by playing a move or a move and
 * its reply on copies. Copies of one board share a child slot, so each must be used up before its
 * next sibling is made. The tests of a move just played compare the board with its Parent and, for
 * White's move, the board before that, so the line of play must be linked. The release test stands
 * at the top: it first rules out White's other gains, partly through the restricting-move test
 * here, and then looks at the freed pawn.
 */
#include "search/probes/CandidateLookAheads.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/Attackers.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/shortsearches/PassProbes.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/probes/WhiteMovesRestrictingBlack.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

// The larger of the file and rank differences, so squares 0 and 17 are 2 apart.
int KingDist(int a, int b) { return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b))); }

// The two bounds take in the first and last rank; squares 8 and 55, which they also catch, lie on
// edge files anyway.
bool IsEdgeField(int f) { return f < 9 || f > 54 || SquareFile(f) == 0 || SquareFile(f) == 7; }

}  // namespace

// Sums White's control minus Black's over at most 24 squares, those off the board being skipped.
// Two steps from the king each listed figure counts 1. Next to the king a white queen counts 3,
// and other entries 2, or 1 when marked by a value of 64 or more. A white queen and an unmarked
// rook against one unmarked black guard thus give 3 + 2 - 2 = 3.
i16 ScoreWhiteControlAroundBlackKing(TChessboard& b)
{
    // The score starts from White's safe moves of the checking-move generator.
    i16 score = CountSafeWhiteMoves(b, 255, 0);
    const int bk = b.BlackKingSquare();
    u8 white[40], black[40];
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const int x = b.BlackKingFile + dx, y = b.BlackKingRank + dy;
            if ((dx == 0 && dy == 0) || !IsOnBoard(x, y)) continue;
            if (KingDist(MakeSquare(x, y), bk) == 2) {
                score += ListWhiteFiguresAttackingFieldLegal(b, x, y, white);
                score -= b.ListBlackFiguresAttackingFieldExceptKing(x, y, black);
                continue;
            }
            const u8 w = b.ListWhiteFiguresAttackingField(x, y, white);
            const u8 k = ListBlackFiguresAttackingFieldExceptKingWithXRayMarkPinned(b, x, y, black);
            for (int i = 0; i < w; ++i)
                score += b.Fields[white[i] & 63] == WQUEEN ? 3 : white[i] < 64 ? 2 : 1;
            // A black figure attacked at least twice and guarded by nothing but its king earns one
            // more point.
            if (IsBlackFigure(b.Fields[MakeSquare(x, y)]) && w >= 2 && k == 0) ++score;
            for (int i = 0; i < k; ++i) score -= black[i] < 64 ? 2 : 1;
        }
    return score;
}

// Queens and pawns are never examined. The order of the additions depends on the path taken: by
// kind when the tracked fields hold, by square in the scan.
void CollectPinnedWhiteFigures(const TChessboard& b, TFieldList<23>& list)
{
    // With the figures tracked the list is filled kind by kind: the rooks, then the bishops, then the knights,
    // as many of each as the counters say. A kind with more figures than its two slots (after a promotion) or
    // a slot that does not name its figure would read past the slots or miss a figure: the scan is used then.
    const auto tracked = [&](const i8* fields, u8 count, u8 code) {
        if (count > 2) return false;
        for (int i = 0; i < count; ++i)
            if (fields[i] < 0 || fields[i] > 63 || b.Fields[(int)fields[i]] != code) return false;
        return true;
    };
    if (b.FigureFieldsValid && tracked(b.WhiteRookFields, b.WhiteRooks, WROOK) &&
        tracked(b.WhiteBishopFields, b.WhiteBishops, WBISHOP) && tracked(b.WhiteKnightFields, b.WhiteKnights, WKNIGHT)) {
        for (const auto& kind : {std::pair{b.WhiteRookFields, b.WhiteRooks}, std::pair{b.WhiteBishopFields, b.WhiteBishops},
                                 std::pair{b.WhiteKnightFields, b.WhiteKnights}})
            for (int i = 0; i < kind.second; ++i) {
                const int sq = kind.first[i];
                if (b.IsWhiteFigureFrozenByPin(SquareFile(sq), SquareRank(sq))) list.AddUnique((u8)sq);
            }
        return;
    }
    for (int sq = 0; sq < 64; ++sq) {
        const u8 c = b.Fields[sq];
        if (c != WROOK && c != WBISHOP && c != WKNIGHT) continue;
        if (b.IsWhiteFigureFrozenByPin(SquareFile(sq), SquareRank(sq))) list.AddUnique((u8)sq);
    }
}

// With White to move the question is asked after a white pass; in check no pass is made, and a
// black attacker of the field is enough. With Black to move only the one attacker found is tried,
// so false does not rule out another figure reaching the field.
bool CanBlackOccupyFieldWithoutMateInOne(TChessboard& b, int file, int rank)
{
    u8 attacker = 0;
    if (b.IsWhiteToMove()) {
        if (b.WhiteKingChecker >= 0) return b.FindBlackAttackerOfFieldExceptKing(file, rank, &attacker);
        TChessboard& passed = MakeWhitePassChild(b);
        // Getting the same board back means no pass was made; going on would ask the same question
        // of it again without end.
        if (&passed == &b) return false;
        return CanBlackOccupyFieldWithoutMateInOne(passed, file, rank);
    }
    if (!b.FindBlackAttackerOfFieldExceptKing(file, rank, &attacker)) return false;
    const int from = attacker & 63, to = MakeSquare(file, rank);
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateBlackFigureMoves(b, from, moves);
    for (int i = 0; i < n; ++i) {
        if (moves[i].To != to) continue;
        TChessboard& copy = CopyIntoChildSlot(b);
        const i8 r = copy.MakeBlackMove(&moves[i], false);
        if (r < 0) return true;
        // A reply that uses the last ply counts as avoiding mate, because White has no ply left to
        // mate in.
        if (r > 0 && (copy.PliesLeft == 0 || !copy.HasWhiteMateInOne())) return true;
    }
    return false;
}

bool DidBlackMinorFigureEscapeCrampedField(const TChessboard& b)
{
    const int from = b.LastMove.From, to = b.LastMove.To;
    if (!IsEdgeField(from) || IsEdgeField(to) || !b.Parent) return false;
    const u8 c = b.Fields[to];
    if (c != BBISHOP && c != BKNIGHT) return false;
    // The guard must be new: no black man covered the old square before the move, and one covers
    // the new square now.
    if (b.Parent->IsFieldAttackedByBlack(SquareFile(from), SquareRank(from))) return false;
    if (!b.IsFieldAttackedByBlack(SquareFile(to), SquareRank(to))) return false;
    if (c == BKNIGHT) return true;
    // The bishop stood where it had one diagonal step left and now has more than one.
    return CountFreeDiagonalNeighbours(*b.Parent, from) == 1 && CountFreeDiagonalNeighbours(b, to) > 1;
}

bool HasBlackPawnNearLowBlackKing(const TChessboard& b)
{
    if (b.BlackKingRank > 3) return false;
    const int bk = b.BlackKingSquare();
    for (int sq = 0; sq < 64; ++sq) {
        if (b.Fields[sq] != BPAWN) continue;
        // Squares are scanned upward, so once a pawn stands on square 24 or higher, no later one
        // can be lower.
        if (sq >= 24) return false;
        const int d = KingDist(sq, bk);
        if (d <= 1) return true;
        // With the king on 18, a pawn on 8 is two steps away and counts unless White attacks it
        // and Black does not guard it.
        if (d == 2 && sq <= 15 &&
            (b.IsFieldAttackedByBlack(SquareFile(sq), SquareRank(sq)) || !IsFieldAttackedByWhite(b, SquareFile(sq), SquareRank(sq))))
            return true;
    }
    return false;
}

// Appends the position after each white move that leaves Black exactly one reply escaping the mate
// test. Earlier entries are kept and duplicates are not filtered out.
void LookAheadForWhiteCandidateMove(TChessboard& b, std::vector<std::array<u8, 64>>& positions, bool mateInOneOnly)
{
    if (b.PliesLeft <= 1 || !b.PlyStack) return;
    TMove moves[MaxMovesPerPosition];
    const u8 n = b.WhiteKingChecker >= 0 ? b.GenerateWhiteCheckEvasions(moves) : GenerateFullWhiteMoveList(b, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        TMove replies[MaxMovesPerPosition];
        const u8 k = child.BlackKingChecker >= 0 ? child.GenerateBlackCheckEvasions(replies) : GenerateFullBlackMoveList(child, replies);
        int escapes = 0, remembered = -1;
        for (int j = 0; j < k && escapes < 2; ++j) {
            TChessboard& g = CopyIntoChildSlot(child);
            TMove r = replies[j];
            const i8 res = g.MakeBlackMove(&r, false);
            // White can no longer mate after this reply. It counts as an escape but is not
            // remembered, so even as the sole escape it yields no position.
            if (res < 0) {
                ++escapes;
                continue;
            }
            if (res == 0) continue;
            bool mated;
            if (mateInOneOnly || g.PliesLeft <= 1) mated = g.PliesLeft >= 1 && g.HasWhiteMateInOne();
            else if (g.PliesLeft <= 3) mated = HasWhiteMateInTwo(g);
            else {
                // With 6 plies left, say, the two-move test runs on a copy cut to 3, which takes
                // over the Parent of g because it stands for g itself.
                TChessboard& capped = CopyIntoChildSlot(g);
                capped.Parent = g.Parent;
                capped.PliesLeft = 3;
                mated = HasWhiteMateInTwo(capped);
            }
            if (!mated) ++escapes, remembered = j;
        }
        if (escapes != 1 || remembered < 0) continue;
        // Later replies may have overwritten the slot, so the remembered one is played again.
        TChessboard& g = CopyIntoChildSlot(child);
        TMove r = replies[remembered];
        if (g.MakeBlackMove(&r, false) <= 0) continue;
        // A position is only worth keeping when its squares tell its whole state: no en-passant capture is
        // open, and each side may castle exactly as its king and rooks on their squares suggest (a rook that
        // left h1 and came back looks as if it could still castle, and such a position is left out).
        if (IsEnPassantCaptureOpen(g) || !DoesCastlingPlacementMatchLineOfPlay(g)) continue;
        std::array<u8, 64> squares;
        std::copy(g.Fields, g.Fields + 64, squares.begin());
        positions.push_back(squares);
    }
}

bool HasSafeRestrictingWhiteMove(TChessboard& b)
{
    if (!b.PlyStack || !b.IsWhiteToMove() || b.BlackKingFile < 0) return false;
    TMove list[256];
    const u8 n = CollectWhiteMovesRestrictingBlack2(b, 0, list);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = list[i];
        if (!child.MakeWhiteMove(&m)) continue;
        const int to = list[i].To, bk = child.BlackKingSquare();
        if (child.BlackKingChecker == 64) {
            if (KingDist(to, bk) > 1) return true;
            // Only the king can answer: it may not take a figure that White still covers.
            child.Fields[bk] = EMPTY;
            // With the king lifted, a white line running through its square also covers the
            // figure. The king is put back before the result is used.
            const bool covered = child.IsFieldAttackedByWhiteByScan(SquareFile(to), SquareRank(to));
            child.Fields[bk] = BKING;
            if (covered) return true;
            continue;
        }
        // In check the figure to be taken is the checker, which after a discovered check is not
        // the one that moved.
        const int t = child.BlackKingChecker >= 0 ? child.BlackKingChecker : to;
        if (KingDist(t, bk) <= 1 && !IsFieldAttackedByWhite(child, SquareFile(t), SquareRank(t))) continue;
        u8 attacker = 0;
        if (!child.FindBlackAttackerOfFieldExceptKing(SquareFile(t), SquareRank(t), &attacker)) return true;
    }
    return false;
}

bool DidWhiteMoveReleaseBlackPawn(TChessboard& b)
{
    if (!(b.Heur & SH_DONTLETFIGUREUNBLOCK) || !b.Parent || !b.PlyStack) return false;
    const TChessboard& p = *b.Parent;
    const TChessboard* g = p.Parent;
    const int whiteTo = p.LastMove.To;
    // White's move must have gone to an empty square, and Black's reply must not have landed
    // there.
    if ((g && g->Fields[whiteTo] != EMPTY) || whiteTo == b.LastMove.To) return false;
    if (ProbeWhiteMovesWithShortSearch(b, 255, 0) || HasSafeRestrictingWhiteMove(b)) return false;
    // 255 matches no square, so without the heuristic no figure is exempt from the loop below.
    const int keep = (b.Heur & SH_KEYWHITEFIGURE) ? FindPinByKeyWhiteFigure(b).Square : 255;
    // A black figure White can win now must have been winnable before White's move as well.
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (!IsBlackFigure(code) || code == BKING || sq == keep) continue;
        if (!CanWhiteSafelyMoveToField(b, SquareFile(sq), SquareRank(sq))) continue;
        // Without a board before White's move there is nothing to compare with, so one winnable
        // figure is enough for false.
        if (!g || g->Fields[sq] != code || !CanWhiteSafelyMoveToField(*g, SquareFile(sq), SquareRank(sq))) return false;
    }
    const int q = p.LastMove.From;
    // The pawn must stand directly above the square White left: from 28 that is 36, and the pawn
    // may now step down. From 48 up, q + 8 is on the last rank, where no pawn stands, or past the
    // board.
    if (q >= 48 || b.Fields[q + 8] != BPAWN) return false;
    if (CanBlackReachFieldWithFigureRemoved(b, SquareFile(q), SquareRank(q), b.LastMove.To)) return false;
    return TestBlackFiguresMobilityOnList(b, UnblockListOf(b), q + 8, q) != 0;
}
