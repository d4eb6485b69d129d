// The move preparation's look at a White node as a whole before its moves are scored: heuristics it
// switches on for the subtree (in heuristic passes only), node flags the children inherit, and the node's
// values that the scoring reads.
#pragma once
#include "core/Chessboard.h"

struct TNodeAnalysis {
    u8 KeyFigureField = NoSquare;   // the key white figure under SH_KEYWHITEFIGURE
    bool KeyFigureAttacked = false;
    u8 SafeMode = 0;
    i16 MoveNumber = 1;
    i8 KingWalkFirstStep = -1;      // the king walk's first square, -1 none
    TMove UnblockingMove{NoSquare, NoSquare, 0, 0};  // a move of a dominated white figure opening the walk
    u8 WhiteQueens = 0;             // after the endangered-queen adjustment
    u8 WhitePieces = 0, BlackPieces = 0;
    bool DynamicUnblock = false;    // SH_DONTLETFIGUREUNBLOCK armed here (reported to the caller)
    bool KeyFieldArmed = false;
    u8 LoneQueenMode = 0;           // 0, 1 or 255
    u8 PawnRace = 0;                // 0 or 1 (a white runner in time reads as 0)
    bool QueenFileBishop = false;
    bool OneFigureCapture = false;
    bool RookAndPawn = false;
};

// Under a heuristic pass only: right after White promoted to a queen that Black left alone, with White
// owning that one piece, switches SH_SAVEQUEEN/ROOK on for the subtree.
void ArmQueenSaving(TChessboard& board);
// Sets node flag 0x0002 (White has no winning promotion) after a capture in the last two plies when the
// position passes the material gate and the promotion test fails.
void MarkWinningPromotionFlag(TChessboard& board);
// The node values and the dynamic arming of the blocked-figure heuristic.
void AnalyseWhiteNode(TChessboard& board, TNodeAnalysis& out);
