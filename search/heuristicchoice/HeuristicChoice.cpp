#include "search/heuristicchoice/HeuristicChoice.h"

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/searchstate/SolveStatePolling.h"

void ResetSpecialHeuristicsChoiceState(TChessboard& board)
{
    if (!board.PlyStack) return;
    TSearchState& state = board.PlyStack->SearchState;
    TSearchStateData& d = state.Data;
    d.RootBoard = &board;
    state.ResetPlyArrays();
    // The queen look-ahead's square list of the resets has no field here: no step of the search keeps such
    // a list, so there is no count to clear.
    d.bSeaSnakeRecordPreset = 0;
    d.bSeaSnakeRejected = 0;
    d.SeaSnakeOnlyAfterCount = 0;
    d.BlockingUnitFields.Count = 0;
    d.UndefendedBlockingPawnFields.Count = 0;
    d.bQueenVsRookReduction = 0;
    d.KeyWhiteFigureTestActive = 0;
    d.bSaveQueenRookLate = 0;
    // The move preparation's black-king mark is the choice's to clear before its tests read it.
    d.KingZoneMark = 0;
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
    d.bRestoreDLFU = 0;
    d.bKeepKingProbeFailed = 0;
    // The stop requests a scheduler left on this stack are cleared, and the mark of a running edge retry.
    // The requests of a scheduler's worker stay: its scheduler raises them to end the worker's search, and
    // clearing them here would lose that stop (the worker would search on until its moves ran out).
    if (d.SchedulerKey == 0 && d.HandOverParent == nullptr) d.CancelCount.store(0, std::memory_order_relaxed);
    d.KeepKingOnTheEdgeAdded = 0;
    // What the relaxation and the sea-snake and single-queen analyses of an earlier position left: the
    // choice's steps and the passes after it read these as this position's.
    d.RelaxationStep = 0;
    d.bSwapDLFUForKeyFigure = 0;
    d.bDLFUDroppedMark = 0;
    d.SeaSnakeSquareList.Count = 0;
    d.SeaSnakeTrappedFigureFields.Count = 0;
    d.bPendulumCheckSeen = 0;
    d.LevelTargetMode = 255;
    d.MaterialSearchLeafTest = nullptr;
    // Children are built in the main snapshots again: an alternate slot an earlier search left in use would
    // take the children of the passes' lower plies.
    d.SecondBlockLimit = SecondBlockUnused;
    // The problem's sea-snake containers belong to the position they were found for (a continuation from a
    // later position or a second solve of the problem would otherwise read the first one's moves and
    // figures). No other thread of the solve runs yet.
    if (TProblemContext* problem = board.Problem) {
        problem->SeaSnakeFigureMap.clear();
        problem->SeaSnakeOnlyAfterMoves.clear();
    }
}

u16 ChooseSpecialHeuristics(TChessboard& board, u32, QuietMoveMap& quietMoves)
{
    TSpecialHeuristicsChoice choice;
    choice.QuietMoves = &quietMoves;
    choice.GlobalRegisterCovered = (board.NodeFlags & NF_GLOBAL_REGISTER_COVERED) != 0;
    ResetSpecialHeuristicsChoiceState(board);
    const u16 flags = RunSpecialHeuristicsChoiceSteps(board, choice);
    // A problem set to solve without special heuristics, or with forced ones, takes them after the whole
    // choice, as the heuristics dialog's answer would be taken. The forced set and the switch-off are a
    // switch of the tools (kvbench's --heuristics and --no-heuristics, the tests), not a step of the choice.
    // The analyses of a later position need the switch-off: the best-defence analysis searches with the
    // heuristics of the problem's solve (a stored record, or those a solve of a copy ended with), then once
    // more without any, and the sub-position solves below it must be exact; an analysis shown to the user
    // must not rest on a verdict of heuristics the choice picked for a position it never solved. The steps
    // still run, since besides the heuristics they decide the node flags of the root, the problem's safe
    // mode, register entry and sea-snake lists and the ply stack's parameters, which the solve reads whatever
    // heuristics it then searches with.
    ApplyForcedSpecialHeuristics(board);
    board.HeurParams = ComputeHeurParams(board);
    if (choice.Exit) return flags;
    return (u16)(flags | (choice.GlobalRegisterCovered ? NF_GLOBAL_REGISTER_COVERED : 0));
}

u16 RunSpecialHeuristicsChoiceSteps(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    using TStep = void (*)(TChessboard&, TSpecialHeuristicsChoice&);
    static constexpr TStep Steps[] = {
        nullptr,      nullptr,      ChooseStep02, ChooseStep03, ChooseStep04, ChooseStep05, ChooseStep06,
        ChooseStep07, ChooseStep08, ChooseStep09, ChooseStep10, ChooseStep11, ChooseStep12, ChooseStep13,
        ChooseStep14, ChooseStep15, ChooseStep16, ChooseStep17, ChooseStep18, ChooseStep19, ChooseStep20,
        ChooseStep21, ChooseStep22, ChooseStep23, ChooseStep24, ChooseStep25, ChooseStep26, ChooseStep27,
        ChooseStep28, ChooseStep29, ChooseStep30, ChooseStep31, ChooseStep32, ChooseStep33, ChooseStep34,
        ChooseStep35, ChooseStep36, ChooseStep37, ChooseStep38, ChooseStep39, ChooseStep40, ChooseStep41,
        ChooseStep42, ChooseStep43, ChooseStep44, ChooseStep45, ChooseStep46, ChooseStep47, ChooseStep48,
        ChooseStep49, ChooseStep50, ChooseStep51, ChooseStep52, ChooseStep53, ChooseStep54, ChooseStep55,
        ChooseStep56, ChooseStep57, ChooseStep58, ChooseStep59, ChooseStep60, ChooseStep61, ChooseStep62,
        ChooseStep63, ChooseStep64, ChooseStep65, ChooseStep66, ChooseStep67};
    static_assert(sizeof Steps / sizeof Steps[0] == 68);
    // A stop does not cut the steps short: every trial search and every longer loop of a step polls the
    // solve state and leaves at once, so the remaining steps finish within moments, and the solve the choice
    // is made for leaves before any pass.
    for (int step = 2; step <= 67; ++step) {
        Steps[step](board, choice);
        if (choice.Exit) return choice.ExitResult;
        if (step == 28 && choice.BackToEdgeLoop) {
            choice.BackToEdgeLoop = false;
            if (!choice.BackToEdgeLoopTaken) {
                choice.BackToEdgeLoopTaken = true;
                step = 22;  // the loop's next round is step 23
            }
        }
    }
    return choice.RetSaved;
}

bool ApplyForcedSpecialHeuristics(TChessboard& board)
{
    const TProblemContext* problem = board.Problem;
    if (problem && problem->bSpecialHeuristicsOff) {
        board.Heur = problem->RequiredHeuristics;
        board.HeurParams = ComputeHeurParams(board);
        return true;
    }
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
