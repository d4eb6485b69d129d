// The sections of the position test of the special heuristics, in the order the test runs them. Each
// looks at the position under one heuristic (or a built-in rule) and ends in one of three ways.
#pragma once
#include "core/Chessboard.h"
#include "search/heuristictests/SpecialHeuristicTest.h"

enum class TSectionOutcome : u8 {
    Continue,  // the section ends; the next one runs
    Keep,      // keep the position at once: every later section is skipped, the material tests included
    Prune,     // the position breaks the section's heuristic
};

// What the sections of one test share.
struct TSpecialHeuristicsTestContext {
    TChessboard& Board;
    TMove* Move;                  // the caller's move record, may be null
    bool Undecided = false;       // a short search of the SH_DONTLETFIGUREUNBLOCK section could not tell
    u32 PrunedBit = 0;            // set by a section that prunes for one of two bits (key line or key diagonal)
};

// The tested board's parent when it is a board of this thread's own ply stack (one of its snapshots or of its
// second block), else null. The two sections that hand a change on to the parent's later children write the
// parent only through this.
TChessboard* OwnParentBoard(const TChessboard& board);

// Positions with three moves left must look like a mate in three (SH_3MOVESTOMATE).
TSectionOutcome TestThreeMovesToMate(TSpecialHeuristicsTestContext& c);
// The check on the White king, whatever Heur holds.
TSectionOutcome TestCheckOnWhiteKing(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestSaveQueenOrRook(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestDontLetFigureUnblock(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestPromotedBlackQueen(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestPromotedBlackFigure(TSpecialHeuristicsTestContext& c);
// SH_KEYLINE, then SH_KEYDIAGONAL; a prune names its bit in PrunedBit.
TSectionOutcome TestKeyLineAndDiagonal(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestBlackQueenCheckTwice(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestLostWhiteFigures(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestKingsNear(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestKingNearCorner(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestKeepKingOnTheEdge(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestKeepKingWithinExtendedEdge(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestSurroundedBlackKing(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestCaptureKnight(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestKeyWhiteFigure(TSpecialHeuristicsTestContext& c);
// SH_REDUCTIONTOGLOBREGPOS or SH_ZUGZWANGTRIANGLES.
TSectionOutcome TestRegisterReductionOrTriangles(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestMainDiagonal(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestSeaSnake(TSpecialHeuristicsTestContext& c);
TSectionOutcome TestSweepingWhiteRook(TSpecialHeuristicsTestContext& c);

// The positions the final material tests keep before any rule reads them: no plies left, or White material
// beyond every rule's (T1 asks for at most a rook and nothing else, T2 for no rook and no queen; past them T3
// keeps every position with a white pawn or rook, and of the queens only T4's lone queen against a black queen
// may prune).
inline bool IsKeptByFinalMaterialAtOnce(const TChessboard& b)
{
    if (b.PliesLeft == 0) return true;
    const int minors = b.WhiteBishops + b.WhiteKnights;
    const bool beyondT1AndT2 = b.WhiteQueens != 0 || b.WhiteRooks > 1 || (b.WhiteRooks == 1 && minors != 0);
    if (beyondT1AndT2 && (b.WhitePawns != 0 || b.WhiteRooks != 0)) return true;
    return b.WhiteQueens != 0 && (b.WhiteQueens != 1 || minors != 0 || b.BlackQueens == 0);
}

// The final material tests, for every position that reaches them: SHV_PRUNE_MATERIAL or SHV_PRUNE with the
// code of the test in `reason` (-2 to -13), else SHV_KEEP.
TSpecialHeuristicsVerdict TestFinalMaterial(TSpecialHeuristicsTestContext& c, i32& reason);
