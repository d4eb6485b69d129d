#include "search/quickmates/FiguresWithSafeMoves.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/FieldPawnQueries.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/BlackEnPassantReply.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/PassProbes.h"
#include "search/quickmates/SafeMoveExceptions.h"
#include "search/boardfacts/StaticExchange.h"
#include "search/boardfacts/UnblockListTests.h"
#include "search/shortsearches/FullMoveLists.h"

namespace {

// A black pass on the child slot, made also while Black is in check.
TChessboard& MakeBlackPassChildInCheck(TChessboard& board)
{
    TChessboard& child = CopyIntoChildSlot(board);
    --child.PliesLeft;
    child.LastMove.From = child.LastMove.To = child.BlackKingSquare();
    child.LastMove.Promotion = 0;
    if (child.PliesLeft < PlyStackSlots) child.PlyStack->SearchState.Data.PerPlyWord[child.PliesLeft] = 0;
    child.WhiteKingChecker = -1;
    return child;
}

// The checker of the side that passed while in check, seen from the board after the pass; -1 when
// the last move was no such pass (a double check has no single checker either).
int CheckerAfterPassInCheck(const TChessboard& b, bool blackCounter)
{
    if (b.LastMove.From != b.LastMove.To || !b.Parent) return -1;
    const int checker = blackCounter ? b.Parent->WhiteKingChecker : b.Parent->BlackKingChecker;
    return checker >= 0 && checker != DoubleCheck ? checker : (checker == DoubleCheck ? 64 : -1);
}

bool InPassCheckState(const TChessboard& b, bool blackCounter)
{
    return b.LastMove.From == b.LastMove.To && b.Parent && (blackCounter ? b.Parent->WhiteKingChecker : b.Parent->BlackKingChecker) >= 0;
}

bool IsPawnCaptureMove(const TChessboard& b, const TMove& m)
{
    return b.Fields[m.To] != EMPTY || SquareFile(m.From) != SquareFile(m.To);
}

// Black's moves of the figure, pawns' quiet moves dropped when asked, legality-filtered: any left.
bool HasLegalBlackMove(const TChessboard& b, int square, bool pawnCapturesOnly)
{
    TMove moves[MaxMovesPerPosition];
    u8 n = GenerateBlackFigureMoves(b, square, moves);
    if (pawnCapturesOnly && b.Fields[square] == BPAWN) {
        u8 kept = 0;
        for (int i = 0; i < n; ++i)
            if (IsPawnCaptureMove(b, moves[i])) moves[kept++] = moves[i];
        n = kept;
    }
    return KeepLegalBlackMoves(b, moves, n) > 0;
}

struct TSafeRules {
    bool ExchangeTest;
    bool PushTest;
};

bool IsWeakPush(const TChessboard& before, const TChessboard& after, const TMove& m)
{
    if (before.Fields[m.From] != BPAWN || SquareFile(m.From) != SquareFile(m.To) || before.Fields[m.To] != EMPTY) return false;
    const int f = SquareFile(m.To), r = SquareRank(m.To);
    if (!IsFieldAttackedByFreeWhitePawn(before, f, r)) return false;
    u8 list[16];
    if (ListWhiteFiguresAttackingFieldWithXRay(after, f, r, list) < 2) return false;
    return !after.IsFieldAttackedByBlackExceptKing(f, r);
}

bool HasSafeBlackMove(TChessboard& b, int square, bool capturesOnly, TSafeRules rules)
{
    // A child needs a ply left for White's mate test: with fewer the ply count would run below zero and the
    // child's slot would lie outside the ply stack.
    if (!b.PlyStack || b.PliesLeft < 2) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateBlackFigureMoves(b, square, moves);
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        if (capturesOnly && !(b.Fields[m.To] != EMPTY || (b.Fields[square] == BPAWN && SquareFile(m.From) != SquareFile(m.To)))) continue;
        TChessboard& child = CopyIntoChildSlot(b);
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return true;
        if (IsLastMovedFigureHanging(child) || IsBlackQueenOnLastMoveDiagonal(child)) continue;
        if (rules.ExchangeTest && StaticExchangeOfLastBlackMove(child)) continue;
        if (child.HasWhiteMateInOne()) continue;
        if (rules.PushTest && IsWeakPush(b, child, moves[i])) continue;
        return true;
    }
    return false;
}

