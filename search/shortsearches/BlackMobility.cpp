// Black mobility counts and the blocked-figure helpers.
#include "search/shortsearches/BlackMobility.h"

#include "core/AttacksInternal.h"
#include "core/PlyStack.h"
#include "search/shortsearches/PassProbes.h"
#include "search/boardfacts/LegalityFilters.h"

using namespace AttackScan;

namespace {

// The board with Black to move that the counts look at: the board itself, or the white pass made in the
// board's child slot (also while the white king is in check), which clears the per-ply value of the
// child's ply like every pass. A board without a ply stack has no child slot: the pass is made on a
// local copy then, with no per-ply value to clear.
struct TBlackToMove {
    TChessboard Copy;
    // May point to Copy inside this same object, so a copied TBlackToMove would still refer to the
    // old one. It is meant to live as a local for one count.
    const TChessboard* Board;

    explicit TBlackToMove(const TChessboard& board) : Board(&board)
    {
        if (!board.IsWhiteToMove()) return;
        // Only the child slot of the ply stack is written; the board itself stays as it is.
        TChessboard& parent = const_cast<TChessboard&>(board);
        if (board.PlyStack) {
            // Whatever position the caller had built in that child slot is overwritten, so a child
            // still needed must not be kept there across a count.
            Board = &MakeWhitePassChild(parent);
            return;
        }
        Copy = board;
        // PassModeChecker reads the white king's checker through Parent, so the copy has to point
        // back to the board it came from.
        Copy.Parent = &parent;
        --Copy.PliesLeft;
        // A move from the white king's square to itself stands for the pass.
        Copy.LastMove.From = Copy.LastMove.To = board.WhiteKingSquare();
        Copy.LastMove.Promotion = 0;
        Copy.BlackKingChecker = -1;
        Board = &Copy;
    }
};

// Square of the figure that was checking the white king when White passed, or -1 when there was no
// pass or no check.
int PassModeChecker(const TChessboard& b) { return IsInPassMode(b) ? b.Parent->WhiteKingChecker : -1; }

// Meant for pawn moves only. An en passant capture also lands on an empty square, but it changes
// file and so is no push.
bool IsPawnPush(const TChessboard& b, const TMove& m) { return b.Fields[m.To] == EMPTY && SquareFile(m.From) == SquareFile(m.To); }

bool HasLegalMove(const TChessboard& b, int square, bool allowPawnPushes)
{
    TMove moves[MaxMovesPerPosition];
    int count = GenerateBlackFigureMoves(b, square, moves);
    if (!allowPawnPushes && IsPawnOf<false>(b.Fields[square])) {
        int kept = 0;
        // The kept moves are packed in place. `kept` never runs ahead of i, so no move is
        // overwritten before it has been read.
        for (int i = 0; i < count; ++i)
            if (!IsPawnPush(b, moves[i])) moves[kept++] = moves[i];
        count = kept;
    }
    return KeepLegalBlackMoves(b, moves, count) > 0;
}

// Shared count behind the public mobility functions, with `include` choosing the figure codes that
// take part. The list, if given, is only added to and not cleared, so the caller passes an empty
// one when it has to match the count.
template <typename Include>
u8 CountMobile(const TChessboard& board, bool allowPawnPushes, TFieldList<23>* list, Include include)
{
    const TBlackToMove view(board);
    const TChessboard& b = *view.Board;
    const int checker = PassModeChecker(b);
    int count = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (!IsBlackFigure(code) || !include(code)) continue;
        // The figure that checks the white king in pass mode counts as mobile without its moves
        // being generated.
        if (sq == checker || HasLegalMove(b, sq, allowPawnPushes)) {
            ++count;
            if (list) list->AddUnique((u8)sq);
        }
    }
    return (u8)count;
}

// Only steps of 1 and 2 multiply to 2: g1 to f3 gives 1 * 2, while any straight line gives 0 and a
// diagonal gives 1, 4, 9 and so on.
bool IsKnightJump(int a, int b) { return AbsInt(SquareFile(a) - SquareFile(b)) * AbsInt(SquareRank(a) - SquareRank(b)) == 2; }

bool IsBlackKnight(u8 code) { return IsBlackFigure(code) && FigureType(code) == FT_KNIGHT; }

