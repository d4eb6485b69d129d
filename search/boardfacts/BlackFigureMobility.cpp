// Black figure mobility and Black's moves onto a square.
#include "search/boardfacts/BlackFigureMobility.h"

#include <utility>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/BlackFigureRoom.h"

namespace {

bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }

bool PinAllows(const TChessboard& board, int from, int to) { return !IsPinnedForCapture(board, false, from, to); }

// Tries the single push, then the two captures, then en passant, and stops at the first that the
// pin test admits. A double push needs no test of its own: it passes over the same square and runs
// along the same file.
bool IsBlackPawnMobile(const TChessboard& board, int f, int r)
{
    const int from = MakeSquare(f, r);
    if (r == 0) return false;
    if (board.Fields[MakeSquare(f, r - 1)] == EMPTY && PinAllows(board, from, MakeSquare(f, r - 1))) return true;
    for (int df : {-1, 1}) {
        const int tf = f + df;
        if (!OnBoard(tf, r - 1)) continue;
        if (IsWhiteFigure(board.Fields[MakeSquare(tf, r - 1)]) && PinAllows(board, from, MakeSquare(tf, r - 1))) return true;
    }
    if (r == 3)
        for (int df : {-1, 1}) {
            const int tf = f + df;
            if (!OnBoard(tf, 3)) continue;
            if (board.Fields[MakeSquare(tf, 3)] != WPAWN) continue;
            if (board.LastMove.From != MakeSquare(tf, 1) || board.LastMove.To != MakeSquare(tf, 3)) continue;
            const int to = MakeSquare(tf, 2);
            // En passant empties two squares of one rank at once, which a pin test of the moving
            // pawn alone does not cover, hence the second test on the whole move.
            if (PinAllows(board, from, to) && !DoesBlackEnPassantExposeKing(board, TMove{(u8)from, (u8)to, 0, 0})) return true;
        }
    return false;
}

} // namespace

bool IsBlackFigureMobile(const TChessboard& board, int file, int rank)
{
    switch (board.Fields[MakeSquare(file, rank)]) {
    case BKING: return BlackKingHasFlightSquare(board, file, rank);
    case BPAWN: return IsBlackPawnMobile(board, file, rank);
    case BBISHOP: return CanBlackBishopReachTwoFields(board, file, rank);  // also known as IsBlackBishopMobile
    case BROOK: return CanBlackRookReachTwoFields(board, file, rank);      // also known as IsBlackRookMobile
    case BQUEEN: return CanBlackQueenReachTwoFields(board, file, rank);    // also known as IsBlackQueenMobile
    case BKNIGHT: return CanBlackKnightMove(board, file, rank);
    default: return false;
    }
}

bool HasBlackQueenSecondFreeSquare(const TChessboard& board, int qf, int qr, int nf, int nr)
{
    const int queen = MakeSquare(qf, qr);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if ((dx == 0 && dy == 0) || (qf + dx == nf && qr + dy == nr)) continue;
            const int tf = qf + dx, tr = qr + dy;
            if (OnBoard(tf, tr) && PinAllows(board, queen, MakeSquare(tf, tr)) && !IsBlackFigure(board.Fields[MakeSquare(tf, tr)]))
                return true;
        }
    // Reached when no other first step is open. With the queen on (0, 0) and the neighbour (0, 1)
    // this tries (0, 2), (1, 0), (1, 1) and (1, 2), leaving out the queen's own square.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int tf = nf + dx, tr = nr + dy;
            if ((dx == 0 && dy == 0) || (tf == qf && tr == qr)) continue;
            if (OnBoard(tf, tr) && PinAllows(board, queen, MakeSquare(tf, tr)) && !IsBlackFigure(board.Fields[MakeSquare(tf, tr)]))
                return true;
        }
    return false;
}