enum class ERule { Safe, SafePush, SafeNoExchange, Legal, Exceptions };

bool Qualifies(TChessboard& b, int square, ERule rule, bool pawnCapturesOnly)
{
    const bool captures = pawnCapturesOnly && b.Fields[square] == BPAWN;
    switch (rule) {
    case ERule::Safe: return HasBlackFigureSafeMove(b, square, captures);
    case ERule::SafePush: return HasBlackFigureSafeMoveWithPushTest(b, square, captures);
    case ERule::SafeNoExchange: return HasBlackFigureSafeMoveNoExchangeTest(b, square, captures);
    case ERule::Exceptions: return HasBlackFigureSafeMoveWithExceptions(b, square, captures);
    case ERule::Legal: return HasLegalBlackMove(b, square, pawnCapturesOnly);
    }
    return false;
}

struct TBlackCounter {
    ERule Normal;
    bool PawnCapturesOnly;
    bool KingToo;
    bool StopAtFirst;
};

// The board the black counters look at: the board itself with Black to move, else a white pass.
TChessboard* BlackToMoveView(TChessboard& b)
{
    if (!b.PlyStack) return nullptr;
    if (!b.IsWhiteToMove()) return &b;
    return &MakeWhitePassChild(b);
}

u8 RunBlackCounter(TChessboard& board, TFieldList<23>* list, TBlackCounter c)
{
    TChessboard* view = BlackToMoveView(board);
    if (!view) return 0;
    TChessboard& b = *view;
    const bool passInCheck = InPassCheckState(b, true);
    const int checker = CheckerAfterPassInCheck(b, true);
    u8 count = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (!IsBlackFigure(code) || (code == BKING && !c.KingToo)) continue;
        bool counts;
        if (passInCheck) {
            // The checker could take the king; the rest only need a legal move.
            counts = sq == checker || HasLegalBlackMove(b, sq, c.PawnCapturesOnly);
        } else {
            counts = Qualifies(b, sq, c.Normal, c.PawnCapturesOnly);
        }
        if (!counts) continue;
        if (c.StopAtFirst) return 1;
        ++count;
        if (list) list->AddUnique((u8)sq);
    }
    return count;
}

// --- white counters ---

// A white pawn's step that ends right below a black pawn (the blocker): kept when White can win the
// blocker (no free black pawn defends it from two ranks ahead, no black bishop beside it, and White
// attacks it), or when the pawn keeps a black figure to take diagonally in front.
bool IsRammedPawnMoveKept(const TChessboard& b, const TMove& m)
{
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    bool defended = false;
    if (b.BlackPawns > 0 && tr < 5)
        for (int side : {-1, 1}) {
            const int df = tf + side;
            if (IsOnBoard(df, tr + 2) && b.Fields[MakeSquare(df, tr + 2)] == BPAWN &&
                !IsPinnedForCapture(b, false, MakeSquare(df, tr + 2), MakeSquare(tf, tr + 1)))
                defended = true;
        }
    if (!defended && !HasBlackBishopOnDiagonalNeighbour(b, tf, tr + 1) && IsFieldAttackedByWhite(b, tf, tr + 1)) return true;
    for (int side : {-1, 1})
        if (IsOnBoard(tf + side, tr + 1) && IsBlackFigure(b.Fields[MakeSquare(tf + side, tr + 1)])) return true;
    return false;
}

bool IsSafeWhiteMove(TChessboard& w, const TMove& move, bool hadFlight)
{
    TChessboard& child = CopyIntoChildSlot(w);
    TMove m = move;
    if (!child.MakeWhiteMove(&m)) return false;
    if (!hadFlight && BlackKingHasFlightSquare(child, child.BlackKingFile, child.BlackKingRank)) return false;
    if (StaticExchangeOfLastMove(child)) return false;
    if (child.Fields[move.To] == WPAWN && CanBlackTakeEnPassantSafely(child)) return false;
    return true;
}