// Directions in which the figure on X has two empty squares in a row; knights: jump squares without a black figure.
int CountOpenRuns(const TChessboard& b, int x)
{
    const u8 code = b.Fields[x];
    const int type = FigureType(code);
    if (type == FT_KNIGHT) {
        int n = 0;
        for (int i = 0; i < KnightJumps.Count[x]; ++i) n += !IsBlackFigure(b.Fields[x + KnightJumps.Offsets[x][i]]);
        return n;
    }
    if (type != FT_BISHOP && type != FT_ROOK && type != FT_QUEEN) return 0;
    int n = 0;
    for (const TStep& d : AllDirections) {
        const bool diagonal = d.File && d.Rank;
        // The bishop and rook types double as bits for diagonal and straight movement, and a queen
        // passes both tests.
        if (diagonal ? !(type & FT_BISHOP) : !(type & FT_ROOK)) continue;
        const int f1 = SquareFile(x) + d.File, r1 = SquareRank(x) + d.Rank;
        const int f2 = f1 + d.File, r2 = r1 + d.Rank;
        // If the second square is on the board, the first one between is too, so one board test is
        // enough.
        if (IsOnBoard(f2, r2) && b.Fields[MakeSquare(f1, r1)] == EMPTY && b.Fields[MakeSquare(f2, r2)] == EMPTY) ++n;
    }
    return n;
}

bool HasDiagonalPower(u8 code) { return (code & FT_BISHOP) && FigureType(code) != FT_KNIGHT; }
bool HasStraightPower(u8 code) { return (code & FT_ROOK) && FigureType(code) != FT_KNIGHT; }

// Equal squares would pass this test and the next, so the callers rule that case out beforehand.
bool OnDiagonal(int a, int b) { return AbsInt(SquareFile(a) - SquareFile(b)) == AbsInt(SquareRank(a) - SquareRank(b)); }
bool OnStraight(int a, int b) { return SquareFile(a) == SquareFile(b) || SquareRank(a) == SquareRank(b); }

// Rating of one listed figure; -1 when it says nothing and the next entry is looked at.
int RateEntry(const TChessboard& b, const TDontLetFigureUnblockList& list, int i, int s, int d)
{
    const int p = list.Squares[i];
    // In relaxed mode the figure is read from the board's own row, so x may differ from the listed
    // square p. Otherwise both are the same.
    const int x = list.Relaxed ? b.DontLetFigureUnblock[i] : p;
    // Values above 63 are no squares. When x == s the listed figure is the one making the move,
    // and it cannot unblock itself.
    if (x > 63 || p > 63 || x == s) return -1;
    const u8 c = b.Fields[x];
    // A figure with two open directions already has room, so the move away from s is not what
    // frees it.
    if (CountOpenRuns(b, x) >= 2) return -1;
    // A knight of either colour on the listed square is rated by its jump alone.
    if (FigureType(c) == FT_KNIGHT) return IsKnightJump(s, p) ? 2 : -1;
    const int dist = KingDistance(s, p);
    const int type = FigureType(c);
    if (!list.Relaxed || x == p) {
        // For neighbouring squares an index gap of 7 or 9 is a diagonal step and 1 or 8 a straight
        // one. The distance test below excludes pairs such as a1 and h1, whose gap is 7 as well.
        const int gap = AbsInt(s - p);
        const bool alongRook = type == FT_ROOK && gap != 7 && gap != 9;
        const bool alongBishop = type == FT_BISHOP && (gap == 7 || gap == 9);
        if (dist <= 1 && (type == FT_QUEEN || alongRook || alongBishop)) {
            // The square beyond s as seen from p: with p on d4 and s on e5 it is f6. If it is off
            // the board or held by a black figure, the listed figure gains only s itself and rates
            // 1, otherwise it can run on and rates 2.
            const int rf = 2 * SquareFile(s) - SquareFile(p), rr = 2 * SquareRank(s) - SquareRank(p);
            return !IsOnBoard(rf, rr) || IsBlackFigure(b.Fields[MakeSquare(rf, rr)]) ? 1 : 2;
        }
        if (list.Relaxed && dist == 2) {
            // On a line at distance 2 both sums are even, so the middle is exact: a1 and c3 give
            // b2. The moving figure must not land there, or it would block the line again.
            const int m = MakeSquare((SquareFile(s) + SquareFile(p)) / 2, (SquareRank(s) + SquareRank(p)) / 2);
            const bool line = (HasDiagonalPower(c) && OnDiagonal(s, p)) || (HasStraightPower(c) && OnStraight(s, p));
            if (line && b.Fields[m] == EMPTY && m != d) return 2;
        }
    }
    if (list.Relaxed && x != p && dist <= 2) {
        const bool line = (HasDiagonalPower(c) && OnDiagonal(x, s)) || (HasStraightPower(c) && OnStraight(x, s));
        if (line && IsPathEmpty(b, SquareFile(x), SquareRank(x), SquareFile(s), SquareRank(s))) {
            // The destination has to lie farther from x than s does, by file or by rank, so that
            // the line does not stay shut. With x on a1 and s on d1, a move to d5 counts (4 ranks
            // against 0), a move to c1 does not.
            const bool fartherFile = AbsInt(SquareFile(d) - SquareFile(x)) > AbsInt(SquareFile(s) - SquareFile(x));
            const bool fartherRank = AbsInt(SquareRank(d) - SquareRank(x)) > AbsInt(SquareRank(s) - SquareRank(x));
            if (fartherFile || fartherRank) return 2;
        }
    }
    return -1;
}

