#include "search/boardtests/UnblockList.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/FreeMoveTest.h"

namespace {

TSearchStateData& ListOf(const TChessboard& board) { return board.PlyStack->SearchState.Data; }

bool IsBlackMinorFigure(u8 code) { return code == BBISHOP || code == BKNIGHT; }

// Every neighbour square of the figure on the board that its kind must have closed holds a black man.
bool IsHemmedInByBlackMen(const TChessboard& board, int square)
{
    const u8 code = board.Fields[square];
    if (!IsBlackFigure(code)) return true;
    const int f = SquareFile(square), r = SquareRank(square);
    static const int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    auto closed = [&](int x, int y) { return !IsOnBoard(x, y) || IsBlackFigure(board.Fields[MakeSquare(x, y)]); };
    switch (FigureType(code)) {
    case FT_KNIGHT:
        for (const auto& j : kKnight)
            if (!closed(f + j[0], r + j[1])) return false;
        return true;
    case FT_BISHOP:
    case FT_ROOK:
    case FT_QUEEN:
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0) continue;
                const bool diagonal = dx != 0 && dy != 0;
                if (diagonal ? (code & FT_BISHOP) == 0 : (code & FT_ROOK) == 0) continue;
                if (!closed(f + dx, r + dy)) return false;
            }
        return true;
    default: return true;
    }
}

// White's move ended next to a listed black queen, or on a listed rook's rank or file beside it, or on a
// listed bishop's diagonal beside it.
bool DidLastMoveLandNextToListedSlider(const TChessboard& board, const TSearchStateData& s)
{
    const int to = board.LastMove.To;
    for (int i = 0; i < s.UnblockCount && i < UnblockListCapacity; ++i) {
        const int sq = s.UnblockCurrentFields[i];
        if (sq > 63 || KingDistance(sq, to) != 1) continue;
        const int diff = AbsInt(sq - to);
        const u8 code = board.Fields[sq];
        if (code == BQUEEN) return true;
        if (code == BROOK && (diff == 1 || diff == 8)) return true;
        if (code == BBISHOP && (diff == 7 || diff == 9)) return true;
    }
    return false;
}

bool BlackPawnMovePasses(const TChessboard& board, int from, int to) { return PassesFreeMoveTest<false>(board, from, to); }

} // namespace

u8 TraceFieldBackToRoot(const TChessboard& board, int square)
{
    int traced = square;
    for (const TChessboard* b = &board; b->Parent; b = b->Parent)
        if (b->LastMove.To == traced) traced = b->LastMove.From;
    return (u8)traced;
}

void SetDontLetFigureUnblockFields(TChessboard& board, u8 count, const u8* squares)
{
    if (board.Pass >= 2 || !board.PlyStack) return;
    TSearchStateData& s = ListOf(board);
    board.Heur |= SH_DONTLETFIGUREUNBLOCK;
    if (count > UnblockListCapacity) count = UnblockListCapacity;
    s.UnblockCount = count;
    for (int i = 0; i < count; ++i) s.UnblockCurrentFields[i] = squares[i];
    InitDontLetFigureUnblock(board);
}

