// Black escape probes.
#include "search/probes/BlackEscapeProbes.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/probes/ChecksOnlyMate.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/boardfacts/StaticExchange.h"
#include "search/boardfacts/WhiteCaptures.h"
#include "search/searchstate/SolveStatePolling.h"

namespace {

// The question asked on a copy of the child with `plies` plies, whose parent is the board before
// the reply, so that a long board does not make a short test search deep.
template <typename Test>
bool AskCapped(TChessboard& child, u16 plies, Test test)
{
    TChessboard& capped = *child.PlyStack->ChildSlot(child.PliesLeft);
    if (&capped != &child) capped = child;
    capped.PliesLeft = plies;
    capped.Parent = child.Parent;
    return test(capped);
}

enum class TMateTest { WithinThree, InOne, None };

struct TCensusRule {
    bool King;       // the king is examined too
    TMateTest Test;
    u8 Cap;
};

bool IsExamined(u8 code, bool withKing)
{
    if (!IsBlackFigure(code) || FigureType(code) == FT_PAWN) return false;
    return withKing || FigureType(code) != FT_KING;
}

bool ChildAvoidsMate(TChessboard& child, TMateTest test)
{
    switch (test) {
    case TMateTest::WithinThree: return !HasWhiteMateWithinThreePlies(child);
    case TMateTest::InOne: return !child.HasWhiteMateInOne();
    default: return true;
    }
}

bool FigureCounts(TChessboard& board, int sq, bool passMode, TMateTest test)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = KeepLegalBlackMoves(board, moves, GenerateBlackFigureMoves(board, sq, moves));
    if (count == 0) return false;
    if (passMode || test == TMateTest::None) return true;
    // With no ply left the reply would take the child's plies below zero (the count wraps round), and the
    // mate test on it would build its own child in a slot past the end of the ply stack: no reply is played
    // and the figure is not counted, as a census without plies counts none.
    if (board.PliesLeft == 0) return false;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0 || ChildAvoidsMate(child, test)) return true;
    }
    return false;
}

u8 Census(TChessboard& board, const TCensusRule& rule)
{
    if (!board.PlyStack) return 0;
    // A White pass at the last ply leaves Black to move with no ply left: the figures' legal moves are still
    // counted there; only the replies a mate test would be asked after are not played (FigureCounts).
    if (board.IsWhiteToMove()) return Census(MakeWhitePassChild(board), rule);
    const bool passMode = IsInPassMode(board);
    u8 count = 0;
    for (int sq = 0; sq < 64 && count < rule.Cap; ++sq) {
        if (!IsExamined(board.Fields[sq], rule.King)) continue;
        const bool counts = (passMode && sq == board.Parent->WhiteKingChecker) || FigureCounts(board, sq, passMode, rule.Test);
        if (counts) ++count;
    }
    return count;
}

enum class TEscapeExtra { None, ChecksSearch, Deep, Exchange };

bool IsReplyMated(TChessboard& child, TEscapeExtra extra)
{
    if (HasWhiteMateWithinFivePlies(child)) return true;
    switch (extra) {
    case TEscapeExtra::ChecksSearch: return SearchChecksOnlyMate(child, 7);
    case TEscapeExtra::Deep: return HasWhiteMateInFour(child) || SearchChecksOnlyMate(child, 7);
    case TEscapeExtra::Exchange: return StaticExchangeOfLastBlackMove(child);
    default: return false;
    }
}

// Counts escapes up to two: -1 for a reply after which White cannot mate, else 0, 1 or 2.
int CountEscapes(TChessboard& board, TMove& escape, TEscapeExtra extra, int& legal)
{
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(board, replies);
    int escapes = 0;
    legal = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = replies[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return -1;
        ++legal;
        if (IsReplyMated(child, extra)) continue;
        escape = replies[i];
        if (++escapes > 1) return escapes;
    }
    return escapes;
}

u8 EscapeCode(TChessboard& board, TMove& escape, TEscapeExtra extra)
{
    // Without plies a reply would count them below zero: no verdict.
    if (!board.PlyStack || board.IsWhiteToMove() || board.PliesLeft == 0) return EC_NONE_OR_MANY;
    int legal = 0;
    const int escapes = CountEscapes(board, escape, extra, legal);
    if (escapes == 1) return EC_ONE;
    if (escapes == 0 && board.BlackKingChecker >= 0) return EC_MATED;
    return EC_NONE_OR_MANY;
}

