#include "solving/run/HeuristicsChoice.h"

#include <algorithm>
#include <cstring>

#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/UnblockList.h"
#include "search/shortsearches/HeuristicParams.h"

namespace {

// The bit of the board's position flags that the root move list reads: the white king can walk to the black king.
constexpr u16 PositionFlagKingWalk = 0x4000;

bool SameZugzwangPositions(const std::map<u32, TFirstMovePositionRecord>& a, const std::map<u32, TFirstMovePositionRecord>& b)
{
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.Count != j->second.Count) return false;
        if (std::memcmp(i->second.Fields, j->second.Fields, sizeof i->second.Fields) != 0) return false;
        if (std::memcmp(i->second.Reference.Fields, j->second.Reference.Fields, 64) != 0) return false;
    }
    return true;
}

}  // namespace

THeuristicsChoice CaptureHeuristicsChoice(const TChessboard& board)
{
    THeuristicsChoice c;
    c.Heur = board.Heur;
    if (board.Problem) {
        c.KeyLineFile = board.Problem->HeuristicParam1;
        c.KeyDiagonal = board.Problem->HeuristicParam2;
        c.SeaSnakeOnlyAfterMoves = board.Problem->SeaSnakeOnlyAfterMoves;
        c.ZugzwangPositions = board.Problem->FirstMoveRecords;
    }
    if (!board.PlyStack) return c;
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    c.KeepKingOnTheEdgeStrict = d.KeepKingOnTheEdgeStrict;
    c.bKeepKingAllowExceptions = d.bKeepKingAllowExceptions;
    c.bInclCorner = d.bInclCorner;
    c.bExtEdgeStrict = d.bExtEdgeStrict;
    c.SurroundedKingStrict = d.SurroundedKingStrict;
    c.CornerDistance = d.CornerDistance;
    c.DynRelaxCaptures = d.DynRelaxCaptures;
    c.bDynRelaxExtEdgeOnly = d.bDynRelaxExtEdgeOnly;
    c.bDynRelaxOnAdvancedPawn = d.bDynRelaxOnAdvancedPawn;
    c.DeferCheckMoves = d.DeferCheckMoves;
    c.bDeferCheckNeedsPawn = d.bDeferCheckNeedsPawn;
    c.bAutoDynamicRelaxation = d.bAutoDynamicRelaxation;
    c.DontLoseFiguresPawnMode = d.DontLoseFiguresPawnMode;
    c.MainDiagonalBlackField = d.MainDiagonalBlackField;
    c.PromotedFiguresStrict = d.PromotedFiguresStrict;
    c.bDLFUDynamic = d.bDLFUDynamic;
    c.UnblockCount = std::min<u8>(d.UnblockCount, 8);
    for (int i = 0; i < 8; ++i) c.UnblockFields[i] = i < c.UnblockCount ? board.DontLetFigureUnblock[i] : 255;
    c.bUnblockListHasPawns = d.bUnblockListHasPawns;
    c.KeyWhiteFigureField = d.KeyWhiteFigureField;
    c.KeyBlockedFigureField = d.KeyBlockedFigureField;
    c.KeyWhiteFigureIsRook = d.KeyWhiteFigureIsRook;
    c.SeaSnakeApproachField = d.SeaSnakeRecord.SeaSnakeApproachField;
    c.SeaSnakeTurnBackField = d.SeaSnakeRecord.SeaSnakeTurnBackField;
    c.SeaSnakePendulumField1 = d.SeaSnakeRecord.PendulumField1;
    c.SeaSnakePendulumField2 = d.SeaSnakeRecord.PendulumField2;
    c.bRelaxationEnabled = d.bRelaxationEnabled;
    c.EnableHeurFallback = d.EnableHeurFallback;
    c.FinalPassFlag = d.FinalPassFlag;
    c.FFMThreatLevel = d.FFMThreatLevel;
    c.FFMInitialLevel = d.FFMInitialLevel;
    c.FFMRelaxationCount = d.FFMRelaxationCount;
    c.FFMAddCaptures = d.FFMAddCaptures;
    c.VerifyHeuristics = d.VerifyHeuristics;
    c.CustomThreatLevel = d.CustomThreatLevel;
    c.PreliminaryPass = d.PreliminaryPass;
    return c;
}