void InitDontLetFigureUnblock(TChessboard& board)
{
    board.Heur |= SH_DONTLETFIGUREUNBLOCK;
    if (!board.PlyStack) {
        board.HeurParams = ComputeHeurParams(board);
        return;
    }
    TSearchStateData& s = ListOf(board);
    if (s.UnblockCount > UnblockListCapacity) s.UnblockCount = UnblockListCapacity;
    const int listed = s.UnblockCount;
    for (u8& slot : board.DontLetFigureUnblock) slot = NoSquare;
    int pawns = 0;
    s.UnblockMinorCount = 0;
    auto count = [&](int sq) {
        if (sq > 63) return;
        if (IsBlackMinorFigure(board.Fields[sq])) ++s.UnblockMinorCount;
        if (board.Fields[sq] == BPAWN) ++pawns;
    };
    for (int i = 0; i < listed; ++i) {
        board.DontLetFigureUnblock[i] = s.UnblockCurrentFields[i];
        count(s.UnblockCurrentFields[i]);
    }
    const bool atRoot = board.PliesLeft == board.RootPliesLeft;
    for (int c = 0; c < s.UnblockCandidateCount && c < 8 && s.UnblockCount < UnblockListCapacity; ++c) {
        const u8 sq = s.UnblockCandidateFields[c];
        bool present = false;
        for (u8 slot : board.DontLetFigureUnblock) present |= slot == sq;
        if (present) continue;
        const int i = s.UnblockCount;
        s.UnblockCurrentFields[i] = board.DontLetFigureUnblock[i] = sq;
        // At the root the candidate stands on its root square: no trace is made.
        s.UnblockRootFields[i] = sq > 63 || atRoot ? sq : TraceFieldBackToRoot(board, sq);
        s.UnblockCount = (u8)(i + 1);
        count(sq);
    }
    s.bUnblockListSetAtRoot = atRoot ? 1 : 0;
    s.UnblockInitPlies = board.PliesLeft;
    if (!atRoot) {
        for (int i = 0; i < s.UnblockCount; ++i)
            if (s.UnblockCurrentFields[i] < 64) s.UnblockRootFields[i] = TraceFieldBackToRoot(board, s.UnblockCurrentFields[i]);
    } else {
        // At the root every figure stands where it stood at the root: the entries the list was set with
        // get their own squares (a stale root square would read as a figure that has got out).
        for (int i = 0; i < listed; ++i) s.UnblockRootFields[i] = s.UnblockCurrentFields[i];
        s.bUnblockListHasPawns = pawns != 0 ? 1 : 0;
    }
    board.HeurParams = ComputeHeurParams(board);
}

int FindDontLetFigureUnblockField(const TChessboard& board, int square)
{
    for (int i = 0; i < UnblockListCapacity; ++i)
        if (board.DontLetFigureUnblock[i] == square) return i;
    return -1;
}

void RemoveDontLetFigureUnblockField(TChessboard& board, int index, u8* count)
{
    if (!board.PlyStack || index < 0 || index >= UnblockListCapacity) return;
    TSearchStateData& s = ListOf(board);
    u8& n = count ? *count : s.UnblockCount;
    if (n == 0) return;
    const int last = n > UnblockListCapacity ? UnblockListCapacity : n;
    for (int i = index; i + 1 < last; ++i) {
        s.UnblockCurrentFields[i] = s.UnblockCurrentFields[i + 1];
        s.UnblockRootFields[i] = s.UnblockRootFields[i + 1];
        board.DontLetFigureUnblock[i] = board.DontLetFigureUnblock[i + 1];
    }
    n = (u8)(n - 1);
    // The slot that falls beyond the new count keeps no square: no reader of any row finds a removed figure.
    s.UnblockCurrentFields[last - 1] = NoSquare;
    s.UnblockRootFields[last - 1] = NoSquare;
    board.DontLetFigureUnblock[last - 1] = NoSquare;
    // HeurParams packs the ply stack's list: the caller recomputes it after taking an entry out, since it
    // knows when its own changes of the list (and of Heur) are complete.
}

// (A white figure on the square White's move landed on leaves that side of the listed slider beside it
// open, so the landing test and the hemmed-in test do not hold together: as the rules stand the answer is
// false, after the board's list has been brought up to date.)
bool AreDontLetFigureUnblockFiguresStillBlocked(TChessboard& board)
{
    if (!board.PlyStack) return false;
    const TSearchStateData& s = ListOf(board);
    const int n = s.UnblockCount > UnblockListCapacity ? UnblockListCapacity : s.UnblockCount;
    if (n == 0 || !DidLastMoveLandNextToListedSlider(board, s)) return false;
    for (int i = 0; i < n; ++i) {
        const u8 listed = s.UnblockCurrentFields[i];
        // An empty slot names no figure: it traces to itself, so it neither moved nor needs hemming in.
        if (listed > 63) {
            board.DontLetFigureUnblock[i] = NoSquare;
            continue;
        }
        board.DontLetFigureUnblock[i] = board.TraceFigureFromRoot(listed);
        if (board.DontLetFigureUnblock[i] != listed) return false;
    }
    for (int i = 0; i < n; ++i)
        if (s.UnblockCurrentFields[i] <= 63 && !IsHemmedInByBlackMen(board, s.UnblockCurrentFields[i])) return false;
    return true;
}

