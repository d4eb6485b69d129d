// The check parry and forced-reply predicates of the position test.
#include "search/boardmeasures/CheckParryPredicates.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/CheckParrying.h"

namespace {

// Black's legal moves up to `limit`, figure by figure in square order; the moves found go to `out`.
int CountBlackLegalMoves(const TChessboard& board, int limit, TMove* out)
{
    // The output needs room for limit moves. Reaching the limit means at least that many, so a
    // caller asking for 3 can tell none, one and two from more.
    int found = 0;
    for (int sq = 0; sq < 64 && found < limit; ++sq) {
        if (!IsBlackFigure(board.Fields[sq])) continue;
        TMove moves[MaxMovesPerPosition];
        u8 n = GenerateBlackFigureMoves(board, sq, moves);
        n = KeepLegalBlackMoves(board, moves, n);
        for (int i = 0; i < n && found < limit; ++i) out[found++] = moves[i];
    }
    return found;
}

bool IsBlackPawnSquare(const TChessboard& board, int square) { return board.Fields[square] == BPAWN; }

// Two moves, both of black pawns, the king on an edge line without a flight square.
u8 ClassifyTwoMoves(const TChessboard& board, const TMove* moves)
{
    // Class 2 needs all the conditions together; anything less is 0. The two moves may belong to
    // the same pawn.
    if (board.BlackKingEdgeDistance() != 0) return 0;
    if (!IsBlackPawnSquare(board, moves[0].From) || !IsBlackPawnSquare(board, moves[1].From)) return 0;
    return BlackKingHasFlightSquare(board, board.BlackKingFile, board.BlackKingRank) ? 0 : 2;
}

} // namespace

bool CanWhiteParryCheckWithoutKingMove(const TChessboard& board)
{
    const int checker = board.WhiteKingChecker;
    // Without a checker there is nothing to parry and the answer is false.
    if (checker < 0 || checker >= 64) return false;
    const int king = board.WhiteKingSquare();
    const int kx = board.WhiteKingFile, ky = board.WhiteKingRank;
    const int cx = SquareFile(checker), cy = SquareRank(checker);
    // Capture of the checker.
    u8 pairs[64];
    for (u8& p : pairs) p = 255;
    u8 count = 0;
    board.LocateWhiteAttackersOfField(cx, cy, pairs, &count);
    // Each attacker takes two bytes, file then rank, and at most 16 attackers are looked at.
    for (int i = 0; i < count && i < 16; ++i) {
        const int from = MakeSquare(pairs[2 * i], pairs[2 * i + 1]);
        // Taking the checker with the king would be a king move, which the question excludes.
        if (from == king) continue;
        if (!IsMoveBlockedByPin(board, from, king, checker, true)) return true;
    }
    // Interposition on the fields between king and checker.
    const int dx = cx - kx, dy = cy - ky;
    const bool diagonal = dx != 0 && AbsInt(dx) == AbsInt(dy);
    // A knight's check fits none of the three cases, having no fields in between. A rook on e5
    // against a king on e1 gives dy = 4, so e2, e3 and e4 are tried. A checker next to the king on
    // a diagonal gets in, but the loop then ends at once.
    if (diagonal || (dx == 0 && AbsInt(dy) > 1) || (dy == 0 && AbsInt(dx) >= 2)) {
        const int sx = Sign(dx), sy = Sign(dy);
        for (int x = kx + sx, y = ky + sy; x != cx || y != cy; x += sx, y += sy) {
            u8 found[2];
            if (FindWhiteFigureMovingToField(board, x, y, found)) return true;
        }
    }
    // En passant of a checking pawn that has just made its double step.
    if (cy == 4 && board.Fields[checker] == BPAWN && board.LastMove.To == checker && board.LastMove.From == checker + 16) {
        // The capturing pawn lands behind the checker instead of on it, so this capture needs its
        // own test. After d7-d5 the last move runs from 51 to 35, and White pawns are looked for
        // on 34 and 36.
        for (const int px : {cx - 1, cx + 1}) {
            if (px < 0 || px > 7 || board.Fields[MakeSquare(px, 4)] != WPAWN) continue;
            if (!IsMoveBlockedByPin(board, MakeSquare(px, 4), king, checker, true)) return true;
        }
    }
    return false;
}