bool IsPawnPush(const TChessboard& board, const TMove& m)
{
    return board.Fields[m.To] == EMPTY && !(FigureType(board.Fields[m.From]) == FT_PAWN && SquareFile(m.From) != SquareFile(m.To));
}

} // namespace

bool HasWhiteMateWithinThreePlies(TChessboard& child)
{
    if (child.PliesLeft < 1) return false;
    if (child.PliesLeft == 1) return child.HasWhiteMateInOne();
    if (child.PliesLeft <= 3) return HasWhiteMateInTwo(child);
    return AskCapped(child, 3, [](TChessboard& b) { return HasWhiteMateInTwo(b); });
}

bool HasWhiteMateWithinFivePlies(TChessboard& child)
{
    if (child.PliesLeft < 1) return false;
    if (child.HasWhiteMateInOne()) return true;
    if (child.PliesLeft == 1) return false;
    if (child.PliesLeft <= 5) return HasWhiteMateInTwoExtended(child);
    return AskCapped(child, 5, [](TChessboard& b) { return HasWhiteMateInTwoExtended(b); });
}

u8 HasBlackFigureMoveAvoidingMate(TChessboard& board) { return Census(board, {true, TMateTest::WithinThree, 1}); }
u8 HasBlackFigureMoveAvoidingMateInOne(TChessboard& board) { return Census(board, {true, TMateTest::InOne, 1}); }
u8 HasBlackPieceMoveAvoidingMateInOne(TChessboard& board) { return Census(board, {false, TMateTest::InOne, 1}); }
u8 CountBlackFiguresAvoidingMateInOneUpToTwo(TChessboard& board) { return Census(board, {true, TMateTest::InOne, 2}); }
u8 CountBlackPiecesAvoidingMateInOne(TChessboard& board) { return Census(board, {false, TMateTest::InOne, 127}); }
u8 CountMobileBlackPiecesUpToTwo(TChessboard& board) { return Census(board, {false, TMateTest::None, 2}); }

u8 CountBlackEscapesFromMateThreat(TChessboard& board, TMove& escape) { return EscapeCode(board, escape, TEscapeExtra::None); }
u8 CountBlackEscapesFromMateThreatWithChecksSearch(TChessboard& board, TMove& escape)
{
    return EscapeCode(board, escape, TEscapeExtra::ChecksSearch);
}
u8 CountBlackEscapesFromMateThreatDeep(TChessboard& board, TMove& escape) { return EscapeCode(board, escape, TEscapeExtra::Deep); }

u8 HasSingleSafeBlackEscapeFromMateThreat(TChessboard& board, TMove& escape)
{
    if (!board.PlyStack || board.IsWhiteToMove() || board.PliesLeft == 0) return 0;
    int legal = 0;
    return CountEscapes(board, escape, TEscapeExtra::Exchange, legal) == 1 ? 1 : 0;
}

bool DoAllBlackRepliesAllowMate(TChessboard& board)
{
    if (!board.PlyStack || board.IsWhiteToMove()) return false;
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(board, replies);
    // With no ply left a reply made would take the child's plies below zero (the count wraps round), and the
    // mate test on it would build its child past the end of the ply stack: no reply is made. A legal one
    // left to make means the replies are not all proved mated; without one the answer is that of checkmate
    // (true) or stalemate (false), as below.
    if (board.PliesLeft == 0) return KeepLegalBlackMoves(board, replies, count) == 0 && board.BlackKingChecker >= 0;
    int legal = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = replies[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return false;
        ++legal;
        if (!HasWhiteMateWithinThreePlies(child)) return false;
    }
    return legal > 0 || board.BlackKingChecker >= 0;
}

bool HasBlackFigureOnFieldMoveAvoidingMateInOne(TChessboard& board, int square, bool skipPawnPushes)
{
    // With no ply left a black move would take the ply count below zero and its child past the end of the
    // ply stack; without a ply stack there is no slot for the child at all.
    if (!board.PlyStack || board.PliesLeft == 0) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackFigureMoves(board, square, moves);
    for (int i = 0; i < count; ++i) {
        if (skipPawnPushes && IsPawnPush(board, moves[i])) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0 || !child.HasWhiteMateInOne()) return true;
    }
    return false;
}

