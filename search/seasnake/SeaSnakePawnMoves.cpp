#include "search/seasnake/SeaSnakePawnMoves.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/pawnraces/PawnStructurePredicates.h"
#include "search/boardfacts/Attackers.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

constexpr int SeventhRank = 6;

u8 At(const TChessboard& b, int f, int r) { return IsOnBoard(f, r) ? b.Fields[MakeSquare(f, r)] : (u8)EMPTY; }

const TSearchStateData& StateOf(const TChessboard& b) { return b.PlyStack->SearchState.Data; }

bool IsWhitePawnMoveFree(const TChessboard& b, int from, int to) { return !IsMoveBlockedByPin(b, from, b.WhiteKingSquare(), to, true); }
bool IsBlackPawnMoveFree(const TChessboard& b, int from, int to) { return !IsMoveBlockedByPin(b, from, b.BlackKingSquare(), to, false); }

// A black pawn on the file, ranks 2 to 7, other than the one on `except`.
bool HasOtherBlackPawnOnFile(const TChessboard& b, int file, int except)
{
    if (file < 0 || file > 7) return false;
    for (int r = 1; r <= SeventhRank; ++r)
        if (MakeSquare(file, r) != except && b.Fields[MakeSquare(file, r)] == BPAWN) return true;
    return false;
}

// The black pawn standing diagonally above (tf, tr) that may take there, left first: its square, or 255.
u8 FindBlackPawnDefender(const TChessboard& b, int tf, int tr)
{
    for (int df : {-1, 1}) {
        const int f = tf + df;
        if (At(b, f, tr + 1) == BPAWN && IsBlackPawnMoveFree(b, MakeSquare(f, tr + 1), MakeSquare(tf, tr))) return (u8)MakeSquare(f, tr + 1);
    }
    return NoSquare;
}

// Black pawns that keep White's pawns on the file in front of them (a file with one black pawn more
// above: the capture would free it) decide whether a doubled white pawn behind the capture may follow.
i8 ClassifyBlockedPawnCapture(const TChessboard& b, int f, int r, int tf, int tr)
{
    const bool defended = tr < SeventhRank && b.BlackPawns > 0 && FindBlackPawnDefender(b, tf, tr) < 64;
    if (tr < 2) return 0;
    bool guardSeen = false;
    for (int k = r; k >= 1; --k) {
        if (k != r && At(b, f, k) == WPAWN) return -1;
        const u8 g = FindFreeWhitePawnGuard(b, f, k);
        if (g == 64) return -1;
        if (g < 64) {
            if (!defended || SquareFile(g) != tf || guardSeen) return -1;
            guardSeen = true;
        }
    }
    return 0;
}

// The black figure on `from` gives check from the squares recorded in `checks` after its legal moves in
// `after` (a copy with Black to move); false when it has no move or a move refutes the position at once.
void CollectPendulumChecks(TChessboard& after, int from, TFieldList<32>& checks)
{
    TMove moves[32];
    const u8 n = GenerateBlackFigureMoves(after, from, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& reply = CopyIntoChildSlot(after);
        TMove m = moves[i];
        const i8 made = reply.MakeBlackMove(&m, false);
        if (made < 0) return;
        if (made > 0 && reply.WhiteKingChecker >= 0) checks.AddUnique(moves[i].To);
    }
}

// The single push needs, against a black pawn that could take the pushed pawn, a free white pawn to
// retake, a white pawn behind on that side and no other black attacker outside the pattern's safe figures.
bool IsSinglePushCovered(const TChessboard& b, int f, int r)
{
    if (r == SeventhRank) return true;
    const TSearchStateData& s = StateOf(b);
    for (int df : {-1, 1}) {
        const int side = f + df;
        if (At(b, side, r + 2) != BPAWN) continue;
        if (!IsFieldAttackedByFreeWhitePawn(b, f, r + 1)) return false;
        bool behind = false;
        for (int k = 0; k < r + 2 && !behind; ++k) behind = At(b, side, k) == WPAWN;
        if (!behind) return false;
        u8 attackers[32];
        const u8 n = b.ListBlackFiguresAttackingFieldExceptKing(f, r + 1, attackers);
        for (int i = 0; i < n; ++i)
            if (!s.SeaSnakeSafeFields.Contains(attackers[i] & 63)) return false;
    }
    return true;
}