// Searches for a second candidate and answers false at the first one found. The given move is not
// tested itself, so true also comes out when there is no candidate at all. Quiet slider moves are
// left out, but quiet knight jumps count.
bool IsOnlyBlackMoveIgnoringQuietSliderMoves(const TChessboard& board, const TMove& move)
{
    if (board.BlackKingChecker >= 0) return false;
    const int king = board.BlackKingSquare();
    const auto isOther = [&](int from, int to) { return from != move.From || to != move.To; };
    // King steps.
    for (int x = board.BlackKingFile - 1; x <= board.BlackKingFile + 1; ++x)
        for (int y = board.BlackKingRank - 1; y <= board.BlackKingRank + 1; ++y) {
            if (!IsOnBoard(x, y) || (x == board.BlackKingFile && y == board.BlackKingRank)) continue;
            if (IsBlackFigure(board.Fields[MakeSquare(x, y)]) || IsFieldAttackedByWhite(board, x, y)) continue;
            if (isOther(king, MakeSquare(x, y))) return false;
        }
    // Pawns.
    if (board.BlackPawns > 0) {
        for (int sq = 0; sq < 64; ++sq) {
            // From the first rank there is no step down, and sq - 8 would index before the board.
            // With sq at least 8, the file test below also keeps sq - 9 from going negative.
            if (board.Fields[sq] != BPAWN || sq < 8) continue;
            const int f = SquareFile(sq), r = SquareRank(sq);
            const auto candidate = [&](int to) {
                return !IsMoveBlockedByPin(board, sq, king, to, false) && isOther(sq, to);
            };
            // The push goes through the pin test; the two captures count as they stand.
            if (board.Fields[sq - 8] == EMPTY && candidate(sq - 8)) return false;
            if (f > 0 && IsWhiteFigure(board.Fields[sq - 9]) && isOther(sq, sq - 9)) return false;
            if (f < 7 && IsWhiteFigure(board.Fields[sq - 7]) && isOther(sq, sq - 7)) return false;
            if (r == 3 && board.Parent) {
                const TMove& last = board.LastMove;
                if (board.Fields[last.To] == WPAWN && last.To - last.From == 16 && SquareRank(last.To) == 3 &&
                    AbsInt(SquareFile(last.To) - f) == 1) {
                    // After e2-e4 (12 to 28) a black pawn on d4 or f4 captures to 20. The taken
                    // pawn leaves the board as well and may open a line, so its square goes into
                    // the pin test too.
                    const int to = last.To - 8;
                    if (!IsPinnedToBlackKingWithoutFigure(board, f, r, SquareFile(to), SquareRank(to), last.To) && isOther(sq, to))
                        return false;
                }
            }
        }
    }
    // King and pawns are done by now, so without other figures no further candidate can turn up.
    if (board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights == 0) return true;
    // Figures: knight jumps, and the captures that end each slider ray.
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        if (!IsBlackFigure(code) || code == BKING || code == BPAWN) continue;
        if (FigureType(code) == FT_KNIGHT) {
            for (int i = 0; i < KnightJumps.Count[sq]; ++i) {
                const int to = sq + KnightJumps.Offsets[sq][i];
                if (IsBlackFigure(board.Fields[to])) continue;
                if (!IsMoveBlockedByPin(board, sq, king, to, false) && isOther(sq, to)) return false;
            }
            continue;
        }
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0) continue;
                const bool straight = dx == 0 || dy == 0;
                // A queen carries both bits and so passes in all eight directions.
                if (!(code & (straight ? FT_ROOK : FT_BISHOP))) continue;
                for (int x = SquareFile(sq) + dx, y = SquareRank(sq) + dy; IsOnBoard(x, y); x += dx, y += dy) {
                    const u8 met = board.Fields[MakeSquare(x, y)];
                    // Empty squares are walked over without counting: these are the quiet slider
                    // moves that the answer ignores.
                    if (met == EMPTY) continue;
                    if (IsWhiteFigure(met) && !IsMoveBlockedByPin(board, sq, king, MakeSquare(x, y), false) &&
                        isOther(sq, MakeSquare(x, y)))
                        return false;
                    break;
                }
            }
    }
    return true;
}