u8 DoesBlackFigureKeepEscape(TChessboard& board, int square)
{
    if (!board.PlyStack) return 0;
    if (!board.IsWhiteToMove()) return HasBlackFigureOnFieldMoveAvoidingMateInOne(board, square, false) ? 1 : 0;
    // White to move with no ply left makes no move: its child would stand below the last ply.
    if (board.PliesLeft == 0) return 0;
    if (board.WhiteKingChecker < 0) {
        // The pass needs two plies: with one its child would have none left for Black's reply.
        if (board.PliesLeft < 2) return 0;
        return HasBlackFigureOnFieldMoveAvoidingMateInOne(MakeWhitePassChild(board), square, false) ? 1 : 0;
    }
    // In check: White checkmated keeps every escape (1); at the last ply any legal evasion ends it (0), as
    // the figure's move below it has no ply left.
    TMove evasions[MaxMovesPerPosition];
    const u8 count = board.GenerateWhiteCheckEvasions(evasions);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = evasions[i];
        if (!child.MakeWhiteMove(&move)) continue;
        if (evasions[i].To == square) return 0;
        if (!HasBlackFigureOnFieldMoveAvoidingMateInOne(child, square, false)) return 0;
    }
    return 1;
}

namespace {

// White's capture that put the figure on `target` left it beside the black king with no white figure guarding
// it: the king takes it back.
bool IsLeftUnprotectedBesideBlackKing(const TChessboard& child, int target)
{
    const int f = SquareFile(target), r = SquareRank(target);
    return KingDistance(child.BlackKingFile, child.BlackKingRank, f, r) == 1 && !IsFieldAttackedByWhite(child, f, r);
}

// After White's capture (Black to move on the child) Black is mated, or every legal Black reply allows White
// a mate in four within the plies left. A stop or a skip answers false: a reply it cut short is not answered.
bool IsBlackMatedOrEveryReplyMatedInFour(TChessboard& child)
{
    TMove replies[MaxMovesPerPosition]{};
    const u8 count = GenerateBlackReplies(child, replies);
    // No ply left for a reply: only the mate itself counts, and the replies are judged legal without being
    // made (a copy made for one would run its plies below 0).
    if (child.PliesLeft == 0) return child.BlackKingChecker >= 0 && KeepLegalBlackMoves(child, replies, count) == 0;
    bool anyLegal = false;
    for (int i = 0; i < count; ++i) {
        if (ShouldLeaveProbe(child)) return false;
        TChessboard& reply = CopyIntoChildSlot(child);
        TMove move = replies[i];
        const i8 made = reply.MakeBlackMove(&move, false);
        if (made == 0) continue;
        // A reply after which White can no longer mate allows no mate in four.
        if (made < 0) return false;
        anyLegal = true;
        if (!HasWhiteMateInFour(reply)) return false;
    }
    // Without a legal reply it is mate in check and stalemate out of it.
    return anyLegal || child.BlackKingChecker >= 0;
}

} // namespace

bool FindWinningWhiteCapture(TChessboard& board)
{
    if (!board.PlyStack || !board.IsWhiteToMove() || board.PliesLeft < 1) return false;
    TMove captures[MaxMovesPerPosition]{};
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsWhiteFigure(board.Fields[sq])) continue;
        const u8 count = GenerateWhiteFigureCaptures(board, sq, captures);
        for (int i = 0; i < count; ++i) {
            // A stop or a skip leaves with nothing found. The mate searches below answer "no mate" when one
            // cuts them short, so a stop can only hide a capture, never make one; polling here, before each
            // capture's mate-in-four tests, keeps a stop landing within 100 ms even with many captures.
            if (ShouldLeaveProbe(board)) return false;
            TChessboard& child = CopyIntoChildSlot(board);
            TMove move = captures[i];
            if (!child.MakeWhiteMove(&move)) continue;
            if (IsLeftUnprotectedBesideBlackKing(child, captures[i].To)) continue;
            // A black figure other than the king takes back on the target square: passed over too.
            u8 taker = 0;
            if (child.FindBlackAttackerOfFieldExceptKing(SquareFile(captures[i].To), SquareRank(captures[i].To), &taker)) continue;
            if (!IsBlackMatedOrEveryReplyMatedInFour(child)) continue;
            board.PlyStack->SearchState.Data.FoundWhiteMove = TMove{captures[i].From, captures[i].To, captures[i].PromotionType(), 0};
            return true;
        }
    }
    return false;
}
