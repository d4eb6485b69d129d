// White moves that restrict Black: the candidate collectors of the forced-mate passes.
#include "search/probes/WhiteMovesRestrictingBlack.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/probes/HangingFigures.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/searchstate/CandidateListAppend.h"
#include "search/probes/FindForcedMateSliderHelpers.h"
#include "search/boardfacts/Attackers.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

// Finds White moves that tie Black down and appends them to the caller's candidate list. The
// general collector generates White's replies, plays each one in the child slot and passes it
// through up to three gates: immediate acceptance, a mate threat after a black pass, and the
// squeeze test. The rules struct decides which gates apply, and the named collectors are thin
// calls with fixed rules. A separate collector looks at one target square and uses only the mate
// threat. The child slot is overwritten by the next move tried, so a child is valid only within
// its own loop pass.
int Material(const TChessboard& b, bool white)
{
    return white ? b.WhitePawns + 3 * (b.WhiteKnights + b.WhiteBishops) + 5 * b.WhiteRooks + 9 * b.WhiteQueens
                 : b.BlackPawns + 3 * (b.BlackKnights + b.BlackBishops) + 5 * b.BlackRooks + 9 * b.BlackQueens;
}

// Counts figure codes from BBISHOP upward, so the result depends on the order of the codes.
int BlackPieces(const TChessboard& b)
{
    int n = 0;
    for (int sq = 0; sq < 64; ++sq) n += b.Fields[sq] >= BBISHOP;
    return n;
}

// Black can take the figure that has just arrived on `to`.
bool CanBeTakenBack(const TChessboard& child, int to)
{
    const int f = SquareFile(to), r = SquareRank(to);
    // The king is tested separately because the attacker lookup below leaves it out; it may take
    // only where White does not guard the square.
    if (child.BlackKingFile >= 0 && KingDistance(f, r, child.BlackKingFile, child.BlackKingRank) == 1 && !IsFieldAttackedByWhite(child, f, r))
        return true;
    u8 taker = 0;
    return child.FindBlackAttackerOfFieldExceptKing(f, r, &taker);
}

bool CanWhiteTakeBlackQueen(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == BQUEEN && CanWhiteCaptureOnField(b, SquareFile(sq), SquareRank(sq))) return true;
    return false;
}

bool ThreatensMate(const TChessboard& board, TChessboard& child, const TMove& m, u8 taken)
{
    bool twoMoves = false;
    // The longer mate-in-two probe is kept for captures against at most four counted black pieces.
    // It is dropped when the captured figure is worth less than 4 while White could have taken a
    // queen on the parent board, or when Black can retake.
    if (taken != EMPTY && (board.WhiteRooks || board.WhiteQueens) && BlackPieces(board) <= 4) {
        if (!(FigureValue(taken) < 4 && CanWhiteTakeBlackQueen(board))) twoMoves = !CanBeTakenBack(child, m.To);
    }
    return twoMoves ? IsMateInTwoThreatAfterBlackPass(child) : IsMateThreatAfterBlackPass(child);
}

// Appends the move (sort key 0) unless the list is full. Only the entries the caller handed in are
// compared with a generated move (before it is tried): the moves this call appends are not.
u8 AppendUncompared(TMove* list, u8 count, const TMove& m)
{
    if (IsCandidateListFull(count)) return count;
    list[count] = TMove{m.From, m.To, m.Promotion, 0};
    return (u8)(count + 1);
}

} // namespace

bool PassesSqueezeTest(TChessboard& child, const TMove& m, u8 taken)
{
    // The king test must come before the lift below, which uses the king's square as an index.
    if (child.PliesLeft <= 2 || Material(child, true) <= Material(child, false) || child.BlackKingFile < 0) return false;
    TChessboard lifted = child;
    // With the king lifted, a slider's line runs on through its square, so fields behind the king
    // are not wrongly counted as free. The copy keeps the king on the child for the later tests.
    lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
    const int free = CountBlackKingFreeFields(lifted);
    int allowance = taken == EMPTY ? 0 : 1;
    if (taken == BPAWN && !CanWhiteFigureStopBlackPromotion(child, m.To)) allowance = 0;
    if (free > allowance || FindHangingWhiteFigure(child) != 255) return false;
    // Both sides must agree: after capturing a knight with one free field left, Black needs a safe
    // move; with none left, Black must have no safe move.
    return HasBlackSafeMove(child, true) == (free != 0);
}