void ApplyHeuristicsChoice(TChessboard& board, const THeuristicsChoice& c)
{
    board.Heur = c.Heur;
    if (TProblemContext* problem = board.Problem) {
        problem->HeuristicParam1 = c.KeyLineFile;
        problem->HeuristicParam2 = c.KeyDiagonal;
        // The lists are shared by the solve's threads: a choice applied again (the remembered one) leaves
        // them untouched, so that no thread reading them sees them rebuilt.
        if (problem->SeaSnakeOnlyAfterMoves.size() != c.SeaSnakeOnlyAfterMoves.size() ||
            !std::equal(c.SeaSnakeOnlyAfterMoves.begin(), c.SeaSnakeOnlyAfterMoves.end(), problem->SeaSnakeOnlyAfterMoves.begin(), IsSameMove))
            problem->SeaSnakeOnlyAfterMoves = c.SeaSnakeOnlyAfterMoves;
        if (!SameZugzwangPositions(problem->FirstMoveRecords, c.ZugzwangPositions)) problem->FirstMoveRecords = c.ZugzwangPositions;
    }
    if (board.PlyStack) {
        TSearchStateData& d = board.PlyStack->SearchState.Data;
        d.KeepKingOnTheEdgeStrict = c.KeepKingOnTheEdgeStrict;
        d.bKeepKingAllowExceptions = c.bKeepKingAllowExceptions;
        d.bInclCorner = c.bInclCorner;
        d.bExtEdgeStrict = c.bExtEdgeStrict;
        d.SurroundedKingStrict = c.SurroundedKingStrict;
        d.CornerDistance = c.CornerDistance;
        d.DynRelaxCaptures = c.DynRelaxCaptures;
        d.bDynRelaxExtEdgeOnly = c.bDynRelaxExtEdgeOnly;
        d.bDynRelaxOnAdvancedPawn = c.bDynRelaxOnAdvancedPawn;
        d.DeferCheckMoves = c.DeferCheckMoves;
        d.bDeferCheckNeedsPawn = c.bDeferCheckNeedsPawn;
        d.bAutoDynamicRelaxation = c.bAutoDynamicRelaxation;
        d.DontLoseFiguresPawnMode = c.DontLoseFiguresPawnMode;
        d.MainDiagonalBlackField = c.MainDiagonalBlackField;
        d.PromotedFiguresStrict = c.PromotedFiguresStrict;
        // The dialog's "let program apply this heuristics dynamically" sets this switch alone. The defender
        // node's retry of the rule reads a byte of its own (DynamicUnblockRetry), which the dialog's steps do not
        // set: accepting the dialog must not turn that retry on.
        d.bDLFUDynamic = c.bDLFUDynamic;
        if (c.Heur & SH_DONTLETFIGUREUNBLOCK) {
            d.UnblockCount = c.UnblockCount;
            // The root fields go with the new list: each listed figure's field at the search root. Left as an
            // earlier list wrote them, the search would read where some other figure stood at the root (the
            // unblock probes compare each listed figure with its root field). At the root that is the field
            // itself; below it the field is traced back through the moves that led to the board.
            const bool atRoot = board.PliesLeft == board.RootPliesLeft;
            for (int i = 0; i < 8; ++i) {
                const u8 field = c.UnblockFields[i];
                board.DontLetFigureUnblock[i] = d.UnblockCurrentFields[i] = field;
                d.UnblockRootFields[i] = atRoot || field >= 64 ? field : TraceFieldBackToRoot(board, field);
            }
            d.bUnblockListHasPawns = c.bUnblockListHasPawns;
            // The user's list: the engine's later choice keeps it instead of finding its own blocked figures.
            d.bBlockedFigureListFixed = 1;
            if (c.bKingWalk) board.PositionFlags |= PositionFlagKingWalk;
        }
        d.KeyWhiteFigureField = c.KeyWhiteFigureField;
        d.KeyBlockedFigureField = c.KeyBlockedFigureField;
        d.KeyWhiteFigureIsRook = c.KeyWhiteFigureIsRook;
        // The user's sea snake from the start (no moves after which it applies): the solve of the root looks
        // for the pattern itself where the user's fields leave it open. The dialog only ever turns the mark
        // on; a choice without it leaves the mark as it stands.
        if ((c.Heur & SH_SEASNAKE) && (!board.Problem || board.Problem->SeaSnakeOnlyAfterMoves.empty())) d.bSeaSnakeDetection = 1;
        d.bSeaSnakeChosen = c.bSeaSnakeChosen;
        if (c.bSeaSnakeChosen || (c.Heur & SH_SEASNAKE)) {
            TSeaSnakeRecord& r = d.SeaSnakeRecord;
            r.SeaSnakeApproachField = c.SeaSnakeApproachField;
            r.SeaSnakeTurnBackField = c.SeaSnakeTurnBackField;
            r.PendulumField1 = c.SeaSnakePendulumField1;
            r.PendulumField2 = c.SeaSnakePendulumField2;
            // The record's figure code is the one on its second pendulum field. Left as it was (another
            // pattern's, or none in an empty record), the record would be corrupt: the searches would look for a
            // figure that does not stand on the user's fields, and never find the user's pendulum figure.
            if (c.SeaSnakePendulumField2 < 64) r.PendulumFigure = board.Fields[c.SeaSnakePendulumField2];
            d.bSeaSnakeRecordKept = r.HasPattern() ? 1 : 0;
        }
        d.bRelaxationEnabled = c.bRelaxationEnabled;
        d.EnableHeurFallback = c.EnableHeurFallback;
        d.FinalPassFlag = c.FinalPassFlag;
        d.FFMThreatLevel = c.FFMThreatLevel;
        d.FFMInitialLevel = c.FFMInitialLevel;
        d.FFMRelaxationCount = c.FFMRelaxationCount;
        d.FFMAddCaptures = c.FFMAddCaptures;
        d.VerifyHeuristics = c.VerifyHeuristics;
        d.CustomThreatLevel = c.CustomThreatLevel;
        d.PreliminaryPass = c.PreliminaryPass;
    }
    board.HeurParams = ComputeHeurParams(board);
}

