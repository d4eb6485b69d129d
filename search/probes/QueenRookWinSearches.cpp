// Short queen-against-rook searches and the judgement of Black's replies.
#include "search/probes/QueenRookWinSearches.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackCounterplay.h"
#include "search/boardfacts/CheckParrying.h"
#include "search/shortsearches/PassProbes.h"
#include "search/boardtests/PawnFieldQueries.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/probes/QueenRookLookAheads.h"
#include "search/probes/ReplyFilterLookAheads.h"
#include "search/probes/WhiteMoveListThreats.h"

namespace {

TSearchStateData& StateOf(const TChessboard& board) { return board.PlyStack->SearchState.Data; }

// Any state but run aimed at this thread (or at all threads) ends the search.
bool IsSearchCalledOff(const TChessboard& board)
{
    if (!board.Problem) return false;
    const TSolveState& st = board.Problem->SolveState;
    return st.GetState() != SS_RUN && st.Addresses((u16)StateOf(board).ContextNumber);
}

int FirstSquareHolding(const TChessboard& board, u8 code)
{
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == code) return sq;
    return -1;
}

template <bool PawnAware>
bool IsRefutation(TChessboard& c)
{
    const TSearchStateData& s = StateOf(c);
    const int to = c.LastMove.To;
    // The rules are tried in order and the first that holds refutes; a rule that does not hold (a mate in one
    // answers the king move, a safe capture takes the new queen) hands the reply on to the later rules.
    // The king-move rule reads a different mark in the two forms. The watched form, the one of the target-move
    // line searches, holds the king on the edge whenever SH_KEEPKINGONTHEEDGE runs in its strict form (the
    // strictness flag, whoever set it); the plain form refutes a king step only while a retry wrapper has
    // added the heuristic for its try (KeepKingOnTheEdgeAdded). Where the two differ, each test keeps the rule
    // of its own routine: the watched test is the target-move line searches' own, the plain one belongs to
    // the queen-against-rook searches, which do not look at the strictness flag.
    const bool edgeRuleActive = PawnAware ? s.KeepKingOnTheEdgeStrict != 0 : s.KeepKingOnTheEdgeAdded != 0;
    if ((c.Heur & SH_KEEPKINGONTHEEDGE) && edgeRuleActive && c.BlackKingSquare() == to && !c.HasWhiteMateInOne())
        return true;
    if (c.LastMove.PromotionType() == FT_QUEEN && c.LastMove.From != c.LastMove.To) {
        u8 list[17];
        if (!c.FindSafeWhiteCaptureOnField(SquareFile(to), SquareRank(to), list) && !c.HasWhiteMateInOne()) return true;
    }
    if (c.WhiteKingChecker >= 0) {
        if (c.WhiteKingChecker == DoubleCheck) return true;
        // The watched form asks for the checking figure itself: a black rook on the reply's target square
        // that gives the check. A rook move that uncovers the check of another figure is no rook check there.
        // The plain form refutes on any black rook on the target square while the white king is in check.
        const bool rookChecks = PawnAware ? c.WhiteKingChecker == to && c.Fields[to] == BROOK : c.Fields[to] == BROOK;
        if (rookChecks && !CanWhiteCaptureOnFieldIndex(c, to)) return true;
    }
    if (c.WhiteQueens == 0) return true;
    if (KingDistance(c.WhiteKingFile, c.WhiteKingRank, c.BlackKingFile, c.BlackKingRank) >= 4) {
        const int heavy = c.BlackQueens + c.BlackRooks;
        if (heavy >= 2) return true;
        if (heavy == 1) {
            const int sq = FirstSquareHolding(c, c.BlackRooks ? BROOK : BQUEEN);
            if (sq >= 0 && !CanWhiteCaptureOnFieldIndex(c, sq)) return true;
        }
    }
    // The pawn-aware form's one more test comes after the material tests, before the repetition rule.
    if (PawnAware && s.TargetPawnField >= 0 && c.LastMove.From == s.TargetPawnField && c.LastMove.From != c.LastMove.To &&
        !c.HasWhiteMateInOne())
        return true;
    // A return to an earlier position of the line within the stipulation, the search root's too: these
    // searches order White's moves and choose its targets, they refute no first move.
    return c.Problem && RepeatsEarlierPosition(c, c.Problem->StipulationPlies);
}

