// Cutting pseudo-legal move lists down to legal moves, en-passant exposure and the castling and
// en-passant rights of a position.
//
// Castling rights are not stored: a side may castle while king and rook stand on their squares
// here and at the search root and no move along the line of play ended on either square.
#include "search/boardfacts/LegalityFilters.h"

#include <cstdlib>

#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"

using namespace AttackScan;

namespace {

const TChessboard& RootBoardOf(const TChessboard& b)
{
    if (b.PlyStack && b.PlyStack->SearchState.Data.RootBoard) return *b.PlyStack->SearchState.Data.RootBoard;
    return *b.GetChainRootBoard();
}

// A move of the line of play ended on the square. The first board of the chain came from outside
// the search, so its own last move does not count.
bool WasSquareEnteredOnLine(const TChessboard& b, int square)
{
    for (const TChessboard* board = &b; board->Parent; board = board->Parent)
        if (board->LastMove.To == square) return true;
    return false;
}

bool IsCastlingRightIntact(const TChessboard& b, int kingSquare, int rookSquare, u8 kingCode, u8 rookCode)
{
    const TChessboard& root = RootBoardOf(b);
    return b.Fields[kingSquare] == kingCode && root.Fields[kingSquare] == kingCode && b.Fields[rookSquare] == rookCode &&
           root.Fields[rookSquare] == rookCode && !WasSquareEnteredOnLine(b, kingSquare) && !WasSquareEnteredOnLine(b, rookSquare);
}

template <bool White>
bool IsAttackedByEnemy(const TChessboard& b, int square)
{
    return White ? b.IsFieldAttackedByBlack(SquareFile(square), SquareRank(square))
                 : IsFieldAttackedByWhite(b, SquareFile(square), SquareRank(square));
}

// Castling, the king on its square: the rook's corner and the king's square untouched since the
// root, and neither the target nor the square crossed attacked (the generator has required the
// squares between king and rook empty and the king out of check).
template <bool White>
bool IsCastlingLegal(const TChessboard& b, const TMove& m)
{
    const int step = m.To > m.From ? 1 : -1;
    for (int sq = m.From + step; sq != m.To + step; sq += step)
        if (IsAttackedByEnemy<White>(b, sq)) return false;
    const int baseRank = White ? 0 : 56;
    const int rookSquare = baseRank + (SquareFile(m.To) == 6 ? 7 : 0);
    return IsCastlingRightIntact(b, m.From, rookSquare, White ? WKING : BKING, White ? WROOK : BROOK);
}

// The king stepping to `to` with its own square empty, as it is once it has moved.
// The enemy's attack on `to` as the attack scan of the board with the king's square emptied, without the copy:
// a square that holds no enemy man changes only the occupied squares of the scan (its king, pawn and knight
// tests read the enemy's own squares). `lifted`: the board's occupied squares less the king's square.
template <bool White>
bool IsAttackedByEnemyWithSquareLifted(const TChessboard& b, int to, u64 lifted)
{
    const int file = SquareFile(to), rank = SquareRank(to);
    const int kf = White ? b.BlackKingFile : b.WhiteKingFile, kr = White ? b.BlackKingRank : b.WhiteKingRank;
    if (kf >= 0 && KingDistance(kf, kr, file, rank) <= 1) return true;
    if (White ? rank <= 5 : rank >= 2) {
        const int pawnRank = rank + (White ? 1 : -1);
        if (file >= 1 && IsPawnOf<!White>(b.Fields[MakeSquare(file - 1, pawnRank)])) return true;
        if (file <= 6 && IsPawnOf<!White>(b.Fields[MakeSquare(file + 1, pawnRank)])) return true;
    }
    if ((White ? b.BlackKnights : b.WhiteKnights) != 0) {
        const i8* jumps = KnightJumps.Offsets[to];
        for (int i = 0; i < 8; ++i)
            if (b.Fields[to + jumps[i]] == KnightOf<!White>()) return true;
    }
    // White's sliders by the tracked squares where the tracking holds (the same answer as the ray scan, which
    // it takes where it does not).
    if constexpr (!White) return IsAttackedByWhiteSlider(b, to, lifted);
    const bool diagonals = HasDiagonalSliders<!White>(b), lines = HasLineSliders<!White>(b);
    return (diagonals || lines) && IsSliderFirstOnRays<!White>(b, to, diagonals, lines, lifted);
}

// `liftedOccupied`: the board's occupied squares less `from`.
template <bool White>
bool IsKingTargetSafeWithKingLifted(const TChessboard& b, int from, int to, u64 liftedOccupied)
{
    const u8 lifted = b.Fields[from];
    if (!(White ? IsBlackFigure(lifted) : IsWhiteFigure(lifted))) return !IsAttackedByEnemyWithSquareLifted<White>(b, to, liftedOccupied);
    TChessboard copy = b;
    copy.Fields[from] = EMPTY;
    return White ? !copy.IsFieldAttackedByBlack(SquareFile(to), SquareRank(to))
                 : !copy.IsFieldAttackedByWhiteByScan(SquareFile(to), SquareRank(to));
}

template <bool White>
bool IsEnPassantMove(const TChessboard& b, const TMove& m)
{
    const u8 code = b.Fields[m.From];
    if (!IsPawnOf<White>(code) || SquareFile(m.From) == SquareFile(m.To)) return false;
    return White ? !IsBlackFigure(b.Fields[m.To]) : !IsWhiteFigure(b.Fields[m.To]);
}

template <bool White>
bool DoesEnPassantExposeKing(const TChessboard& b, const TMove& m)
{
    return White ? DoesWhiteEnPassantExposeKing(b, m) : DoesBlackEnPassantExposeKing(b, m);
}

// The pin answers of one list's squares: the board does not change while the list is filtered, and the moves
// of one figure ask its square again.
struct TPinAnswers {
    u64 Asked = 0, Pinned = 0;
};

template <bool White>
bool BreaksPin(const TChessboard& b, int from, int to, TPinAnswers& pins)
{
    return MoveBreaksPinWith<White>(b, from, to, [&](int ff, int fr) {
        const int square = MakeSquare(ff, fr);
        if ((unsigned)square >= 64) return White ? b.IsPinnedToWhiteKing(ff, fr) : b.IsPinnedToBlackKing(ff, fr);
        const u64 bit = 1ull << square;
        if (!(pins.Asked & bit)) {
            pins.Asked |= bit;
            if (White ? b.IsPinnedToWhiteKing(ff, fr) : b.IsPinnedToBlackKing(ff, fr)) pins.Pinned |= bit;
        }
        return (pins.Pinned & bit) != 0;
    });
}

template <bool White>
bool IsLegalWithoutCheck(const TChessboard& b, const TMove& m, int kingSquare, TPinAnswers& pins)
{
    if (m.From == kingSquare) {
        if (AbsInt(SquareFile(m.To) - SquareFile(m.From)) > 1) return IsCastlingLegal<White>(b, m);
        // Not in check, so no enemy line runs through the king's square: testing with the king in
        // place is exact.
        return !IsAttackedByEnemy<White>(b, m.To);
    }
    if (BreaksPin<White>(b, m.From, m.To, pins)) return false;
    return !IsEnPassantMove<White>(b, m) || !DoesEnPassantExposeKing<White>(b, m);
}

// `liftedOccupied`: the board's occupied squares less the king's; `between`: the squares strictly between a
// single checker and the king (none for a contact or knight check).
template <bool White>
bool IsLegalInCheck(const TChessboard& b, const TMove& m, int kingSquare, int checker, u64 liftedOccupied, u64 between,
                    TPinAnswers& pins)
{
    if (m.From == kingSquare) {
        // Castling out of check is never legal.
        if (AbsInt(SquareFile(m.To) - SquareFile(m.From)) > 1) return false;
        return IsKingTargetSafeWithKingLifted<White>(b, m.From, m.To, liftedOccupied);
    }
    if (checker == DoubleCheck || checker < 0 || checker > 63) return false;
    if (BreaksPin<White>(b, m.From, m.To, pins)) return false;
    // An en-passant capture that blocks or takes must not open the pawns' rank either.
    if (IsEnPassantMove<White>(b, m) && DoesEnPassantExposeKing<White>(b, m)) return false;
    if (m.To == checker || (m.To < 64 && (between >> m.To & 1))) return true;
    // En passant of the checking pawn that has just made its double step.
    const int behind = checker + (White ? 8 : -8);
    const int checkerRank = White ? 4 : 3;
    const bool epCapture = m.To == behind && SquareRank(checker) == checkerRank &&
                           b.Fields[checker] == (White ? BPAWN : WPAWN) && IsPawnOf<White>(b.Fields[m.From]) &&
                           b.Fields[m.To] == EMPTY && b.LastMove.To == checker &&
                           b.LastMove.From == checker + (White ? 16 : -16);
    return epCapture;
}

template <bool White>
u8 KeepLegalMoves(const TChessboard& b, TMove* moves, int count)
{
    const int kingFile = KingFileOf<White>(b);
    if (kingFile < 0) return 0;
    const int kingSquare = MakeSquare(kingFile, KingRankOf<White>(b));
    const int checker = (u8)(White ? b.WhiteKingChecker : b.BlackKingChecker);
    const bool inCheck = (White ? b.WhiteKingChecker : b.BlackKingChecker) >= 0;
    // Under the single-queen-mate heuristic the white king may not leave a blocking unit's square.
    const bool kingPinnedToUnits = White && (b.Heur & SH_SINGLEQUEENMATE) && b.PlyStack &&
                                   b.PlyStack->SearchState.Data.BlockingUnitFields.Contains((u8)kingSquare);
    // The squares holding a figure, the king's left out, read once for the king moves out of check.
    const u64 liftedOccupied = inCheck ? OccupiedSquares(b.Fields) & ~(1ull << kingSquare) : 0;
    // The squares between a single checker and the king, as IsFieldBetweenFields answers them: the squares
    // strictly between on their line, none when they share no line.
    const u64 between = inCheck && checker < 64 && RayTables.Direction[checker][kingSquare] != 255 ? SquaresBetween(checker, kingSquare) : 0;
    TPinAnswers pins;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const TMove& m = moves[i];
        bool legal = inCheck ? IsLegalInCheck<White>(b, m, kingSquare, checker, liftedOccupied, between, pins)
                             : IsLegalWithoutCheck<White>(b, m, kingSquare, pins);
        if (legal && kingPinnedToUnits && m.From == kingSquare && AbsInt(SquareFile(m.To) - SquareFile(m.From)) <= 1)
            legal = false;
        if (legal) moves[kept++] = m;
    }
    return (u8)kept;
}

} // namespace