THeuristicsChoiceTrial::THeuristicsChoiceTrial(const TChessboard& board, const THeuristicsChoice& choice)
    : Copy(board), Saved(CaptureHeuristicsChoice(board))
{
    if (board.PlyStack) {
        const TSearchStateData& d = board.PlyStack->SearchState.Data;
        UnblockCount = d.UnblockCount;
        std::memcpy(UnblockCurrentFields, d.UnblockCurrentFields, sizeof UnblockCurrentFields);
        std::memcpy(UnblockRootFields, d.UnblockRootFields, sizeof UnblockRootFields);
        bUnblockListHasPawns = d.bUnblockListHasPawns;
        bBlockedFigureListFixed = d.bBlockedFigureListFixed;
        bSeaSnakeDetection = d.bSeaSnakeDetection;
        bSeaSnakeChosen = d.bSeaSnakeChosen;
        SeaSnakeRecord = d.SeaSnakeRecord;
        bSeaSnakeRecordKept = d.bSeaSnakeRecordKept;
    }
    ApplyHeuristicsChoice(Copy, choice);
    Copy.HeurParams = board.HeurParams;
}

THeuristicsChoiceTrial::~THeuristicsChoiceTrial()
{
    // The captured choice puts back the problem's part and the ply stack's parameters; the fields it does
    // not read back are put back as they were saved. The copy itself is dropped.
    ApplyHeuristicsChoice(Copy, Saved);
    if (!Copy.PlyStack) return;
    TSearchStateData& d = Copy.PlyStack->SearchState.Data;
    d.UnblockCount = UnblockCount;
    std::memcpy(d.UnblockCurrentFields, UnblockCurrentFields, sizeof UnblockCurrentFields);
    std::memcpy(d.UnblockRootFields, UnblockRootFields, sizeof UnblockRootFields);
    d.bUnblockListHasPawns = bUnblockListHasPawns;
    d.bBlockedFigureListFixed = bBlockedFigureListFixed;
    d.bSeaSnakeDetection = bSeaSnakeDetection;
    d.bSeaSnakeChosen = bSeaSnakeChosen;
    d.SeaSnakeRecord = SeaSnakeRecord;
    d.bSeaSnakeRecordKept = bSeaSnakeRecordKept;
}
