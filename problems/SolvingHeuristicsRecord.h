// TSolvingHeuristicsRecord: the special heuristics, and the ply-stack settings that go with them,
// under which a key move of a problem was found.
//
// A later analysis of the same problem (best defence, continuation) puts the record back onto its
// board so that it searches with the settings that solved the problem. Store and Apply move the same
// fields in both directions; the record lives in memory only and is never written to a file.
#pragma once
#include "core/Types.h"

struct TChessboard;

struct TSolvingHeuristicsRecord {
    u8 Position[64] = {};  // the board on which the key was found
    i8 Kind = 0;           // 0 empty; +1 a normal solve; -1 a continuation analysis
    u32 Heur = 0;
    u32 HeurParams = 0;
    // Edge heuristics.
    u8 KeepKingOnTheEdgeStrict = 0;
    u8 EdgeRelaxEnabled = 0;
    u8 EdgeRelaxStepOne = 0;
    u8 EdgeRelaxStepTwo = 0;
    u8 KeepEdgeAfterQueenPromotion = 0;
    u8 EdgeSearch = 0;
    u16 KingEdgeExceptionAllowance = 0;
    i16 KingEdgeExceptionDepth = 0;
    u8 bKeepKingAllowExceptions = 0;
    u8 bInclCorner = 0;
    u8 bExtEdgeStrict = 0;
    i8 CornerDistance = 0;
    // Relaxing and deferring the edge rules.
    u8 DynRelaxCaptures = 0;
    u8 bDynRelaxExtEdgeOnly = 0;
    u8 bDynRelaxOnAdvancedPawn = 0;
    u16 DeferCheckMoves = 0;
    u8 bDeferCheckNeedsPawn = 0;
    // Parameters of further special heuristics.
    u8 DontLoseFiguresPawnMode = 0;
    u8 MainDiagonalBlackField = 255;
    u8 bDLFUDynamic = 0;
    u8 bSaveQueenRookOption = 0;
    // The ply stack's watched list of the same heuristic: its count, its listed squares (255 beyond the
    // count) and the squares of those figures at the search root (-1 beyond the count).
    u8 UnblockCount = 0;
    u8 UnblockListedSquares[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    i8 UnblockRootList[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Key squares of SH_KEYFIELD and SH_KEYWHITEFIGURE.
    i8 KeyField = -1;
    u8 KeyWhiteFigureField = 255;
    u8 KeyWhiteFigureIsRook = 0;
    u8 KeyLineField = 255;
    u8 KeyBlockedFigureField = 255;
    i16 SaveQueenRookMode = 0;
    // Two settings of the problem object.
    i8 ProblemParam1 = -1;
    i16 ProblemParam2 = -1;
    // Passes.
    u8 FinalPassFlag = 1;
    u8 FFMThreatLevel = 2;
    u8 FFMRelaxationCount = 0;
    u8 FFMInitialLevel = 0;
    u8 FFMAddCaptures = 1;
    u8 VerifyHeuristics = 255;
    u8 FFMCustom = 0;
    u8 PreliminaryPass = 0;
    u32 HeurBeforePreliminaryPass = 0;
    // The FindForcedMate roots of levels 7 to 9 first try level 2 after a black queen was taken.
    u8 EnableHeurFallback = 0;

    bool IsEmpty() const { return Kind == 0; }
    // Fills the record from the board, its ply stack and its problem.
    void Store(const TChessboard& board, bool bContinuation);
    // Puts the record back onto the board; false (board unchanged) when the record is empty or was
    // taken on another position than the start position of the board's problem.
    bool Apply(TChessboard& board) const;
};
