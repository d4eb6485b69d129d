// Last-move, recapture and material tests.
#include "search/boardmeasures/LastMoveRecaptureTests.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

// Gives -1 when there is no ply stack or no root board, so callers must test for a negative value
// before comparing squares.
int RootBlackKingField(const TChessboard& board)
{
    const TChessboard* root = board.PlyStack ? board.PlyStack->SearchState.Data.RootBoard : nullptr;
    return root ? root->BlackKingSquare() : -1;
}

// Entries below 64 only; the first of equal values; 99 when none.
int CheapestUnmarked(const TChessboard& b, const u8* list, int n, int* square = nullptr)
{
    // Entries of 64 and more carry a mark on top of the square and are skipped. A list with
    // nothing but marked entries therefore gives 99 although it is not empty, and `square` is then
    // left untouched.
    int best = 99;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64 && FigureValue(b.Fields[list[i]]) < best) {
            best = FigureValue(b.Fields[list[i]]);
            if (square) *square = list[i];
        }
    return best;
}

} // namespace

bool DoesLastMoveUndoOwnPreviousMove(const TChessboard& board)
{
    // Two boards up is the same side's previous move. A figure that went a1-a2 and now a2-a1 has
    // From and To exchanged; only the squares are compared, not the figure.
    if (!board.Parent || !board.Parent->Parent) return false;
    const TChessboard& g = *board.Parent->Parent;
    return board.LastMove.From == g.LastMove.To && board.LastMove.To == g.LastMove.From;
}

bool DoesLastMoveTouchRootBlackKingField(const TChessboard& board)
{
    const int k = RootBlackKingField(board);
    return k >= 0 && (board.LastMove.From == k || board.LastMove.To == k);
}

bool DoesLastMoveEndOnRootBlackKingField(const TChessboard& board)
{
    const int k = RootBlackKingField(board);
    return k >= 0 && board.LastMove.To == k;
}

bool CanWhiteRecaptureWithLikeFigure(const TChessboard& board)
{
    if (board.WhiteKingChecker >= 0 || !board.Parent) return false;
    const int t = board.LastMove.To;
    const TChessboard& parent = *board.Parent;
    // The taken figure is gone from this board, so it has to be read from the parent.
    const u8 taken = parent.Fields[t];
    if (!IsWhiteFigure(taken)) return false;
    if (!IsWhiteFigureNearBlackKing(parent, SquareFile(t), SquareRank(t))) return false;
    u8 list[40];
    const u8 n = ListWhiteFiguresAttackingFieldSafeFromRecapture(board, SquareFile(t), SquareRank(t), list);
    const u8 k = FigureType(taken);
    for (int i = 0; i < n; ++i) {
        const int sq = list[i] & 63;
        const u8 code = board.Fields[sq];
        const u8 a = FigureType(code);
        // A pawn on rank 6 promotes by capturing on the last rank, so it can replace a taken
        // figure of any kind.
        if (a == FT_PAWN && SquareRank(sq) == 6) return true;
        // The bit tests let a stronger figure stand in: a queen has the bishop and the rook bit
        // and so replaces either. Queens and knights need the same kind.
        switch (k) {
        case FT_PAWN: if (a == FT_PAWN || (a & FT_BISHOP)) return true; break;
        case FT_BISHOP: if (a != FT_KING && (a & FT_BISHOP)) return true; break;
        case FT_ROOK: if (a != FT_KING && (a & FT_ROOK)) return true; break;
        case FT_QUEEN: if (a == FT_QUEEN) return true; break;
        case FT_KNIGHT: if (a == FT_KNIGHT) return true; break;
        default: break;
        }
    }
    return false;
}

bool CannotWhiteRecaptureOnTakenPinnedFigure(const TChessboard& board)
{
    if (board.PlyStack && board.PlyStack->SearchState.Data.PromotedFiguresStrict) return true;
    const int t = board.LastMove.To, tf = SquareFile(t), tr = SquareRank(t);
    // The pin is looked up in the parent, where the figure still stood. Without a parent or a pin
    // the answer is true, so true does not by itself mean that a pinned figure was taken.
    if (!board.Parent || !board.Parent->IsWhiteFigureFrozenByPin(tf, tr)) return true;
    u8 list[40];
    const u8 n = board.ListWhiteFiguresAttackingField(tf, tr, list);
    if (n == 0) return true;
    // Two attackers, or one that is not the king, count as a recapture. The king alone may take
    // only when Black does not cover the square.
    if (n >= 2 || board.Fields[list[0] & 63] != WKING) return false;
    return board.IsFieldAttackedByBlack(tf, tr);
}

