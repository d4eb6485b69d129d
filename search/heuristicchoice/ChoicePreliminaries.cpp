// The first steps of the choice of special heuristics: the facts of the position that every later step
// reads, the heuristics that hang on one pattern (global-register reduction, the long diagonal, the sea
// snake, the single-queen mate, three moves to mate), the early exit for positions of at most seven men,
// the first node flags, the first SH_DONTLETFIGUREUNBLOCK list and the dynamic relaxation of the edge rules.
#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/quickmates/BlackMobilityPredicates.h"
#include "search/pawnraces/ChoicePawnPredicates.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/probes/HeuristicHooks.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/SingleQueenMateFields.h"
#include "search/boardmeasures/EngineSupport.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/quickmates/BlackQueenCheckTest.h"
#include "search/boardtests/EndgameDrawPredicates.h"
#include "search/boardtests/LoneKingEndgames.h"
#include "search/boardfacts/MaterialPatterns.h"
#include "search/pawnraces/PawnStructurePredicates.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/boardtests/UnblockList.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/boardtests/WhitePromotionTests.h"

// Names used by the choice for routines that exist under other names:
// SetWrongBishopMark is UpdateWrongBishopFlag (its count includes the white king),
// EvaluateBlackQueenCheckTwice is IsQueenCheckHeuristicNeeded, ApplyProblemHeuristicSettings is
// ApplyProblemHeuristicOptions, CountLegalBlackMoves is GenerateLegalBlackMoves.

namespace {

// Node flags of the choice's result that the chess core has no name for.
constexpr u16 NF_LONE_WHITE_BISHOP = 0x80;      // White's only unit besides the king is one bishop
constexpr u16 NF_WHITE_LIGHT_MATERIAL = 0x100;  // White has only light material

TSearchStateData& ChoiceState(TChessboard& board) { return board.PlyStack->SearchState.Data; }

bool OnLongDiagonal(int square) { return SquareFile(square) == SquareRank(square) || SquareFile(square) + SquareRank(square) == 7; }

bool OnCommonDiagonal(int a, int b)
{
    return a != b && std::abs(SquareFile(a) - SquareFile(b)) == std::abs(SquareRank(a) - SquareRank(b));
}


u8 CountLegalBlackMoves(const TChessboard& board)
{
    TMove moves[256];
    return GenerateLegalBlackMoves(board, moves);
}

bool HasBlackOnlyKingAndPawns(const TChessboard& b) { return b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights == 0; }

} // namespace

// Step 2: the material facts, with Q, QR and OFF one lower when White's queen is endangered.
void ChooseStep02(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    TChoiceFacts& f = choice.Facts;
    TSearchStateData& d = ChoiceState(board);
    const TChessboard& b = board;
    f.Q = (i8)b.WhiteQueens;
    f.QR = (i8)(b.WhiteQueens + b.WhiteRooks);
    f.OFF = (i8)(b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights);
    f.OFFNOW = f.OFF;
    f.PROMO = CanWhitePromotePawnSafely(board) ? 1 : 0;
    d.bCanWhitePromoteSafely = f.PROMO;
    d.ChoiceBlackRooksAndQueens = (u8)(b.BlackRooks + b.BlackQueens);
    d.ChoiceWhiteQueensAndRooks = (u8)(b.WhiteQueens + b.WhiteRooks);
    d.ChoiceWhiteBishopsAndKnights = (u8)(b.WhiteBishops + b.WhiteKnights);
    d.ImmobileWhiteOfficerCount = CountImmobileWhiteFigures(board);
    u8 onlyByChecker = 0;
    d.bWhiteQueenEndangered = IsWhiteQueenEndangered(board, onlyByChecker);
    if (d.bWhiteQueenEndangered) {
        --f.Q;
        --f.QR;
        --f.OFF;
    }
    TChessboard::CountFiguresAndPawns(b.Fields, f.FIG, f.PAWNS, f.WFIG, f.WPAWNS);
    f.BFIG = (u8)(f.FIG - f.WFIG);
    f.BMEN = (u8)(f.BFIG + f.PAWNS - f.WPAWNS);
    f.MEN = (u8)(f.FIG + f.PAWNS);
    f.ED = b.BlackKingEdgeDistance();
    f.Corner = (b.BlackKingFile == 0 || b.BlackKingFile == 7) && (b.BlackKingRank == 0 || b.BlackKingRank == 7);
    f.KDist = (u8)KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank);
}