// Works backwards from the target, looking outwards for black figures that could arrive there. The
// caller's array must have room for the whole list, as nothing here bounds n, and only From, To
// and Promotion are written.
u8 GenerateBlackMovesToField(const TChessboard& board, int square, TMove* out)
{
    const int f = SquareFile(square), r = SquareRank(square);
    const int bk = board.BlackKingSquare();
    const bool kingNext = KingDistance(board.BlackKingFile, board.BlackKingRank, f, r) == 1;
    u8 n = 0;
    auto add = [&](int from, u8 promotion) {
        out[n].From = (u8)from;
        out[n].To = (u8)square;
        out[n].Promotion = promotion;
        ++n;
    };
    const i8 checker = board.BlackKingChecker;
    // A negative checker means no check, and a target equal to the checker captures it; both go on
    // to the full list. The value 64 is no square, so it is sorted out before the between test.
    if (checker >= 0 && checker != square) {
        if (checker == 64 || !IsFieldBetweenFields(square, checker, bk)) {
            if (kingNext) add(bk, 0);
            return n;
        }
    }
    if (board.BlackKnights)
        for (int i = 0; i < KnightJumps.Count[square]; ++i) {
            // Jumps are symmetric, so the offsets leading away from the target also give the
            // squares a knight can come from.
            const int from = square + KnightJumps.Offsets[square][i];
            if (board.Fields[from] == BKNIGHT) add(from, 0);
        }
    auto firstAlong = [&](int df, int dr) -> int {
        for (int x = f + df, y = r + dr; OnBoard(x, y); x += df, y += dr)
            if (board.Fields[MakeSquare(x, y)] != EMPTY) return MakeSquare(x, y);
        return -1;
    };
    // A queen passes this test and the line test below, but it stands on just one ray from the
    // target and so is listed once.
    if (board.BlackBishops + board.BlackQueens)
        for (const auto& d : {std::pair{-1, -1}, std::pair{-1, 1}, std::pair{1, -1}, std::pair{1, 1}}) {
            const int at = firstAlong(d.first, d.second);
            if (at >= 0 && IsBlackDiagonalSlider(board.Fields[at])) add(at, 0);
        }
    if (board.BlackRooks + board.BlackQueens)
        for (const auto& d : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
            const int at = firstAlong(d.first, d.second);
            if (at >= 0 && IsBlackLineSlider(board.Fields[at])) add(at, 0);
        }
    // A black pawn arrives from the rank above, and none can stand on rank 7, so targets from 48
    // up are skipped; this also keeps square + 8 on the board.
    if (square < 48 && board.BlackPawns) {
        const u8 target = board.Fields[square];
        if (IsWhiteFigure(target)) {
            for (int df : {-1, 1}) {
                if (!OnBoard(f + df, r + 1) || board.Fields[MakeSquare(f + df, r + 1)] != BPAWN) continue;
                const int from = MakeSquare(f + df, r + 1);
                if (r == 0)
                    for (u8 p : {FT_QUEEN, FT_ROOK, FT_BISHOP, FT_KNIGHT}) add(from, p);
                else
                    add(from, 0);
            }
        } else if (target == EMPTY) {
            // For a target on 36 the double push needs 44 empty and a pawn on 52. En passant onto
            // 20 needs White's last move to be 12 to 28, and then takes pawns on 27 and 29 as
            // movers.
            if (board.Fields[square + 8] == BPAWN)
                add(square + 8, r == 0 ? FT_QUEEN : 0);  // a push to the first rank is made as a queen promotion
            else if (r == 4 && board.Fields[square + 8] == EMPTY && board.Fields[square + 16] == BPAWN)
                add(square + 16, 0);
            else if (r == 2 && board.LastMove.From == square - 8 && board.LastMove.To == square + 8 &&
                     board.Fields[square + 8] == WPAWN)
                for (int df : {-1, 1})
                    if (OnBoard(f + df, 3) && board.Fields[MakeSquare(f + df, 3)] == BPAWN) add(MakeSquare(f + df, 3), 0);
        }
    }
    if (kingNext) add(bk, 0);
    return n;
}
