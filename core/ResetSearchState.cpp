#include "core/PlyStack.h"

#include <cstring>

// Start values of the search fields before a solve. Fields not named here keep their values; those
// of other topics are reset by their owners.
void ResetSearchState(TSearchState& state, bool keep)
{
    TSearchStateData& d = state.Data;
    // The handle is closed, not only forgotten: a log forgotten open would never write out the lines still
    // in its buffer, and they would be lost. As in TSearchState::Release, only a file this state opened
    // itself: one copied from another ply stack belongs to that stack and stays open there (closed here, the
    // other thread would go on writing to a closed file).
    if (d.MovesLogFile && d.MovesLogOwner == &state) std::fclose(d.MovesLogFile);
    d.MovesLogFile = nullptr;
    d.SecondBlockLimit = SecondBlockUnused;
    d.ContextNumber = 0;
    d.ThreadCap = 1;
    state.ResetPlyArrays();
    std::memset(d.PerPlyWord, 0, sizeof d.PerPlyWord);
    d.BlockBlackPawnsPly = -1;

    d.StopLevel = 0;
    d.CancelCount = 0;
    d.OwnStop = 0;
    d.FirstMove = TMove{0, 0, 0, 0};
    d.LastProgressTick = 0;
    d.DeepeningNesting = 0;
    d.bInsideSolvePosition = 0;
    d.SolvePositionDepth = 0;
    d.OutermostDeepeningBoard = nullptr;
    d.OutermostDeepeningPlies = 0;
    d.DepthReduction = 0;
    d.AdditionalMovesAllowance = 0;
    d.AdditionalMovesUsed = 0;
    d.AllowanceRestricted = 0;
    // The unfiltered look-up of the global register is off: no deepening runs yet, and its board's plies
    // go with it.
    d.InDeepeningSearch = 0;
    d.DeepeningDepth = 0;
    // QuickerMateOff is not a search field but a switch its caller sets for the whole solve: it stays as the
    // caller left it (a new search state starts with it off).
    d.EdgeSearch = 1;
    d.ZugzwangTriangleMatingMove = TMove{0, 0, 0, 0};
    d.PromotionCaptureFlag = 0;
    d.KeepKingOnTheEdgeAdded = 0;
    d.TargetField = -1;
    d.TargetFieldPly = 0;
    // The three SH_KEYWHITEFIGURE squares: none until the choice of heuristics finds a key figure.
    d.KeyWhiteFigureField = 255;
    d.KeyBlockedFigureField = 255;
    d.KeyLineField = 255;
    d.TargetPawnField = -1;
    d.ShortWinMove = TMove{0, 0, 0, 0};
    d.LostWhiteFigureField = 255;
    d.MaterialSearchLeafTest = nullptr;
    d.KingWalkBarredCount = 0;
    d.RegisterStoreVeto = 0;
    d.RepetitionCuts = 0;
    d.SkipRepliesCountedDone = 0;
    d.ReplyFilterRunning = 0;
    d.DynamicUnblockRetry = 0;
    d.DoubtfulReason = 0;
    d.HandOverMode = 0;
    d.LevelTargetFields = 255;
    d.LevelTargetIndex = 0;
    d.LevelTargetMode = 255;
    // Passes of the solve driver and FindForcedMate settings. The initial level and the custom flag
    // keep their values: the heuristics dialog sets them for the next solve.
    d.KeptMove = TMove{0, 0, 0, 0};
    d.PassHeur = 0;
    d.FinalPassFlag = 1;
    d.FFMThreatLevel = 2;
    d.FFMRelaxationCount = 0;
    d.FFMAddCaptures = 1;
    d.VerifyHeuristics = 255;
    d.PreliminaryPass = 0;
    d.ThreadCountRequestBlocking = 0;
    d.KingZoneMark = 0;
    // Parameters of the special heuristics, as the choice of heuristics starts from them.
    d.ChoiceWhiteMaterial = 0;
    d.ChoiceBlackMaterial = 0;
    d.bDLFUDynamic = 1;
    d.bDLFUPending = 0;
    d.bDLFUReducible = 0;
    d.bKeepKingAllowExceptions = 0;
    d.bEdgeEarlySurround = 0;
    d.bRestoreDLFU = 0;
    d.bBlockedFigureListFixed = 0;
    d.bQueenEndangeredAtChoice = 0;
    d.PawnBlockFileLeft = 0;
    d.bEdgeKingSolveHint = 0;
    d.bKeepKingProbeFailed = 0;
    d.bInclCorner = 0;
    d.bExtEdgeStrict = 0;
    d.bSaveQueenRookOption = 1;
    d.DontLoseFiguresPawnMode = 0;
    d.bGlobRegMissed = 0;
    d.CornerDistance = 0;
    d.DynRelaxCaptures = 0;
    d.bDynRelaxExtEdgeOnly = 0;
    d.bDynRelaxOnAdvancedPawn = 0;
    d.DeferCheckMoves = 0;
    d.DeferCheckDeadline = 0;
    d.bDeferCheckNeedsPawn = 0;
    d.bAutoDynamicRelaxation = 1;
    d.MainDiagonalBlackField = 255;
    d.SeaSnakeOnlyAfterCount = 0;
    d.UnblockSavedCount = 0;
    d.UnblockReleaseCount = 0;
    d.UnblockHiddenHeavyCount = 0;
    d.bUnblockCandidateRule = 0;
    d.UnblockReleasedIndex = 255;
    d.BlockedBlackOfficersAtRoot = 0;
    // The relaxation: enabled, no step or request pending (TSearchState::Init asks for drops to be marked).
    d.bRelaxationEnabled = 1;
    d.RelaxationStep = 0;
    d.bSwapDLFUForKeyFigure = 0;
    d.bDLFUDroppedMark = 0;
    d.FreeBlackOfficersAtRoot = 0;
    d.bMayDropBlackQueenCheckTwice = 0;
    d.bMayDropPromotedQueenMove = 0;
    d.MobileBlackFiguresAtRoot = 0;
    d.SeaSnakeSquareList.Count = 0;
    d.SeaSnakeTrappedFigureFields.Count = 0;
    d.SeaSnakePushPawnFields.Count = 0;
    d.CaptureKnightVariant = 0;  // the ordinary variant of SH_CAPTUREKNIGHT; nothing sets another
    d.EvaluatorBishopFlag = 0;   // nothing sets it
    d.SpecialHeuristicsTestDepth = 0;
    d.LastPruneReason = 0;

    // A record preset from the heuristics dialog stays for the next solve; the lists go with any record.
    if (!d.bSeaSnakeRecordPreset) {
        d.SeaSnakeRecord = EmptySeaSnakeRecord();
        d.bSeaSnakeRecordKept = 0;
    }
    d.bSeaSnakeRejected = 0;
    d.SeaSnakeSafeFields.Count = 0;
    d.SeaSnakeAcceptSquares.Count = 0;
    d.SeaSnakeFieldsA.Count = 0;
    d.SeaSnakeFieldsB.Count = 0;
    d.SeaSnakeFieldsC.Count = 0;
    d.SeaSnakeTrappedBishopPawns.Count = 0;
    d.SeaSnakeReleasedPawnFields.Count = 0;
    d.bCanWhitePromoteSafely = 0;

    // Two start values have no field here. The square in question of the island analysis is an argument of
    // each island look-up, which the island cache keeps with its islands (the driver empties the cache at
    // the search root); the search state keeps none. The moves-log switch would be on after every reset and
    // nothing turns it off, so the moves log keeps no switch and writes whenever it is open.
    // The further start values listed only by their place in a block (a 32-bit limit, a 32-bit 1, five setting
    // bytes, a run of 255 bytes) describe a block laid out otherwise than this record, and no field is named
    // for them: they cannot be matched to its fields with certainty. Given to fields guessed by their
    // order they changed the edge and promotion settings of every pass (wrong settings for a search that was
    // never asked for them). The fields this record has for those settings keep the values the heuristics
    // choice gives them, and the named fields above get their named values.

    if (!keep) {
        d.OwnerBoard = nullptr;
        d.RootBoard = nullptr;
    }
}
