// Promotion answers to black replies.
#include "search/pawnraces/PromotionAnswers.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/shortsearches/AttackerFinders.h"
#include "search/boardfacts/BlackPawnTargets.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardtests/CheckGiving.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardtests/EvaluatorBoardTests.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardfacts/StaticExchange.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

bool IsWhiteOfficer(u8 code) { return code == WBISHOP || code == WROOK || code == WQUEEN || code == WKNIGHT; }
bool IsBlackOfficer(u8 code) { return code == BBISHOP || code == BROOK || code == BQUEEN || code == BKNIGHT; }
bool CanMove(const TChessboard& b) { return b.PlyStack && b.PliesLeft > 0; }

// A rook or queen move between `file` and the black king (applied by hand) makes the white pawn on
// `pawn` a free runner.
bool DoesLineMoveFreePawn(const TChessboard& child, int file, int pawn)
{
    TMove lines[MaxMovesPerPosition];
    const u8 n = ListSafeWhiteHeavyMovesBetweenFiles(child, (u8)file, lines);
    for (int i = 0; i < n; ++i) {
        TChessboard trial = child;
        const u8 code = trial.Fields[lines[i].From];
        RemoveFigure(trial, lines[i].From);
        if (trial.Fields[lines[i].To] != EMPTY) RemoveFigure(trial, lines[i].To);
        trial.PutFigure(lines[i].To, code);
        if (IsWhitePawnFreeRunner(trial, SquareFile(pawn), SquareRank(pawn))) return true;
    }
    return false;
}

// The first figure below `square` on its file, down to the second rank, is a white pawn: its square, else -1.
int WhitePawnBelow(const TChessboard& board, int square)
{
    const int f = SquareFile(square);
    for (int r = SquareRank(square) - 1; r >= 1; --r) {
        const u8 code = board.Fields[MakeSquare(f, r)];
        if (code == EMPTY) continue;
        return code == WPAWN ? MakeSquare(f, r) : -1;
    }
    return -1;
}

// With the white pawn lifted (on `lifted`), Black can take nothing on the square: the black king is not
// next to it or White covers it, and no other black figure takes there.
bool IsSafeForPawn(const TChessboard& lifted, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (KingDistance(lifted.BlackKingFile, lifted.BlackKingRank, f, r) == 1 && !IsFieldAttackedByWhite(lifted, f, r)) return false;
    u8 taker = 0;
    return !lifted.FindBlackAttackerOfFieldExceptKing(f, r, &taker);
}

bool IsPinFree(const TChessboard& board, int pawn, int to) { return MayFigureLeaveForPinLine(board, true, pawn, to); }

TChessboard Lifted(const TChessboard& board, int square)
{
    TChessboard lifted = board;
    lifted.Fields[square] = EMPTY;
    return lifted;
}

bool SeventhRankAnswers(const TChessboard& c)
{
    for (int p = 48; p < 64; ++p) {
        if (c.Fields[p] != WPAWN) continue;
        const int pf = SquareFile(p), pr = SquareRank(p);
        const TChessboard lifted = Lifted(c, p);
        if (c.WhiteKingChecker >= 0) {
            const int checker = c.WhiteKingChecker;
            if (checker == DoubleCheck || checker < 0) continue;
            const bool reach = (checker == p + 7 && pf > 0) || (checker == p + 9 && pf < 7);
            if (reach && SquareRank(checker) == 7 && IsSafeForPawn(lifted, checker) && IsPinFree(c, p, checker)) return true;
            continue;
        }
        if (pr + 1 > 7) continue;
        const int ahead = p + 8;
        if (c.Fields[ahead] == EMPTY && IsSafeForPawn(lifted, ahead) && IsPinFree(c, p, ahead)) return true;
        for (int side : {-1, 1}) {
            const int cf = pf + side;
            if (cf < 0 || cf > 7 || !IsBlackFigure(c.Fields[MakeSquare(cf, pr + 1)])) continue;
            const int target = MakeSquare(cf, pr + 1);
            if (IsSafeForPawn(lifted, target)) {
                if (IsPinFree(c, p, target)) return true;
                continue;
            }
            if (!IsFieldAttackedByFreeWhitePawn(lifted, cf, pr + 1)) continue;
            TChessboard both = lifted;
            const int second = pf + 2 * side;
            if (second >= 0 && second < 8 && both.Fields[MakeSquare(second, pr)] == WPAWN) both.Fields[MakeSquare(second, pr)] = EMPTY;
            u8 list[20];
            if (both.ListBlackFiguresAttackingField(cf, pr + 1, list) < 2) return true;
        }
    }
    return false;
}