i8 ReplyKey(const TChessboard& x, const TChessboard& child, const TMove& move)
{
    int check = 0;
    if (child.WhiteKingChecker >= 0) {
        if (!CanWhiteParryBlackCheck(child)) return (i8)-128;
        check = -1;
    }
    const u8 moved = x.Fields[move.From];
    int base = check - FigureValue(x.Fields[move.To]);
    if (move.PromotionType() != 0) base -= move.PromotionType() == FT_QUEEN ? 2 : 1;
    // Both scorers add the king's edge-distance term: the watched scorer is `TChessboard::ScoreAndSortBlackReplies`
    // with the watched refutation test, and that scorer keys a black king move by 8 times the change of its edge
    // distance.
    if (moved == BKING) return (i8)(base + 8 * (x.BlackKingEdgeDistance() - child.BlackKingEdgeDistance()));
    if (moved > 130 && moved != BPAWN &&
        (TestFieldGuardedByWhitePawn(child, move.To) ||
         [&] { u8 list[17]; return child.FindSafeWhiteCaptureOnField(SquareFile(move.To), SquareRank(move.To), list); }()))
        return (i8)(base + 1);
    return (i8)base;
}

template <bool PawnAware>
u8 ScoreAndSort(TChessboard& x, u8 count, TMove* moves)
{
    int legal = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(x);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) {
            moves[i].SortKey = PrunedSortKey;
            continue;
        }
        if (made < 0) return 255;
        ++legal;
        if (IsRefutation<PawnAware>(child)) return 255;
        moves[i].SortKey = (u8)ReplyKey(x, child, moves[i]);
    }
    std::stable_sort(moves, moves + count, [](const TMove& a, const TMove& b) { return (i8)a.SortKey < (i8)b.SortKey; });
    return (u8)legal;
}

bool IsQueenSafeAfterRookCapture(const TChessboard& child)
{
    const int q = FirstSquareHolding(child, WQUEEN);
    if (q < 0) return false;
    const int f = SquareFile(q), r = SquareRank(q);
    if (KingDistance(child.BlackKingFile, child.BlackKingRank, f, r) <= 1 && !IsFieldAttackedByWhite(child, f, r)) return false;
    u8 attacker = 0;
    return !child.FindBlackAttackerOfFieldExceptKing(f, r, &attacker);
}

u8 GenerateWhiteCandidates(TChessboard& board, TMove* moves, u16 depth)
{
    u8 count = GenerateWhiteReplies(board, moves);
    if (depth >= 4) count = KeyWhiteMovesByMateCheckAndRookCapture(board, moves, count);
    return count;
}

template <bool Root>
bool RookWin(TChessboard& x, u16 depth)
{
    if (!x.PlyStack || x.WhiteQueens == 0 || depth == 0 || x.PliesLeft < 1) return false;
    if (IsSearchCalledOff(x)) return false;
    if (depth == 1) {
        if (x.BlackQueens) return false;
        if (x.BlackRooks > 1) return false;
        if (x.BlackRooks == 0) return true;
        const int rook = FirstSquareHolding(x, BROOK);
        return (rook >= 0 && CanWhiteSafelyMoveToField(x, SquareFile(rook), SquareRank(rook))) || x.HasWhiteMateInOne();
    }
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateWhiteCandidates(x, moves, depth);
    for (int i = 0; i < count; ++i) {
        const bool takesRook = x.Fields[moves[i].To] == BROOK;
        TChessboard& child = CopyIntoChildSlot(x);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        bool won = false;
        if (takesRook && child.WhiteQueens >= 1) won = child.WhiteQueens >= 2 || IsQueenSafeAfterRookCapture(child);
        if (!won) {
            if (child.BlackKingChecker < 0 && !IsMateThreatAfterBlackPass(child)) continue;
            won = DoAllBlackRepliesLoseWithinDepth(child, depth);
        }
        if (won) {
            if (Root) StateOf(x).ShortWinMove = moves[i];
            return true;
        }
    }
    return false;
}

// The reply tests and the recursion twin of the target searches, by their public names (defined below).
template <bool PawnAware>
u8 ScoreReplies(TChessboard& x, u8 count, TMove* moves)
{
    return PawnAware ? ScoreAndSortBlackRepliesWatched(x, count, moves) : ScoreAndSortBlackReplies(x, count, moves);
}

template <bool PawnAware>
bool IsReplyRefutation(TChessboard& c)
{
    return PawnAware ? IsBlackReplyRefutationWatched(c) : IsBlackReplyRefutation(c);
}

template <bool PawnAware>
bool ReachTargetWin(TChessboard& x, u16 depth)
{
    return PawnAware ? SearchTargetMoveLineWatched(x, depth) : SearchTargetMoveLine(x, depth);
}

// Every legal reply of the child (Black to move) is answered within depth - 1; mate counts, stalemate not.
template <bool PawnAware>
bool DoRepliesFail(TChessboard& child, u16 depth, u16 replyDepth)
{
    // Without plies a reply would count them below zero.
    if (child.PliesLeft == 0) return false;
    TMove replies[MaxMovesPerPosition];
    u8 count = GenerateBlackReplies(child, replies);
    if (depth > 2) {
        count = ScoreReplies<PawnAware>(child, count, replies);
        if (count == 255) return false;
    }
    int legal = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard& grandchild = CopyIntoChildSlot(child);
        TMove move = replies[i];
        const i8 made = grandchild.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return false;
        ++legal;
        if (depth < 3 && IsReplyRefutation<PawnAware>(grandchild)) return false;
        if (!ReachTargetWin<PawnAware>(grandchild, replyDepth)) return false;
    }
    return legal > 0 || child.BlackKingChecker >= 0;
}

