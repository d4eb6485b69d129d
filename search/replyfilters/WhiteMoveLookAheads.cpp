// One-ply looks at White's answers after a black reply. Every move is made on a copy in the board's
// child slot; the board itself is never changed.
#include "search/replyfilters/WhiteMoveLookAheads.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/probes/MovePreparationPredicates.h"
#include "search/probes/ChecksOnlyMate.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/shortsearches/PassProbes.h"
#include "search/boardfacts/ReplyFilterNode.h"

namespace {

// A one-square king step is worth trying only when it uncovers a slider's line to the black king.
bool PassesKingMoveScreen(const TChessboard& b, const TMove& m)
{
    if (b.Fields[m.From] != WKING || KingDistance(m.From, m.To) != 1) return true;
    int dx = 0, dy = 0;
    if (FindWhiteSliderBehindOnBlackKingLine(b, m.From, b.BlackKingSquare(), dx, dy) < 0) return false;
    return !IsMoveAlongDirection(m, dx, dy);
}

// The moved figure on `to` is safe: the black king cannot take it, nor any other black figure.
bool IsTargetSafe(const TChessboard& c, int to)
{
    const int tf = SquareFile(to), tr = SquareRank(to);
    if (KingDistance(to, c.BlackKingSquare()) <= 1 && !IsFieldAttackedByWhite(c, tf, tr)) return false;
    u8 taker = 0;
    return !c.FindBlackAttackerOfFieldExceptKing(tf, tr, &taker);
}

} // namespace

u8 SearchThreadMoveSubset(TChessboard& board, u8, TMove* out)
{
    // With Black to move (and not in check) White's checks are looked at after a Black pass.
    TChessboard* pass = &board;
    if (!board.IsWhiteToMove()) {
        if (board.BlackKingChecker >= 0) return 0;
        pass = MakeBlackPassChild(board);
        if (!pass) return 0;
    }
    TChessboard& b = *pass;
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    const TMove* in = s.HandedOverMoves;
    const int n = in ? s.HandedOverCount : 0;
    u8 written = 0;
    for (int i = 0; i < n; ++i) {
        TMove m = in[i];
        if (!PassesKingMoveScreen(b, m)) continue;
        TChessboard& copy = CopyIntoChildSlot(b);
        if (!copy.MakeWhiteMove(&m) || copy.BlackKingChecker < 0 || !IsTargetSafe(copy, m.To)) continue;
        out[written++] = in[i];
    }
    return written;
}

int RateThreadMoveSubset(TChessboard& b, u8, bool flag)
{
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const TMove* in = s.HandedOverMoves;
    const int n = in ? s.HandedOverCount : 0;
    const bool noHeavy = b.WhiteQueens + b.WhiteRooks + b.BlackQueens + b.BlackRooks == 0;
    int best = 0;
    for (int i = 0; i < n; ++i) {
        const TMove& m = in[i];
        const u8 taken = b.Fields[m.To];
        if (!IsBlackFigure(taken)) continue;
        if (b.Fields[m.From] == WKING) {
            TChessboard lifted = b;
            lifted.Fields[m.From] = EMPTY;
            if (lifted.IsFieldAttackedByBlack(SquareFile(m.To), SquareRank(m.To))) continue;
        } else if (IsPinnedForCapture(b, true, m.From, m.To)) {
            continue;
        }
        int v = FigureRank(taken);
        if (v == 2 && noHeavy && !flag) v = 3;
        best = std::max(best, v);
    }
    return best;
}

int SearchWhiteKingLineMovesWithBlackPassing(TChessboard& board, u8, u8)
{
    TChessboard* b = &board;
    if (!board.IsWhiteToMove()) {
        if (board.BlackKingChecker >= 0) return 0;
        b = MakeBlackPassChild(board);
        if (!b) return 0;
    }
    TMove moves[MaxMovesPerPosition];
    const u8 n = b->GenerateWhiteMovesWithCastling(moves);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        if (!PassesKingMoveScreen(*b, m)) continue;
        TChessboard& copy = CopyIntoChildSlot(*b);
        if (copy.MakeWhiteMove(&m) && IsTargetSafe(copy, m.To)) ++count;
    }
    return count;
}

namespace {

bool IsLineClear(const TChessboard& b, int a, int c)
{
    const int df = SquareFile(c) - SquareFile(a), dr = SquareRank(c) - SquareRank(a);
    if (df != 0 && dr != 0 && AbsInt(df) != AbsInt(dr)) return false;
    if (df == 0 && dr == 0) return false;
    const int sf = df > 0 ? 1 : (df < 0 ? -1 : 0), sr = dr > 0 ? 1 : (dr < 0 ? -1 : 0);
    for (int f = SquareFile(a) + sf, r = SquareRank(a) + sr; f != SquareFile(c) || r != SquareRank(c); f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

} // namespace

bool HasSafeWhiteMoveToField(TChessboard& b, int file, int rank)
{
    if (b.WhiteQueens != 1) return false;
    int queen = -1;
    if (b.FigureFieldsValid) {
        queen = b.WhiteQueenField;
    } else {
        for (int s = 0; s < 64 && queen < 0; ++s)
            if (b.Fields[s] == WQUEEN) queen = s;
        b.WhiteQueenField = (i8)(queen < 0 ? -1 : queen);
    }
    if (queen < 0 || queen >= 64) return false;
    const int q = MakeSquare(file, rank), bk = b.BlackKingSquare();
    // White's moves as the generator gives them (its checks), legal ones only; the queen's in order.
    TMove moves[MaxMovesPerPosition];
    const int n = KeepLegalWhiteMoves(b, moves, b.GenerateWhiteMovesWithCastling(moves));
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        if (m.From != queen) continue;
        const int s = m.To;
        if (s == q) {
            TChessboard& copy = CopyIntoChildSlot(b);
            if (!copy.MakeWhiteMove(&m)) return false;
            u8 any = 0;
            if (copy.FindBlackAttackerOfFieldExceptKing(file, rank, &any)) return false;
            if (KingDistance(q, bk) == 1 && !copy.FindWhiteAttackerOfField(file, rank, &any)) return false;
            return true;
        }
        if (!IsLineClear(b, s, bk) || !AreOnOneLine(SquareFile(s), SquareRank(s), file, rank)) continue;
        // The way from the checking square on to the target must be open, the queen's old square counting as
        // empty: when the queen moves away from q along the line, its old square lies between s and q, and after
        // the move the queen on s reaches q over it. Tested on the board as it stands, the queen itself would
        // block that way and a route that works would be refused.
        TChessboard lifted = b;
        lifted.Fields[queen] = EMPTY;
        if (!IsLineClear(lifted, s, q)) continue;
        if (IsPinnedForCapture(b, true, queen, s)) continue;
        TChessboard& copy = CopyIntoChildSlot(b);
        if (!copy.MakeWhiteMove(&m)) continue;
        u8 any = 0;
        if (copy.FindBlackAttackerOfFieldExceptKing(SquareFile(s), SquareRank(s), &any)) continue;
        if (KingDistance(s, bk) <= 1 && !IsFieldAttackedByWhite(copy, SquareFile(s), SquareRank(s))) continue;
        const int d = KingDistance(q, bk);
        if (d > 2) return true;
        if (d == 2 && AreCommonNeighbourFieldsCoveredByWhite(copy, (u8)file, (u8)rank, (u8)SquareFile(bk), (u8)SquareRank(bk))) return true;
    }
    return false;
}