bool CanWhiteCaptureCheckingFigure(TChessboard& board)
{
    const i8 checker = board.WhiteKingChecker;
    // Rejects no check (-1), a double check (64) and a discovered check, where the checker is not
    // the figure that just moved.
    if (checker < 0 || checker >= 64 || checker != board.LastMove.To) return false;
    const int cf = SquareFile(checker), cr = SquareRank(checker);
    if (KingDistance(board.WhiteKingFile, board.WhiteKingRank, cf, cr) == 1) {
        // The king is lifted on a copy so that it does not shield the checker's square from a
        // black line figure behind it.
        TChessboard lifted = board;
        lifted.Fields[board.WhiteKingSquare()] = EMPTY;
        if (!lifted.IsFieldAttackedByBlack(cf, cr)) return true;
    }
    u8 found;
    return board.FindWhiteAttackerOfFieldExceptKing(cf, cr, &found);
}

bool MatchesQueenPawnCornerPattern(const TChessboard& board)
{
    auto at = [&](const char* s) { return board.Fields[MakeSquare(s[0] - 'a', s[1] - '1')]; };
    // The black king is left out on purpose: from h7 it touches g7 itself, so counting it would
    // make this test fail in every such position. The second pattern is the same one mirrored to
    // the a-file.
    auto safe = [&](const char* s) { return !board.IsFieldAttackedByBlackExceptKing(s[0] - 'a', s[1] - '1'); };
    auto kingNear = [&](const char* s) { return KingDistance(board.WhiteKingFile, board.WhiteKingRank, s[0] - 'a', s[1] - '1') <= 2; };
    if (at("h7") == BKING && at("f7") == WQUEEN && at("g7") == WPAWN && kingNear("g6") && at("g8") == EMPTY && safe("f7") && safe("g7"))
        return true;
    return at("a7") == BKING && at("c7") == WQUEEN && at("b7") == WPAWN && kingNear("b6") && at("b8") == EMPTY && safe("c7") && safe("b7");
}

bool HasBlackQueenGivenRepeatedChecks(const TChessboard& board, int checks)
{
    if (board.WhiteKingChecker < 0) return false;
    const TChessboard* b = &board;
    // The check on the board itself counts as the first, so each round proves one earlier check,
    // two boards further up. With checks = 3 the loop runs twice; with checks = 1 it does not run
    // and the queen is not looked at.
    for (int i = 0; i < checks - 1; ++i) {
        if (b->Fields[b->LastMove.To] != BQUEEN) return false;
        const TChessboard* g = b->Parent ? b->Parent->Parent : nullptr;
        if (!g || !g->Parent) return false;
        if (g->WhiteKingChecker < 0) return false;
        // The earlier checker must have stood where the queen has just come from, which ties both
        // checks to one figure. A double check (64) names no square and is let through.
        if (g->WhiteKingChecker != 64 && g->WhiteKingChecker != b->LastMove.From) return false;
        b = g;
    }
    return true;
}

bool CanWhiteWinLastMovedFigure(const TChessboard& board)
{
    const int t = board.LastMove.To, tf = SquareFile(t), tr = SquareRank(t);
    if (IsFieldAttackedByFreeWhitePawn(board, tf, tr)) return true;
    u8 white[40];
    const u8 nw = board.ListWhiteFiguresAttackingField(tf, tr, white);
    if (nw == 0) return false;
    const int cheapestWhite = CheapestUnmarked(board, white, nw);
    // This must come before the test for no black defenders, which would otherwise answer true
    // although every white attacker is marked.
    if (cheapestWhite == 99) return false;
    if (cheapestWhite < 9) return true;
    u8 black[40];
    const u8 nb = ListBlackFiguresAttackingFieldWithXRayMarkPinned(board, tf, tr, black);
    if (nb == 0) return true;
    const int cheapestBlack = CheapestUnmarked(board, black, nb);
    // From here the cheapest white attacker is worth 9 or more. If all defenders are marked, a
    // value of 9 is enough; an unmarked defender below 10 refutes the capture; otherwise the plain
    // counts decide, marked entries included, so 2 against 1 wins.
    if (cheapestBlack == 99) return cheapestWhite < 10;
    if (cheapestBlack < 10) return false;
    return nw > nb;
}

