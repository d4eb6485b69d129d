// The steps of the choice of special heuristics that forbid White to give up material, or Black to profit
// from a promotion: SH_SAVEQUEEN/ROOK (with the queen, with the rook, and late for the bishop),
// SH_DONTLETPROMOTEDFIGUREMOVE and SH_DONTLETPROMOTEDQUEENMOVE, SH_DONTRECEDEBLACKKING,
// SH_DONTLETBLACKQUEENCHECKTWICE and SH_DONTLOSEANYFIGURES, with their parameters and the conflicts
// between them.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/boardtests/ChoiceHelpers.h"
#include "search/pawnraces/ChoicePawnPredicates.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/pawnraces/PawnEndingTests.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/quickmates/BlackQueenCheckTest.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/pawnraces/PawnStructurePredicates.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/trialsearches/TrialSearches.h"
#include "search/trialsearches/UnblockTrials.h"
#include "search/trialsearches/WhiteMaterialDominance.h"
#include "search/boardtests/WhitePromotionTests.h"

// Other names of routines used here: the blocked promotion backed by a black rook is
// IsBlackPawnBackedOnBlockedPromotionField; the evaluation of the black queen's repeated checks is
// IsQueenCheckHeuristicNeeded (0 drops the heuristic; it never asks to drop it later); the black queens the
// blocked-figure analysis found blocked at the root are the ply stack's TrappedQueenCount; the trial under two
// heuristic sets is ClassifyTrialSearchWithExtraHeuristics; the test without the promoting black pawn is
// HasWhiteMateInThreeWithoutPromotionPawn.

namespace {

TSearchStateData& StateOf(TChessboard& board) { return board.PlyStack->SearchState.Data; }



u16 MaterialOf(u8 queens, u8 rooks, u8 minors, u8 pawns) { return (u16)(9 * queens + 5 * rooks + 3 * minors + pawns); }

void MarkDoubtfulEntriesForRemoval(TChessboard& b)
{
    if (b.Problem) b.Problem->bRemoveDoubtfulPending = 1;
}

constexpr u32 PromotedFigureBits = SH_DONTLETPROMOTEDFIGUREMOVE | SH_DONTLETPROMOTEDQUEENMOVE;

} // namespace

// SH_SAVEQUEEN/ROOK with the queen.
void ChooseStep16(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    const TChoiceFacts& f = choice.Facts;
    if (b.WhiteQueens != 1 || b.WhiteRooks != 0 || f.WMAT >= 22) return;
    if (f.BKFREE >= 4 && AreAllBlackFiguresTrapped(b)) return;
    if (f.Corner && b.WhiteBishops + b.WhiteKnights != 0) {
        // In a corner with a white minor: only a lone bishop with the king on the first rank, and then only a
        // bishop of the other colour, or of the king's colour while the king has a free field.
        if (b.BlackKingRank != 0 || b.WhiteKnights != 0 || b.WhiteBishops != 1) return;
        int bishop = -1;
        for (int sq = 0; sq < 64 && bishop < 0; ++sq)
            if (b.Fields[sq] == WBISHOP) bishop = sq;
        if (bishop >= 0 && SquareColour(bishop) == SquareColour(b.BlackKingSquare()) && f.BKFREE == 0) return;
    }
    if (CanWhitePawnPromoteFromSeventhRank(b)) return;
    // The black king's room without the queen.
    const u8 queen = b.RemoveWhiteQueen();
    if (queen == NoSquare) return;
    const int freeWithoutQueen = FreeFieldsOfLiftedBlackKing(b);
    b.Fields[queen] = WQUEEN;
    ++b.WhiteQueens;
    b.WhiteQueenField = (i8)queen;
    const int officers = b.WhiteKnights + b.WhiteBishops + b.WhiteRooks + b.WhiteQueens;
    if (officers >= 2 && freeWithoutQueen < officers && CountWhitePawnsInBlackKingZone(b) >= 3) return;
    b.Heur |= SH_SAVEQUEENROOK;
}

// SH_SAVEQUEEN/ROOK with the rook.
void ChooseStep17(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    if (b.WhiteQueens != 0 || b.WhiteRooks != 1) return;
    const int minors = b.WhiteKnights + b.WhiteBishops;
    if (minors - (IsBlackPawnBackedOnBlockedPromotionField(b) ? 1 : 0) > 1) return;
    if (!HasBlackNonPawnLegalMove(b) && CountFreeFieldsTwoStepsFromBlackKing(b) >= 6) {
        b.Heur |= SH_SAVEQUEENROOK;
        return;
    }
    if (BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank) && CountAdvancingWhitePawnsOnSeventhRank(b) <= 1 &&
        choice.Facts.BMAT >= 18 && CountAdvancedBlackPawns(b, false) >= 6)
        b.Heur |= SH_SAVEQUEENROOK;
}

