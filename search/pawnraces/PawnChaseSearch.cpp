// Pawn chase search.
#include "search/pawnraces/PawnChaseSearch.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardmeasures/CheckerQueries.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

// The chase plays its moves in the ply stack's slots: a board without a stack has none to copy into. A board
// with no ply left cannot move either: the move's copy would count its plies below zero (wrapped round to
// 65535), and the draw test that the move maker runs after a black move asks for White's mate in one there,
// whose trial lands past the end of the ply stack (a crash). A chase that would have to move from such a
// board (Black to move with no ply left, or the reply to White's move with one) wins no pawn.
bool CanMove(const TChessboard& board) { return board.PlyStack && board.PliesLeft > 0; }

bool IsAttackedByBlackWithout(const TChessboard& board, int lifted, int square)
{
    TChessboard trial = board;
    trial.Fields[lifted] = EMPTY;
    return trial.IsFieldAttackedByBlack(SquareFile(square), SquareRank(square));
}

// The final White node of a chase by a figure: does the figure on `chaser` take the pawn on `pawn` at once,
// safely? No move is made.
bool CanFigureTakeSafely(const TChessboard& board, int pawn, int chaser)
{
    const int pf = SquareFile(pawn), pr = SquareRank(pawn), tf = SquareFile(chaser), tr = SquareRank(chaser);
    if (board.IsFieldAttackedByBlackExceptKing(pf, pr)) return false;
    if (KingDistance(board.BlackKingFile, board.BlackKingRank, pf, pr) == 1) {
        u8 attackers[20];
        if (board.ListWhiteFiguresAttackingField(pf, pr, attackers) <= 1) return false;
    }
    const int df = pf - tf, dr = pr - tr;
    const u8 code = board.Fields[chaser];
    if (code == WKNIGHT) return AbsInt(df) * AbsInt(dr) == 2 && !board.IsWhiteFigureFrozenByPin(tf, tr);
    const bool diagonal = AbsInt(df) == AbsInt(dr), straight = df == 0 || dr == 0;
    bool fits = false;
    switch (code) {
    case WBISHOP: fits = diagonal; break;
    case WROOK: fits = straight; break;
    case WQUEEN: fits = diagonal || straight; break;
    default: return false;
    }
    if (!fits || !IsLineBetweenEmpty(board.Fields, tf, tr, pf, pr)) return false;
    const int kf = board.WhiteKingFile, kr = board.WhiteKingRank;
    if (tf != kf && tr != kr && AbsInt(tf - kf) != AbsInt(tr - kr)) return true;
    if ((tr - pr) * (tf - kf) == (tf - pf) * (tr - kr)) return true;
    return !board.IsPinnedToWhiteKing(tf, tr);
}

bool KingChase(TChessboard& board, int pawn, int chaser, int plies)
{
    const int d = KingDistance(pawn, chaser);
    if (d == 1) return !IsAttackedByBlackWithout(board, chaser, pawn);
    if (d != 2 || plies == 1 || !CanMove(board)) return false;
    TFieldList<23> common;
    CollectCommonNeighbourFields((i8)chaser, (i8)pawn, common);
    for (int i = 0; i < common.Count; ++i) {
        const u8 s = common.Fields[i];
        if (IsWhiteFigure(board.Fields[s]) || IsAttackedByBlackWithout(board, chaser, s)) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move{(u8)chaser, s, 0, 0};
        if (!child.MakeWhiteMove(&move)) continue;
        if (CanWhiteFigureWinBlackPawn(child, (u8)pawn, s, (i8)(plies - 1))) return true;
    }
    return false;
}

bool FigureChase(TChessboard& board, int pawn, int chaser, int plies)
{
    if (!CanMove(board)) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateWhiteReplies(board, moves);
    for (int i = 0; i < count; ++i) {
        if (moves[i].From != chaser) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        if (moves[i].To == pawn) {
            const int pf = SquareFile(pawn), pr = SquareRank(pawn);
            if (KingDistance(child.BlackKingFile, child.BlackKingRank, pf, pr) == 1 && !IsFieldAttackedByWhite(child, pf, pr)) continue;
            u8 taker = 0;
            if (child.FindBlackAttackerOfFieldExceptKing(pf, pr, &taker)) continue;
            return true;
        }
        // The child is a Black node: Black answers, then the final capture test follows the figure.
        if (CanWhiteFigureWinBlackPawn(child, (u8)pawn, moves[i].To, (i8)(plies - 1))) return true;
    }
    return false;
}