int FarthestBlackKnightIndex(const TChessboard& b, const u8* squares, int count)
{
    int best = -1, bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        if (squares[i] > 63 || !IsBlackKnight(b.Fields[squares[i]])) continue;
        const int dist = KingDistance(squares[i], b.BlackKingSquare());
        // The strict comparison keeps the earlier entry when two knights are equally far from the
        // king.
        if (dist > bestDistance) bestDistance = dist, best = i;
    }
    return best;
}

// The last slot keeps its old value, so the caller has to lower its count.
void RemoveAt(u8* row, int count, int index)
{
    for (int i = index; i + 1 < count; ++i) row[i] = row[i + 1];
}

} // namespace

u8 CountMobileBlackFigures(const TChessboard& board, TFieldList<23>* list)
{
    return CountMobile(board, true, list, [](u8) { return true; });
}

// With pushes allowed this gives the same number as CountMobileBlackFigures. Without them a pawn
// counts only if it has a legal capture.
u8 CountMobileBlackFiguresNoPawnPushes(const TChessboard& board, bool allowPawnPushes)
{
    return CountMobile(board, allowPawnPushes, nullptr, [](u8) { return true; });
}

u8 HasBlackFigureLegalMove(const TChessboard& board)
{
    const TBlackToMove view(board);
    const TChessboard& b = *view.Board;
    const int checker = PassModeChecker(b);
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        // King and pawns are left out, so 0 can come back although Black still has legal moves.
        if (!IsBlackFigure(code) || code == BKING || IsPawnOf<false>(code)) continue;
        if (sq == checker || HasLegalMove(b, sq, true)) return 1;
    }
    return 0;
}

u8 TestBlackFiguresMobilityOnList(const TChessboard& board, const TDontLetFigureUnblockList& list, int from, int to)
{
    for (int i = 0; i < list.Count && i < 8; ++i) {
        const int rating = RateEntry(board, list, i, from, to);
        // The first entry that says anything decides, even if a later one would rate higher:
        // ratings of -1, 1 and 2 return 1. The order of the list therefore matters.
        if (rating >= 0) return (u8)rating;
    }
    return 0;
}

void RemoveFarthestBlackKnightFromList(TChessboard& board, u8* squares, u8* count)
{
    const int index = FarthestBlackKnightIndex(board, squares, *count);
    if (index < 0) return;
    const int n = *count;
    RemoveAt(squares, n, index);
    // The ply stack's unblock list: its root squares and the board's current squares belong to the same
    // figures entry by entry, so the entry goes from all three rows.
    if (board.PlyStack && squares == board.PlyStack->SearchState.Data.UnblockCurrentFields && n <= 8) {
        TSearchStateData& s = board.PlyStack->SearchState.Data;
        RemoveAt(s.UnblockRootFields, n, index);
        RemoveAt(board.DontLetFigureUnblock, n, index);
    }
    --*count;
}

// Works on a list held by value, such as UnblockListOf returns. The board's own row is shifted
// along with it, because RateEntry pairs the two by index, while the rows in the ply stack are not
// touched.
void RemoveFarthestBlackKnightFromList(TChessboard& board, TDontLetFigureUnblockList& list)
{
    const int count = list.Count > 8 ? 8 : list.Count;
    const int index = FarthestBlackKnightIndex(board, list.Squares, count);
    if (index < 0) return;
    RemoveAt(list.Squares, count, index);
    RemoveAt(list.RootSquares, count, index);
    RemoveAt(board.DontLetFigureUnblock, count, index);
    list.Count = (u8)(count - 1);
}

