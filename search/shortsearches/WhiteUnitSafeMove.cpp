// The safe-move test of one white unit.
#include "search/shortsearches/WhiteUnitSafeMove.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardfacts/Attackers.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }

// The cheapest unmarked entry's value; `fallback` when none.
int CheapestValue(const TChessboard& b, const u8* list, int n, int fallback)
{
    int best = 99;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64) best = std::min(best, FigureValue(b.Fields[list[i]]));
    return best == 99 ? fallback : best;
}

// A black pawn diagonally above F threatens it, unless a pin holds it against the capture.
bool IsThreatenedByFreeBlackPawn(const TChessboard& b, int f, int r)
{
    if (r >= 6 || b.BlackPawns == 0) return false;
    for (int df : {-1, 1}) {
        const int pf = f + df;
        if (!OnBoard(pf, r + 1) || b.Fields[MakeSquare(pf, r + 1)] != BPAWN) continue;
        if (!IsPinnedForCapture(b, false, MakeSquare(pf, r + 1), MakeSquare(f, r))) return true;
    }
    return false;
}

// Steps 4 to 7 of a target field: 1 safe, 0 not safe here, -1 the direction ends (no defender). The
// attackers are counted on `b`, the defenders on `lifted`, the board with the moving figure off its field
// (a slider is off its field on both; a knight only for the defenders).
int JudgeField(const TChessboard& b, const TChessboard& lifted, int f, int r, int movingValue)
{
    u8 black[32], white[32];
    const int nb = b.ListBlackFiguresAttackingFieldExceptKing(f, r, black);
    const bool blackKing = KingDistance(b.BlackKingFile, b.BlackKingRank, f, r) == 1;
    const int a = nb + (blackKing ? 1 : 0);
    if (a == 0) return 1;
    const int nw = ListWhiteFiguresAttackingFieldExceptKing(lifted, f, r, white);
    const bool whiteKing = KingDistance(lifted.WhiteKingFile, lifted.WhiteKingRank, f, r) == 1;
    const int d = nw + (whiteKing ? 1 : 0);
    if (d == 0) return -1;
    if (a == 1 && nb == 0 && nw > 0) return 1;
    const int defender = CheapestValue(lifted, white, nw, 10);
    const int attacker = CheapestValue(b, black, nb, 10);
    const int standing = FigureValue(b.Fields[MakeSquare(f, r)]);
    return defender + movingValue < attacker + standing ? 1 : 0;
}

bool SliderHasSafeMove(TChessboard& board, int sq, u8 code)
{
    const int f = SquareFile(sq), r = SquareRank(sq);
    const u8 type = FigureType(code);
    bool allowed[3][3] = {};
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const bool diagonal = df != 0 && dr != 0;
            if (diagonal ? !(type & FT_BISHOP) : !(type & FT_ROOK)) continue;
            if (!OnBoard(f + df, r + dr)) continue;
            allowed[df + 1][dr + 1] = !IsPinnedForCapture(board, true, sq, MakeSquare(f + df, r + dr));
        }
    const int value = FigureValue(code);
    TRemovedFigure lifted(&board, (u8)sq);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!allowed[df + 1][dr + 1]) continue;
            for (int x = f + df, y = r + dr; OnBoard(x, y); x += df, y += dr) {
                const u8 there = board.Fields[MakeSquare(x, y)];
                if (IsWhiteFigure(there)) break;
                if (IsBlackFigure(there)) {
                    const u8 t = FigureType(there);
                    const bool takesAtOnce = type == FT_BISHOP   ? (t == FT_BISHOP || t == FT_ROOK || t == FT_QUEEN || t == FT_KNIGHT)
                                             : type == FT_ROOK   ? (t == FT_ROOK || t == FT_QUEEN || t == FT_KNIGHT)
                                                                 : t == FT_QUEEN;
                    if (takesAtOnce) return true;
                }
                if (IsThreatenedByFreeBlackPawn(board, x, y)) break;
                const int judged = JudgeField(board, board, x, y, value);
                if (judged == 1) return true;
                if (judged < 0 || there != EMPTY) break;
            }
        }
    return false;
}