u8 SumDontLetFigureUnblockValuesNearField(const TChessboard& board, int square)
{
    if (!(board.Heur & SH_DONTLETFIGUREUNBLOCK) || !board.PlyStack) return 0;
    const int n = ListOf(board).UnblockCount;
    u8 sum = 0;
    for (int i = 0; i < n && i < UnblockListCapacity; ++i) {
        const u8 sq = board.DontLetFigureUnblock[i];
        if (sq > 63 || KingDistance(sq, square) > 1 || !CanFigureReachField(board, square, sq)) continue;
        const int type = board.Fields[sq] & FT_TYPE_MASK;
        sum = (u8)(sum + (type <= 16 ? FigureValueByType[type] : 0));
    }
    return sum;
}

bool CanBlackPawnMove(const TChessboard& board, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (r == 0) return false;
    const int push = MakeSquare(f, r - 1);
    if (board.Fields[push] == EMPTY && BlackPawnMovePasses(board, square, push)) return true;
    for (int side : {-1, 1}) {
        if (f + side < 0 || f + side > 7) continue;
        const int to = MakeSquare(f + side, r - 1);
        if (IsWhiteFigure(board.Fields[to]) && BlackPawnMovePasses(board, square, to)) return true;
    }
    if (r != 3) return false;
    for (int side : {-1, 1}) {
        if (f + side < 0 || f + side > 7) continue;
        const int beside = MakeSquare(f + side, 3);
        if (board.Fields[beside] != WPAWN || board.LastMove.To != beside || board.LastMove.From != MakeSquare(f + side, 1)) continue;
        const TMove capture{(u8)square, (u8)MakeSquare(f + side, 2), 0, 0};
        if (BlackPawnMovePasses(board, square, capture.To) && !DoesBlackEnPassantExposeKing(board, capture)) return true;
    }
    return false;
}

bool CanBlackPawnCapture(const TChessboard& board)
{
    if (board.BlackPawns == 0) return false;
    for (int sq = 8; sq < 64; ++sq) {
        if (board.Fields[sq] != BPAWN) continue;
        const int f = SquareFile(sq);
        for (int side : {-1, 1}) {
            if (f + side < 0 || f + side > 7) continue;
            const int to = sq - 8 + side;
            if (IsWhiteFigure(board.Fields[to]) && BlackPawnMovePasses(board, sq, to)) return true;
        }
    }
    return false;
}

bool CanBlackPawnReleaseListedFigure(const TChessboard& board)
{
    if (!board.PlyStack || board.BlackPawns == 0) return false;
    const TSearchStateData& s = ListOf(board);
    if (s.UnblockCount == 0 || s.FixedBlackFigureCount == 0) return false;
    for (int k = 0; k < s.FixedBlackFigureCount && k < 16; ++k) {
        const int g = s.FixedBlackFigureFields[k];
        if (g > 63) continue;
        const u8 code = board.Fields[g];
        if (code != BBISHOP && code != BROOK && code != BQUEEN && code != BKNIGHT) continue;
        for (int p = 8; p < 64; ++p) {
            if (board.Fields[p] != BPAWN) continue;
            const int df = AbsInt(SquareFile(p) - SquareFile(g)), dr = AbsInt(SquareRank(p) - SquareRank(g));
            bool beside;
            switch (code) {
            case BBISHOP: beside = df == 1 && dr == 1; break;
            case BROOK: beside = df + dr == 1; break;
            case BQUEEN: beside = df <= 1 && dr <= 1; break;
            default: beside = df * dr == 2; break;
            }
            if (beside && CanBlackPawnMove(board, p)) return true;
        }
    }
    return false;
}
