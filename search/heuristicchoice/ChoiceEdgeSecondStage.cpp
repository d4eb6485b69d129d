// The second stage of the choice of the edge heuristics: after the first stage has decided whether the black
// king is held on the edge, these steps settle which rule holds it (SH_KEEPKINGONTHEEDGE strict, strict with
// exceptions or plain; SH_KEEPKINGWITHINEXTEDGE; SH_ASSERTBLACKKINGSURROUNDED) and their parameters, partly
// by trial searches that keep a rule only when White still mates under it alone.
#include "search/heuristicchoice/ChoiceEdgeSecondStage.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/pawnraces/ChoicePawnPredicates.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/boardtests/RelaxationPositionTests.h"
#include "search/shortsearches/SurroundedKingDoubleCheck.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/quickmates/SmallLookAheads.h"
#include "search/kingwalks/BlackKingFences.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/BlackKingSurroundings.h"
#include "search/shortsearches/BlackKingZoneTests.h"
#include "search/trialsearches/KeyWhiteFigureChoice.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardfacts/MaterialPatterns.h"
#include "search/pawnraces/PawnStructurePredicates.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/trialsearches/TrialSearches.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/boardtests/WhitePromotionTests.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

constexpr u32 EdgeBits = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE;
constexpr u32 KingRuleBits = EdgeBits | SH_ASSERTBLACKKINGSURROUNDED;

TSearchStateData& StateOf(TChessboard& board) { return board.PlyStack->SearchState.Data; }

bool IsBlackKingInCorner(const TChessboard& b)
{
    return (b.BlackKingFile == 0 || b.BlackKingFile == 7) && (b.BlackKingRank == 0 || b.BlackKingRank == 7);
}


// Black units other than the king in the 5x5 square around the black king, clipped to the board.
int CountBlackUnitsInKingSquare(const TChessboard& b)
{
    int count = 0;
    for (int f = b.BlackKingFile - 2; f <= b.BlackKingFile + 2; ++f)
        for (int r = b.BlackKingRank - 2; r <= b.BlackKingRank + 2; ++r) {
            if (!IsOnBoard(f, r) || (f == b.BlackKingFile && r == b.BlackKingRank)) continue;
            if (IsBlackFigure(b.Fields[MakeSquare(f, r)])) ++count;
        }
    return count;
}

int CountBlackUnitsNextToBlackKing(const TChessboard& b)
{
    int count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            if ((df || dr) && IsOnBoard(f, r) && IsBlackFigure(b.Fields[MakeSquare(f, r)])) ++count;
        }
    return count;
}

// The strict edge trial for the current exceptions setting, cached in S0 (no exceptions) or S1.
bool PassesStrictEdgeTrial(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    const u8 exceptions = StateOf(b).bKeepKingAllowExceptions;
    u8* byte = exceptions ? &c.S1 : &c.S0;
    return PassesTrialSearchOnEdgeCached(b, 1, exceptions, byte, &c.TrialCache);
}

bool PassesExtEdgeTrial(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    return PassesTrialSearchWithinExtEdgeCached(b, SH_KEEPKINGWITHINEXTEDGE, &c.X, &c.TrialCache);
}

void Surround(TChessboard& b)
{
    b.Heur &= ~(u32)EdgeBits;
    b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
}

void ReplaceBit(TChessboard& b, u32 from, u32 to)
{
    b.Heur &= ~from;
    b.Heur |= to;
}

// The first white queen in square order, 255 when there is none.
u8 FirstWhiteQueenField(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WQUEEN) return (u8)sq;
    return 255;
}

} // namespace

bool PassesQueenLineTest(const TChessboard& b, int queenSquare)
{
    const int qf = SquareFile(queenSquare), qr = SquareRank(queenSquare);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (KingDistance(qf, qr, kf, kr) <= 2) return true;
    // Along a line to the field next to the king on the queen's side.
    const auto clearTo = [&](int tf, int tr) {
        const int sf = Sign(tf - qf), sr = Sign(tr - qr);
        for (int f = qf + sf, r = qr + sr; f != tf || r != tr; f += sf, r += sr)
            if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
        return true;
    };
    if (std::abs(qf - kf) <= 1 && clearTo(qf, kr + Sign(qr - kr))) return true;
    if (std::abs(qr - kr) <= 1 && clearTo(kf + Sign(qf - kf), qr)) return true;
    if (std::abs(std::abs(qf - kf) - std::abs(qr - kr)) <= 2) {
        const int sf = Sign(kf - qf), sr = Sign(kr - qr);
        for (int f = qf + sf, r = qr + sr; IsOnBoard(f, r); f += sf, r += sr) {
            if (KingDistance(f, r, kf, kr) <= 1) return true;
            if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
        }
    }
    return false;
}

