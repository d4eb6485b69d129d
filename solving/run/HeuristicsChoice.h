// The heuristics a solve runs with, as one record: what the heuristics dialog decides, taken from a board and
// put onto one. The heuristics prompt of the solve threads remembers the accepted choice with it; the dialog's
// logic (solving/dialogs/HeuristicsDialogLogic.h) reads its controls into it.
#pragma once
#include <map>
#include <vector>

#include "core/Chessboard.h"
#include "core/SeaSnakeRecord.h"
#include "problems/ProblemContext.h"

// Everything the dialog decides, in the engine's own fields. Heur bits without a control (SH_ZUGZWANGTRIANGLES
// and the unnamed ones) are carried over from the board read.
struct THeuristicsChoice {
    u32 Heur = 0;
    // Ply-stack settings.
    u8 KeepKingOnTheEdgeStrict = 0;
    u8 bKeepKingAllowExceptions = 0;
    u8 bInclCorner = 0;
    u8 bExtEdgeStrict = 0;
    u8 SurroundedKingStrict = 0;
    i8 CornerDistance = 0;
    u8 DynRelaxCaptures = 0;
    u8 bDynRelaxExtEdgeOnly = 0;
    u8 bDynRelaxOnAdvancedPawn = 0;
    u16 DeferCheckMoves = 0;
    u8 bDeferCheckNeedsPawn = 0;
    u8 bAutoDynamicRelaxation = 1;
    u8 DontLoseFiguresPawnMode = 0;
    u8 MainDiagonalBlackField = 255;
    u8 PromotedFiguresStrict = 0;
    u8 bDLFUDynamic = 1;
    u8 UnblockCount = 0;
    u8 UnblockFields[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    u8 bUnblockListHasPawns = 0;
    // The dialog found that the white king can walk to the black king (or reach such a walk within 4 plies):
    // applying the choice sets the king-walk bit of the board's position flags (never clears it).
    u8 bKingWalk = 0;
    u8 KeyWhiteFigureField = 255;
    u8 KeyBlockedFigureField = 255;
    u8 KeyWhiteFigureIsRook = 0;
    // "Sea snake" was checked in the dialog: its four fields are stored even while SH_SEASNAKE waits for its
    // "only after" moves. The choice puts it into the search state as well.
    u8 bSeaSnakeChosen = 0;
    u8 SeaSnakeApproachField = 255;
    u8 SeaSnakeTurnBackField = 255;
    u8 SeaSnakePendulumField1 = 255;
    u8 SeaSnakePendulumField2 = 255;
    u8 bRelaxationEnabled = 1;
    u8 EnableHeurFallback = 0;
    u8 FinalPassFlag = 1;
    u8 FFMThreatLevel = 2;
    u8 FFMInitialLevel = 0;
    u8 FFMRelaxationCount = 0;
    u8 FFMAddCaptures = 1;
    u8 VerifyHeuristics = 255;
    u8 CustomThreatLevel = 0;
    u8 PreliminaryPass = 0;
    // Problem settings: the key file (-1 none) and the key diagonal's end squares (second << 8 | first, -1 none).
    i8 KeyLineFile = -1;
    i16 KeyDiagonal = -1;
    // The White first moves after which SH_SEASNAKE applies (none: from the start).
    std::vector<TMove> SeaSnakeOnlyAfterMoves;
    // SH_ZUGZWANG: per White first move (FirstMoveKey) the position it leads to and the black pawns that may
    // escape there.
    std::map<u32, TFirstMovePositionRecord> ZugzwangPositions;
};

// The choice as it stands on a board, its ply stack and its problem.
THeuristicsChoice CaptureHeuristicsChoice(const TChessboard& board);
// Writes the choice onto the board, its ply stack and its problem, and recomputes HeurParams.
void ApplyHeuristicsChoice(TChessboard& board, const THeuristicsChoice& choice);

// A choice tried on a copy of a board while the dialog is still being read: the copy takes the choice's
// board part (HeurParams stays the board's: the reading computes it only once the whole choice is accepted),
// and the ply stack and the problem, which the copy shares with the board, take theirs until the trial ends;
// then they get back what they held. So a test of the dialog's reading runs on the settings read so far,
// while a choice that is refused later leaves the board, its ply stack and its problem as they were.
// The trial runs on the thread that holds the solve (the dialog's), which no other thread touches meanwhile.
class THeuristicsChoiceTrial {
public:
    THeuristicsChoiceTrial(const TChessboard& board, const THeuristicsChoice& choice);
    ~THeuristicsChoiceTrial();
    THeuristicsChoiceTrial(const THeuristicsChoiceTrial&) = delete;
    THeuristicsChoiceTrial& operator=(const THeuristicsChoiceTrial&) = delete;

    TChessboard& Board() { return Copy; }

private:
    TChessboard Copy;
    THeuristicsChoice Saved;
    // What applying a choice writes beyond what CaptureHeuristicsChoice reads back.
    u8 UnblockCount = 0;
    u8 UnblockCurrentFields[23] = {};
    u8 UnblockRootFields[8] = {};
    u8 bUnblockListHasPawns = 0;
    u8 bBlockedFigureListFixed = 0;
    u8 bSeaSnakeDetection = 0;
    u8 bSeaSnakeChosen = 0;
    TSeaSnakeRecord SeaSnakeRecord{};
    u8 bSeaSnakeRecordKept = 0;
};
