// The SH_DONTLETFIGUREUNBLOCK section of the position test: listed black figures that are blocked or block
// their own king should stay where they are. The section's frame and its entry rules (the preface, the rule
// for a listed figure's first move of the line, the tolerances of the full rule set) hand the entries none
// of the tolerances covers to two decisions, one for rooks and queens and one for the other figures: they
// weigh White's net material won since the start (and a coming promotion) and run short mate searches. A
// found mate keeps the position, a guarded search that cannot tell marks the test undecided, and no mate
// prunes unless the last king-zone tests hold.
//
// The section writes the ply stack and the move record of its thread and, in one tolerance, one entry of the
// parent's list (only where the parent is a board of this thread's own ply stack). Its mate searches store only what ShortMateRegister.h
// allows (facts only from exact searches; everything else under the board's heuristics).
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/kingwalks/BlackKingZoneCounts.h"
#include "search/boardmeasures/CheckParryPredicates.h"
#include "search/probes/ForcingLineMates.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/shortsearches/RestrictedMateProbes.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/shortsearches/UnblockMateProbes.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardfacts/KingZoneProximity.h"
#include "search/boardmeasures/LastMoveRecaptureTests.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/quickmates/ShortMateLookAheads.h"
#include "search/boardfacts/UnblockListTests.h"
#include "search/boardfacts/Attackers.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/probes/WhiteSafeChecks.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/pawnraces/PawnEndingTests.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/pawnraces/PromotionBreakthrough.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/probes/ChecksOnlyMate.h"
#include "search/boardtests/WhitePromotionTests.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

constexpr u8 kCleared = 255;

bool TookWhiteOfficer(const TChessboard& b)
{
    const u8 taken = b.Parent->Fields[b.LastMove.To];
    return IsWhiteFigure(taken) && FigureType(taken) >= 4;
}

bool IsHanging(const TChessboard& b, int f, int r)
{
    return IsFieldAttackedByFreeWhitePawn(b, f, r) || (IsFieldAttackedByWhite(b, f, r) && !b.IsFieldAttackedByBlack(f, r));
}

// Officers White has won, net, since the first board of the line.
int CompensationCount(const TChessboard& b)
{
    return StartFigureCount(b, false) - StartFigureCount(b, true) - BlackFigureCount(b) + WhiteFigureCount(b);
}

void Mark(TSpecialHeuristicsTestContext& c)
{
    if (c.Move) c.Move->Promotion |= KeepMark;
}

// The black king in a corner, a white rook on its diagonal neighbour towards the centre on an open rook line,
// and a white bishop or queen behind that rook on the same diagonal.
bool HasBatteryGeometry(const TChessboard& b)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (!IsCornerField(kf, kr) || b.WhiteQueens + b.WhiteRooks < 2) return false;
    const int sf = kf == 0 ? 1 : -1, sr = kr == 0 ? 1 : -1;
    const int rf = kf + sf, rr = kr + sr;
    if (b.Fields[MakeSquare(rf, rr)] != WROOK || !IsFieldOnWhiteRookLineWithAtMostOneBlocker(b, rf, rr)) return false;
    for (int f = rf + sf, r = rr + sr; IsOnBoard(f, r); f += sf, r += sr) {
        const u8 unit = b.Fields[MakeSquare(f, r)];
        if (unit != EMPTY) return IsWhiteDiagonalSlider(unit);
    }
    return false;
}

// 1 when a coming White promotion counts as a won officer (White to move: a safe promotion now or in one
// move; Black to move: after every legal reply), else 0.
int PromotionTerm(TChessboard& b)
{
    if (b.IsWhiteToMove()) return CanWhitePromotePawnSafely(b) ? 1 : 0;
    if (b.WhitePawns == 0) return 0;
    bool anyLegal = false;
    const bool all = EveryLegalBlackReply(b, anyLegal, [](TChessboard& child) { return CanWhitePromotePawnSafely(child); });
    return all && anyLegal ? 1 : 0;
}

// Officers won net, plus the promotion term when that is 0 or 1.
int CompensationWithPromotion(TChessboard& b)
{
    const int count = (i8)CompensationCount(b);
    return (count == 0 || count == 1) ? count + PromotionTerm(b) : count;
}

// Another listed figure than entry i stands two or more king steps from its listed field.
bool IsOtherListedFigureReleased(const TChessboard& b, int i)
{
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int count = std::min<int>(s.UnblockCount, 8);
    for (int j = 0; j < count; ++j)
        if (j != i && b.DontLetFigureUnblock[j] != kCleared && KingDistance(b.DontLetFigureUnblock[j], s.UnblockCurrentFields[j]) >= 2)
            return true;
    return false;
}