u8 KeepLegalBlackMoves(const TChessboard& board, TMove* moves, int count) { return KeepLegalMoves<false>(board, moves, count); }

u8 KeepLegalWhiteMoves(const TChessboard& board, TMove* moves, int count) { return KeepLegalMoves<true>(board, moves, count); }

u8 KeepUnpinnedWhiteMoves(const TChessboard& board, TMove* moves, int count)
{
    if (board.Heur & SH_SINGLEQUEENMATE) return KeepLegalWhiteMoves(board, moves, count);
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (!MoveBreaksPin<true>(board, moves[i].From, moves[i].To)) moves[kept++] = moves[i];
    return (u8)kept;
}

u8 DropPinnedWhiteFigureMoves(const TChessboard& board, TMove* moves, int count)
{
    return KeepUnpinnedWhiteMoves(board, moves, count);
}

bool DoesWhiteEnPassantExposeKing(const TChessboard& board, const TMove& move) { return DoesEnPassantOpenLine<true>(board, move); }

bool HasNoCastlingOrEnPassantRights(const TChessboard& board)
{
    for (const bool white : {true, false}) {
        const int base = white ? 0 : 56;
        const u8 rook = white ? WROOK : BROOK;
        for (const int corner : {base, base + 7})
            if (IsCastlingRightIntact(board, base + 4, corner, white ? WKING : BKING, rook)) return false;
    }
    return !IsEnPassantCaptureOpen(board);
}