// With the pawn lifted, a black officer outside the safe figures bears on the square in front of it.
bool IsFieldTakenByOfficerBehindPawn(TChessboard& b, int pawn, int f, int r)
{
    const TSearchStateData& s = StateOf(b);
    TRemovedFigure lifted(&b, (u8)pawn);
    u8 attackers[32];
    const u8 n = b.ListBlackFiguresAttackingFieldExceptKing(f, r, attackers);
    for (int i = 0; i < n; ++i) {
        const u8 q = attackers[i] & 63;
        if (b.Fields[q] != BPAWN && !s.SeaSnakeSafeFields.Contains(q)) return true;
    }
    return false;
}

bool IsPawnSkippedNearBlackKing(const TChessboard& b, int f, int r)
{
    const int bk = b.BlackKingSquare();
    for (int df : {-1, 1}) {
        const int side = f + df;
        if (!IsOnBoard(side, r + 1) || KingDistance(MakeSquare(side, r + 1), bk) != 1) continue;
        u8 attackers[32];
        if (ListWhiteFiguresAttackingFieldExceptKingMarkPinned(b, side, r + 1, attackers) < 2) return true;
    }
    return false;
}

void AppendPush(TMove* out, u8& count, int from, int to)
{
    if (SquareRank(to) == 7) {
        for (u8 type : {(u8)FT_QUEEN, (u8)FT_ROOK, (u8)FT_BISHOP, (u8)FT_KNIGHT}) out[count++] = TMove{(u8)from, (u8)to, type, 0};
    } else {
        out[count++] = TMove{(u8)from, (u8)to, 0, 0};
    }
}

} // namespace

void AddSeaSnakeCapturePawn(const TChessboard& board, TCapturePawns& pawns, int file, int rank)
{
    if (!board.PlyStack || board.LastMove.To > 63) return;
    const u8 square = (u8)MakeSquare(file, rank);
    if (StateOf(board).SeaSnakeFieldsA.Contains(square)) return;
    for (int r = rank + 1; r <= SeventhRank; ++r) {
        const u8 code = At(board, file, r);
        if (code == BPAWN) return;
        if (code != EMPTY && code != WKING) break;
    }
    const int g = 2 * file - SquareFile(board.LastMove.To);
    if (g < 0 || g > 7 || rank + 2 > SeventhRank) {
        pawns.AddUnique(square);
        return;
    }
    for (int r = rank + 2; r <= SeventhRank; ++r) {
        const u8 code = At(board, g, r);
        if (code == EMPTY || code == WKING) continue;
        if (code != BPAWN) break;
        // A black pawn further up the other file: taking frees it unless something stops it below or a
        // white pawn beside its way can take it.
        bool held = false;
        for (int k = r - 1; k >= 0 && !held; --k) held = At(board, g, k) != EMPTY && At(board, g, k) != WKING;
        for (int k = r - 2; k >= 1 && !held; --k)
            held = (At(board, g - 1, k) == WPAWN && MakeSquare(g - 1, k) != square) || (At(board, g + 1, k) == WPAWN && MakeSquare(g + 1, k) != square);
        if (held) pawns.AddUnique(square);
        return;
    }
    pawns.AddUnique(square);
}