enum class TUnblockSearch { Checking, Plain, Extended };

// 0 no mate, 1 mate, 2 cannot tell (the guarded searches only, with more than 7 plies left and no other
// listed figure released).
u8 RunUnblockSearch(TChessboard& b, int i, TUnblockSearch kind)
{
    if (b.PliesLeft < 1) return 0;
    if (b.PliesLeft == 1) return b.HasWhiteMateInOne() ? 1 : 0;
    const u16 depth = kind == TUnblockSearch::Extended ? 5 : 3;
    TChessboard& board = CappedCopy(b, depth);
    if (b.PliesLeft > 7 && !IsOtherListedFigureReleased(b, i)) {
        switch (kind) {
        case TUnblockSearch::Checking: return HasWhiteMateInTwoByForcingCheckAgainstUnblock(board, i);
        case TUnblockSearch::Plain: return HasWhiteMateInTwoAgainstUnblock(board, i);
        case TUnblockSearch::Extended: return HasWhiteMateInThreeAgainstUnblock(board, i);
        }
    }
    switch (kind) {
    case TUnblockSearch::Checking: return HasWhiteMateInTwoByForcingCheck(board) ? 1 : 0;
    case TUnblockSearch::Plain: return HasWhiteMateInTwo(board) ? 1 : 0;
    case TUnblockSearch::Extended: return HasWhiteMateInTwoExtended(board) ? 1 : 0;
    }
    return 0;
}

bool ChecksOnlyMate(TChessboard& b) { return SearchChecksOnlyMate(b, 7); }

// The outcome of a search result: 2 marks the test undecided and tolerates the entry, 1 keeps the position
// at once while the test is not undecided, 0 goes to `none`.
TSectionOutcome Decide(TSpecialHeuristicsTestContext& c, u8 result, TSectionOutcome none)
{
    if (result == 2) {
        c.Undecided = true;
        return TSectionOutcome::Continue;
    }
    if (result == 1) return c.Undecided ? TSectionOutcome::Continue : TSectionOutcome::Keep;
    return none;
}

// The search chosen by the pressure on the black king (a checks-only mate counts as a mate).
u8 PressureSearch(TSpecialHeuristicsTestContext& c, int i)
{
    TChessboard& b = c.Board;
    if (ChecksOnlyMate(b)) return 1;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int pressure = (KingsDistance(b) < 4 ? 1 : 0) + CountWhiteFiguresAttackingBlackKingZone(b);
    const int unlisted = BlackFigureCount(b) - (int)s.UnblockCount;
    const u8 r = RunUnblockSearch(b, i, pressure < 4 || unlisted > 1 ? TUnblockSearch::Plain : TUnblockSearch::Extended);
    if (r == 2) c.Undecided = true;
    return r;
}

// No mate found: prune unless the moved figure was a candidate that leaves White's attack on the king
// zone to the other figures while the king is nearly boxed in.
TSectionOutcome Tail(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (b.PliesLeft < 7) return TSectionOutcome::Prune;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const u8 origin = GetOriginalFieldOfFigure(b, b.LastMove.To);
    bool candidate = false;
    for (int j = 0; j < std::min<int>(s.UnblockCandidateCount, 8) && !candidate; ++j) candidate = s.UnblockCandidateFields[j] == origin;
    if (!candidate) return TSectionOutcome::Prune;
    if (!DoesWhiteFigureReachBlackKingZone(*b.Parent, b.LastMove.From)) return TSectionOutcome::Prune;
    if (DoesWhiteFigureReachBlackKingZone(b, b.LastMove.To)) return TSectionOutcome::Prune;
    if (FreeFieldsOfLiftedBlackKing(b) > 1) return TSectionOutcome::Prune;
    if (CountWhiteFiguresExceptPawnsControllingBlackKingZone(b) < 2) return TSectionOutcome::Prune;
    if (!SearchWhiteMovesWithBlackPassingLegal(b, 255, 0)) return TSectionOutcome::Prune;
    // Last, White must still force mate within four moves with the threat candidates; only a proved mate
    // tolerates the entry.
    return SearchRecursion::FindForcedMateThreadLevel<3, 0, false, true, false, 3>(b, 4) ? TSectionOutcome::Continue : TSectionOutcome::Prune;
}

