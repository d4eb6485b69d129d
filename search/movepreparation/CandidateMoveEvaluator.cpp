#include "search/movepreparation/CandidateMoveEvaluator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/probes/CandidateLookAheads.h"
#include "search/boardtests/PawnDomination.h"
#include "search/shortsearches/EvaluatorScoringPredicates.h"
#include "search/quickmates/FiguresWithSafeMoves.h"
#include "search/quickmates/SmallLookAheads.h"
#include "search/boardfacts/RefusedSquaresMate.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/probes/WhiteMoveListThreats.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/boardfacts/KingWalkServices.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/quickmates/LookAheadSearches.h"
#include "search/figuretraps/BlockedBlackFigures.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "search/probes/ForcingContinuations.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/probes/MaterialRisk.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/shortsearches/RegisterProbe.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/shortsearches/WhiteOtherFigureMoves.h"
#include "search/probes/WhiteSafeChecks.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

enum TEvaluatorKind { EK_SCORING, EK_SWEEPING, EK_RESCORING, EK_RESCORING_SWEEPING, EK_SOLVE };

u8 Value(u8 code) { return FigureValueByType[code & 31]; }
int KingDist(int a, int b) { return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b))); }
bool IsOfficer(u8 c) { return c == WBISHOP || c == WROOK || c == WQUEEN || c == WKNIGHT; }
bool IsEdgeField(int f) { return SquareFile(f) == 0 || SquareFile(f) == 7 || SquareRank(f) == 0 || SquareRank(f) == 7; }
bool IsCorner(int f) { return f == 0 || f == 7 || f == 56 || f == 63; }

// Black holds the field: its king guards it uncovered, or another black figure can take there.
bool IsFieldHeldByBlack(const TChessboard& b, int field)
{
    const int x = SquareFile(field), y = SquareRank(field);
    if (KingDist(field, b.BlackKingSquare()) <= 1 && !IsFieldAttackedByWhite(b, x, y)) return true;
    u8 attacker = 0;
    return b.FindBlackAttackerOfFieldExceptKing(x, y, &attacker);
}

bool IsPawnStepPinned(const TChessboard& b, int from, int to)
{
    const int dx = SquareFile(from) - b.WhiteKingFile, dy = SquareRank(from) - b.WhiteKingRank;
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) return false;
    const int ex = SquareFile(to) - b.WhiteKingFile, ey = SquareRank(to) - b.WhiteKingRank;
    if (dx * ey == dy * ex && dx * ex + dy * ey > 0) return false;
    return b.IsPinnedToWhiteKing(SquareFile(from), SquareRank(from));
}

TChessboard& CopyInto(TChessboard& slot, const TChessboard& source, TChessboard* parent)
{
    slot = source;
    slot.Parent = parent;
    return slot;
}

// White has no officer to spare for a queen hunt: fewer than three, or three of which one is stuck.
bool HasFewWhiteOfficers(const TChessboard& node)
{
    const int officers = node.WhiteQueens + node.WhiteRooks + node.WhiteBishops + node.WhiteKnights;
    if (officers != 3) return officers < 3;
    return CountImmobileWhiteFigures(node) > 0 || HasProtectedBlockedBlackPawnOnSecondRank(node);
}

// The queen's check was blocked by a bishop or knight that left a cramped edge field, stands protected and
// attacks the queen, while the queen has neither a move nor a safe check: White's attack is stalling.
bool IsCheckingQueenHarassed(const TChessboard& child, TChessboard& g, const TMove& reply)
{
    const int q = child.BlackKingChecker, to = reply.To;
    if (q < 0 || q == DoubleCheck || child.Fields[q] != WQUEEN || to == q) return false;
    if (g.Fields[to] == BQUEEN || !CanFigureReachField(g, q, to) || IsFieldHeldByBlack(child, q)) return false;
    const int x = SquareFile(to), y = SquareRank(to);
    u8 white[40];
    const bool guarded = g.IsFieldAttackedByBlackExceptKing(x, y) ||
                         (KingDist(to, g.BlackKingSquare()) == 1 && child.ListWhiteFiguresAttackingField(x, y, white) <= 1);
    // The queen's safe-move test: the rule names a plain safe-move test of a white figure, which the board
    // tests give no routine or meaning of its own, and the one routine that answers whether a white figure has
    // a safe move is HasWhiteFigureSafeMoveAfterPass; its own rule (checking moves after which the moved
    // figure cannot be taken) is followed. White is to move on g, so it makes no pass there.
    return guarded && !CanWhiteFigureMove(g, q, 0) && !HasWhiteFigureSafeMoveAfterPass(g, q) &&
           DidBlackMinorFigureEscapeCrampedField(g);
}

// The mate that refuted the reply swept a white rook from the first rank, off the black king's lines, into
// an empty field: the rook's plan works, so the candidate is worth more to the sweeping-rook ordering.
bool IsRookSweepMate(const TChessboard& g, const TMove& mate)
{
    if (mate.From >= 8 || mate.To < 8 || mate.To > 63) return false;
    if (g.Fields[mate.From] != WROOK || g.Fields[mate.To] != EMPTY) return false;
    return SquareRank(mate.From) != g.BlackKingRank && SquareFile(mate.From) != g.BlackKingFile;
}

// The escape put a black figure on the first rank where White's lowest rook, on that rank with a free line
// to it, takes it and keeps the rook: the escape only feeds the sweep.
bool IsRookSweepTarget(const TChessboard& g, int to)
{
    if (SquareRank(to) != 0) return false;
    int rook = 0;
    while (rook < 64 && g.Fields[rook] != WROOK) ++rook;
    if (rook >= 8 || rook == to) return false;
    const int step = rook < to ? 1 : -1;
    for (int f = rook + step; f != to; f += step)
        if (g.Fields[f] != EMPTY) return false;
    if (IsPawnStepPinned(g, rook, to)) return false;
    const int x = SquareFile(to);
    u8 taker = 0;
    if (g.FindBlackAttackerOfFieldWithoutFigure(x, 0, &taker, rook)) return false;
    return KingDist(to, g.BlackKingSquare()) > 1 || IsFieldAttackedByWhiteWithFieldEmptied(g, x, 0, rook);
}