// Promoted black figures.
void ChooseStep18(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    if (b.BlackPawns == 0 || !CanBlackPawnPromoteInTime(b)) return;
    const TChoiceFacts& f = choice.Facts;
    if (f.OFF <= 1 && (f.Q == 0 || f.WMAT < f.BMAT) && (f.OFF != 0 || b.BlackRooks + b.BlackQueens != 0))
        b.Heur |= SH_DONTLETPROMOTEDFIGUREMOVE;
    else
        b.Heur |= SH_DONTLETPROMOTEDQUEENMOVE;
}

// SH_DONTRECEDEBLACKKING.
void ChooseStep19(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    const TChoiceFacts& f = choice.Facts;
    if (b.WhiteRooks + f.Q != 0 || b.BlackRooks + b.BlackQueens != 0) return;
    if (HasUnstoppableWhitePawn(b, nullptr)) return;
    if (f.KDist == 2 && f.ED != 0 && CountWhitePawnsNearBlackKing(b) <= 3 && !f.LW) b.Heur |= SH_DONTRECEDEBLACKKING;
}

// SH_DONTLETBLACKQUEENCHECKTWICE.
void ChooseStep20(TChessboard& b, TSpecialHeuristicsChoice&)
{
    TSearchStateData& s = StateOf(b);
    if ((i8)(b.BlackQueens - s.TrappedQueenCount) > 0) b.Heur |= SH_DONTLETBLACKQUEENCHECKTWICE;
    if (b.BlackQueens == 0) return;
    const i8 verdict = (i8)IsQueenCheckHeuristicNeeded(b);
    if (verdict == 0)
        b.Heur &= ~(u32)SH_DONTLETBLACKQUEENCHECKTWICE;
    else if (verdict < 0)
        s.bMayDropBlackQueenCheckTwice = 1;
}

// SH_DONTLOSEANYFIGURES for queen and knight against a free black king.
void ChooseStep24(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    const TChoiceFacts& f = choice.Facts;
    if (f.ED == 0 || f.KDist < 5 || f.OFF != 2 || b.WhitePawns != 0 || f.LW || b.WhiteKnights != 1 || b.WhiteQueens != 1) return;
    int blackNeighbours = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int x = b.BlackKingFile + df, y = b.BlackKingRank + dr;
            if ((df != 0 || dr != 0) && IsOnBoard(x, y) && IsBlackFigure(b.Fields[MakeSquare(x, y)])) ++blackNeighbours;
        }
    if (blackNeighbours <= 1 && choice.N620 == 0 && f.BMAT > (3 * f.WMAT) / 2) b.Heur |= SH_DONTLOSEANYFIGURES;
}

// SH_DONTLOSEANYFIGURES with a white pawn before its promotion.
void ChooseStep25(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    choice.K = 0;
    const TChoiceFacts& f = choice.Facts;
    if (f.KDist > 3 || f.OFFNOW != 1 || b.WhiteRooks + b.WhiteQueens != 1) return;
    // b6 to h8: a pawn on a6 does not count.
    int pawn = -1;
    for (int sq = 41; sq < 64 && pawn < 0; ++sq)
        if (b.Fields[sq] == WPAWN) pawn = sq;
    if (pawn < 0 || b.WhitePawns > 2) return;
    const u16 white = MaterialOf(b.WhiteQueens, b.WhiteRooks, (u8)(b.WhiteBishops + b.WhiteKnights), b.WhitePawns);
    const u16 black = MaterialOf(b.BlackQueens, b.BlackRooks, (u8)(b.BlackBishops + b.BlackKnights), b.BlackPawns);
    if (black <= white) return;
    b.Heur &= ~(u32)(SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK | SH_DONTLETBLACKQUEENCHECKTWICE |
                     SH_ASSERTBLACKKINGSURROUNDED);
    b.Heur |= SH_DONTLOSEANYFIGURES;
    StateOf(b).DontLoseFiguresPawnMode = 2;
    choice.K = 1;
    MarkDoubtfulEntriesForRemoval(b);
}

