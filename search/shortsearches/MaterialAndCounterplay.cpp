// Promotion gains and Black's move patterns of the counterplay test.
#include "search/shortsearches/MaterialAndCounterplay.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

// In check, the pawn's move is considered only if it captures the checker on its target; a
// negative checker means no check.
bool IsCheckedFromElsewhere(i8 checker, int target) { return checker >= 0 && checker != target; }

u8 LegalBlackMoves(const TChessboard& board, TMove* moves)
{
    const u8 n = GenerateBlackReplies(board, moves);
    return KeepLegalBlackMoves(board, moves, n);
}

} // namespace

TPromotionGain EvaluateWhitePawnPromotionGain(const TChessboard& board, int pf, int pr, int tf, int tr)
{
    const int pawn = MakeSquare(pf, pr), target = MakeSquare(tf, tr);
    if (IsCheckedFromElsewhere(board.WhiteKingChecker, target) || IsPinnedForCapture(board, true, pawn, target)) return {0, 0};
    TChessboard lifted = board;
    // The pawn leaves its square before attackers are sought, so a rook or queen behind it on the
    // file is seen to reach the promotion square.
    lifted.Fields[pawn] = EMPTY;
    u8 attacker = 0;
    const bool a = lifted.FindBlackAttackerOfFieldExceptKing(tf, tr, &attacker);
    const bool k = KingDistance(lifted.BlackKingFile, lifted.BlackKingRank, tf, tr) == 1;
    if (!a && (!k || IsFieldAttackedByWhite(lifted, tf, tr))) return {1, 8};
    u8 list[32];
    const int n = ListWhiteFiguresAttackingFieldExceptKing(lifted, tf, tr, list);
    const bool whiteKingNext = KingDistance(lifted.WhiteKingFile, lifted.WhiteKingRank, tf, tr) == 1;
    // Exactly one side of Black's defence, a figure or the king, can take. If White retakes a
    // figure, the pawn's 1 is deducted: a taker worth 5 yields 4.
    if (a != k) {
        if (n > 0 || whiteKingNext) return k ? TPromotionGain{1, 8} : TPromotionGain{1, (u8)(FigureValue(lifted.Fields[attacker & 63]) - 1)};
        return {0, 0};
    }
    if (n == 0) return {0, 0};
    // Both a black figure and the king cover the square, so White's retaking figure is lost too.
    // With a cheapest retaker of 3 against a taker of 5 the gain is 5 - 3 - 1 = 1. If no listed
    // square is valid, 99 remains and no gain results.
    int w = 99;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64) w = std::min(w, FigureValue(lifted.Fields[list[i]]));
    const int b = FigureValue(lifted.Fields[attacker & 63]);
    if (w < b) return {1, (u8)(b - w - 1)};
    return {0, 0};
}

TPromotionGain EvaluateBlackPawnPromotionGain(const TChessboard& board, int pf, int pr, int tf, int tr)
{
    const int pawn = MakeSquare(pf, pr), target = MakeSquare(tf, tr);
    if (IsCheckedFromElsewhere(board.BlackKingChecker, target) || IsPinnedForCapture(board, false, pawn, target)) return {0, 0};
    TChessboard lifted = board;
    lifted.Fields[pawn] = EMPTY;
    u8 taker = 0;
    // Any white figure that can take settles it, even if Black could retake; the king counts only
    // when Black leaves the square uncovered.
    if (lifted.FindWhiteAttackerOfFieldExceptKing(tf, tr, &taker)) return {0, 0};
    if (KingDistance(lifted.WhiteKingFile, lifted.WhiteKingRank, tf, tr) == 1 && !lifted.IsFieldAttackedByBlack(tf, tr)) return {0, 0};
    return {1, 8};
}

bool AreAllBlackMovesLooseHeavyFigureMoves(const TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = LegalBlackMoves(board, moves);
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        if (!IsBlackLineSlider(board.Fields[m.From])) return false;
        TChessboard emptied = board;
        // The mover is removed so that it does not count as covering its own destination.
        emptied.Fields[m.From] = EMPTY;
        const int tf = SquareFile(m.To), tr = SquareRank(m.To);
        if (emptied.IsFieldAttackedByBlackExceptKing(tf, tr)) return false;
        // The king was left out of the cover test above. Beside him, one white attacker is not
        // enough, since he could recapture; a second must back it up.
        if (KingDistance(board.BlackKingFile, board.BlackKingRank, tf, tr) <= 1) {
            u8 list[40];
            if (board.ListWhiteFiguresAttackingField(tf, tr, list) < 2) return false;
        }
    }
    return true;
}

bool AreAllBlackMovesPunishable(TChessboard& board)
{
    // Black's moves are played on the child slot: at no ply left that slot lies below the ply stack's first.
    if (!board.PlyStack || board.PliesLeft == 0) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = LegalBlackMoves(board, moves);
    for (int i = 0; i < n; ++i) {
        const u8 code = board.Fields[moves[i].From];
        // Every move reuses the same slot, so the child is valid only until the next copy.
        TChessboard& child = CopyIntoChildSlot(board);
        // The make-move call gets a copy, because moves[i] is read again afterwards.
        TMove m = moves[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return false;
        // The figure code was read before the move. A king move must allow mate at once, while a
        // rook or queen only has to stand where White can safely go.
        if (code == BKING) {
            if (!child.HasWhiteMateInOne()) return false;
        } else if (!IsBlackLineSlider(code) || !CanWhiteSafelyMoveToField(child, SquareFile(moves[i].To), SquareRank(moves[i].To))) {
            return false;
        }
    }
    return true;
}