// The pawn that stepped away guarded a listed figure that is free to move: the heuristic loses its hold.
bool IsUnblockingPawnMove(const TChessboard& node, int from)
{
    return (node.Heur & SH_DONTLETFIGUREUNBLOCK) && CanFigureReachUnpinnedUnblockField(node, from);
}

// A listed figure left its field for one White cannot safely take from it. With the per-board list (the
// loosened one) a step to a neighbour of the listed field is still allowed.
bool IsUnblockingReply(const TChessboard& node, const TChessboard& child, const TChessboard& g, const TMove& reply)
{
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK)) return false;
    const TSearchStateData& s = child.PlyStack->SearchState.Data;
    const int count = std::min<int>(s.UnblockCount, 8);
    int k = 0;
    while (k < count && child.DontLetFigureUnblock[k] != reply.From) ++k;
    if (k == count) return false;
    const int listed = s.UnblockCurrentFields[k];
    if (reply.To == listed || (s.bUnblockListPerBoard && listed < 64 && KingDist(reply.To, listed) <= 1)) return false;
    return !CanWhiteSafelyMoveToField(g, SquareFile(reply.To), SquareRank(reply.To));
}

} // namespace

bool IsDontLetFigureUnblockCandidate(const TChessboard& board, int field)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    const int k = s.UnblockCount < 8 ? s.UnblockCount : 8;
    for (int i = 0; i < k; ++i) {
        if (board.DontLetFigureUnblock[i] != field) continue;
        for (int j = 0; j < s.UnblockCandidateCount && j < (int)sizeof s.UnblockCandidateFields; ++j)
            if (s.UnblockCandidateFields[j] == s.UnblockCurrentFields[i]) return true;
        return false;
    }
    return false;
}