bool SixthRankAnswers(TChessboard& c)
{
    for (int p = 40; p < 48 && c.PliesLeft > 1; ++p) {
        if (c.Fields[p] != WPAWN) continue;
        const int pf = SquareFile(p), pr = SquareRank(p);
        if (c.BlackKingRank == 7 && AbsInt(c.BlackKingFile - pf) == 1) {
            const TChessboard lifted = Lifted(c, p);
            u8 guard = 0;
            if (IsFieldAttackedByWhite(lifted, pf, pr + 1) && IsFieldAttackedByWhite(lifted, pf, pr + 2) && IsPinFree(c, p, p + 8) &&
                !FindBlackAttackerOfFieldExceptKingMarkPinned(lifted, pf, pr + 1, &guard) &&
                !FindBlackAttackerOfFieldExceptKingMarkPinned(lifted, pf, pr + 2, &guard))
                return true;
        }
        int targets[3], n = 0;
        for (int side : {-1, 1}) {
            const int tf = pf + side;
            if (tf >= 0 && tf < 8 && IsBlackFigure(c.Fields[MakeSquare(tf, pr + 1)]) && c.Fields[MakeSquare(tf, 7)] == EMPTY)
                targets[n++] = MakeSquare(tf, 7);
        }
        if (c.Fields[p + 8] == EMPTY && c.Fields[MakeSquare(pf, 7)] == EMPTY) targets[n++] = MakeSquare(pf, 7);
        for (int i = 0; i < n; ++i) {
            const int t = targets[i], m = t - 8;
            if (c.IsFieldAttackedByBlack(SquareFile(m), SquareRank(m))) continue;
            TChessboard& child = CopyIntoChildSlot(c);
            TMove move{(u8)p, (u8)m, 0, 0};
            if (!child.MakeWhiteMove(&move)) continue;
            if (!child.IsFieldAttackedByBlack(SquareFile(t), SquareRank(t)) &&
                !HasBlackLegalMoveWithOtherFigure(child, SquareFile(t), SquareRank(t)) && !CanBlackGiveCheck(child))
                return true;
        }
    }
    return false;
}

} // namespace

bool AreBlackRepliesAnsweredByPawnPlay(TChessboard& board)
{
    if (!CanMove(board) || board.IsWhiteToMove()) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(board, moves);
    bool any = false;
    const int lastTo = board.LastMove.To;
    const bool tookPawn = board.Parent && lastTo < 64 && board.Parent->Fields[lastTo] == BPAWN;
    for (int i = 0; i < count; ++i) {
        const u8 taken = board.Fields[moves[i].To];
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return false;
        any = true;
        if (IsWhiteOfficer(taken)) return false;
        // Only a reply of a bishop, rook, queen or knight is answered by winning the moved figure back; a
        // pawn that promotes is a pawn move, and its new figure is answered by the pawn play below or not at all.
        if (IsBlackOfficer(board.Fields[moves[i].From]) && StaticExchangeOfLastBlackMove(child)) continue;
        if (HasWhitePawnInReachOfPromotion(child)) continue;
        if (child.PliesLeft < 3 || !tookPawn) return false;
        // The pawn below the reply's to field is looked for on the board before the reply; the king's file is
        // the one after it (a king reply moves it), the same king the line moves below must pass in front of.
        const int pawn = WhitePawnBelow(board, moves[i].To);
        if (pawn < 0 || AbsInt(SquareFile(lastTo) - child.BlackKingFile) < 2) return false;
        if (DoesLineMoveFreePawn(child, SquareFile(lastTo), pawn)) return true;
    }
    return any || board.BlackKingChecker >= 0;
}

bool IsPawnCaptureAnsweredByPromotion(TChessboard& board, i8 field)
{
    if (!CanMove(board) || board.IsWhiteToMove() || field < 0 || field > 63) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(board, moves);
    for (int i = 0; i < count; ++i) {
        if (moves[i].To != field) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return false;
        if (SeventhRankAnswers(child)) continue;
        if (child.WhiteKingChecker >= 0) {
            if (HasRunningWhitePawnOnSeventhRank(child)) continue;
        } else if (SixthRankAnswers(child)) {
            continue;
        }
        if (!HasWhitePawnInReachOfPromotion(child)) return false;
    }
    return true;
}