i8 ClassifySeaSnakePawnCapture(const TChessboard& board, int file, int rank, int toFile, int toRank)
{
    if (!board.PlyStack) return 0;
    if (At(board, file, toRank) == BPAWN) return ClassifyBlockedPawnCapture(board, file, rank, toFile, toRank);
    if (board.BlackPawns == 0 || toRank >= SeventhRank) return 1;
    const u8 defender = FindBlackPawnDefender(board, toFile, toRank);
    if (defender > 63) return 1;
    // The target is defended by a free black pawn (above). When a defender, a black pawn diagonally above
    // that may take on the target without exposing its king, is a wall pawn of a trapped bishop, the capture
    // is refused: the retake would open the bishop's way. A pinned wall pawn defends nothing.
    if (toRank < 7) {
        const auto& trapped = StateOf(board).SeaSnakeTrappedBishopPawns;
        const int target = MakeSquare(toFile, toRank);
        for (int df : {-1, 1}) {
            const int f = toFile + df;
            if (At(board, f, toRank + 1) != BPAWN) continue;
            const int wall = MakeSquare(f, toRank + 1);
            if (trapped.Contains((u8)wall) && IsBlackPawnMoveFree(board, wall, target)) return 0;
        }
    }
    for (int k = rank - 1; k >= 1; --k)
        if (At(board, file, k) == WPAWN) return -1;
    if (At(board, toFile - 1, toRank + 1) == BPAWN && HasOtherBlackPawnOnFile(board, toFile - 1, MakeSquare(toFile - 1, toRank + 1))) return 0;
    if (toFile == 7) return -1;
    if (At(board, toFile + 1, toRank + 1) == BPAWN && HasOtherBlackPawnOnFile(board, toFile + 1, MakeSquare(toFile + 1, toRank + 1))) return 0;
    return -1;
}

bool IsPawnMoveRefutedByPendulumCheck(TChessboard& board, int file, int rank, int toFile, int toRank, int pendulum, u8& seen,
                                      const u8* island, int field1)
{
    seen = 0;
    const int to = MakeSquare(toFile, toRank);
    if (!board.PlyStack || pendulum < 0 || pendulum > 63 || to == pendulum) return false;
    TChessboard& child = CopyIntoChildSlot(board);
    TMove push{(u8)MakeSquare(file, rank), (u8)to, (u8)(toRank == 7 ? FT_QUEEN : 0), 0};
    if (!child.MakeWhiteMove(&push)) return false;
    const int king = child.WhiteKingSquare();
    if (child.Fields[pendulum] == BBISHOP && ((SquareFile(pendulum) + SquareRank(pendulum)) & 1) != ((SquareFile(king) + SquareRank(king)) & 1))
        return false;
    if (!IsBlackFigure(child.Fields[pendulum])) return false;
    TFieldList<32> checks;
    CollectPendulumChecks(child, pendulum, checks);
    for (int i = 0; i < checks.Count; ++i) {
        const int q = checks.Fields[i];
        if (q == field1) continue;
        // Open is non-zero, the free class 255 included (the walk readers' signed test would close it): a
        // check on a square of the island beside the king is one the king's walk already meets.
        if (island && island[q] != 0 && KingDistance(q, king) <= 1) continue;
        seen = 1;
        board.PlyStack->SearchState.Data.bPendulumCheckSeen = 1;
        if (SquareRank(q) == rank + 1 && (SquareFile(q) == file - 1 || SquareFile(q) == file + 1)) return true;
    }
    return false;
}