u8 ClassifyBlackMobility(TChessboard& board)
{
    TMove moves[3];
    const int n = CountBlackLegalMoves(board, 3, moves);
    // Checkmate is put in the same class as a single legal move, while stalemate gives 0.
    if (n == 0) return board.BlackKingChecker >= 0 ? 1 : 0;
    if (n == 1) return 1;
    if (n == 2) return ClassifyTwoMoves(board, moves);
    return 0;
}

// Three situations are asked in a fixed order, and the first that applies decides alone:
// recapture, answer to a check, pass. In the first two, the first White move with a non-zero class
// gives the result, so move order matters when both 1 and 2 could occur. Every attempt starts from
// a fresh copy in the child slot.
u8 ClassifyBlackMobilityAfterWhiteAnswer(TChessboard& board)
{
    if (!board.PlyStack) return 0;
    const int king = board.WhiteKingSquare();
    // A recapture of a taken rook or queen.
    if (board.Parent) {
        const int t = board.LastMove.To;
        // The parent board still shows what stood on the target before Black's move; the rook bit
        // is set in a queen too.
        if (t < 64 && IsWhiteFigure(board.Parent->Fields[t]) && (board.Parent->Fields[t] & FT_ROOK)) {
            // With a check from any square other than the target, no recapture is tried and the
            // class is 0.
            if (board.WhiteKingChecker >= 0 && board.WhiteKingChecker != t) return 0;
            u8 list[24];
            const u8 n = ListWhiteFiguresAttackingFieldSafeFromRecapture(board, SquareFile(t), SquareRank(t), list);
            for (int i = 0; i < n; ++i) {
                const int from = list[i] & 63;
                // The king is exempt from the pin test, since it cannot be pinned to itself;
                // MakeWhiteMove can still turn its capture down below.
                if (from != king && IsMoveBlockedByPin(board, from, king, t, true)) continue;
                TMove m{};
                m.From = (u8)from;
                m.To = (u8)t;
                // A pawn capturing on the 8th rank needs a promotion figure, and only the queen is
                // tried.
                if (board.Fields[from] == WPAWN && SquareRank(t) == 7) m.Promotion = FT_QUEEN;
                TChessboard& child = CopyIntoChildSlot(board);
                if (!child.MakeWhiteMove(&m)) continue;
                const u8 c = ClassifyBlackMobility(child);
                if (c != 0) return c;
            }
            return 0;
        }
    }
    // An answer to a check.
    if (board.WhiteKingChecker >= 0) {
        TMove evasions[MaxMovesPerPosition];
        const u8 n = board.GenerateWhiteCheckEvasions(evasions);
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyIntoChildSlot(board);
            TMove m = evasions[i];
            if (!child.MakeWhiteMove(&m)) continue;
            const u8 c = ClassifyBlackMobility(child);
            if (c != 0) return c;
        }
        return 0;
    }
    // A White pass.
    TChessboard& child = CopyIntoChildSlot(board);
    // No move is made here, so ply counter, last move and checker are set by hand. With From and
    // To both on the king's square their difference is 0, which cannot pass for the 16 of a double
    // pawn step.
    --child.PliesLeft;
    child.LastMove = TMove{};
    child.LastMove.From = child.LastMove.To = (u8)king;
    if (child.PliesLeft < PlyStackSlots) board.PlyStack->SearchState.Data.PerPlyWord[child.PliesLeft] = 0;
    child.BlackKingChecker = -1;
    TMove moves[3];
    const int n = CountBlackLegalMoves(child, 3, moves);
    // Unlike in ClassifyBlackMobility, having no legal move counts as 1 here even without a check.
    if (n <= 1) return 1;
    if (n == 2) return ClassifyTwoMoves(child, moves);
    return 0;
}