// The edge rules are relaxed after a capture when Black's only free figure is a queen White does not attack.
void ChooseStep37(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    if (!(b.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE))) return;
    if ((u8)(b.BlackQueens - CountTrappedBlackQueens(b)) != 1) return;
    if (b.WhiteRooks + b.WhiteQueens != 0 || choice.Facts.PROMO != 0) return;
    if (CountTrappedBlackRooks(b) != b.BlackRooks || CountTrappedBlackBishops(b) != b.BlackBishops ||
        CountTrappedBlackKnights(b) != b.BlackKnights)
        return;
    for (int sq = 0; sq < 64; ++sq) {
        if (b.Fields[sq] != BQUEEN) continue;
        if (!IsFieldAttackedByWhite(b, SquareFile(sq), SquareRank(sq))) {
            TSearchStateData& s = StateOf(b);
            s.DynRelaxCaptures = 1;
            s.DeferCheckMoves = 0;
            s.bDynRelaxExtEdgeOnly = 0;
        }
        return;
    }
}

// Conflicts between the material rules, and the promoted-figure rules kept only where White still mates
// under them.
void ChooseStep43(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    if (b.Heur & SH_DONTLOSEANYFIGURES) b.Heur &= ~(u32)SH_SAVEQUEENROOK;
    if ((b.Heur & PromotedFigureBits) == PromotedFigureBits) b.Heur &= ~(u32)SH_DONTLETPROMOTEDQUEENMOVE;
    TSearchStateData& s = StateOf(b);
    while (b.Heur & PromotedFigureBits) {
        const u32 rule = (b.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) ? (u32)SH_DONTLETPROMOTEDFIGUREMOVE : (u32)SH_DONTLETPROMOTEDQUEENMOVE;
        const bool blackFigures = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights != 0;
        const u32 edge = blackFigures ? (b.Heur & SH_KEEPKINGONTHEEDGE) : 0u;
        const i8 verdict = (i8)ClassifyTrialSearchWithExtraHeuristics(b, rule, edge, &choice.TrialCache);
        if (verdict == 0) {
            // White mates without the rule but not with it.
            b.Heur &= ~PromotedFigureBits;
            return;
        }
        if (verdict > 0) return;
        // No mate under the edge rule alone either: once more with the edge rule loosened.
        if (s.KeepKingOnTheEdgeStrict == 0 || choice.Facts.ED != 0) return;
        s.KeepKingOnTheEdgeStrict = 0;
        s.bKeepKingAllowExceptions = 0;
    }
}

void ChooseStep46(TChessboard& b, TSpecialHeuristicsChoice&)
{
    if ((b.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && (IsWhiteMaterialDominant(b) || HasWhiteMateInThreeWithoutPromotionPawn(b)))
        StateOf(b).bMayDropPromotedQueenMove = 1;
}

void ChooseStep47(TChessboard& b, TSpecialHeuristicsChoice& choice)
{
    if ((b.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && choice.Facts.OFF == 1 && b.WhiteKnights == 1 && b.WhitePawns == 0)
        b.Heur = (b.Heur & ~(u32)SH_DONTLETPROMOTEDFIGUREMOVE) | SH_DONTLETPROMOTEDQUEENMOVE;
}

void ChooseStep48(TChessboard& b, TSpecialHeuristicsChoice&)
{
    if (!(b.Heur & SH_DONTLETPROMOTEDQUEENMOVE) || CountAdvancedBlackPawns(b, false) < 5) return;
    if (b.WhiteQueens != 0 || CanWhitePromotePawnSafely(b))
        b.Heur = (b.Heur & ~(u32)SH_DONTLETPROMOTEDQUEENMOVE) | SH_DONTLETBLACKQUEENCHECKTWICE;
}

// The late rule of SH_SAVEQUEEN/ROOK: the bishop counts too, and every black unit is watched.
void ChooseStep60(TChessboard& b, TSpecialHeuristicsChoice&)
{
    TSearchStateData& s = StateOf(b);
    s.bSaveQueenRookLate = AreBlackPawnsHeldByWhiteBishop(b) ? 1 : 0;
    if (s.bSaveQueenRookLate == 0 || (b.Heur & SH_SAVEQUEENROOK)) return;
    b.Heur |= SH_SAVEQUEENROOK;
    s.bSaveQueenRookOption = 0;
    ListAllBlackFiguresForUnblock(b);
    ListAllBlackPawnsForUnblock(b);
}