u8 HasBlackFigureOtherThanFreshPromotion(const TChessboard& board)
{
    const int m = board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights;
    if (m == 0) return 0;
    if (m >= 2 || board.PliesLeft == board.RootPliesLeft) return 1;
    // Picks the board whose last move was Black's: with 3 plies left that is this board, with 4
    // its parent. At the root the line holds no such move, so the single figure has already been
    // counted as an old one above.
    const TChessboard* mover = (board.PliesLeft % 2 == 1) ? &board : board.Parent;
    if (!mover) return 1;
    return (mover->LastMove.Promotion & 31) == 0 ? 1 : 0;
}

bool IsBlackKingConfinedInQueenOrPawnEnding(const TChessboard& board)
{
    const int whiteOfficers = board.WhiteRooks + board.WhiteBishops + board.WhiteKnights;
    // White may have at most one officer fewer than Black has rooks and queens together: against a
    // queen and a rook, one officer besides the white queen.
    const bool queenCase = board.WhiteQueens == 1 && board.WhitePawns == 0 && whiteOfficers <= board.BlackRooks + board.BlackQueens - 1;
    const bool pawnCase = board.WhitePawns == 1 && board.WhiteQueens + whiteOfficers == 0;
    // Other material also gives true, as does a Black side without a queen or without a pawn. Only
    // false is a definite statement about the king.
    if (!queenCase && !pawnCase) return true;
    if (board.BlackQueens == 0 || board.BlackPawns == 0) return true;
    TChessboard lifted = board;
    // With the king lifted, squares behind it on a white line count as attacked too.
    lifted.Fields[board.BlackKingSquare()] = EMPTY;
    const int free = CountBlackKingFreeFields(lifted);
    const bool whiteChecked = board.WhiteKingChecker >= 0;
    // The more free fields, the stricter the demand: three or more fail, two need the kings within
    // distance 3 and White not in check, one needs only that White is not in check, and none
    // passes even in check.
    if (free >= 3) return false;
    if (free == 2) return KingDistance(board.WhiteKingFile, board.WhiteKingRank, board.BlackKingFile, board.BlackKingRank) <= 3 && !whiteChecked;
    if (free == 1) return !whiteChecked;
    return true;
}

bool HasUnstoppablePawnAfterSafeRecapture(const TChessboard& board, int field)
{
    const int blackOfficers = board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights;
    const int whiteOfficers = board.WhiteQueens + board.WhiteRooks + board.WhiteBishops + board.WhiteKnights;
    // The cheap material counts come first; the attack tests and the pawn loop run only when Black
    // has at most one officer and White has both an officer and a pawn.
    if (blackOfficers > 1 || whiteOfficers == 0 || board.WhitePawns == 0) return false;
    const int tf = SquareFile(field), tr = SquareRank(field);
    if (!IsFieldAttackedByWhite(board, tf, tr) || board.IsFieldAttackedByBlack(tf, tr)) return false;
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == WPAWN && IsWhitePawnUnstoppableWithOneOfficerLess(board, sq)) return true;
    return false;
}

u8 CountListedBlackRooksAndQueens(const TChessboard& board)
{
    if (!board.PlyStack) return 0;
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    // The count starts from the heavy figures kept only as a number, and the listed fields are
    // added: 1 hidden plus one listed field with a black rook gives 2.
    int count = d.UnblockHiddenHeavyCount;
    // The list has eight places, so the loop is capped there whatever the stored count says; the
    // test below 64 skips places filled with 255.
    for (int i = 0; i < d.UnblockCount && i < 8; ++i) {
        const u8 field = board.DontLetFigureUnblock[i];
        if (field < 64 && (board.Fields[field] & 0x88) == 0x88) ++count;
    }
    return (u8)count;
}
