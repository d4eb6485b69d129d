// What the heuristics dialog (dialog 1000) does apart from the window: the controls filled from a board, the
// controls read back into one choice, and the choice put onto a board. Reading never writes anything, and the
// window puts only an accepted choice onto the board: a refused OK leaves the board, its ply stack and its
// problem as they were. Written up to the refusal, the half-read choice would outlive the dialog (Cancel stops
// the solve, but the ply stack and the problem are the problem's own, and its next solve or analysis starts
// from them): a rule's bit set before its parameters were read (the unblock rule's list emptied under its old
// count, a sea-snake field holding the refusal's 254, and a sea-snake record the user typed survives the
// reset of the search state), or the SH_ZUGZWANG positions emptied by one bad move. A later search would read
// squares that are none, or run with settings the user never accepted. Nothing is lost by not writing: after
// a refusal the dialog stays open, and its next OK or "Show" reads every control again. (The positions of
// SH_ZUGZWANG's moves are worked out in the ply slots below the board, which hold nothing of the solve waiting
// at it.)
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "problems/ProblemContext.h"
#include "solving/run/HeuristicsChoice.h"

// Control ids of dialog 1000, shared by the resource script and the shell.
namespace HeurDlg {
enum : int {
    KingNoMove = 1010,
    KingNoMoveExceptions = 1015,
    KingOnEdge = 1020,
    EdgeInclCorners = 1025,
    ExtEdge = 1030,
    ExtEdgeMoveUnlessOnEdge = 1031,
    Surrounded = 1040,
    NearCorner = 1041,
    CornerDistance = 1042,
    CornerSquares = 1043,
    CornerMoves = 1044,
    SurroundedStrict = 1046,
    KingsNear = 1050,
    DontRecede = 1060,
    SaveQueenRook = 1070,
    DontLoseFigures = 1080,
    DontLoseInclPawns = 1082,
    DontLoseInclPromotable = 1084,
    MainDiagonal = 1090,
    MainDiagonalField = 1091,
    PromotedFigure = 1100,
    PromotedQueen = 1102,
    PromotedAnyMove = 1104,
    PromotedStrict = 1106,
    QueenCheckTwice = 1110,
    Unblock = 1120,
    UnblockField1 = 1131,  // to 1138
    UnblockDynamic = 1139,
    SingleQueenMate = 1170,
    SingleQueenMateFields = 1172,
    SkipWorstMoves = 1174,
    ReduceToGlobalRegister = 1178,
    ThreeMovesToMate = 1180,
    KeyWhiteFigure = 1190,
    KeyWhiteFigureField = 1200,
    OneColourPlay = 1210,
    SweepingRook = 1211,
    SortIndications = 1255,
    ShowPasses = 1256,
    KeyLine = 1300,
    KeyLineFile = 1310,
    KeyDiagonal = 1320,
    KeyDiagonalField1 = 1330,
    KeyDiagonalField2 = 1340,
    CaptureKnight = 1350,
    SeaSnake = 1360,
    SeaSnakeApproach = 1362,
    SeaSnakeTurnBack = 1366,
    Zugzwang = 1370,
    ZugzwangMoves = 1371,
    SeaSnakeOnlyAfter = 1377,
    SeaSnakePendulum1 = 1375,
    SeaSnakePendulum2 = 1376,
    RelaxOnAdvancedPawn = 1407,
    RelaxOnCaptures = 1420,
    DeferCheckMoves = 1440,
    RelaxExtEdgeOnly = 1445,
    SkipDeferCheckIfBalanceFixed = 1450,
    AutoDynamicRelaxation = 1452,
    FindForcedMate = 1600,
    LevelCheck = 1601,
    LevelThreat1 = 1602,
    LevelThreat1Plus = 1603,
    LevelThreat2 = 1604,
    LevelThreat2Plus = 1605,
    AddCaptures = 1606,
    LetRelax = 1608,
    HeuristicsFallback = 1609,
    RunPass2 = 1610,
    LevelThreat3 = 1611,
    LevelThreat4 = 1612,
    LevelThreat5 = 1614,
    VerifyYes = 1620,
    VerifyNo = 1621,
    VerifyPartially = 1622,
    VerifyPartiallyWithEdge = 1623,
    FFMRelaxationCount = 1631,
};
}  // namespace HeurDlg

// The state of the dialog's controls: check boxes and radio buttons by id (absent: unchecked), edit texts by
// id in the ANSI code page as typed (absent: empty), and the controls the fill disables.
struct THeuristicsDialogInput {
    std::map<int, bool> Checked;
    std::map<int, std::string> Texts;
    std::vector<int> Disabled;

    bool IsChecked(int id) const;
    std::string Text(int id) const;
};

// The controls as FillHeuristicsDialog sets them from the board.
THeuristicsDialogInput FillHeuristicsDialogInput(const TChessboard& board);

struct THeuristicsReadResult {
    bool bAccepted = false;
    THeuristicsChoice Choice;              // valid when accepted
    std::vector<std::wstring> Messages;    // warnings and notes, then the refusal, in the order to be shown
};
// Reads every control against the board's position; the board is not changed.
THeuristicsReadResult ReadHeuristicsDialogInput(const TChessboard& board, const THeuristicsDialogInput& input);

// Black to move after a listed White move: the board's Heur becomes SH_ASSERTBLACKKINGSURROUNDED when the
// black king, lifted off, has fewer than 2 free fields and White has more than one officer (else 0), and the
// record lists the black pawns that escape: a move after which White can no longer mate, or no mate within
// 11 plies by the deepening search. A listed pawn's further moves are not tried.
void ListEscapingBlackPawns(TChessboard& board, TFirstMovePositionRecord& record);
// SH_ZUGZWANG's record of the White first move on the board: the position after it, and the black pawns
// there that may escape (a pawn move after which White can no longer mate, or no mate within 11 plies
// follows; none when the move takes the last ply). False when the move cannot be made. Searches on the board's
// ply stack below the board.
bool BuildZugzwangPosition(const TChessboard& board, const TMove& move, TFirstMovePositionRecord& record);

// A field typed as text: e4, E4 or Qe4 (a three-character text loses its first character), blanks around
// it dropped. 0..63 a field, 255 empty (when allowed), 254 refused.
u8 ReadDialogFieldText(const std::string& text, bool bEmptyAllowed);

// The sea-snake step of the fill, on the board the dialog shows: with SH_SEASNAKE clear, the detection after
// the White moves handed to the dialog; when the problem then has moves after which the sea snake applies,
// SH_FINDFORCEDMATE goes (the two exclude each other).
void DetectHeuristicsDialogSeaSnake(TChessboard& board, u8 count, const TMove* moves);

// The text of "Show": the choice is put onto the board, then the passes 1, 1b, 1c ... that the relaxation runs
// from it, each with its heuristics, time-dependent steps marked "*"; a sea snake found after the dialog's
// moves adds its own first pass. The board keeps the heuristics of the last pass and the problem's two start
// stamps stay at the moment of the call (the solve sets both again before its search); only the relaxation
// step is put back. Runs on the solve thread, whose search waits for the dialog.
std::wstring BuildHeuristicsPassesText(TChessboard& board, const THeuristicsChoice& choice, u8 count, const TMove* moves);
