// The SH_ASSERTBLACKKINGSURROUNDED section of the position test: the mating net must stay closed.
//
// Three forms. The strict one allows the black king at most two free fields. The small-material one rates
// its flight fields against the limit 3. The main one rates them against a limit of 3 to 6 that grows with
// White's material and what White has just taken, and then looks for a way White takes the room away again
// at once (a hanging moved figure, won material, a recapture, a double check, a hemming promotion, a
// discovered check, a king approach, a queen contact, a free queen, a knight given up next to the king)
// before it gives the position up or lets a short mate search decide.
#include <bit>
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/kingwalks/BlackKingFlightRatings.h"
#include "search/kingwalks/DoubleCheckFlights.h"
#include "search/boardmeasures/KingGuardTests.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/kingwalks/QueenAndKingManoeuvres.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/kingwalks/BlackKingFences.h"
#include "search/boardmeasures/LastMoveRecaptureTests.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/probes/WhiteSafeChecks.h"
#include "search/kingwalks/WhiteKingProbes.h"

namespace {

constexpr u16 kSmallMaterial = 0x2;       // NodeFlags: the heuristics were chosen for a small-material position
constexpr u16 kManyFigures = 0x20;        // NodeFlags: twelve or more units other than pawns at the choice

// The unit the move that made `board` took (what stood on its target in the board it started from); empty
// where the board has no parent.
u8 TakenBy(const TChessboard* board)
{
    if (!board || !board->Parent) return EMPTY;
    return board->Parent->Fields[board->LastMove.To];
}

bool TookRookOrQueen(u8 taken) { return (taken & 0x8) != 0; }
bool TookQueen(u8 taken) { return (taken & 0xC) == 0xC; }
bool TookOfficer(u8 taken) { return FigureType(taken) >= FT_BISHOP; }

int Distance(int a, int b) { return KingDistance(SquareFile(a), SquareRank(a), SquareFile(b), SquareRank(b)); }

// A white queen on `t` (the promoting pawn lifted) would hem in the black king on `k`.
bool WouldQueenHemIn(const TChessboard& b, int t, int k)
{
    const int tf = SquareFile(t), tr = SquareRank(t), kf = SquareFile(k), kr = SquareRank(k);
    const int df = kf - tf, dr = kr - tr;
    const bool onLine = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
    if (onLine && IsOpenBetween(b, tf, tr, kf, kr)) return true;
    if (Distance(t, k) <= 2) return true;
    if (std::abs(df) <= 1 && IsOpenBetween(b, tf, tr, tf, kr + Sign(tr - kr))) return true;
    if (std::abs(dr) <= 1 && IsOpenBetween(b, tf, tr, kf + Sign(tf - kf), tr)) return true;
    if (std::abs(std::abs(df) - std::abs(dr)) <= 2) {
        const int sf = Sign(df), sr = Sign(dr);
        for (int f = tf + sf, r = tr + sr; IsOnBoard(f, r); f += sf, r += sr) {
            if (KingDistance(f, r, kf, kr) <= 1) return true;
            if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
        }
    }
    return false;
}

// A queen on `t` is not simply lost: far enough from the black king or covered by White, and no black
// figure but the king takes on it (asked with the pawn lifted).
bool IsPromotionFieldSafe(const TChessboard& b, int t, int k)
{
    if (Distance(t, k) < 2 && !IsFieldAttackedByWhite(b, SquareFile(t), SquareRank(t))) return false;
    return !BlackFigureTakes(b, t);
}

// A white pawn on the seventh rank promotes to a queen that hems the black king in, safely and without
// being pinned. Every lifted pawn is put back.
bool HasHemmingPromotion(TChessboard& b)
{
    const int k = b.BlackKingSquare(), wk = b.WhiteKingSquare();
    for (int sq = 48; sq < 56; ++sq) {
        if (b.Fields[sq] != WPAWN) continue;
        const int f = SquareFile(sq);
        u8 targets[3];
        int n = 0;
        if (b.WhiteKingChecker < 0) {
            if (b.Fields[sq + 8] == EMPTY) targets[n++] = (u8)(sq + 8);
            if (f > 0 && IsBlackFigure(b.Fields[sq + 7])) targets[n++] = (u8)(sq + 7);
            if (f < 7 && IsBlackFigure(b.Fields[sq + 9])) targets[n++] = (u8)(sq + 9);
        } else if (b.WhiteKingChecker != DoubleCheck) {
            const int checker = b.WhiteKingChecker;
            if ((f > 0 && checker == sq + 7) || (f < 7 && checker == sq + 9)) targets[n++] = (u8)checker;
        }
        for (int i = 0; i < n; ++i) {
            const int t = targets[i];
            b.Fields[sq] = EMPTY;
            const bool candidate = WouldQueenHemIn(b, t, k) && IsPromotionFieldSafe(b, t, k);
            b.Fields[sq] = WPAWN;
            if (candidate && !IsMoveBlockedByPin(b, sq, wk, t, true)) return true;
        }
    }
    return false;
}

// White's queen (the tracked one, or each in field order) can step next to the black king with support.
bool HasQueenContact(const TChessboard& b)
{
    if (b.FigureFieldsValid) return b.WhiteQueenField >= 0 && b.WhiteQueenField < 64 && TestWhiteFiguresAroundBlackKing(b, b.WhiteQueenField);
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WQUEEN && TestWhiteFiguresAroundBlackKing(b, sq)) return true;
    return false;
}