// Step 26: the edge flag, kept in the first stage's OPEN (a second round of step 23 starts from it).
void ChooseStep26(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    if (c.OPEN == 0) return;
    const TChoiceFacts& x = c.Facts;
    const bool noEdge =
        (x.BKFREE == 0 && b.BlackKingRank == 0 && b.CountBlackPawnsNearBlackKing() >= 3) || c.C578 != 0 ||
        x.FIG <= 6 ||
        (2 * x.WMAT <= x.BMAT && b.WhiteRooks + b.WhiteQueens != 0 && b.BlackQueens == CountTrappedBlackQueens(b)) ||
        (IsBlackKingInCorner(b) && x.OFFNOW > 3 && TestWhiteRookAndQueenSquares(b) &&
         CountWhiteFiguresNearBlackKing<4>(b) <= 1) ||
        CountBlackKingFreeFieldsAfterExchangeLine(b) == 0;
    u8 edge;
    if (noEdge)
        edge = 0;
    else if (x.WMAT >= x.BMAT)
        edge = 1;
    else if (CanWhitePromotePawnSafely(b) + b.WhiteBishops + (b.WhiteRooks + b.WhiteQueens) <= 1 && x.OFFNOW <= 3)
        edge = CountWhiteFiguresControllingBlackKingZone(b) >= 3 ? 1 : 0;
    else
        edge = 1;
    c.OPEN = edge;
}

void AnalyseSurroundedBlackKing(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    const TChoiceFacts& x = c.Facts;
    if (x.WMAT > x.BMAT + 1 || x.BKFREE > 4 || x.MOB <= 1) return;
    const u8 edgeFlag = c.OPEN;

    if (x.ED != 0) {
        if ((b.Heur & SH_SINGLEQUEENMATE) || ((b.Heur & SH_KEEPKINGONTHEEDGE) && edgeFlag == 0)) return;
        const int whiteUnits = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights + b.WhitePawns;
        if (x.OFFNOW >= 2 || whiteUnits >= 5 || x.BKFREE <= 2) {
            b.Heur &= ~(u32)SH_KEEPKINGONTHEEDGE;
            b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
        }
        return;
    }

    TSearchStateData& d = StateOf(b);
    const auto loosen = [&] { d.KeepKingOnTheEdgeStrict = 0; };
    if (edgeFlag == 0 || x.BKFREE > 3 || IsBlackKingSurroundedByOwnFigures(b)) return;
    if (x.OFF <= 2) {
        if (x.QR != 2) return;
        const u8 t = (u8)(b.BlackQueens - CountTrappedBlackQueens(b) - CountTrappedBlackRooks(b) + b.BlackRooks);
        if (t >= 2 && (i8)CountBlackFiguresWithSafeMove(b) <= 1) return;
    }
    if (x.OFF > 2 && x.QR == 0 && CountBlackKingFreeFieldsAtDistanceTwo(b, 2) != 0) return;
    if (CountBlackUnitsInKingSquare(b) == 0 && CountWhiteFiguresExceptPawnsControllingBlackKingZone(b) >= 3) return;
    const u8 s = (u8)(x.BKFREE + CountFreeFieldsInBlackKingSecondRing(b));
    if (b.WhiteRooks >= 2 && x.OFF == b.WhiteRooks && x.WMAT < x.BMAT) return loosen();

    if (b.WhiteQueens >= 2) return Surround(b);
    if (b.WhiteQueens == 1) {
        bool reaches = false;
        if (b.FigureFieldsValid && b.WhiteQueenField >= 0 && b.Fields[b.WhiteQueenField] == WQUEEN) {
            reaches = PassesQueenLineTest(b, b.WhiteQueenField);
        } else {
            for (int sq = 0; sq < 64 && !reaches; ++sq)
                if (b.Fields[sq] == WQUEEN) reaches = PassesQueenLineTest(b, sq);
        }
        if (reaches || CanWhiteQueenCoverBlackKingNeighbour(b, FirstWhiteQueenField(b))) return Surround(b);
    }

    if (CountWhiteFiguresControllingBlackKingZone(b) <= 1 && x.BKFREE >= 3) {
        TChessboard lifted = b;
        lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
        int free = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
                if ((!df && !dr) || f < 1 || f > 6 || r < 1 || r > 6) continue;
                if (!IsBlackFigure(lifted.Fields[MakeSquare(f, r)]) && !IsFieldAttackedByWhite(lifted, f, r)) ++free;
            }
        if (free >= 2 && CountBlackUnitsNextToBlackKing(b) >= 2) return Surround(b);
    }
    if ((u8)(s - x.BKFREE) >= 4 && !(b.Heur & SH_FINDFORCEDMATE)) return loosen();
    if (b.CountBlackPawnsNearBlackKing() >= 4) return loosen();
    if (x.KDist <= 4) return Surround(b);
    TFieldList<23> around, defenders;
    CountWhiteFiguresAroundBlackKing(b, around);
    CollectWhiteFiguresWithSafeCheck(b, around);
    if (around.Count < 3) return Surround(b);
    if (ListBlackDefendersOfBlackKingZoneExceptPawns(b, defenders) == 0) return loosen();
    Surround(b);
}