// Step 3: Heur starts again here; only the global-register reduction may stand in it.
void ChooseStep03(TChessboard& board, TSpecialHeuristicsChoice&)
{
    const i8 pattern = (i8)ClassifyQueenAgainstRookAndPawns(board);
    board.Heur = pattern != 0 ? (u32)SH_REDUCTIONTOGLOBREGPOS : 0u;
    if (pattern == -1) ChoiceState(board).bQueenVsRookReduction = 1;
}

// Step 4: the black king's freedom and Black's mobility; the wrong-bishop mark of the root.
void ChooseStep04(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    TChoiceFacts& f = choice.Facts;
    f.BKFREE = (u8)FreeFieldsOfLiftedBlackKing(board);
    f.MOB = CountMobileBlackFiguresNoPawnPushes(board, true);
    ChoiceState(board).MobileBlackFiguresAtRoot = f.MOB;
    UpdateWrongBishopFlag(board, f.WFIG);
}

// Step 5: SH_DONTLEAVEMAINDIAGONAL. A single black bishop or queen on a long diagonal keeps a cornered
// black king from being stalemated while a white bishop behind it on that diagonal holds it there.
void ChooseStep05(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    TChoiceFacts& f = choice.Facts;
    if (f.MOB > 3) return;
    TFieldList<23> avoiding;
    avoiding.Count = 0;
    const u8 units = ListBlackUnitsAvoidingMateInOne(board, 1, &avoiding);
    f.MU = units == 1;
    f.MobileUnits = avoiding;
    if (units != 1 || avoiding.Count != 1) return;
    const int target = avoiding.Fields[0];
    if (!OnLongDiagonal(target) || !(board.Fields[target] & FT_BISHOP) || !IsBlackFigure(board.Fields[target])) return;
    const int king = board.BlackKingSquare();
    if (!f.Corner || !OnCommonDiagonal(target, king)) return;
    TMove moves[32];
    const u8 count = board.FigureFieldsValid ? board.ListWhiteMovesToFieldVariant(moves, target)
                                             : board.ListWhiteMovesToField(moves, target);
    if (count == 0) return;
    int bishop = -1;
    for (int i = 0; i < count; ++i) {
        const int from = moves[i].From;
        if (bishop < 0 && board.Fields[from] == WBISHOP && OnCommonDiagonal(from, target) && OnCommonDiagonal(from, king))
            bishop = from;
        TMove move = moves[i];
        TChessboard& child = CopyIntoChildSlot(board);
        if (child.MakeWhiteMove(&move) && (child.BlackKingChecker >= 0 || CountLegalBlackMoves(child) > 0)) return;
    }
    if (bishop < 0) return;
    if (!IsFieldStrictlyInsideRectangle(SquareFile(target), SquareRank(target), board.BlackKingFile, board.BlackKingRank,
                                        SquareFile(bishop), SquareRank(bishop)))
        return;
    board.Heur |= SH_DONTLEAVEMAINDIAGONAL;
    ChoiceState(board).MainDiagonalBlackField = (u8)target;
    if (board.Problem) board.Problem->bRemoveDoubtfulPending = 1;
}

// Step 6: SH_SEASNAKE when the analysis finds the pattern; its record goes to the ply stack.
void ChooseStep06(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    TSearchStateData& d = ChoiceState(board);
    TSeaSnakeRecord record = EmptySeaSnakeRecord();
    AnalyseSeaSnake(board, record, d.SeaSnakePathArea, choice.SeaSnakeRelocations);
    if (record.PendulumField2 == NoSquare) return;
    board.Heur |= SH_SEASNAKE;
    d.SeaSnakeRecord = record;
    d.bSeaSnakeRecordKept = 1;
}

// Step 7: the single-queen mate sets its own bit and fields; the blocking units go with it.
void ChooseStep07(TChessboard& board, TSpecialHeuristicsChoice&)
{
    if (DetectSingleQueenMate(board)) CollectBlockingUnitSquares(board);
}

// Step 8: KP, a lone queen (or a safe promotion) against king and pawns with a single-queen mate field
// away from the white king.
void ChooseStep08(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    TChoiceFacts& f = choice.Facts;
    f.KP = false;
    if (!HasBlackOnlyKingAndPawns(board) || board.BlackPawns == 0) return;
    if ((f.OFF == 1 && f.Q == 1) || (f.OFF == 0 && f.PROMO))
        f.KP = IsAnyPackedFieldFarFromWhiteKing(board, GetPackedCandidateFields(board));
}