u8 ListSeaSnakePawnPushes(TChessboard& board, const TCapturePawns& pawns, int pendulum, TMove* out, const u8* island, int field1)
{
    if (!board.PlyStack) return 0;
    const TSearchStateData& s = StateOf(board);
    u8 count = 0;
    for (int i = 0; i < pawns.Count; ++i) {
        const int sq = pawns.Fields[i], f = SquareFile(sq), r = SquareRank(sq);
        if (board.Fields[sq] != WPAWN || r >= 7 || IsPawnSkippedNearBlackKing(board, f, r)) continue;
        const int one = MakeSquare(f, r + 1);
        if (board.Fields[one] == EMPTY && IsSinglePushCovered(board, f, r) && IsWhitePawnMoveFree(board, sq, one) &&
            !s.SeaSnakeFieldsC.Contains((u8)one)) {
            u8 seen = 0;
            const bool refuted = IsPawnMoveRefutedByPendulumCheck(board, f, r, f, r + 1, pendulum, seen, island, field1);
            if (!refuted && !(s.SeaSnakeFieldsB.Contains((u8)sq) && IsFieldTakenByOfficerBehindPawn(board, sq, f, r + 1))) {
                const u8 at = count;
                AppendPush(out, count, sq, one);
                // A push the pendulum figure cannot answer by a check at all goes first.
                if (at > 0 && seen == 0) std::swap(out[0], out[at]);
            }
        }
        if (r == 1 && board.Fields[one] == EMPTY && board.Fields[sq + 16] == EMPTY) {
            const int two = sq + 16;
            bool refused = s.SeaSnakeFieldsC.Contains((u8)two) || !IsWhitePawnMoveFree(board, sq, two);
            for (int df : {-1, 1})
                refused = refused || At(board, f + df, 3) == BPAWN || At(board, f + df, 4) == BPAWN;
            u8 seen = 0;
            if (!refused && !IsPawnMoveRefutedByPendulumCheck(board, f, r, f, 3, pendulum, seen, island, field1)) AppendPush(out, count, sq, two);
        }
    }
    return count;
}

void OrderSeaSnakePawnCaptures(TChessboard& board, TMove* moves, u8 count)
{
    if (!board.PlyStack) return;
    for (u8 i = 0; i < count; ++i) {
        TMove& m = moves[i];
        TChessboard& child = CopyIntoChildSlot(board);
        TMove trial = m;
        if (!child.MakeWhiteMove(&trial)) {
            m.SortKey = 127;
            continue;
        }
        const int ff = SquareFile(m.From), tf = SquareFile(m.To), tr = SquareRank(m.To);
        if (board.Fields[m.From] != WPAWN || ff == tf) {
            m.SortKey = 0;
            continue;
        }
        int k = -10;
        if (tr < SeventhRank && child.BlackPawns > 0) {
            for (int df : {-1, 1})
                if (At(child, tf + df, tr + 1) == BPAWN && IsBlackPawnMoveFree(child, MakeSquare(tf + df, tr + 1), m.To)) k = 0;
        }
        const int other = 2 * ff - tf;
        if (!HasOtherBlackPawnOnFile(child, ff, NoSquare) && (other < 0 || other > 7 || !HasOtherBlackPawnOnFile(child, other, NoSquare))) k -= 5;
        m.SortKey = (u8)(i8)k;
    }
    std::stable_sort(moves, moves + count, [](const TMove& a, const TMove& b) { return (i8)a.SortKey < (i8)b.SortKey; });
}

namespace {

constexpr u16 NodeFlagPawnPhase = 0x1000;

// Where the unit that stood on `square` when the pawn phase began stands now: the line is walked up while
// its boards are in the phase to the White move that left `square`, then followed down again. 255 when a
// black move took it, or when no White move of the phase left the square (it was taken there).
u8 TraceReleasedPawn(const TChessboard& b, u8 square)
{
    if (IsWhiteFigure(b.Fields[square])) return square;
    struct TStep {
        TMove Move;
        bool White;
    };
    TStep line[PlyStackSlots];
    int n = 0;
    bool found = false;
    for (const TChessboard* cur = &b; cur->Parent && n < PlyStackSlots; cur = cur->Parent) {
        if (!(cur->NodeFlags & NodeFlagPawnPhase)) return NoSquare;
        const TMove m = cur->LastMove;
        // The move that led to `cur` was White's when Black is to move there (even plies left).
        const bool white = (cur->PliesLeft & 1) == 0;
        if (!white && m.To == square) return NoSquare;
        line[n++] = TStep{m, white};
        if (white && m.From == square) {
            found = true;
            break;
        }
    }
    if (!found) return NoSquare;
    u8 traced = square;
    for (int i = n - 1; i >= 0; --i) {
        if (!line[i].White && line[i].Move.To == traced) return NoSquare;
        if (line[i].White && line[i].Move.From == traced) traced = line[i].Move.To;
    }
    return traced;
}

// Black's legal moves that do not start on a square of the pattern's safe figures.
int CountUnsafeBlackMoves(const TChessboard& b)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = KeepLegalBlackMoves(b, moves, GenerateBlackReplies(b, moves));
    const TSearchStateData& s = StateOf(b);
    int c = 0;
    for (int i = 0; i < n; ++i)
        if (!s.SeaSnakeSafeFields.Contains(moves[i].From)) ++c;
    return c;
}

} // namespace