// Step 27: the surrounded-king analysis, unless two black rooks watch the white king's neighbourhood.
void ChooseStep27(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    if (CountBlackRooksGuardingWhiteKingNeighbours(b) >= 2) return;
    AnalyseSurroundedBlackKing(b, c);
}

// Step 28: the default surrounded rule, the key white figure, and the strict trial with it; a failure with
// the king off the edge sends the choice back once to step 23.
void ChooseStep28(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    const TChoiceFacts& x = c.Facts;
    if (!(b.Heur & EdgeBits) && x.BKFREE <= 1) b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    if (b.PliesLeft < 9) return;
    if (x.BMEN > 2 || x.BKFREE != 0) ChooseKeyWhiteFigure(b);
    TSearchStateData& d = StateOf(b);
    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && (b.Heur & SH_KEYWHITEFIGURE) && d.KeepKingOnTheEdgeStrict != 0) {
        c.S0 = 255;  // its result without the key figure no longer counts
        if (!PassesStrictEdgeTrial(b, c)) {
            d.KeepKingOnTheEdgeStrict = 0;
            if (x.ED != 0) {
                b.Heur &= ~(u32)SH_KEEPKINGONTHEEDGE;
                if (c.EdgeLoopRound <= 1) c.BackToEdgeLoop = true;  // OPEN already holds the edge flag
            }
        }
    }
}

// Step 29: fix-ups of the edge and surrounded rules.
void ChooseStep29(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    const TChoiceFacts& x = c.Facts;
    TSearchStateData& d = StateOf(b);
    if ((b.Heur & SH_KEYWHITEFIGURE) && (b.Heur & SH_ASSERTBLACKKINGSURROUNDED)) {
        const u8 key = d.KeyWhiteFigureField;
        if (key < 64 && b.Fields[key] == WROOK) {
            const int rf = SquareFile(key), rr = SquareRank(key);
            const bool edgeFile = rf == b.BlackKingFile && (rf == 0 || rf == 7);
            const bool edgeRank = rr == b.BlackKingRank && (rr == 0 || rr == 7);
            if (edgeFile || edgeRank) ReplaceBit(b, SH_ASSERTBLACKKINGSURROUNDED, SH_KEEPKINGONTHEEDGE);
        }
    }
    if (b.Heur & SH_ASSERTBLACKKINGSURROUNDED) b.Heur &= ~(u32)SH_DONTRECEDEBLACKKING;
    if (x.ED == 0 && (b.Heur & SH_KEEPKINGONTHEEDGE) && !IsBlackKingInCorner(b)) {
        const int keyWithoutHeavy = ((b.Heur & SH_KEYWHITEFIGURE) && b.WhiteRooks + b.WhiteQueens == 0) ? 1 : 0;
        if (x.OFF - keyWithoutHeavy >= 4 && x.BKFREE <= 2 && c.OPEN != 0 && !IsLoneMobileBlackFigureRookOrQueen(b)) {
            if (CountBlackUnitsInKingSquare(b) == 0 && CountWhiteFiguresExceptPawnsControllingBlackKingZone(b) >= 3)
                d.KeepKingOnTheEdgeStrict = 0;
            else
                ReplaceBit(b, SH_KEEPKINGONTHEEDGE, SH_ASSERTBLACKKINGSURROUNDED);
        }
    }
    if (x.BKFREE == 0 && x.QR < 3 && !(b.Heur & EdgeBits)) b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
}