// Step 9: the material scores, SH_3MOVESTOMATE, and node flag 0x80 for a lone white bishop.
void ChooseStep09(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    TChoiceFacts& f = choice.Facts;
    TSearchStateData& d = ChoiceState(board);
    const TChessboard& b = board;
    f.WMAT = (u16)(9 * b.WhiteQueens + 5 * b.WhiteRooks + 3 * (b.WhiteBishops + b.WhiteKnights) + b.WhitePawns);
    f.BMAT = (u16)(9 * b.BlackQueens + 5 * b.BlackRooks + 3 * (b.BlackBishops + b.BlackKnights) + b.BlackPawns);
    d.ChoiceWhiteMaterial = f.WMAT;
    d.ChoiceBlackMaterial = f.BMAT;
    d.ChoiceWhitePawnsOnSeventh = CountWhitePawnsOnSeventhRank(board);
    board.Heur |= SH_3MOVESTOMATE;
    const bool loneBishop = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights + b.WhitePawns == 1 && b.WhiteBishops == 1;
    choice.Ret = loneBishop ? NF_LONE_WHITE_BISHOP : 0;
}

// Step 10: a position of at most seven men takes the further choice alone and ends the choice here,
// with the problem's own heuristic settings applied (no global-register bit on this road).
void ChooseStep10(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    const TChoiceFacts& f = choice.Facts;
    if (f.MEN > 7) return;
    choice.Ret = (u16)(ChooseFurtherSpecialHeuristics(board, 1, choice.GlobalRegisterCovered, choice.TrialCache) | choice.Ret);
    if (f.KP) board.Heur &= ~(u32)SH_AREKINGSNEAR;
    if (board.BlackQueens != 0 && (board.Heur & SH_DONTLETBLACKQUEENCHECKTWICE) && IsQueenCheckHeuristicNeeded(board) == 0)
        board.Heur &= ~(u32)SH_DONTLETBLACKQUEENCHECKTWICE;
    if (board.Problem) ApplyProblemHeuristicOptions(*board.Problem, board);
    board.HeurParams = ComputeHeurParams(board);
    choice.Exit = true;
    choice.ExitResult = choice.Ret;
}

// Step 11: larger positions. Small ones (by any of four measures) run the further choice too; the node
// flags of the material follow, and the word is kept as the saved result.
void ChooseStep11(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    TChoiceFacts& f = choice.Facts;
    const TChessboard& b = board;
    f.SMALL = false;
    f.LW = false;
    if (f.MEN <= 12 || f.WFIG + f.WPAWNS <= 6 || f.BFIG <= 2 || f.WFIG <= 2) {
        f.SMALL = true;
        ChooseFurtherSpecialHeuristics(board, 0, choice.GlobalRegisterCovered, choice.TrialCache);
        f.LW = IsLightWhiteMaterialUnableToMate(board);
        if (f.LW && (f.OFF == 0 || f.BKFREE >= 2)) choice.Ret |= NF_LIGHT_MATERIAL_CANNOT_MATE;
    }
    if (f.FIG >= 12) choice.Ret |= NF_EARLY_SPLIT;
    if (HasWhiteOnlyLightMaterial(board)) choice.Ret |= NF_WHITE_LIGHT_MATERIAL;
    if (HasBlackOnlyKingAndPawns(b) && b.BlackPawns == 0) choice.Ret |= NF_BLACK_KING_ALONE;
    choice.RetSaved = choice.Ret;
}

// Step 12: the first SH_DONTLETFIGUREUNBLOCK list, from the blocked figures found before the choice,
// when White's heavy material is scarce or Black's material is not far behind.
void ChooseStep12(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    const TChoiceFacts& f = choice.Facts;
    const TSearchStateData& d = ChoiceState(board);
    if ((board.Heur & SH_DONTLETFIGUREUNBLOCK) || board.PliesLeft < 7) return;
    if (!(board.WhiteRooks + f.Q <= 2 || f.BMAT > (2 * f.WMAT) / 3)) return;
    if ((i8)d.UnblockCount > 0 || d.UnblockCandidateCount != 0) InitDontLetFigureUnblock(board);
}

// Step 13: how many captured black figures relax the edge rules, for a black rook against White's queen.
void ChooseStep13(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    const TChoiceFacts& f = choice.Facts;
    TSearchStateData& d = ChoiceState(board);
    const TChessboard& b = board;
    if (b.BlackRooks == 1 && f.BFIG == 2 && f.OFF == 1 && f.Q == 1) {
        d.DynRelaxCaptures = 1;
        d.DeferCheckMoves = 0;
    } else if (b.WhiteQueens == 1 && b.WhiteKnights + b.WhiteBishops + b.WhiteRooks == 0 && b.BlackRooks == 1 &&
               (i8)(b.BlackKnights + b.BlackBishops) > 0 && b.BlackQueens == 0) {
        d.DynRelaxCaptures = (u8)(b.BlackKnights + b.BlackBishops + 1);
        d.DeferCheckMoves = 0;
    }
}