bool IsDroppedUnblockingMove(const TChessboard& w, const TMove& m)
{
    if (!(w.Heur & SH_DONTLETFIGUREUNBLOCK)) return false;
    bool listed = false;
    for (u8 s : w.DontLetFigureUnblock) listed |= s == m.To;
    if (!listed) return false;
    const int f = SquareFile(m.To), r = SquareRank(m.To);
    return !w.CanBlackPieceMove(f, r) && w.IsFieldAttackedByBlackExceptKing(f, r);
}

bool IsSkippedBehindBlackPawn(const TChessboard& w, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (r >= 6 || w.Fields[MakeSquare(f, r + 1)] != BPAWN || !w.PlyStack) return false;
    return w.PlyStack->SearchState.Data.UnblockCount > 0 && IsFieldNextToListedFigure(w, MakeSquare(f, r + 1));
}

// fullRules: the single-move unblock rule and the rammed-pawn rule of the counter with pawns. plainLegal
// (after Black's pass made in check): a move that passes those rules counts when it is legal, without the
// safe-move test.
bool WhiteFigureCounts(TChessboard& w, int square, bool fullRules, bool hadFlight, bool plainLegal)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = w.GenerateWhiteFigureMoves(square, moves);
    if (fullRules && n == 1 && IsDroppedUnblockingMove(w, moves[0])) return false;
    TMove kept[MaxMovesPerPosition];
    u8 k = 0;
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        if (fullRules && w.Fields[square] == WPAWN && m.PromotionType() == 0 && SquareRank(m.To) < 7 &&
            w.Fields[m.To + 8] == BPAWN && !IsRammedPawnMoveKept(w, m))
            continue;
        if (plainLegal) kept[k++] = m;
        else if (IsSafeWhiteMove(w, m, hadFlight)) return true;
    }
    return plainLegal && KeepLegalWhiteMoves(w, kept, k) > 0;
}

TChessboard* WhiteToMoveView(TChessboard& b)
{
    if (!b.PlyStack) return nullptr;
    if (b.IsWhiteToMove()) return &b;
    // Black's pass and White's move after it need two plies; with fewer the pass's slot would lie outside the
    // ply stack.
    if (b.PliesLeft < 2) return nullptr;
    return &MakeBlackPassChildInCheck(b);
}

u8 RunWhiteCounter(TChessboard& board, TFieldList<64>* list, bool pawnsToo)
{
    TChessboard* view = WhiteToMoveView(board);
    if (!view) return 0;
    TChessboard& w = *view;
    // Each trial move needs a ply: at none it would count the plies below zero.
    if (w.PliesLeft < 1) return 0;
    const bool passInCheck = InPassCheckState(w, false);
    const int checker = CheckerAfterPassInCheck(w, false);
    const bool hadFlight = BlackKingHasFlightSquare(w, w.BlackKingFile, w.BlackKingRank);
    u8 count = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = w.Fields[sq];
        if (!IsWhiteFigure(code) || (code == WPAWN && !pawnsToo)) continue;
        if (pawnsToo && IsSkippedBehindBlackPawn(w, sq)) continue;
        // After a pass made in check the checker counts at once; every other figure still goes through the
        // counter's own rules (the single-move unblock rule and the rammed pawn) and then needs only a legal
        // move in place of a safe one: the plain legal test stands in for the safe-move test alone.
        const bool counts = (passInCheck && sq == checker) || WhiteFigureCounts(w, sq, pawnsToo, hadFlight, passInCheck);
        if (!counts) continue;
        ++count;
        if (list) list->AddUnique((u8)sq);
    }
    return count;
}

}  // namespace

bool HasBlackFigureSafeMove(TChessboard& b, int square, bool capturesOnly) { return HasSafeBlackMove(b, square, capturesOnly, {true, false}); }

bool HasBlackFigureSafeMoveWithPushTest(TChessboard& b, int square, bool capturesOnly)
{
    return HasSafeBlackMove(b, square, capturesOnly, {true, true});
}

bool HasBlackFigureSafeMoveNoExchangeTest(TChessboard& b, int square, bool capturesOnly)
{
    return HasSafeBlackMove(b, square, capturesOnly, {false, true});
}