bool DoesCastlingPlacementMatchLineOfPlay(const TChessboard& board)
{
    for (const bool white : {true, false}) {
        const int base = white ? 0 : 56, king = base + 4;
        const u8 kingCode = white ? WKING : BKING, rookCode = white ? WROOK : BROOK;
        // From the placement: king on its square, 2 for the rook on the a-corner, 1 for the one on the h-corner.
        if (board.Fields[king] != kingCode) continue;
        const int placed = (board.Fields[base] == rookCode ? 2 : 0) + (board.Fields[base + 7] == rookCode ? 1 : 0);
        if (placed == 0) continue;
        // From the line of play: the same, counted only for a king and rooks that stood there at the root and
        // whose squares no move of the line entered.
        const int rights = (IsCastlingRightIntact(board, king, base, kingCode, rookCode) ? 2 : 0) +
                           (IsCastlingRightIntact(board, king, base + 7, kingCode, rookCode) ? 1 : 0);
        if (rights != placed) return false;
    }
    return true;
}

bool IsEnPassantCaptureOpen(const TChessboard& board)
{
    if (!board.Parent) return false;
    const int to = board.LastMove.To;
    if (to > 63) return false;
    const int file = SquareFile(to);
    auto hasNeighbourPawn = [&](u8 pawn, int rank) {
        return (file > 0 && board.Fields[MakeSquare(file - 1, rank)] == pawn) ||
               (file < 7 && board.Fields[MakeSquare(file + 1, rank)] == pawn);
    };
    if (board.IsWhiteToMove()) {
        const bool doubleStep = SquareRank(to) == 4 && board.LastMove.From == to + 16 && board.Fields[to] == BPAWN;
        const bool checkAllows = board.WhiteKingChecker < 0 || board.WhiteKingChecker == to;
        return doubleStep && checkAllows && hasNeighbourPawn(WPAWN, 4);
    }
    const bool doubleStep = SquareRank(to) == 3 && board.LastMove.From + 16 == to && board.Fields[to] == WPAWN;
    const bool checkAllows = board.BlackKingChecker < 0 || board.BlackKingChecker == to;
    return doubleStep && checkAllows && hasNeighbourPawn(BPAWN, 3);
}

bool MayBlackFigureMove(const TChessboard& b, int x, int y, int tx, int ty)
{
    const int kx = b.BlackKingFile, ky = b.BlackKingRank;
    const int dx = x - kx, dy = y - ky;
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) return true;
    if (x == 0 || x == 7 || y == 0 || y == 7) {
        if (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) return true;
        const bool sharesEdgeFile = x == kx && (x == 0 || x == 7);
        const bool sharesEdgeRank = y == ky && (y == 0 || y == 7);
        if (!sharesEdgeFile && !sharesEdgeRank) return true;
    }
    const int ex = tx - kx, ey = ty - ky;
    if ((long)dx * ey == (long)dy * ex && (long)dx * ex + (long)dy * ey > 0) return true;  // stays on the king's line
    return !b.IsPinnedToBlackKing(x, y);
}