u8 ListReleasedPawnMoves(TChessboard& board, TMove* out)
{
    if (!board.PlyStack) return 0;
    const TSearchStateData& s = StateOf(board);
    u8 count = 0;
    // Black's mobility after a white pass: a freed unit's move that gives Black more moves than that is left
    // out. The caller asks only with the white king out of check; in check a pass is no legal move, so there
    // is no count to compare with, and the freed units give no move (c0 stays -1).
    int c0 = -1;
    if (board.WhiteKingChecker < 0) {
        TChessboard& passed = CopyIntoChildSlot(board);
        if (MakeWhitePassMove(passed)) c0 = CountUnsafeBlackMoves(passed);
    }
    for (int i = 0; i < s.SeaSnakeReleasedPawnFields.Count && c0 >= 0; ++i) {
        const u8 from = TraceReleasedPawn(board, s.SeaSnakeReleasedPawnFields.Fields[i]);
        if (from > 63 || !IsWhiteFigure(board.Fields[from])) continue;
        TMove moves[32];
        const u8 n = board.GenerateWhiteFigureMoves(from, moves);
        for (int k = 0; k < n && count < MaxMovesPerPosition; ++k) {
            const TMove m = moves[k];
            if (s.SeaSnakeTrappedFigureFields.Contains(m.To) && IsBlackFigure(board.Fields[m.To])) {
                out[count++] = m;
                continue;
            }
            TChessboard& child = CopyIntoChildSlot(board);
            TMove made = m;
            if (!child.MakeWhiteMove(&made)) continue;
            if (CountUnsafeBlackMoves(child) <= c0) out[count++] = m;
        }
    }
    // The moves of the pawns that may capture, from where they stand now; next to the black king, none that
    // gives the king a free square it had not (with the king lifted).
    const u8 bk = board.BlackKingSquare();
    TChessboard lifted = board;
    lifted.Fields[bk] = EMPTY;
    const bool shut = CountBlackKingFreeFields(lifted) == 0;
    for (int i = 0; i < s.SeaSnakeFieldsB.Count; ++i) {
        const u8 from = board.TraceFigureFromRoot(s.SeaSnakeFieldsB.Fields[i]);
        if (from > 63 || !IsWhiteFigure(board.Fields[from])) continue;
        TMove moves[32];
        const u8 n = board.GenerateWhiteFigureMoves(from, moves);
        const bool near = IsWhiteFigureNearBlackKing(board, SquareFile(from), SquareRank(from));
        for (int k = 0; k < n && count < MaxMovesPerPosition; ++k) {
            TMove m = moves[k];
            if (near && shut && CountBlackKingFreeFieldsAfterMove(board, &m) != 0) continue;
            out[count++] = moves[k];
        }
    }
    return count;
}

bool FindMateAfterBlackPromotion(TChessboard& board)
{
    // The new black figure is on the board: the mate-in-one search of the position answers, and leaves its
    // move in the ply stack's MateInOneMove.
    if (!board.PlyStack || !board.Parent || board.LastMove.PromotionType() == 0) return false;
    return FindWhiteMateInOneVariant(board);
}