// Depth used for every reply of one candidate (the rules run from the most specific).
u16 ChooseReplyDepth(const TChessboard& node, const TChessboard& child, const TMove& m, u8 quick, bool promotionReady,
                     bool captureBefore, int replies)
{
    // A pass (from = to) takes nothing: its squares are only a marker, and the figure standing on them (on
    // a1 for the per-position solve's pass) must not be read as a capture that deepens the replies.
    const bool pass = m.From == m.To;
    const u8 taken = pass ? (u8)EMPTY : FigureTakenBy(node, m);
    const int pawnField = m.To;
    u16 d = 0;
    if (child.Fields[m.To] == WPAWN && SquareRank(m.To) == 6 && child.Fields[m.To + 8] == EMPTY) {
        const int p8 = m.To + 8, px = SquareFile(p8), py = SquareRank(p8);
        TChessboard lifted = child;
        lifted.Fields[pawnField] = EMPTY;
        lifted.FigureFieldsValid = 0;
        const bool pawnHeld = IsFieldHeldByBlack(child, pawnField);
        const bool promotionCovered = IsFieldAttackedByBlackExceptKingWithoutFigure(child, px, py, pawnField);
        const bool kingAway = KingDist(p8, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhiteWithFieldEmptied(child, px, py, pawnField);
        bool line = false;
        const int dx = child.BlackKingFile - px, dy = child.BlackKingRank - py;
        if (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) {
            line = true;
            const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
            for (int x = px + sx, y = py + sy; x != child.BlackKingFile || y != child.BlackKingRank; x += sx, y += sy)
                if (lifted.Fields[MakeSquare(x, y)] != EMPTY) line = false;
        }
        // At least 1: a depth of 0 reads below as no rule chosen, and the next rule would take the move over.
        if (!pawnHeld && !promotionCovered && kingAway && line) d = (u16)std::clamp<int>(child.PliesLeft - 1, 1, 7);
    }
    if (d == 0 && child.WhiteQueens >= 4 && (taken == BROOK || taken == BQUEEN)) d = (u16)std::clamp<int>(child.PliesLeft - 1, 1, 7);
    // A listed black figure offered to the unblock list by the heuristic choice is taken: its replies deserve a
    // deeper look.
    if (d == 0 && (taken == BBISHOP || taken == BROOK || taken == BQUEEN || taken == BKNIGHT) &&
        KingDist(node.WhiteKingSquare(), node.BlackKingSquare()) == 2 &&
        node.WhiteQueens + node.WhiteRooks + node.WhiteBishops + node.WhiteKnights <= 2 &&
        node.PlyStack->SearchState.Data.UnblockCandidateCount != 0 && IsDontLetFigureUnblockCandidate(node, m.To) &&
        !IsFieldHeldByBlack(child, m.To))
        d = 7;
    if (d == 0) {
        if (quick) d = promotionReady ? 3 : 1;
        else if (node.PliesLeft >= 62) d = captureBefore ? 7 : 5;
        else if (node.PliesLeft == node.RootPliesLeft && node.RootPliesLeft >= 21 && child.BlackKingChecker < 0 && replies <= 10)
            d = 255;
        else if (node.PliesLeft == node.RootPliesLeft && node.RootPliesLeft >= 23 && KingDist(node.WhiteKingSquare(), node.BlackKingSquare()) == 2 &&
                 node.WhiteQueens + node.WhiteRooks >= 2 && node.WhiteQueens + node.BlackQueens == 0 && HasRookPairConfiguration(node) >= 2)
            d = 7;
        else d = 3;
    }
    if (taken != EMPTY && d < 5 && !child.IsFieldAttackedByBlack(SquareFile(m.To), SquareRank(m.To)) && node.PliesLeft >= 13) d += 2;
    if (d < 5 && node.PliesLeft + 2 == node.RootPliesLeft) d += 2;
    // In one-colour play every deeper look, the deepest mode included, is cut back to three plies.
    if (d > 3 && (node.Heur & SH_ONECOLORPLAYPOSSIBLE) && node.OneColourMode() != 0) d = 3;
    return d;
}

namespace {


// White mates within `plies` (odd) after the reply on g: the search runs on g itself or on a copy
// with fewer plies, with the special heuristics `addedHeur` added for it (g's own come back after it); a
// search that was stopped proves nothing. The sweeping-rook instances search without the register look-up
// of the node, so that the node's own move loop proves the mate and leaves its mating move behind.
template <bool Sweeping>
bool IsReplyRefutedBySearch(TChessboard& g, u16 plies, u32 addedHeur = 0)
{
    // Never deeper than g: a copy with more plies than g has would build its children in the ply stack's
    // slots of the higher plies, which hold the child, the node and the line above it, and would overwrite
    // them while the evaluator and the search above it still read them. Nor would a mate found beyond g's
    // plies answer the reply in time.
    plies = (u16)std::min<int>(plies, g.PliesLeft);
    if ((plies & 1) == 0) --plies;
    TChessboard* s = &g;
    if (g.PliesLeft != plies) {
        s = &CopyInto(*g.PlyStack->ChildSlot(g.PliesLeft), g, g.Parent);
        s->PliesLeft = plies;
        auto& words = g.PlyStack->SearchState.Data.PerPlyWord;
        words[plies] = words[g.PliesLeft];
    }
    if (plies == 1) return s->HasWhiteMateInOne();
    if (plies == 3) return HasWhiteMateInTwo(*s);
    const u32 heur = s->Heur, params = s->HeurParams;
    if (addedHeur) {
        s->Heur |= addedHeur;
        s->HeurParams = ComputeHeurParams(*s);
    }
    // A search that a stop or skip cut short may answer "mate" without having proved it.
    TSearchResult found;
    if constexpr (Sweeping) found = SearchRecursion::FindMateNoRegister<SM_SOLVE>(*s, true);
    else found = SearchRecursion::FindMate<SM_SOLVE, false>(*s, true);
    const bool mate = found == SR_MATE && !IsThreadCalledBack(*s);
    s->Heur = heur;
    s->HeurParams = params;
    return mate;
}

// The reply test of the deepest mode (nine plies): a black king that has fewer than two free fields on the
// node, with its own field counted as free, against two or more white officers is searched as surrounded.
// That judgement is the ply stack's king-zone mark, with which the heuristic choice's quick mate search under
// SH_ASSERTBLACKKINGSURROUNDED answers a mate it found.
template <bool Sweeping>
bool IsReplyRefutedInDeepestMode(const TChessboard& node, TChessboard& g)
{
    const int officers = node.WhiteQueens + node.WhiteRooks + node.WhiteBishops + node.WhiteKnights;
    const bool surrounded = FreeFieldsOfLiftedBlackKing(node) < 2 && officers >= 2;
    // The king-zone mark is the move preparation's word on whether the black king counts as surrounded; the
    // heuristic choice clears it, and its quick mate search under SH_ASSERTBLACKKINGSURROUNDED answers a mate
    // with it. The mark belongs to the preparation's black-king analysis, but no step of that analysis writes
    // it, while the evaluator otherwise leaves the ply stack alone: the two rules disagree. This is the one
    // judgement of the surrounded king that arms that heuristic, so the mark is written here with the same
    // answer; left unwritten, the quick mate search would report a mark left from another position, and a mark
    // written elsewhere could disagree with the search it reports on: a wrong answer either way.
    g.PlyStack->SearchState.Data.KingZoneMark = surrounded ? 1 : 0;
    return IsReplyRefutedBySearch<Sweeping>(g, 9, surrounded ? (u32)SH_ASSERTBLACKKINGSURROUNDED : 0u);
}

// The mate in two of the sweeping-rook instances skips the register look-up, so that a mate it finds is its
// own and its first move is left behind for the rook's plan.
template <bool Sweeping>
bool MateInTwoOrLess(TChessboard& g)
{
    if (g.PliesLeft <= 1) return g.PliesLeft == 1 && g.HasWhiteMateInOne();
    TChessboard* s = &g;
    if (g.PliesLeft != 3) {
        s = &CopyInto(*g.PlyStack->ChildSlot(g.PliesLeft), g, g.Parent);
        s->PliesLeft = 3;
    }
    return Sweeping ? HasWhiteMateInTwoNoLookup(*s) : HasWhiteMateInTwo(*s);
}

template <TEvaluatorKind Kind>
i16 Evaluate(TChessboard& node, TWhiteMoveEvaluation& r, u8 quick, bool countPins, u8 testCheckingReply);

// How the line lost a tempo: the child's squares stood a few plies up with Black to move there
// (then the plies of that board), or failing that the node's parent's did (then 1).
struct TTempo {
    u16 Child = 0;
    u16 Parent = 0;
};

u16 RateTempoLoss(const TChessboard& board, u16 fullDepth, bool ownMoveWaivedAtRoot)
{
    const TChessboard* equal = nullptr;
    const int found = FindTempoLossOfLine(board, equal, ownMoveWaivedAtRoot);
    if (found <= 0) return found == 0 ? 1 : 0;
    const u16 e = equal->PliesLeft;
    return ((e ^ board.PliesLeft) & 1) != 0 && e != 0 && e <= fullDepth ? e : 0;
}

TTempo MeasureTempo(const TChessboard& node, const TChessboard& child, const TMove& move, bool pass)
{
    TTempo t;
    if (!node.Problem) return t;
    const u16 fullDepth = node.Problem->StipulationPlies;
    // Only a pawn move or a capture spares the child's walk. A pass is neither: its squares are a marker
    // (a1 for the per-position solve's pass), and a figure standing there must not read as a capture. Its
    // own move, on the white king's field that the king held, is irreversible: the walk ends at once.
    const bool quiet = pass || (node.Fields[move.From] != WPAWN && node.Fields[move.To] == EMPTY);
    if (quiet) t.Child = RateTempoLoss(child, fullDepth, false);
    // The node's parent at the search root came there from the game before the problem: that move is not
    // asked to be reversible.
    if (t.Child == 0 && node.Parent) t.Parent = RateTempoLoss(*node.Parent, fullDepth, true) != 0 ? 1 : 0;
    return t;
}

// 1: the global register proves a mate in time after the reply; -1: it proves none; 0: it does not know.
// In time means within the node's plies rather than g's: a reply after which White needs one move more than
// g has left still counts as answered, not as the end of the candidate. The answer only orders the moves
// (the node's own search proves every mate), so that move of slack costs no exactness.
// The per-position solve's evaluator takes the sub-register as a held reference (given back by the holder
// as it goes out of scope); the other instances take it and give it back by hand.
template <TEvaluatorKind Kind>
int ProbeGlobalRegisterAfterReply(const TChessboard& g, u16 nodePlies)
{
    if (!(g.NodeFlags & NF_GLOBAL_REGISTER_COVERED) || !g.Problem || g.Problem->DefenceAnalysisActive || !HasNoCastlingOrEnPassantRights(g))
        return 0;
    u16 v = GlobalRegisterNoAnswer;
    if constexpr (Kind == EK_SOLVE) {
        TSubregisterReference holder;
        if (!GlobalRegisterLookup(g, &holder) || !holder.Get()) return 0;
        v = IsMateByIndex(holder.Get(), g);
    } else {
        TGlobalSubregister* sub = GetOrLoadSubregister(g);
        if (!sub) return 0;
        v = IsMateByIndex(sub, g);
        ReleaseGlobalSubregister(sub);
    }
    if (v == GlobalRegisterNoAnswer) return 0;
    return v != 0 && v <= nodePlies ? 1 : -1;
}

// The temporary register knows a mate within g's plies (asked only in a continuation analysis).
bool IsReplyMatedInTemporaryRegister(const TChessboard& g)
{
    const TProblemContext* p = g.Problem;
    if (!p || !p->ContinuationAnalysisActive || !TemporaryRegisterOf(g) || g.RootPliesLeft <= 9) return false;
    const TSearchStateData& s = g.PlyStack->SearchState.Data;
    if (g.PliesLeft <= 2 && !(s.DeepeningNesting != 0 && s.AdditionalMovesAllowance > 0)) return false;
    if (!CanUseTemporaryRegister(g)) return false;
    return TemporaryRegisterOf(g)->Find(g.PliesLeft, g, g.Heur, g.HeurParams) == SR_MATE;
}

// Every escape was a pawn move that can never promote and the quiet candidate threatens nothing: when
// Black still has a free figure and every pawn move beside its king allows a mate in one, the escaping
// pawns, with the black pawns standing behind them, are what the per-position solve may keep blocked.
void RecordPawnFields(TChessboard& child, TMove* replies, u8 count, TFieldList<23>& list, TWhiteMoveEvaluation& r)
{
    count = KeepLegalBlackMoves(child, replies, count);
    bool free = false;
    const int king = child.BlackKingSquare();
    for (int i = 0; i < count; ++i) {
        const TMove& m = replies[i];
        if (child.Fields[m.From] != BPAWN) {
            free = free || child.Fields[m.From] == BKING || !IsBlackFigureTrapped(child, m.From, true, false);
            continue;
        }
        if (KingDist(m.From, king) > 1 && KingDist(m.To, king) > 1) continue;
        TChessboard& g = CopyInto(*child.PlyStack->ChildSlot(child.PliesLeft), child, &child);
        TMove reply = m;
        const i8 made = g.MakeBlackMove(&reply, false);
        if (made < 0 || (made > 0 && (g.PliesLeft < 1 || !g.HasWhiteMateInOne()))) return;
    }
    if (!free) return;
    r.bPawnFieldsRecorded = 1;
    for (int i = 0; i < list.Count; ++i)
        if (list.Fields[i] + 8 < 64 && child.Fields[list.Fields[i] + 8] == BPAWN) list.AddUnique((u8)(list.Fields[i] + 8));
    r.pawnFields = list;
}

bool IsSameMove(const TMove& a, const TMove& b) { return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType(); }

// One of two escapes took a white officer, and White still wins after it: it does not count. At the root
// the position is remembered as won, under the heuristics of the look-ahead that said so (it is incomplete
// for both sides, so this is never a fact of the position).
void DropCapturingEscape(TChessboard& node, TChessboard& child, const TMove& e, const TMove& other, u16& n, TWhiteMoveEvaluation& r)
{
    if (!IsOfficer(child.Fields[e.To])) return;
    TChessboard& g = CopyInto(*child.PlyStack->ChildSlot(child.PliesLeft), child, &child);
    TMove reply = e;
    if (g.MakeBlackMove(&reply, false) <= 0) return;
    // Sorted as the loop sorted the escape: by the figure standing on its to field after it (a promoted
    // pawn is no pawn move any more).
    const u8 landed = g.Fields[e.To];
    const u16 limit = node.PliesLeft >= 30 ? 15 : 11;
    if (!LookAheadAttackerSearch(g, (u16)(limit / 2 + 1))) return;
    if (node.PliesLeft == node.RootPliesLeft) RememberLookAheadMate(g, limit);
    --n;
    // Only while the other escape still stands does it become the last one: with both dropped the loop's
    // last escape stays.
    if (n == 1 && IsSameMove(r.lastEscapingReply, e)) r.lastEscapingReply = other;
    if (r.nCapturesOfWhiteFigures) --r.nCapturesOfWhiteFigures;
    if (landed == BPAWN && r.nEscapingPawnMoves) {
        --r.nEscapingPawnMoves;
        if (IsUnblockingPawnMove(node, e.From) && r.nUnblockingPawnMoves) --r.nUnblockingPawnMoves;
    } else if (landed == BKING && r.nEscapingKingMoves) {
        --r.nEscapingKingMoves;
        if (IsEdgeField(e.To) && !IsCorner(e.From) && r.nKingStepsToEdge) --r.nKingStepsToEdge;
    }
}

// Two escapes beside a crowded black king: captures of white officers that do not save Black are
// dropped; two king steps that leave Black's figures blocked are looked at for a forcing answer.
u16 CorrectCrowdedKingEscapes(TChessboard& node, TChessboard& child, const TMove& e1, const TMove& e2, TWhiteMoveEvaluation& r)
{
    const int men = 2 + node.WhiteQueens + node.WhiteRooks + node.WhiteBishops + node.WhiteKnights + node.WhitePawns + node.BlackQueens +
                    node.BlackRooks + node.BlackBishops + node.BlackKnights + node.BlackPawns;
    if (!(node.PositionFlags & PF_FRESH_BOARD) || (node.NodeFlags & 0x2) || men <= 11) return 2;
    const int king = child.BlackKingSquare();
    int crowd = 0;
    for (int sq = 0; sq < 64; ++sq) crowd += sq != king && KingDist(sq, king) == 1 && IsBlackFigure(child.Fields[sq]);
    if (crowd < 2) return 2;
    if (IsOfficer(child.Fields[e1.To]) || IsOfficer(child.Fields[e2.To])) {
        const int officers = node.WhiteQueens + node.WhiteRooks + node.WhiteBishops + node.WhiteKnights;
        if (officers - CountShutInWhiteFigures(node) - (HasProtectedBlockedBlackPawnOnSecondRank(node) ? 1 : 0) >= 3) return 2;
        u16 n = 2;
        DropCapturingEscape(node, child, e1, e2, n, r);
        DropCapturingEscape(node, child, e2, e1, n, r);
        return n;
    }
    if (e1.From != king || e2.From != king || (node.Heur & SH_DONTLETFIGUREUNBLOCK)) return 2;
    const u8 b1 = FindBlockedBlackFiguresAfterBlackMove(child, e1), b2 = FindBlockedBlackFiguresAfterBlackMove(child, e2);
    if (b1 == 0 && b2 == 0) return 2;
    const TMove& played = b1 <= b2 ? e1 : e2;
    const TMove& other = b1 <= b2 ? e2 : e1;
    TChessboard& g = CopyInto(*child.PlyStack->ChildSlot(child.PliesLeft), child, &child);
    TMove reply = played;
    if (g.MakeBlackMove(&reply, false) > 0) r.bKingMovesForcing = HasForcingWhiteContinuation(g, other.To) ? 1 : 0;
    return 2;
}

template <TEvaluatorKind Kind>
i16 RestartWithoutQuickReplies(TChessboard& node, TWhiteMoveEvaluation& r, bool countPins, u8 testCheckingReply)
{
    const TMove move = r.move;
    r = TWhiteMoveEvaluation{};
    r.move = move;
    r.minKingZoneScoreAfterCapture = 32767;
    constexpr TEvaluatorKind twin = Kind == EK_RESCORING ? EK_SCORING : Kind == EK_RESCORING_SWEEPING ? EK_SWEEPING : Kind;
    return Evaluate<twin>(node, r, 0, countPins, testCheckingReply);
}

template <TEvaluatorKind Kind>
i16 Evaluate(TChessboard& node, TWhiteMoveEvaluation& r, u8 quick, bool countPins, u8 testCheckingReply)
{
    TPlyStack& stack = *node.PlyStack;
    const bool captureBefore = node.Parent && node.Parent->Fields[node.LastMove.To] != EMPTY;
    TChessboard& child = CopyInto(*stack.ChildSlot(node.PliesLeft), node, &node);
    r.child = &child;
    TMove move = r.move;
    const bool pass = move.From == move.To;
    if (pass ? !MakeWhitePassMove(child) : !child.MakeWhiteMove(&move)) return -1;
    if (child.BlackKingChecker >= 0) {
        r.bGivesCheck = 1;
        r.bDiscoveredOrDoubleCheck = child.BlackKingChecker == DoubleCheck || child.BlackKingChecker != r.move.To;
    }
    if (countPins) {
        TFieldList<23> pins;
        CollectPinnedWhiteFigures(child, pins);
        r.nPinnedWhiteFigures = pins.Count;
    }
    // The evaluator's repetitions only order the moves: a return to the search root's position counts too
    // (the limit is the stipulation's plies, not the cutting searches' horizon below the root).
    if (node.Problem && node.Problem->SafeMode && RepeatsEarlierPosition(child, node.Problem->StipulationPlies)) {
        r.bRepetition = 1;
        return 127;
    }
    bool promotionReady = false;
    // A pawn move, a promotion included, risks only White's lone heavy figure. The evaluator chooses which
    // test its own moves take, and its rule sends every move of a white pawn here: the annotation's rules
    // for a promoted queen say what the annotation does with one it is given, not which moves the
    // evaluator gives it. The promotion-ready scan is for a pawn that still stands on the seventh rank.
    if (!pass && node.Fields[r.move.From] == WPAWN) {
        r.bMaterialAtRisk = GetLoneWhiteHeavyFigureLossValue(child) != 0;
        if (child.Fields[r.move.To] == WPAWN && SquareRank(r.move.To) == 6)
            for (int p = 48; p < 56 && !promotionReady; ++p)
                promotionReady = child.Fields[p] == WPAWN && CanWhitePawnPromoteFrom(child, p);
    } else if (!pass) {
        AnnotateWhiteMoveMaterialRisk(node, r, r.move, child);
    } else {
        // A pass is no pawn move, so it is annotated too: White's lone heavy figure may hang while White
        // waits. It is annotated as the child records it, both squares on the white king's field, where
        // nothing moved and nothing was taken. The caller's squares are only a marker (a1 for the
        // per-position solve's pass): given to the annotation as the move's target, they would make
        // whatever stands on a1 the figure White moved there, and a black figure on a1 beside the black
        // king would read as taken, sending the pass into the capture rules that may clear the risk of the
        // hanging figure.
        AnnotateWhiteMoveMaterialRisk(node, r, child.LastMove, child);
    }

    TMove replies[MaxMovesPerPosition];
    u8 count = 0;
    if (child.BlackKingChecker < 0) {
        for (int sq = 0; sq < 64; ++sq)
            if (IsBlackFigure(child.Fields[sq])) count = (u8)(count + GenerateBlackFigureMoves(child, sq, replies + count));
    } else {
        count = child.GenerateBlackCheckEvasions(replies);
    }
    if (node.PliesLeft == node.RootPliesLeft) count = KeepLegalBlackMoves(child, replies, count);
    u16 depth = ChooseReplyDepth(node, child, r.move, quick, promotionReady, captureBefore, count);
    stack.SearchState.Data.EvaluatorDepthCap = depth == 255 ? 9 : depth;
    const TTempo tempo = MeasureTempo(node, child, r.move, pass);
    int safeFigures = -1;
    int fewOfficers = -1;  // asked once, of the first reply that harasses a checking queen

    const u16 rootDistance = (u16)(node.RootPliesLeft - node.PliesLeft);
    const bool doubleStep = !pass && child.Fields[r.move.To] == WPAWN && r.move.To == r.move.From + 16;
    const int watched = r.promotablePawnField;
    u16 escapes = 0;
    u8 escapeIndex[MaxMovesPerPosition];
    bool noCapture = true;
    TFieldList<23> pawnList;
    const bool lastPly = child.PliesLeft == 0;
    r.bPromotionPersists = 1;
    for (int i = 0; i < count; ++i) {
        TChessboard& g = CopyInto(*stack.ChildSlot(child.PliesLeft), child, &child);
        // At the last ply the reply is made only to see that it is legal: the plies must not run below 0.
        if (lastPly) g.PliesLeft = 2;
        TMove reply = replies[i];
        const i8 made = g.MakeBlackMove(&reply, false);
        if (made < 0) {
            r.bPromotionPersists = 0;
            ++r.nLegalReplies;
            return (i16)(96 + escapes);
        }
        if (made == 0) continue;
        ++r.nLegalReplies;
        // After a pass no white figure was moved: a reply landing on the pass's marker square takes nothing
        // that the candidate moved.
        const bool tookMoved = replies[i].To == r.move.To && !pass;
        if (r.bPromotionPersists && (tookMoved || !CanWhitePawnPromoteFromSeventh(g))) r.bPromotionPersists = 0;
        if (!lastPly) {
            const int known = ProbeGlobalRegisterAfterReply<Kind>(g, node.PliesLeft);
            if (known < 0) return (i16)(96 + escapes);
            if (known > 0) continue;
        }
        const u8 taken = child.Fields[replies[i].To];
        if ((node.Problem && RepeatsEarlierPosition(g, node.Problem->StipulationPlies)) || (node.Pass < 2 && SearchRecursion::CheckSpecialHeuristics<false>(g, 0) > 0)) {
            r.bReplyGivesCheck = 1;
            ++r.verdict;
            return (i16)(48 + escapes);
        }
        bool refuted;
        constexpr bool sweeping = Kind == EK_SWEEPING || Kind == EK_RESCORING_SWEEPING;
        // The mating move that refuted the reply, for the rook's plan: only a move the sweeping tests found
        // for this very reply may count, never one an earlier search left behind.
        const TMove* sweepMate = nullptr;
        if constexpr (sweeping) stack.SearchState.Data.LastMatingMove = TMove{0, 0, 0, 0};
        if (lastPly) {
            refuted = false;
        } else if (IsReplyMatedInTemporaryRegister(g)) {
            r.bRegisterMate = 1;
            refuted = true;
        } else {
            u16 replyDepth = depth;
            if (node.PliesLeft > 16 && (tempo.Child || tempo.Parent) && stack.SearchState.Data.DeepeningNesting == 0 &&
                g.Fields[replies[i].To] != BPAWN && depth < 7 && IsLastMovedFigureHanging(g)) {
                if (safeFigures < 0) {
                    // The count plays on the scratch slots: the reply is made again afterwards.
                    safeFigures = CountBlackFiguresWithSafeMove(child);
                    CopyInto(g, child, &child);
                    TMove again = replies[i];
                    g.MakeBlackMove(&again, false);
                }
                if (safeFigures <= 1) replyDepth = (u16)(7 + 2 * tempo.Parent);
            }
            const bool thorough = doubleStep || (replyDepth == 1 && (rootDistance <= 2 || (node.PliesLeft >= 23 && rootDistance <= 4) ||
                                                                (node.PliesLeft >= 23 && HasHighFindForcedMateThreatLevel(node))));
            // The thorough test plays its trials in the slots of g's ply and below and stops by itself where no
            // ply is left for a reply. The sweeping-rook instances keep the mating move they find for the
            // rook's plan.
            bool mateInOne;
            if (thorough) {
                if constexpr (sweeping) stack.SearchState.Data.MateInOneMove = TMove{0, 0, 0, 0};
                mateInOne = sweeping ? FindWhiteMateInOneVariant(g) : HasWhiteMateInOneWithMakeMove(g);
                sweepMate = &stack.SearchState.Data.MateInOneMove;
            } else {
                mateInOne = sweeping ? HasWhiteMateInOneWithRefusedSquares(g) : g.HasWhiteMateInOne();
                sweepMate = &stack.SearchState.Data.LastMatingMove;
            }
            if (replyDepth == 1 || mateInOne || g.PliesLeft == 1) {
                refuted = mateInOne;
            } else {
                sweepMate = &stack.SearchState.Data.LastMatingMove;
                if (replyDepth == 255 && g.PliesLeft > 3) refuted = IsReplyRefutedInDeepestMode<sweeping>(node, g);
                else if (replyDepth != 3 && g.PliesLeft > 3) refuted = IsReplyRefutedBySearch<sweeping>(g, replyDepth);
                else refuted = MateInTwoOrLess<sweeping>(g);
            }
        }
        if (refuted) {
            if (tookMoved && KingDist(replies[i].To, node.BlackKingSquare()) > 1) ++r.nNonKingCapturesOfMovedFigure;
            // Only the sweeping-rook instances' tests leave their mating move behind.
            if (sweeping && (node.Heur & SH_SWEEPINGWHITEROOK) && sweepMate && IsRookSweepMate(g, *sweepMate)) ++r.nRookSweepMates;
            continue;
        }
        // An escape: sort it into the counts.
        if (tookMoved) {
            noCapture = false;
            ++r.nCapturesOfMovedFigure;
            if (KingDist(replies[i].To, node.BlackKingSquare()) > 1) ++r.nNonKingCapturesOfMovedFigure;
        }
        const int tx = SquareFile(replies[i].To), ty = SquareRank(replies[i].To);
        if (replies[i].PromotionType() != 0) {
            ++r.nEscapingPromotions;
            if (!IsFieldAttackedByWhite(g, tx, ty) || g.IsFieldAttackedByBlack(tx, ty)) ++r.nSafeEscapingPromotions;
        }
        escapeIndex[escapes++] = (u8)i;
        r.lastEscapingReply = replies[i];
        if (tookMoved) r.minKingZoneScoreAfterCapture = std::min<i16>(r.minKingZoneScoreAfterCapture, ScoreWhiteControlAroundBlackKing(g));
        if (depth == 255) {
            if (!CanBlackPawnNeverPromote(g, replies[i].To, true)) {
                depth = 3;
                stack.SearchState.Data.EvaluatorDepthCap = 3;
            } else {
                pawnList.AddUnique(replies[i].From);
            }
        }
        // The figure that moved is read where it stands now: a pawn that promoted is its new figure, as the
        // figure on the reply's field is read in the other rules of this loop.
        const u8 moved = g.Fields[replies[i].To];
        if (moved == BPAWN) {
            ++r.nEscapingPawnMoves;
            if (IsUnblockingPawnMove(node, replies[i].From)) ++r.nUnblockingPawnMoves;
        } else if (moved == BKING) {
            ++r.nEscapingKingMoves;
            if (IsEdgeField(replies[i].To) && !IsCorner(replies[i].From)) ++r.nKingStepsToEdge;
        } else {
            if ((node.Heur & SH_SWEEPINGWHITEROOK) && node.Fields[replies[i].From] != BPAWN && IsRookSweepTarget(g, replies[i].To))
                ++r.nRookSweepTargets;
            if (r.verdict == 0 && (Value(taken) > 1 || (!IsFieldAttackedByFreeWhitePawn(g, tx, ty) &&
                                                        (!IsFieldAttackedByWhite(g, tx, ty) || g.IsFieldAttackedByBlack(tx, ty)))))
                r.verdict = 1;
        }
        if (IsUnblockingReply(node, child, g, replies[i])) ++r.nUnblockingReplies;
        if (!r.bCheckingQueenHarassed && r.bGivesCheck && IsCheckingQueenHarassed(child, g, replies[i])) {
            if (fewOfficers < 0) fewOfficers = HasFewWhiteOfficers(node) ? 1 : 0;
            r.bCheckingQueenHarassed = (u8)fewOfficers;
        }
        if (g.WhiteKingChecker >= 0) {
            r.bReplyGivesCheck = 1;
            // The moved figure is the one now on the to field, as the queen rules above read it: a pawn that
            // promotes with check checks as its new figure, and passed over as a pawn, a promoted queen that
            // hangs there would go untested.
            if constexpr (Kind != EK_SOLVE)
                if (moved != BPAWN && testCheckingReply && !r.bCheckingReplySafe) r.bCheckingReplySafe = !IsLastMovedFigureHanging(g);
        }
        if (IsOfficer(taken)) ++r.nCapturesOfWhiteFigures;
        if (watched != NoSquare && r.move.From != watched) {
            if (replies[i].To == watched) {
                r.bPromotablePawnCaptured = 1;
            } else if (!r.bPromotablePawnStopped && moved == BKING && watched + 8 < 64 && KingDist(replies[i].To, watched + 8) <= 1 &&
                       !IsFieldAttackedByWhite(g, SquareFile(watched + 8), SquareRank(watched + 8))) {
                // The king guards the field in front: only a capture can still promote the pawn.
                if (SquareRank(watched) != 6 || g.Fields[watched] != WPAWN || !CanWhitePawnPromoteFrom(g, watched, false))
                    r.bPromotablePawnStopped = 1;
            }
        }
    }

    // Whether any reply escaped in the loop: the correction of the crowded king's two escapes below may take
    // both back, and the pawn fields of the deepest mode are listed all the same then.
    const bool escapedInLoop = escapes != 0;
    if (escapes == 0) {
        if (r.nLegalReplies == 0 && child.BlackKingChecker >= 0) r.bMates = 1;
    } else if (escapes == 1) {
        const TMove& e = replies[escapeIndex[0]];
        const u8 taken = child.Fields[e.To];
        if (IsOfficer(taken)) {
            noCapture = false;
            const bool promotionCovered = r.move.PromotionType() != 0 && IsFieldAttackedByFreeWhitePawn(child, SquareFile(e.To), SquareRank(e.To));
            const bool kingStepPaysBack = IsEdgeField(e.To) && node.Fields[e.From] == BKING &&
                                          EvaluateBlackKingStepToField(child, SquareFile(e.To), SquareRank(e.To)) != 0;
            if (!promotionCovered && !kingStepPaysBack) r.bMaterialAtRisk = 1;
        }
        // One White move below the root: a single escape into a position the root analysis set aside.
        if (node.Problem && node.PliesLeft + 2 == node.RootPliesLeft && !node.Problem->CandidatePositions.empty()) {
            TChessboard& g = CopyInto(*stack.ChildSlot(child.PliesLeft), child, &child);
            TMove reply = e;
            TPositionSquares squares;
            if (g.MakeBlackMove(&reply, false) > 0) {
                std::copy(g.Fields, g.Fields + 64, squares.begin());
                if (node.Problem->CandidatePositions.count(squares)) escapes = 32;
            }
        }
        // A pass takes nothing, whatever stands on its marker square. At the last ply the released-pawn
        // test is not asked: the child has no ply left, and the test searches White's moves after the escape
        // on the scratch slot one ply below the escape's board, which is the very slot the child stands in.
        // It would overwrite the position after the candidate that the record's child names to the caller
        // (and answer for White moves the problem no longer has); the flag stays 0 there.
        if ((pass || FigureTakenBy(node, r.move) == EMPTY) && !lastPly) {
            TChessboard& g = CopyInto(*stack.ChildSlot(child.PliesLeft), child, &child);
            TMove reply = e;
            const i8 made = g.MakeBlackMove(&reply, false);
            r.bReleasesBlackPawn = made == -1 ? 1 : made > 0 && DidWhiteMoveReleaseBlackPawn(g);
        }
    } else if (escapes == 2 && quick) {
        return RestartWithoutQuickReplies<Kind>(node, r, countPins, testCheckingReply);
    } else if (escapes == 2 && !lastPly) {
        // Not at the last ply: the correction plays an escape on the child's copy and searches on from
        // there (a look-ahead of up to 15 plies, a forcing continuation), and the child has no ply left for
        // either: the reply would wrap the plies below 0 and the slots taken by them would lie past the ply
        // stack's snapshots, and the
        // searches would look for White moves the problem no longer has. At the last ply every legal reply
        // escapes, so the two escapes stand as counted.
        escapes = CorrectCrowdedKingEscapes(node, child, replies[escapeIndex[0]], replies[escapeIndex[1]], r);
    }
    if (r.bMaterialAtRisk && noCapture && GetLoneWhiteHeavyFigureLossValue(child) <= 1) r.bMaterialAtRisk = 0;
    if (!escapedInLoop) return 0;
    if (depth == 255 && !r.bMaterialAtRisk && !r.bGivesCheck &&
        !CanBlackOccupyFieldWithoutMateInOne(child, SquareFile(r.move.To), SquareRank(r.move.To)) && !TestMateThreatAfterBlackPass(child))
        RecordPawnFields(child, replies, count, pawnList, r);
    return (i16)escapes;
}

}  // namespace

bool CanWhitePawnPromoteFrom(const TChessboard& b, int p, bool withPush, bool backedCaptures)
{
    TChessboard lifted = b;
    lifted.Fields[p] = EMPTY;
    lifted.FigureFieldsValid = 0;
    const int file = SquareFile(p);
    if (b.WhiteKingChecker < 0) {
        if (withPush && b.Fields[p + 8] == EMPTY && !IsFieldHeldByBlack(lifted, p + 8) && !IsPawnStepPinned(b, p, p + 8))
            return true;
        for (int side : {-1, 1}) {
            if ((side < 0 && file == 0) || (side > 0 && file == 7)) continue;
            const int t = p + 8 + side;
            if (!IsBlackFigure(b.Fields[t])) continue;
            if (IsFieldHeldByBlack(lifted, t)) {
                if (!backedCaptures) continue;
                // A second white pawn must be free to take there too: one pinned to the white king across that
                // capture does not back the promoting pawn. With the promoting pawn lifted, the only pawn left
                // that can attack t is the one two files away.
                if (!IsFieldAttackedByFreeWhitePawn(lifted, SquareFile(t), SquareRank(t))) continue;
                const int other = p + 2 * side;
                TChessboard both = lifted;
                both.Fields[other] = EMPTY;
                u8 list[40];
                if (both.ListBlackFiguresAttackingField(SquareFile(t), SquareRank(t), list) <= 1) return true;
            } else if (!IsPawnStepPinned(b, p, t)) {
                return true;
            }
        }
        return false;
    }
    const int c = b.WhiteKingChecker;
    if (c == DoubleCheck || SquareRank(c) != 7) return false;
    if (c != p + 7 && c != p + 9) return false;
    if (std::abs(SquareFile(c) - file) != 1) return false;
    return !IsFieldHeldByBlack(lifted, c) && !IsPawnStepPinned(b, p, c);
}

bool DoesWhiteMoveGiveCheck(TChessboard& b, const TMove& move)
{
    TChessboard& child = CopyInto(*b.PlyStack->ChildSlot(b.PliesLeft), b, &b);
    TMove m = move;
    if (!child.MakeWhiteMove(&m)) return false;
    return child.BlackKingChecker >= 0;
}

i16 EvaluateWhiteCandidateMove(TChessboard& b, TWhiteMoveEvaluation& r, u8 q, bool p, u8 t) { return Evaluate<EK_SCORING>(b, r, q, p, t); }
i16 EvaluateWhiteCandidateMoveSweepingRook(TChessboard& b, TWhiteMoveEvaluation& r, u8 q, bool p, u8 t)
{
    return Evaluate<EK_SWEEPING>(b, r, q, p, t);
}
i16 ReEvaluateWhiteCandidateMove(TChessboard& b, TWhiteMoveEvaluation& r, u8 q, bool p, u8 t) { return Evaluate<EK_RESCORING>(b, r, q, p, t); }
i16 ReEvaluateWhiteCandidateMoveSweepingRook(TChessboard& b, TWhiteMoveEvaluation& r, u8 q, bool p, u8 t)
{
    return Evaluate<EK_RESCORING_SWEEPING>(b, r, q, p, t);
}
i16 EvaluateWhiteCandidateMoveForSolve(TChessboard& b, TWhiteMoveEvaluation& r, u8 q, bool p, u8 t) { return Evaluate<EK_SOLVE>(b, r, q, p, t); }

TWhiteMoveEvaluation& MakeWhiteMoveEvaluation(TWhiteMoveEvaluation& record, const TMove& move, u8 bNodeFlag, u8 promotablePawnField)
{
    record = TWhiteMoveEvaluation{};
    record.move = move;
    record.bNodeFlag = bNodeFlag;
    record.promotablePawnField = promotablePawnField;
    record.minKingZoneScoreAfterCapture = 32767;
    return record;
}