// The candidate rule for a listed rook or queen: its listed field is a candidate of the list and the figure
// stood next to that field (or on it) two plies up.
bool IsCandidateMoveTolerated(const TChessboard& b, int i)
{
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    if (!s.bUnblockCandidateRule) return false;
    const u8 listed = s.UnblockCurrentFields[i];
    if (listed > 63) return false;
    const int count = std::min<int>(s.UnblockCandidateCount, 8);
    for (int j = 0; j < count; ++j) {
        if (s.UnblockCandidateFields[j] != listed) continue;
        const TChessboard* g = b.Parent ? b.Parent->Parent : nullptr;
        if (!g) return false;
        const u8 before = g->DontLetFigureUnblock[i];
        return before < 64 && KingDistance(before, listed) <= 1;
    }
    return false;
}

// The key-figure tolerance: the listed figure was the only defender of the figure the key White figure holds,
// and it steps onto the key line as the only unit between the key figure and the black king, where it cannot
// reach the key figure. White's plan (the key figure's line) stays in force, so the figure is not counted as
// released. The defenders are those of the parent, where the figure still stood on its field: on the tested
// board that field is empty, so the one defender could never be the figure that left it and the tolerance
// would never apply. The king's own defence is judged there too, with the king's field emptied for White's
// attack on the held figure (a king may take only what White does not cover behind it).
bool IsKeyFigureTolerance(const TChessboard& b)
{
    if (!(b.Heur & SH_KEYWHITEFIGURE) || b.WhiteKingChecker >= 0) return false;
    const int w = FindPinByKeyWhiteFigure(b).Square;
    const int q = b.PlyStack->SearchState.Data.KeyBlockedFigureField;
    if (w > 63 || q > 63 || !IsBlackFigure(b.Fields[q])) return false;
    const TChessboard& p = *b.Parent;
    const int qf = SquareFile(q), qr = SquareRank(q);
    u8 list[16];
    const int defenders = ListBlackFiguresAttackingFieldExceptKingWithXRay(p, qf, qr, list);
    const int king = b.BlackKingSquare();
    const bool kingDefends = KingDistance(king, q) == 1 && !IsFieldAttackedByWhiteWithFieldEmptied(p, qf, qr, king);
    if (defenders != 1 || kingDefends || (list[0] & 63) != b.LastMove.From) return false;
    const int to = b.LastMove.To;
    if (!IsFieldBetweenFields(to, w, king)) return false;
    const int df = Sign(SquareFile(king) - SquareFile(w)), dr = Sign(SquareRank(king) - SquareRank(w));
    for (int f = SquareFile(w) + df, r = SquareRank(w) + dr; MakeSquare(f, r) != king; f += df, r += dr)
        if (MakeSquare(f, r) != to && b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return !CanFigureReachField(b, w, to);
}

bool IsHeldByWhiteNearKing(const TChessboard& b)
{
    return CountWhiteFiguresNearBlackKing<1>(b) >= 2 && CountWhiteFiguresNearBlackKing<2>(b) >= 3;
}

TSectionOutcome CheckingRoute(TSpecialHeuristicsTestContext& c, int i)
{
    TChessboard& b = c.Board;
    if (SearchChecksOnlyMateWithSacrifices(b)) return TSectionOutcome::Continue;
    return Decide(c, RunUnblockSearch(b, i, TUnblockSearch::Checking), TSectionOutcome::Prune);
}

// A listed rook or queen left its field and no tolerance covers it.
TSectionOutcome RookOrQueenDecision(TSpecialHeuristicsTestContext& c, int i)
{
    TChessboard& b = c.Board;
    const int comp = CompensationWithPromotion(b);
    if (comp < 1) return CheckingRoute(c, i);
    const int u = CountBlackFiguresInBlackKingSquare(b, b.LastMove.To);
    if (comp == 1 && FreeFieldsOfLiftedBlackKing(b) > 1) return CheckingRoute(c, i);
    if (comp >= 2 && (b.Heur & SH_SEASNAKE)) {
        Mark(c);
        return TSectionOutcome::Continue;
    }
    if (u == 0 && IsHeldByWhiteNearKing(b)) return TSectionOutcome::Continue;
    if (ChecksOnlyMate(b)) return TSectionOutcome::Continue;
    const u8 r = RunUnblockSearch(b, i, TUnblockSearch::Plain);
    if (r != 0) return Decide(c, r, TSectionOutcome::Prune);
    if (b.PliesLeft < 5 || b.WhiteQueens < 2 || CountWhiteQueensControllingBlackKingZone(b) < 2) return TSectionOutcome::Prune;
    // The mate in three searches five plies whatever the board has left; with five or more left it builds its
    // boards in the slots below this one.
    return HasWhiteMateInThree(b) ? TSectionOutcome::Continue : TSectionOutcome::Prune;
}

// A listed bishop, knight or pawn left its field and no tolerance covers it; `took`: it took a White officer.
TSectionOutcome OtherFigureDecision(TSpecialHeuristicsTestContext& c, int i, bool took)
{
    TChessboard& b = c.Board;
    const int comp = CompensationWithPromotion(b);
    int u = -1;
    if (comp > 0) {
        u = CountBlackFiguresInBlackKingSquare(b, b.LastMove.To);
        if (comp >= 2 && (b.Heur & SH_SEASNAKE)) return TSectionOutcome::Continue;
    }
    if (comp - u >= 1 && comp - FreeFieldsOfLiftedBlackKing(b) - u >= 1) {
        if (u == 0 && IsHeldByWhiteNearKing(b)) return TSectionOutcome::Continue;
        const u8 r = PressureSearch(c, i);
        if (r != 0) return Decide(c, 1, TSectionOutcome::Continue);
        return Tail(c);
    }
    const int e = b.BlackKingEdgeDistance();
    if (b.WhiteQueens == 0) {
        const TChessboard* g = b.Parent->Parent;
        const bool whiteTook = g && g->Fields[b.Parent->LastMove.To] != EMPTY;
        if (ChecksOnlyMate(b)) return TSectionOutcome::Continue;
        const TUnblockSearch kind = e == 0 && whiteTook ? TUnblockSearch::Plain : TUnblockSearch::Checking;
        const u8 r = RunUnblockSearch(b, i, kind);
        return r == 0 ? Tail(c) : Decide(c, r, TSectionOutcome::Continue);
    }
    if (comp > 0 && WhiteFigureCount(b) >= 2) {
        const int king = b.BlackKingSquare();
        b.Fields[king] = EMPTY;
        int g = 0;
        for (int f = b.BlackKingFile - 1; f <= b.BlackKingFile + 1; ++f)
            for (int r = b.BlackKingRank - 1; r <= b.BlackKingRank + 1; ++r) {
                if (f < 1 || f > 6 || r < 1 || r > 6 || (f == b.BlackKingFile && r == b.BlackKingRank)) continue;
                if (!IsBlackFigure(b.Fields[MakeSquare(f, r)]) && !IsFieldAttackedByWhite(b, f, r)) ++g;
            }
        b.Fields[king] = BKING;
        if (g < 2 && (b.PliesLeft <= 1 || SearchWhiteMovesWithBlackPassingLegal(b, 255, 0))) return TSectionOutcome::Continue;
    }
    if (e == 0 && !took) return PressureSearch(c, i) != 0 ? TSectionOutcome::Continue : Tail(c);
    if (ChecksOnlyMate(b)) return TSectionOutcome::Continue;
    const u8 r = RunUnblockSearch(b, i, TUnblockSearch::Checking);
    return r == 0 ? Tail(c) : Decide(c, r, TSectionOutcome::Continue);
}

// The full rules for entry i, whose figure the last move put on its target.
TSectionOutcome FullRulesForEntry(TSpecialHeuristicsTestContext& c, int i, bool nearlyMated)
{
    TChessboard& b = c.Board;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int to = b.LastMove.To, tf = SquareFile(to), tr = SquareRank(to);
    const u8 figure = b.Fields[to];
    const bool released = KingDistance(to, s.UnblockCurrentFields[i]) >= 2;
    const u8 taken = b.Parent->Fields[to];
    const TChessboard* g = b.Parent->Parent;
    const u8 whiteTook = g ? g->Fields[b.Parent->LastMove.To] : (u8)EMPTY;
    if (figure & 0x08) {
        if (IsCornerField(tf, tr) && FigureType(taken) <= FT_PAWN) return TSectionOutcome::Continue;  // R1
        if (!released) return TSectionOutcome::Continue;                                             // R2
        if (IsCandidateMoveTolerated(b, i)) return TSectionOutcome::Continue;                         // R3
        if (HasBatteryGeometry(b)) return TSectionOutcome::Continue;                                 // R4
        if (TookWhiteOfficer(b)) return RookOrQueenDecision(c, i);                                   // R5
        if (IsFieldAttackedByFreeWhitePawn(b, tf, tr) ||
            (IsFieldAttackedByWhite(b, tf, tr) && (!b.IsFieldAttackedByBlack(tf, tr) || CanWhiteForcePromotionAfterMove(b, (u8)to)))) {
            Mark(c);                                                                                  // R6
            return TSectionOutcome::Continue;
        }
        return RookOrQueenDecision(c, i);                                                            // R7
    }
    if (figure == BPAWN && nearlyMated) return TSectionOutcome::Continue;  // O1
    bool took = TookWhiteOfficer(b);                                       // O2
    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && s.KeepKingOnTheEdgeStrict &&
        (b.BlackRooks + b.BlackQueens > CountListedBlackRooksAndQueens(b) || (whiteTook & 0x08)))
        return TSectionOutcome::Continue;                                  // O3
    if (took && (HasUnstoppablePawnAfterSafeRecapture(b, to) || IsOnlyBlackMoveIgnoringQuietSliderMoves(*b.Parent, b.LastMove)))
        took = false;                                                      // O4
    if ((b.Heur & SH_SWEEPINGWHITEROOK) == 0 && !took && (to < 9 || tf == 0 || tf == 7 || to > 54)) return TSectionOutcome::Continue;  // O5
    if (!released) return TSectionOutcome::Continue;                                                                                 // O6
    if (IsKeyFigureTolerance(b)) return TSectionOutcome::Continue;                                                                   // O7
    if (b.WhiteQueens > 0 && b.BlackKingEdgeDistance() == 0 && WhiteFigureCount(b) >= 2 &&
        b.BlackQueens - CountTrappedBlackQueens(b) + b.BlackRooks == CountTrappedBlackRooks(b) && CompensationCount(b) > 0) {
        // O8: the entry leaves the parent's list, which the parent's later children inherit. A parent that
        // is not a board of this thread's ply stack is read by other threads at the same time: writing it
        // would be a data race, so there the list stays as it is (the tested board's own list is not the
        // section's to change either).
        if (whiteTook == EMPTY)
            if (TChessboard* parent = OwnParentBoard(b)) parent->DontLetFigureUnblock[i] = kCleared;
        return TSectionOutcome::Continue;
    }
    const bool hanging = IsHanging(b, tf, tr);
    if (hanging && !took) {  // O9
        Mark(c);
        return TSectionOutcome::Continue;
    }
    if (hanging && b.PliesLeft > 1 && HasWhiteMateInTwoByMoveToField(b, to)) return TSectionOutcome::Continue;  // O10
    if (HasBatteryGeometry(b)) return TSectionOutcome::Continue;                                                 // O11
    return OtherFigureDecision(c, i, took);                                                                      // O12
}

} // namespace