// Step 34: no king rule yet, and a double check keeps the black king hemmed in.
void ChooseStep34(TChessboard& b, TSpecialHeuristicsChoice&)
{
    if (!(b.Heur & KingRuleBits) && HasDoubleCheckKeepingKingSurrounded(b, 0)) b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
}

// Step 35: the extended edge for a king on the second line.
void ChooseStep35(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    const TChoiceFacts& x = c.Facts;
    if (x.ED != 1 || c.K != 0) return;
    if (!(b.Heur & KingRuleBits)) {
        if (b.WhiteRooks + b.WhiteQueens != 0 && PassesExtEdgeTrial(b, c)) b.Heur |= SH_KEEPKINGWITHINEXTEDGE;
        return;
    }
    if (b.Heur & EdgeBits) return;
    const u8 pattern = (u8)ClassifyQueenAgainstKingWithThreePawns(b);
    if (pattern == 0) {
        const int heavy = b.WhiteRooks + b.WhiteQueens + (x.KDist == 2 ? 1 : 0);
        // The free black officers as the last blocked-figure analysis at the root counted them.
        if (heavy < 2 || b.WhiteKnights + b.WhiteBishops < 1 || StateOf(b).FreeBlackOfficersAtRoot != 0 ||
            CountBlackKingNeighboursOnWhiteRookLines(b) < 2)
            return;
    }
    TSearchStateData& d = StateOf(b);
    const u8 inclCorner = d.bInclCorner;
    if (pattern == 0) d.bInclCorner = 1;
    u8 fresh = 255;  // this trial always searches
    if (PassesTrialSearchWithinExtEdgeCached(b, SH_KEEPKINGWITHINEXTEDGE, &fresh, &c.TrialCache)) {
        b.Heur |= SH_KEEPKINGWITHINEXTEDGE;
        if (pattern == 255)
            b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
        else
            b.Heur &= ~(u32)SH_ASSERTBLACKKINGSURROUNDED;
    } else {
        d.bInclCorner = inclCorner;
    }
}

// Step 36: the plain edge rule against a pawn wall becomes the extended edge.
void ChooseStep36(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    const TChoiceFacts& x = c.Facts;
    if (x.BKFREE <= 1 && (b.Heur & SH_KEEPKINGONTHEEDGE) && StateOf(b).KeepKingOnTheEdgeStrict == 0 && x.OFF >= 2 &&
        x.KDist <= 3 && CountWhitePawnsNearBlackKingWide(b) >= 3 && CountBlackPawnsNextToBlackKing(b) >= 2 &&
        PassesExtEdgeTrial(b, c))
        ReplaceBit(b, SH_KEEPKINGONTHEEDGE, SH_KEEPKINGWITHINEXTEDGE);
}

// Step 38: the trials of the edge rule, from strict down to plain; a plain rule that fails gives way to the
// surrounded rule or the extended edge.
void ChooseStep38(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE)) return;
    const TChoiceFacts& x = c.Facts;
    TSearchStateData& d = StateOf(b);
    if (d.KeepKingOnTheEdgeStrict != 0 && !PassesStrictEdgeTrial(b, c)) {
        d.KeepKingOnTheEdgeStrict = 0;
        if (x.ED != 0) b.Heur &= ~(u32)SH_KEEPKINGONTHEEDGE;
    }
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE) || d.KeepKingOnTheEdgeStrict != 0) return;
    for (;;) {
        const u8 exceptions = d.bKeepKingAllowExceptions;
        bool mates = false;
        if (x.ED == 0) mates = PassesTrialSearchOnEdgeCached(b, 0, exceptions, exceptions ? &c.S1 : &c.N0, &c.TrialCache);
        if (d.bKeepKingAllowExceptions == 0 && IsBlackKingInCornerWithFreeInnerField(b)) {
            d.bInclCorner = 1;
            mates = PassesTrialSearchOnEdge(b, 0, 0, 0, &c.TrialCache);
        }
        if (mates) return;
        if (d.bKeepKingAllowExceptions != 0) {
            d.bKeepKingAllowExceptions = 0;
            continue;
        }
        if (d.DeferCheckMoves == 0)
            ReplaceBit(b, SH_KEEPKINGONTHEEDGE,
                       CanAssertBlackKingSurrounded(b) ? SH_ASSERTBLACKKINGSURROUNDED : SH_KEEPKINGWITHINEXTEDGE);
        return;
    }
}