bool BlackNode(TChessboard& board, int pawn, int chaser, int plies)
{
    if (board.Fields[pawn] != BPAWN) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(board, moves);
    // Black with no move at all loses the pawn; only a move to be made needs a board that can move.
    if (count == 0) return true;
    if (!CanMove(board)) return false;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0 || moves[i].To == chaser || board.Fields[chaser] == EMPTY) return false;
        const int next = moves[i].From == pawn ? moves[i].To : pawn;
        if (!CanWhiteFigureWinBlackPawn(child, (u8)next, (u8)chaser, (i8)(plies - 1))) return false;
    }
    return true;
}

} // namespace

bool CanWhiteFigureWinBlackPawn(TChessboard& board, u8 pawn, u8 chaser, i8 plies)
{
    if (pawn > 63 || chaser > 63 || plies <= 0) return false;
    if (!board.IsWhiteToMove()) return BlackNode(board, pawn, chaser, plies);
    const u8 code = board.Fields[chaser];
    if (code == WKING) return KingChase(board, pawn, chaser, plies);
    if (code != WBISHOP && code != WROOK && code != WQUEEN && code != WKNIGHT) return false;
    return plies == 1 ? CanFigureTakeSafely(board, pawn, chaser) : FigureChase(board, pawn, chaser, plies);
}

bool CanWhiteWinBothBlackPawns(TChessboard& board, const TFieldList<23>& pawns)
{
    if (pawns.Count < 2) return false;
    int held = 0;
    for (int i = 0; i < pawns.Count; ++i) held += pawns.Fields[i] < 64 && board.Fields[pawns.Fields[i]] == BPAWN;
    if (held != 2) return false;
    int figure = -1;
    if (!board.FigureFieldsValid) figure = FindFirstWhiteFigureSquare(board);
    else if (board.WhiteQueens) figure = board.WhiteQueenField;
    else if (board.WhiteRooks) figure = board.WhiteRookFields[0];
    else if (board.WhiteBishops) figure = board.WhiteBishopFields[0];
    else if (board.WhiteKnights) figure = board.WhiteKnightFields[0];
    if (figure < 0 || figure > 63) return false;
    const i8 plies = (i8)((board.PliesLeft & 1) | 2);
    const u8 king = board.WhiteKingSquare();
    bool kingFree = true, figureHasOne = false;
    for (int i = 0; i < pawns.Count; ++i) {
        const u8 q = pawns.Fields[i];
        if (q > 63 || board.Fields[q] != BPAWN) continue;
        if (kingFree && KingDistance(q, king) <= 2 && CanWhiteFigureWinBlackPawn(board, q, king, plies)) {
            kingFree = false;
            continue;
        }
        if (figureHasOne || !CanWhiteFigureWinBlackPawn(board, q, (u8)figure, plies)) return false;
        figureHasOne = true;
    }
    return true;
}

void ListBlackPawnsToChase(const TChessboard& board, const TFieldList<23>& listed, TFieldList<23>& out)
{
    for (int i = 0; i < listed.Count; ++i)
        if (listed.Fields[i] < 64 && board.Fields[listed.Fields[i]] == BPAWN) out.AddUnique(listed.Fields[i]);
    for (int sq = 0; sq < 64; ++sq) {
        if (board.Fields[sq] != BPAWN || listed.Contains((u8)sq)) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        bool passed = true;
        for (int x = f - 1; x <= f + 1 && passed; ++x)
            for (int y = 0; y < r && passed; ++y)
                if (x >= 0 && x < 8 && board.Fields[MakeSquare(x, y)] == WPAWN) passed = false;
        if (passed) out.AddUnique((u8)sq);
    }
}