TSectionOutcome TestDontLetFigureUnblock(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack || !b.Parent) return TSectionOutcome::Continue;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    // Preface.
    const int free = FreeFieldsOfLiftedBlackKing(b);
    const bool late = s.bSaveQueenRookLate != 0;
    if (late && BlackFigureCount(b) < 2 && free < 2) return TSectionOutcome::Continue;
    const bool nearlyMated = late && b.BlackPawns <= 4 && free <= 1;
    if (WhiteFigureCount(b) == 0) {
        const int p = (i8)FindLastWhitePawnSquare(b);
        if (p < 32) return TSectionOutcome::Prune;
        if (p < 40 && HasBlackNonPawnLegalMove(b)) return TSectionOutcome::Prune;
    }
    const int from = b.LastMove.From, to = b.LastMove.To, tf = SquareFile(to), tr = SquareRank(to);
    const int count = std::min<int>(s.UnblockCount, 8);
    if (!s.bUnblockListPerBoard) {
        // The first move of a listed figure in the line.
        for (int i = 0; i < count; ++i) {
            if (s.UnblockCurrentFields[i] != from) continue;
            bool arrived = false;
            for (const TChessboard* a = b.Parent; a && a->Parent && !arrived; a = a->Parent) arrived = a->LastMove.To == from;
            if (arrived) continue;
            if (SearchChecksOnlyMateStep(b, 7)) return TSectionOutcome::Keep;
            if (TookWhiteOfficer(b) || b.IsFieldAttackedByBlack(tf, tr) || !IsFieldAttackedByWhite(b, tf, tr)) return TSectionOutcome::Prune;
        }
        return TSectionOutcome::Continue;
    }
    for (int i = 0; i < count; ++i) {
        if (b.DontLetFigureUnblock[i] == kCleared || b.DontLetFigureUnblock[i] != to) continue;
        b.PlyStack->SearchState.Data.UnblockReleasedIndex = (u8)i;
        const TSectionOutcome o = FullRulesForEntry(c, i, nearlyMated);
        if (o != TSectionOutcome::Continue) return o;
    }
    return TSectionOutcome::Continue;
}