u8 CollectRestrictingWhiteMoves(TChessboard& board, u8 count, TMove* list, TRestrictingMoveRules rules)
{
    TMove moves[MaxMovesPerPosition];
    const u8 generated = GenerateWhiteReplies(board, moves);
    u8 n = count;
    for (int i = 0; i < generated && n < CandidateListCapacity; ++i) {
        TMove m = moves[i];
        // Compares against `count`, not `n`, so only the caller's entries block a move.
        if (IsCandidateListed(list, count, m)) continue;
        const u8 taken = board.Fields[m.To];
        TChessboard& child = CopyIntoChildSlot(board);
        TMove made = m;
        if (!child.MakeWhiteMove(&made)) continue;
        const bool check = child.BlackKingChecker >= 0;
        bool take = false;
        if (rules.takeAtOnce) {
            // The arriving figure is read on the child, after the move.
            take = check || (rules.singleReply && HasBlackExactlyOneLegalMove(child)) ||
                   (taken != EMPTY && child.Fields[m.To] != WPAWN && IsFieldBetweenBlackKingAndWhiteSlider(child, m.To));
        }
        // Black in check cannot pass, so checks skip this probe.
        if (!take && !check) take = ThreatensMate(board, child, m, taken);
        if (!take && !(rules.takeAtOnce && check)) take = PassesSqueezeTest(child, m, taken);
        if (!take) continue;
        const u8 before = n;
        n = rules.comparesOwnEntries ? AppendCandidate(list, n, m) : AppendUncompared(list, n, m);
        if (rules.firstOnly && n != before) break;
    }
    return n;
}

namespace {

// One flag sets both immediate-acceptance rules.
u8 Collect(TChessboard& board, u8 count, TMove* list, bool takeAtOnce)
{
    return CollectRestrictingWhiteMoves(board, count, list, TRestrictingMoveRules{takeAtOnce, takeAtOnce, false, false});
}

} // namespace

u8 CollectWhiteMovesRestrictingBlack(TChessboard& board, u8 count, TMove* list) { return Collect(board, count, list, true); }

u8 CollectWhiteMovesRestrictingBlack2(TChessboard& board, u8 count, TMove* list) { return Collect(board, count, list, false); }

u8 CollectWhiteMovesRestrictingBlackForQuickerMate(TChessboard& board, u8 count, TMove* list)
{
    return Collect(board, count, list, false);
}

u8 CollectWhiteMovesOntoFieldThreateningMate(TChessboard& board, u8 square, u8 count, TMove* list)
{
    if (square > 63) return count;
    // In check, only capturing the checker is considered here; king steps elsewhere are not.
    if (board.WhiteKingChecker >= 0 && board.WhiteKingChecker != (i8)square) return count;
    u8 figures[32];
    const u8 k = ListWhiteFiguresAttackingFieldLegal(board, SquareFile(square), SquareRank(square), figures);
    int n = count;
    for (int i = 0; i < k && n < CandidateListCapacity; ++i) {
        const int from = figures[i] & 63;
        const u8 code = board.Fields[from];
        // A pawn reaching square 60 becomes a queen, while one reaching 52 gets promotion 0.
        TMove m{(u8)from, square, (u8)(code == WPAWN && square >= 56 ? FT_QUEEN : 0), 0};
        if (IsCandidateListed(list, count, m)) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove made = m;
        if (!child.MakeWhiteMove(&made)) continue;
        // A legally moved king cannot be retaken; a pawn goes on to the mate probe even if it can
        // be.
        if (code != WKING && code != WPAWN && CanBeTakenBack(child, square)) continue;
        if (IsMateInTwoThreatAfterBlackPass(child)) n = AppendUncompared(list, (u8)n, m);
    }
    return (u8)n;
}