// Black's last reply took a White knight that had just checked from a field next to the black king, having
// come from a field next to it that no other White unit guarded.
bool WasKnightGivenUpNextToKing(const TChessboard& b)
{
    const TChessboard& p = *b.Parent;
    const TChessboard* g = p.Parent;
    if (!g) return false;
    const int to = b.LastMove.To;
    if (p.Fields[to] != WKNIGHT) return false;
    if (p.BlackKingChecker != to && p.BlackKingChecker != DoubleCheck) return false;
    const int from = p.LastMove.From;
    if (Distance(from, b.BlackKingSquare()) > 1) return false;
    return !IsFieldAttackedByWhite(*g, SquareFile(from), SquareRank(from));
}

[[gnu::noinline]] TSectionOutcome SmallMaterialForm(TChessboard& b)
{
    if (b.NodeFlags & NF_BLACK_KING_ALONE) return TSectionOutcome::Continue;
    const int officers = WhiteFigureCount(b);
    const u8 mode = (b.WhiteQueens + b.WhiteRooks > 0 && officers >= 3) ? 1 : 0;
    const u64 open = BlackKingOpenNeighboursOver(b, 3);
    if (CountSquares(open) <= 3 || RateBlackKingFlightFieldsAmong(b, 3, mode, open) <= 3) return TSectionOutcome::Continue;
    if (TookRookOrQueen(TakenBy(b.Parent))) return TSectionOutcome::Continue;
    if (HasWhiteDoubleCheckLeavingFewFlightFields(b, 0)) return TSectionOutcome::Continue;
    return TSectionOutcome::Prune;
}

// Some way White takes the black king's room away again at once (the section then ends without pruning).
bool HasExemption(TChessboard& b)
{
    const TChessboard& p = *b.Parent;
    const TChessboard* g = p.Parent;
    const TChessboard* gg = g ? g->Parent : nullptr;
    const int whiteOfficers = WhiteFigureCount(b), blackOfficers = BlackFigureCount(b);
    const int k = b.BlackKingSquare();
    const int kings = KingsDistance(b);
    const int plies = b.PliesLeft;
    const u8 m2Took = TakenBy(&p);

    if (IsLastMovedFigureHanging(b)) return true;
    const bool onlyOneQueen = b.WhiteQueens == 1 && b.WhiteRooks + b.WhiteBishops + b.WhiteKnights == 0;
    if (!(b.NodeFlags & kManyFigures) && blackOfficers < 4 && !onlyOneQueen) {
        if (TookRookOrQueen(m2Took)) return true;
        const int kind = FigureType(m2Took);
        if ((kind == FT_BISHOP || kind == FT_KNIGHT) && gg && gg->Parent && TookOfficer(TakenBy(gg))) return true;
        if (CanWhitePromoteOrJustPromotedQueen(b)) return true;
    }
    if (TakenBy(&b) != EMPTY) {
        if (plies <= 1) return true;
        if (CanWhiteRecaptureWithLikeFigure(b)) return true;
    }
    if (blackOfficers == 0 && b.BlackPawns == 0 && CountBlackKingFreeFieldsAtDistanceTwo(b, 2) < 4) return true;
    if (HasWhiteDoubleCheckLeavingFewFlightFields(b, 0)) return true;
    if (HasHemmingPromotion(b)) return true;
    if (kings <= 3) {
        TFieldList<23> steps;
        if (ListWhiteKingDiscoveredCheckSteps(b, steps) > 0)
            for (int i = 0; i < steps.Count; ++i)
                if (Distance(steps.Fields[i], k) == 2) return true;
    }
    if (!(b.Heur & SH_SEASNAKE) && kings == 3 && HasQuietWhiteKingApproach(b)) return true;
    if (plies > 1 && whiteOfficers >= 2) {
        // The queen contact counts with or without SH_SEASNAKE: the contact test also serves the sea-snake
        // play, but this exemption does not depend on it (the sea snake bars only the king approach above).
        if (b.WhiteQueens > 0 && HasQueenContact(b)) return true;
        if (b.WhiteQueens > 0 && CountBlackDefendersAroundKing(b) == 0) {
            const u8 capture = b.FigureFieldsValid ? FindSafeWhiteQueenCapture(b) : FindSafeWhiteQueenCaptureAllQueens(b);
            if (capture != NoSquare) return true;
        }
    }
    if (b.WhiteQueens > 0 && whiteOfficers >= 4 && (plies <= 1 || CanSomeWhiteQueenMoveSafely(b))) return true;
    if (WasKnightGivenUpNextToKing(b)) return true;
    return whiteOfficers >= 3 && plies <= 1;
}