bool HasBlackOtherFigureSafeMove(TChessboard& b) { return RunBlackCounter(b, nullptr, {ERule::Safe, false, false, true}) > 0; }

u8 CollectBlackFiguresWithSafeMove(TChessboard& b, TFieldList<23>* list) { return RunBlackCounter(b, list, {ERule::SafePush, true, true, false}); }

u8 CollectBlackFiguresWithSafeMoveNoExchange(TChessboard& b, TFieldList<23>* list)
{
    return RunBlackCounter(b, list, {ERule::SafeNoExchange, false, true, false});
}

u8 CollectBlackFiguresWithMoveOrPawnCapture(TChessboard& b, TFieldList<23>* list) { return RunBlackCounter(b, list, {ERule::Legal, true, true, false}); }

u8 CountBlackFiguresWithMoveOrPawnCapture(TChessboard& b) { return RunBlackCounter(b, nullptr, {ERule::Legal, true, true, false}); }

u8 CountBlackFiguresWithSafeMoveWithExceptions(TChessboard& b) { return RunBlackCounter(b, nullptr, {ERule::Exceptions, true, true, false}); }

u8 GetMinBlackSafeFiguresAfterWhiteMove(TChessboard& b)
{
    const u8 start = (u8)(b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights + 1);
    // White's trial move needs a ply: at none it would count the plies below zero. The counters on the child
    // guard their own Black moves (at no ply left they count no safe move).
    if (!b.PlyStack || !b.IsWhiteToMove() || b.PliesLeft < 1) return start;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    u8 best = start;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m) || child.BlackKingChecker >= 0) continue;
        const u8 safe = CountBlackFiguresWithSafeMoveWithExceptions(child);
        if (safe == 0) {
            // A stalemating move is no way to take Black's moves away.
            TMove replies[MaxMovesPerPosition];
            if (KeepLegalBlackMoves(child, replies, GenerateFullBlackMoveList(child, replies)) == 0) continue;
        }
        if (safe < best) best = safe;
    }
    return best;
}

u8 CollectWhiteFiguresWithSafeMove(TChessboard& b, TFieldList<64>* list) { return RunWhiteCounter(b, list, true); }

u8 CollectWhiteNonPawnFiguresWithSafeMove(TChessboard& b, TFieldList<64>* list) { return RunWhiteCounter(b, list, false); }

u8 CollectWhiteNonPawnFiguresWithSafeMoveEvadingCheck(TChessboard& b, TFieldList<64>* list)
{
    if (!b.PlyStack || !b.IsWhiteToMove() || b.WhiteKingChecker < 0) return CollectWhiteNonPawnFiguresWithSafeMove(b, list);
    TMove moves[MaxMovesPerPosition];
    const int king = b.WhiteKingSquare();
    const u8 legal = KeepLegalWhiteMoves(b, moves, b.GenerateWhiteFigureMoves(king, moves));
    if (legal == 0) return 0;
    for (int i = 0; i < legal; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        const u8 count = CollectWhiteNonPawnFiguresWithSafeMove(child, list);
        if (list) {
            // The king counts where it stands now on the board asked about: its new square leaves the list
            // (an entry an earlier call left there too), its old one joins it.
            int kept = 0;
            for (int k = 0; k < list->Count; ++k)
                if (list->Fields[k] != moves[i].To) list->Fields[kept++] = list->Fields[k];
            list->Count = (u8)kept;
            list->AddUnique((u8)king);
        }
        return count;
    }
    return CollectWhiteNonPawnFiguresWithSafeMove(b, list);
}

void CollectKingNeighbourFieldsOnSecondLine(int square, TFieldList<23>& list)
{
    const int kf = SquareFile(square), kr = SquareRank(square);
    for (int f = kf - 1; f <= kf + 1; ++f)
        for (int r = kr - 1; r <= kr + 1; ++r) {
            if ((f == kf && r == kr) || !IsOnBoard(f, r)) continue;
            const bool fileLine = (f == 1 || f == 6) && (kf == 0 || kf == 7);
            const bool rankLine = (r == 1 || r == 6) && (kr == 0 || kr == 7);
            if (fileLine || rankLine) list.AddUnique((u8)MakeSquare(f, r));
        }
}
