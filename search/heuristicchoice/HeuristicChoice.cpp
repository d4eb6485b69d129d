#include "search/heuristicchoice/HeuristicChoice.h"

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/heuristicchoice/HeuristicParams.h"

void ResetSpecialHeuristicsChoiceState(TChessboard& board)
{
    if (!board.PlyStack) return;
    TSearchState& state = board.PlyStack->SearchState;
    TSearchStateData& d = state.Data;
    d.RootBoard = &board;
    state.ResetPlyArrays();
    d.SeaSnakeOnlyAfterCount = 0;
    d.MainDiagonalBlackField = 255;
    d.VerifyHeuristics = 255;
    d.KeepKingOnTheEdgeStrict = 1;
    d.bKeepKingAllowExceptions = 0;
    d.CornerDistance = 0;
    d.SurroundedKingStrict = 0;
    d.bExtEdgeStrict = 0;
    d.ChoiceBlackRooksAndQueens = 0;
    d.ChoiceWhiteQueensAndRooks = 0;
    d.ChoiceWhiteBishopsAndKnights = 0;
    d.bInclCorner = 0;
    d.bSaveQueenRookOption = 1;
    d.DontLoseFiguresPawnMode = 0;
    d.DynRelaxCaptures = 0;
    d.bDynRelaxOnAdvancedPawn = 0;
    d.bUnblockListHasPawns = 0;
    d.bUnblockListSetAtRoot = 0;
    d.bDLFUDynamic = 1;
    d.bDLFUPending = 0;
}

u16 ChooseSpecialHeuristics(TChessboard& board, u32)
{
    TSpecialHeuristicsChoice choice;
    choice.GlobalRegisterCovered = (board.NodeFlags & NF_GLOBAL_REGISTER_COVERED) != 0;
    ResetSpecialHeuristicsChoiceState(board);
    choice.RetSaved = RunSpecialHeuristicsChoiceSteps(board, choice);
    ApplyForcedSpecialHeuristics(board);
    board.HeurParams = ComputeHeurParams(board);
    return (u16)(choice.RetSaved | (choice.GlobalRegisterCovered ? NF_GLOBAL_REGISTER_COVERED : 0));
}

bool ApplyForcedSpecialHeuristics(TChessboard& board)
{
    const TProblemContext* problem = board.Problem;
    if (!problem || problem->ForcedHeuristics == 0) return false;
    board.Heur = problem->ForcedHeuristics | problem->RequiredHeuristics;
    if (board.PlyStack && problem->ForcedChoiceFlags != 0) {
        TSearchStateData& d = board.PlyStack->SearchState.Data;
        const u8 forms = problem->ForcedChoiceFlags;
        d.SurroundedKingStrict = (forms & FCF_SURROUNDED_STRICT) ? 1 : 0;
        d.bExtEdgeStrict = (forms & FCF_EXT_EDGE_STRICT) ? 1 : 0;
        d.KeepKingOnTheEdgeStrict = (forms & FCF_KEEP_KING_NORMAL) ? 0 : 1;
        d.bKeepKingAllowExceptions = (forms & FCF_KEEP_KING_EXCEPTIONS) ? 1 : 0;
    }
    board.HeurParams = ComputeHeurParams(board);
    return true;
}
