// The mate in three with candidate second moves.
#include "search/quickmates/MateInThreeCandidates.h"

#include "core/PlyStack.h"
#include "search/quickmates/ForcingMateInTwo.h"
#include "search/shortsearches/QuickMateSupport.h"
#include "search/shortsearches/ShortMateRegister.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/quickmates/ShortMateLookAheads.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/boardfacts/WhiteCaptures.h"

namespace {

constexpr u16 CandidateSearchPlies = 9;  // the deepest question asked and the depth of a stored mate
constexpr u16 MateInTwoPlies = 3;        // a mate found by mates in one only, and every stored failure

// White's second moves after Black's reply: every move when the reply gave a check whose checker White
// can take, else the checks followed by the captures of every figure (a move may stand twice).
u8 CollectSecondMoves(const TChessboard& reply, bool captureChecker, TMove* out)
{
    if (captureChecker) return GenerateFullWhiteMoveList(reply, out);
    int n = reply.GenerateWhiteMovesWithCastling(out);
    for (int sq = 0; sq < 64 && n < MaxMovesPerPosition - 32; ++sq)
        if (IsWhiteFigure(reply.Fields[sq])) n += GenerateWhiteFigureCaptures(reply, sq, out + n);
    return (u8)n;
}

bool IsQualifyingSecondMove(const TChessboard& reply, TChessboard& after, const TMove& m, bool captureChecker)
{
    if (after.BlackKingChecker >= 0) return true;
    if (reply.Fields[m.To] != EMPTY) {
        if (IsFieldBetweenBlackKingAndWhiteSlider(after, m.To)) return true;
        if ((FigureType(after.Fields[m.To]) & (FT_BISHOP | FT_ROOK)) != 0 && IsWhiteSliderXRayingBlackKing(after, m.To)) return true;
    }
    if (captureChecker) return true;
    return IsSafeQueenPromotion(after, m);
}

// Black's second replies to a qualifying candidate (Black to move on `after`) all run into a mate.
bool DoesSecondMovePass(TChessboard& after, bool captureChecker)
{
    TMove replies[MaxMovesPerPosition];
    u8 n = GenerateFullBlackMoveList(after, replies);
    n = KeepLegalBlackMoves(after, replies, n);
    if (n == 0) return after.BlackKingChecker >= 0;
    const bool check = after.BlackKingChecker >= 0;
    if (check && n >= 3) return false;
    for (int i = 0; i < n; ++i) {
        TChessboard& next = CopyIntoChildSlot(after);
        TMove r = replies[i];
        const i8 made = next.MakeBlackMove(&r, false);
        if (made < 0) return false;
        if (made == 0) continue;
        if (next.HasWhiteMateInOne()) continue;
        if (n <= 2 || next.PliesLeft <= 1) return false;
        if (HasWhiteForcingMateInTwo(next)) continue;
        if (!CanWhiteCaptureCheckingFigure(next) && !captureChecker) return false;
        if (!HasWhiteMateInTwo(CappedCopy(next, MateInTwoPlies))) return false;
    }
    return true;
}

// A second White move answers the reply (White to move on `reply`).
bool IsReplyAnswered(TChessboard& reply, bool captureChecker)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = CollectSecondMoves(reply, captureChecker, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& after = CopyIntoChildSlot(reply);
        TMove m = moves[i];
        if (!after.MakeWhiteMove(&m)) continue;
        if (!IsQualifyingSecondMove(reply, after, moves[i], captureChecker)) continue;
        if (DoesSecondMovePass(after, captureChecker)) return true;
    }
    return false;
}

// The one left-over reply again: a White move onto its arrival square after which every Black reply
// allows mate within two moves.
bool IsLeftOverReplyAnswered(TChessboard& child, const TMove& leftOver)
{
    TChessboard& reply = CopyIntoChildSlot(child);
    TMove r = leftOver;
    if (reply.MakeBlackMove(&r, false) <= 0) return false;
    TMove moves[32 + MaxMovesPerPosition];
    const u8 n = reply.FigureFieldsValid ? reply.ListWhiteMovesToFieldVariant(moves, leftOver.To)
                                         : reply.ListWhiteMovesToField(moves, leftOver.To);
    for (int i = 0; i < n; ++i) {
        TChessboard& after = CopyIntoChildSlot(reply);
        TMove m = moves[i];
        if (!after.MakeWhiteMove(&m)) continue;
        // Every Black reply allows a mate within two moves (the "all replies allow mate in two" test).
        if (DoAllBlackRepliesAllowMateInTwo(after)) return true;
    }
    return false;
}

struct TFirstMoveOutcome {
    bool Mate = false;
    bool DeeperLine = false;  // some reply was not answered by a mate in one
};

// One first White move (made on `child`, Black to move). `exact` is cleared when a reply that make-move
// judged hopeless for White (-1) failed the move: that failure is no proof.
TFirstMoveOutcome SearchFirstMove(TChessboard& child, bool& exact)
{
    TFirstMoveOutcome outcome;
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(child, replies);
    bool legalSeen = false;
    int leftOverCount = 0;
    TMove leftOver{};
    for (int i = 0; i < n; ++i) {
        TChessboard& reply = CopyIntoChildSlot(child);
        TMove r = replies[i];
        const i8 made = reply.MakeBlackMove(&r, false);
        if (made == 0) continue;
        if (made != 1) {
            exact = false;
            return outcome;
        }
        legalSeen = true;
        if (reply.HasWhiteMateInOne()) continue;
        if (reply.PliesLeft <= 1) return outcome;
        outcome.DeeperLine = true;
        const bool captureChecker = CanWhiteCaptureCheckingFigure(reply);
        if (IsReplyAnswered(reply, captureChecker)) continue;
        if (!CanWhiteCaptureCheckingFigure(reply)) return outcome;
        if (++leftOverCount >= 2) return outcome;
        leftOver = replies[i];
    }
    if (leftOverCount == 1) {
        outcome.Mate = IsLeftOverReplyAnswered(child, leftOver);
        return outcome;
    }
    outcome.Mate = legalSeen || child.BlackKingChecker >= 0;
    return outcome;
}

bool Search(TChessboard& board, bool lookUp)
{
    if (!board.PlyStack || board.PliesLeft < 1) return false;
    // A second White move needs three plies: with fewer only a mate in one fits, and the replies' boards
    // would run below the ply stack's first slot.
    if (board.PliesLeft < 3) return board.HasWhiteMateInOne();
    if (lookUp) {
        const int known = ProbeShortMateRegister(board, CandidateSearchPlies);
        if (known >= 0) return known == 1;
    }
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    bool exact = true;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        const TFirstMoveOutcome outcome = SearchFirstMove(child, exact);
        if (outcome.Mate) {
            StoreShortMateResult(board, outcome.DeeperLine ? CandidateSearchPlies : MateInTwoPlies, true, true);
            return true;
        }
    }
    // Every failed first move left Black a reply without a mate in one: no mate in two, unless a -1 of
    // make-move decided one of them.
    StoreShortMateResult(board, MateInTwoPlies, false, exact);
    return false;
}

} // namespace

bool HasWhiteMateInThreeWithCandidates(TChessboard& board) { return Search(board, true); }

bool HasWhiteMateInThreeWithCandidatesNoLookup(TChessboard& board) { return Search(board, false); }