bool KnightHasSafeMove(TChessboard& board, int sq)
{
    if (KnightJumps.Count[sq] > 0 && IsPinnedForCapture(board, true, sq, sq + KnightJumps.Offsets[sq][0])) return false;
    for (int i = 0; i < KnightJumps.Count[sq]; ++i) {
        const int t = sq + KnightJumps.Offsets[sq][i];
        const u8 there = board.Fields[t];
        if (IsWhiteFigure(there)) continue;
        const u8 type = FigureType(there);
        if (IsBlackFigure(there) && type != FT_PAWN && type != FT_KING) return true;
        if (IsThreatenedByFreeBlackPawn(board, SquareFile(t), SquareRank(t))) continue;
        // The knight is lifted for the defenders' count alone: with it off its field a black figure whose
        // line to its king ran through the field would be pinned and drop out of the attackers.
        TChessboard lifted = board;
        {
            TRemovedFigure off(&lifted, (u8)sq);
            if (JudgeField(board, lifted, SquareFile(t), SquareRank(t), 3) == 1) return true;
        }
    }
    return false;
}

bool PawnHasSafeMove(TChessboard& board, int sq)
{
    const int f = SquareFile(sq), r = SquareRank(sq);
    if (r >= 7) return false;
    for (int df : {-1, 1})
        if (OnBoard(f + df, r + 1) && IsBlackFigure(board.Fields[MakeSquare(f + df, r + 1)]) &&
            !IsPinnedForCapture(board, true, sq, MakeSquare(f + df, r + 1)))
            return true;
    const int front = MakeSquare(f, r + 1);
    if (board.Fields[front] == EMPTY && !IsPinnedForCapture(board, true, sq, front)) {
        u8 attackers[32], defenders[40];
        int na, nd;
        {
            TRemovedFigure lifted(&board, (u8)sq);
            na = board.ListBlackFiguresAttackingField(f, r + 1, attackers);
            nd = ListWhiteFiguresAttackingFieldWithXRay(board, f, r + 1, defenders);
        }
        // No attacker: safe; attacked but undefended: lost, even to a single attacker; one attacker
        // against a defender: safe; otherwise by the cheapest of each side.
        if (na == 0) return true;
        if (nd > 0) {
            if (na == 1) return true;
            const int defender = CheapestValue(board, defenders, nd, 99);
            const int attacker = CheapestValue(board, attackers, na, 0);
            if (defender + 1 < attacker) return true;
        }
    }
    if (r == 4)
        for (int df : {-1, 1}) {
            const int pf = f + df;
            if (!OnBoard(pf, 4) || board.Fields[MakeSquare(pf, 4)] != BPAWN) continue;
            if (board.LastMove.From != MakeSquare(pf, 6) || board.LastMove.To != MakeSquare(pf, 4)) continue;
            const TMove ep{(u8)sq, (u8)MakeSquare(pf, 5), 0, 0};
            if (!IsPinnedForCapture(board, true, sq, ep.To) && !DoesWhiteEnPassantExposeKing(board, ep)) return true;
        }
    return false;
}

} // namespace

bool HasWhiteUnitSafeMove(TChessboard& board, int field)
{
    if (field < 0 || field > 63) return false;
    const u8 code = board.Fields[field];
    if (!IsWhiteFigure(code)) return false;
    switch (FigureType(code)) {
    case FT_PAWN: return PawnHasSafeMove(board, field);
    case FT_KNIGHT: return KnightHasSafeMove(board, field);
    case FT_BISHOP:
    case FT_ROOK:
    case FT_QUEEN: return SliderHasSafeMove(board, field, code);
    default: return false;
    }
}