bool IsSettledAtOnce(TChessboard& child) { return IsBlackCounterplayStopped(child) || DoAllRepliesToTargetMoveAllowShortMate(child); }

template <bool PawnAware, bool Root>
bool TargetWin(TChessboard& x, u16 depth)
{
    if (!x.PlyStack || depth == 0 || x.PliesLeft < 1) return false;
    if (StateOf(x).TargetField < 0) return false;
    if (IsSearchCalledOff(x)) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateWhiteCandidates(x, moves, depth);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(x);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        bool won = IsSettledAtOnce(child);
        if (!won && depth >= 2) won = DoRepliesFail<PawnAware>(child, depth, (u16)(depth - 1));
        if (won) {
            if (Root) StateOf(x).ShortWinMove = moves[i];
            return true;
        }
    }
    return false;
}

bool IsMarkedForExtension(TChessboard& child)
{
    const TSearchStateData& s = StateOf(child);
    if (child.BlackKingChecker >= 0 || child.WhiteQueens != 1 || child.BlackRooks != 1) return false;
    if (KingDistance(child.WhiteKingFile, child.WhiteKingRank, child.BlackKingFile, child.BlackKingRank) != 2) return false;
    if (!child.FigureFieldsValid || s.TargetField < 0 || child.WhiteQueenField < 0) return false;
    if (CountBlackChecksNotAnsweredByCapture(child, 0) != 0) return false;
    const int qf = SquareFile(child.WhiteQueenField), qr = SquareRank(child.WhiteQueenField);
    const bool guarded = KingDistance(qf, qr, child.BlackKingFile, child.BlackKingRank) > 1 || IsFieldAttackedByWhite(child, qf, qr);
    u8 attacker = 0;
    if (!guarded || child.FindBlackAttackerOfFieldExceptKing(qf, qr, &attacker)) return false;
    if (!CanBlackPawnComeToAttackField(child, s.TargetField)) return false;
    return !TestMateThreatAfterBlackPass(child);
}

} // namespace

bool IsBlackReplyRefutation(TChessboard& board) { return board.PlyStack && IsRefutation<false>(board); }
bool IsBlackReplyRefutationWatched(TChessboard& board) { return board.PlyStack && IsRefutation<true>(board); }

// A board without plies cannot be judged (a reply would count them below zero): treated as refuted.
u8 ScoreAndSortBlackReplies(TChessboard& board, u8 count, TMove* moves)
{
    return board.PlyStack && board.PliesLeft > 0 ? ScoreAndSort<false>(board, count, moves) : 255;
}
u8 ScoreAndSortBlackRepliesWatched(TChessboard& board, u8 count, TMove* moves)
{
    return board.PlyStack && board.PliesLeft > 0 ? ScoreAndSort<true>(board, count, moves) : 255;
}

bool CanWhiteWinBlackRookWithinDepth(TChessboard& board, u16 depth) { return RookWin<false>(board, depth); }
bool FindWhiteMoveWinningBlackRookWithinDepth(TChessboard& board, u16 depth) { return RookWin<true>(board, depth); }

bool FindWhiteTargetWinWithinDepth(TChessboard& board, u16 depth) { return TargetWin<false, true>(board, depth); }
bool FindWhiteTargetWinWithinDepthPawnAware(TChessboard& board, u16 depth) { return TargetWin<true, true>(board, depth); }
bool SearchTargetMoveLine(TChessboard& board, u16 depth) { return TargetWin<false, false>(board, depth); }
bool SearchTargetMoveLineWatched(TChessboard& board, u16 depth) { return TargetWin<true, false>(board, depth); }

u8 FindWhiteTargetWinWithExtension(TChessboard& x, u16 depth)
{
    if (!x.PlyStack || depth == 0 || x.PliesLeft < 1) return 0;
    if (StateOf(x).TargetField < 0) return 0;
    if (IsSearchCalledOff(x)) return 0;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateWhiteCandidates(x, moves, depth);
    bool markedWon = false;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(x);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move)) continue;
        if (IsSettledAtOnce(child)) {
            StateOf(x).ShortWinMove = moves[i];
            return 1;
        }
        if (depth < 2) continue;
        const bool marked = IsMarkedForExtension(child);
        if (!DoRepliesFail<false>(child, depth, (u16)(marked ? depth + 2 : depth - 1))) continue;
        StateOf(x).ShortWinMove = moves[i];
        if (!marked) return 1;
        markedWon = true;
    }
    return markedWon ? 1 : 0;
}