// Step 39: the default surrounded rule when no edge rule holds.
void ChooseStep39(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    const TChoiceFacts& x = c.Facts;
    if (!(b.Heur & EdgeBits) && x.BKFREE <= 2 && c.K == 0 && x.OFFNOW > 2) b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
}

// Step 52: a lone mobile black rook beside a cornered king makes the strict edge rule the surrounded rule.
void ChooseStep52(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    if (!c.Facts.MU || !(b.Heur & SH_KEEPKINGONTHEEDGE) || StateOf(b).KeepKingOnTheEdgeStrict == 0) return;
    // The black units that avoided a mate in one when the preliminaries listed them (before the single-queen
    // set-up could hold White's blocking units still).
    const TFieldList<23>& units = c.Facts.MobileUnits;
    if (units.Count != 1 || units.Fields[0] > 63 || b.Fields[units.Fields[0]] != BROOK) return;
    if (HasWhiteBishopOrQueenOnBlackKingDiagonal(b) || CountBlackUnitsNextToBlackKing(b) != 0) return;
    ReplaceBit(b, SH_KEEPKINGONTHEEDGE, SH_ASSERTBLACKKINGSURROUNDED);
}

// Step 57: the strict extended edge against a queen and figures.
void ChooseStep57(TChessboard& b, TSpecialHeuristicsChoice&)
{
    if ((b.Heur & SH_KEEPKINGWITHINEXTEDGE) && HasBlackKingFewFieldsAgainstQueenAndFigures(b))
        StateOf(b).bExtEdgeStrict = 1;
}

// Step 58: in a one-colour bishops ending the king is driven to a corner instead of held on the edge.
void ChooseStep58(TChessboard& b, TSpecialHeuristicsChoice&)
{
    const u8 score = GetOneColourBishopsEndingScore(b);
    if (score == 0) return;
    b.Heur |= SH_KEEPKINGNEARCORNER;
    StateOf(b).CornerDistance = (i8)score;
    b.Heur &= ~(u32)(SH_DONTLETPROMOTEDFIGUREMOVE | SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE);
    b.Heur |= SH_DONTLETPROMOTEDQUEENMOVE;
    if (b.WhiteBishops >= 4)
        b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
    else
        b.Heur &= ~(u32)SH_ASSERTBLACKKINGSURROUNDED;
}

// Step 65: a sea snake with a walled-in black king needs no edge rule.
void ChooseStep65(TChessboard& b, TSpecialHeuristicsChoice&)
{
    if ((b.Heur & SH_SEASNAKE) && StateOf(b).SeaSnakeRecord.BlackKingWalled != 0) b.Heur &= ~(u32)EdgeBits;
}

// Step 66: the strict surrounded rule for a king packed in by its own figures.
void ChooseStep66(TChessboard& b, TSpecialHeuristicsChoice& c)
{
    const TChoiceFacts& x = c.Facts;
    if (!(b.Heur & SH_ASSERTBLACKKINGSURROUNDED) || x.BMAT <= x.WMAT) return;
    if (FreeFieldsOfLiftedBlackKing(b) != 0 || CountBlackFiguresAroundBlackKing(b) < 4) return;
    if (CountWhiteAttackedNeighbourFields(b, b.BlackKingFile, b.BlackKingRank) < 5) return;
    if (x.OFFNOW > 2 || CountBlackKingFreeFieldsAtDistanceTwo(b, 2) < 7) StateOf(b).SurroundedKingStrict = 1;
}