bool IsFieldTouchedByMarkedFigureOfNoLowerValue(const TChessboard& board, int square, const u8* marked)
{
    const u8 own = board.Fields[square];
    const int ownType = FigureType(own);
    // The bound keeps the index inside the value table, and a type above it counts as worth 0.
    const int v = ownType <= 16 ? FigureValueByType[ownType] : 0;
    for (int q = 0; q < 64; ++q) {
        // `marked` is indexed by square and needs 64 entries.
        if (!marked[q] || q == square) continue;
        const u8 code = board.Fields[q];
        const int type = FigureType(code);
        if (code == EMPTY || type == FT_PAWN || type > 16 || FigureValueByType[type] < v) continue;
        // Touching means reach at close range: line figures count only from a neighbouring square,
        // so a rook two squares away does not, and knights count by their jump.
        const int dist = KingDistance(q, square);
        if ((type == FT_KING || type == FT_QUEEN) && dist == 1) return true;
        if (type == FT_BISHOP && dist == 1 && OnDiagonal(q, square)) return true;
        if (type == FT_ROOK && dist == 1 && OnStraight(q, square)) return true;
        if (type == FT_KNIGHT && IsKnightJump(q, square)) return true;
    }
    return false;
}

bool IsBlackMoveToFieldSafe(const TChessboard& board, int from, int to)
{
    if (MoveBreaksPin<false>(board, from, to)) return false;
    const int f = SquareFile(to), r = SquareRank(to);
    u8 list[16];
    int a = ListWhiteFiguresAttackingFieldExceptKing(board, f, r, list);
    // The attacker list leaves the king out, so he is added by hand when he stands next to the
    // field.
    if (board.WhiteKingFile >= 0 && KingDistance(board.WhiteKingFile, board.WhiteKingRank, f, r) == 1) ++a;
    int d = 0;
    const u8 n = board.ListBlackFiguresAttackingFieldExceptKing(f, r, list);
    // The low six bits of an entry are its square. The moving figure may be listed as a defender
    // of its own target and must not count as its own protection.
    for (int i = 0; i < n; ++i) d += (list[i] & 63) != from;
    const bool kingNext = board.BlackKingFile >= 0 && KingDistance(board.BlackKingFile, board.BlackKingRank, f, r) == 1;
    // Figure values are not compared: one other defender is enough against any number of
    // attackers. The king alone suffices against a single attacker, since a second one would guard
    // the field against his recapture: a == 1 gives true, a == 2 false.
    return a == 0 || d != 0 || (a == 1 && kingNext);
}

bool IsBlackKnightWithoutSafeJump(const TChessboard& board, int file, int rank, u8 flag)
{
    static constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    const int from = MakeSquare(file, rank);
    for (const auto& j : kJumps) {
        const int x = file + j[0], y = rank + j[1];
        if (!IsOnBoard(x, y)) continue;
        const int to = MakeSquare(x, y);
        const u8 code = board.Fields[to];
        // With flag 0 a knight that is a jump away from its own king is never reported. With any
        // other flag the king's square is passed over like that of any black figure.
        if (code == BKING && flag == 0) return false;
        // Squares with white figures are tried as captures. The pin is tested inside the call, so
        // a knight pinned to its king finds no safe jump and the result is true.
        if (!IsBlackFigure(code) && IsBlackMoveToFieldSafe(board, from, to)) return false;
    }
    return true;
}

namespace {

u8 CountFreeNeighbours(const TChessboard& b, int square, bool diagonal)
{
    const u8 own = b.Fields[square] & FC_COLOUR_MASK;
    int n = 0;
    for (const TStep& d : AllDirections) {
        if ((d.File && d.Rank) != diagonal) continue;
        const int f = SquareFile(square) + d.File, r = SquareRank(square) + d.Rank;
        // A neighbour is free unless it shares a colour bit with the figure on `square`, so both
        // empty squares and enemy figures count. The result is at most 4.
        if (IsOnBoard(f, r) && (b.Fields[MakeSquare(f, r)] & FC_COLOUR_MASK & own) == 0) ++n;
    }
    return (u8)n;
}

} // namespace

u8 CountFreeOrthogonalNeighbours(const TChessboard& board, int square) { return CountFreeNeighbours(board, square, false); }

u8 CountFreeDiagonalNeighbours(const TChessboard& board, int square) { return CountFreeNeighbours(board, square, true); }

// The board must have a ply stack, as it is read without a test. The result is a snapshot that
// does not follow later changes to the stack's rows.
TDontLetFigureUnblockList UnblockListOf(const TChessboard& b)
{
    TDontLetFigureUnblockList list;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    list.Count = std::min<u8>(s.UnblockCount, 8);
    for (int i = 0; i < list.Count; ++i) {
        list.Squares[i] = s.UnblockCurrentFields[i];
        list.RootSquares[i] = s.UnblockRootFields[i];
    }
    // This flag decides whether RateEntry takes a figure's square from the board's own row or from
    // the list.
    list.Relaxed = s.bUnblockListPerBoard ? 1 : 0;
    return list;
}