// The main form's first limit: 3, or 4 to 6 against a lone black king when White has three figures or more.
int MainFormLimit(const TChessboard& b)
{
    if (BlackFigureCount(b) != 0 || WhiteFigureCount(b) < 3) return 3;
    return 4 + (TakenBy(b.Parent) != EMPTY ? 1 : 0) + (KingsDistance(b) <= 3 ? 1 : 0);
}

// The main form past the bound of the open neighbours (`open`, more of them than the limit `t`).
[[gnu::noinline]] TSectionOutcome MainFormPastOpen(TChessboard& b, int t, u64 open)
{
    const int whiteOfficers = WhiteFigureCount(b);
    u8 r;
    if (b.WhiteQueens <= 2) {
        r = RateBlackKingFlightFieldsAmong(b, (u8)t, 255, open);
    } else {
        if (whiteOfficers < 5) ++t;
        r = RateBlackKingFlightFieldsEdgeHalvedAmong(b, (u8)t, open);
    }
    if (r <= t) return TSectionOutcome::Continue;
    if (HasExemption(b)) return TSectionOutcome::Continue;

    if (b.WhiteQueens + b.WhiteRooks >= 3) {
        bool mate;
        if (b.PliesLeft <= 1) mate = b.HasWhiteMateInOne();
        else mate = HasWhiteMateInTwoWithCastling(CappedCopy(b, 3));
        return mate ? TSectionOutcome::Keep : TSectionOutcome::Prune;
    }
    if (b.WhiteQueens > 0 && b.BlackQueens == 0) {
        const TChessboard* p = b.Parent;
        const TChessboard* g = p->Parent;
        if (TookQueen(TakenBy(p))) return TSectionOutcome::Continue;
        if (g && g->WhiteKingChecker >= 0) {
            const TChessboard* gg = g->Parent;
            if (gg && gg->Parent && TookQueen(TakenBy(gg))) return TSectionOutcome::Continue;
        }
    }
    return TSectionOutcome::Prune;
}

// The strict form: at most two free fields, unless White mates at once.
[[gnu::noinline]] TSectionOutcome StrictForm(TChessboard& b)
{
    if (FreeFieldsOfLiftedBlackKing(b) > 2 && !b.HasWhiteMateInOne()) return TSectionOutcome::Prune;
    return TSectionOutcome::Continue;
}

} // namespace

TSectionOutcome TestSurroundedBlackKing(TSpecialHeuristicsTestContext& c)
{
    TChessboard& b = c.Board;
    if (!b.PlyStack) return TSectionOutcome::Continue;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    if ((b.Heur & SH_FINDFORCEDMATE) && s.CustomThreatLevel != 0) return TSectionOutcome::Continue;
    if (s.SurroundedKingStrict) return StrictForm(b);
    // The other forms look at the moves that led here (the last one at least): a board without a parent
    // has none to look at, and reading them would follow a null parent.
    if (!b.Parent) return TSectionOutcome::Continue;
    if (b.NodeFlags & kSmallMaterial) return SmallMaterialForm(b);
    // The open neighbours bound every rating of the main form from above, and its limit only grows: with no
    // more of them than the first limit, the rating stays within it. Most positions end here, before the rest
    // of the form is entered.
    const int t = MainFormLimit(b);
    const u64 open = BlackKingOpenNeighboursOver(b, t);
    if (CountSquares(open) <= t) return TSectionOutcome::Continue;
    return MainFormPastOpen(b, t, open);
}
