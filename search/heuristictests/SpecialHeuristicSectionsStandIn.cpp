// Stand-ins of the sections of the position test that are not built yet: each section passes (the next
// one runs), so the test prunes nothing by them and the search only searches more.

#include "search/heuristictests/SpecialHeuristicSections.h"

TSectionOutcome TestThreeMovesToMate(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestCheckOnWhiteKing(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestSaveQueenOrRook(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestDontLetFigureUnblock(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestPromotedBlackQueen(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestPromotedBlackFigure(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestKeyLineAndDiagonal(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestBlackQueenCheckTwice(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestLostWhiteFigures(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestKingsNear(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestKingNearCorner(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestKeepKingOnTheEdge(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestKeepKingWithinExtendedEdge(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestSurroundedBlackKing(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestCaptureKnight(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestKeyWhiteFigure(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestRegisterReductionOrTriangles(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestMainDiagonal(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestSeaSnake(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
TSectionOutcome TestSweepingWhiteRook(TSpecialHeuristicsTestContext&) { return TSectionOutcome::Continue; }
