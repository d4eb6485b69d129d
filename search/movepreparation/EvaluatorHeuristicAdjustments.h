// Late adjustments of the evaluator scoring that belong to single special heuristics and endings: the
// two rooks kept within the extended edge, the sweeping rook, rook moves beside blocked black pawns, the
// figure traced on the black king's diagonal, the two-rooks-and-minor edge cut, rook lines and the rook
// swap, the king walk to a near corner and the one-colour bishops against an edge pawn. Each takes the
// working score u of one move and answers the new one (divisions truncate toward zero).
#pragma once
#include "core/Chessboard.h"
#include "search/shortsearches/WhiteMoveEvaluation.h"

// Node values the adjustments read, computed once per node.
struct TAdjustmentNodeData {
    i8 SweepTarget = 0;             // SH_SWEEPINGWHITEROOK: the pawn target of the sweep (sign kept), 0 none
    bool Winnable = false;          // SH_SWEEPINGWHITEROOK: some black figure can be won
    u8 NearCornerSteps = 255;       // SH_AREKINGSNEAR with SH_ONECOLORPLAYPOSSIBLE: the white king's steps to the black king
    i8 TracedFigure = -1;           // SH_DONTLEAVEMAINDIAGONAL: the traced figure on a diagonal of the black king
    u8 TracedLineCount = 0;         // its free fields toward the black king
    u16 RookSwap = 0;               // Black reversed its move while White's rooks swapped lines
    bool EdgeCut = false;           // the two-rooks-and-minor edge cut stands
    u8 EdgeCutFile = 255, EdgeCutRank = 255;
    u8 EdgeCutSupport = 0;          // the minor figure's support of the two cutting edge lines
};

void ComputeAdjustmentNodeData(TChessboard& node, TAdjustmentNodeData& d);

// After a Black pass on the child (Black to move, not in check), White mates within four moves; each
// longer question is asked only when the plies left allow such a mate.
bool HasWhiteMateAfterBlackPass(TChessboard& child);

// SH_KEEPKINGWITHINEXTEDGE, two rooks and at most one minor figure: a rook move that brings a rook far
// along the edge from the black king or lines the rooks up goes earlier, the reverse later.
int AdjustExtendedEdgeRookMove(const TChessboard& node, const TChessboard& child, const TMove& m, int u);
// SH_SWEEPINGWHITEROOK: rook checks, captures and quiet moves of the sweep. `s` is the move's sub-score.
int AdjustSweepingRookMove(TChessboard& node, TChessboard& child, const TMove& m, const TWhiteMoveEvaluation& r,
                           const TAdjustmentNodeData& d, int s, int u);
// Node flag 0x4000: an under-promotion, and a rook move beside blocked black pawns or onto a file with a
// pawn below, later when a black pawn can take the rook.
int AdjustBlockedPawnRookMove(const TChessboard& node, const TChessboard& child, const TMove& m, int u);
// SH_DONTLEAVEMAINDIAGONAL: the traced figure's free line to the black king.
int AdjustTracedDiagonalFigure(const TChessboard& node, const TChessboard& child, const TMove& m, const TAdjustmentNodeData& d, int u);
// The edge cut stands (d.EdgeCut): the change of the minor figure's support of the cutting edge lines.
int AdjustEdgeCutSupport(const TChessboard& node, const TChessboard& child, const TMove& m, const TWhiteMoveEvaluation& r,
                         const TAdjustmentNodeData& d, int u);
// Position-flag bit that taking the edge cut from a child sets on the node; the quicker-mate analyses
// read it as their short limit.
constexpr u16 PositionFlagEdgeCutTaken = 0x200;
// No edge cut yet: whether the child shows the pattern that the node lacks; on true `d` holds it with
// the child's support count and the node carries PositionFlagEdgeCutTaken.
bool TakeEdgeCutFromChild(TChessboard& node, const TChessboard& child, TAdjustmentNodeData& d);
// Node flag 0x0020 with many black pawns: a rook move that opens lines toward a second heavy figure.
// `trapped` is the trapped class of the taken figure (0 for none).
int AdjustRookLineMove(const TChessboard& node, const TChessboard& child, const TMove& m, const TWhiteMoveEvaluation& r,
                       int trapped, int u);
// After the rooks swapped lines and Black reversed its move: another move that threatens a mate after a
// Black pass goes early. `child` is the move's child board.
int AdjustAfterRookSwap(TChessboard& node, TChessboard& child, const TMove& m, const TAdjustmentNodeData& d, int u);
// SH_AREKINGSNEAR with SH_ONECOLORPLAYPOSSIBLE: the white king's walk to the black king.
int AdjustKingsNearMove(TChessboard& node, TChessboard& child, const TMove& m, const TAdjustmentNodeData& d, int u);
// One-colour bishops against black pawns on an edge file: the bishop going to the pawn file's first
// field, already covered by more than two white figures, goes earlier.
int AdjustEdgePawnBishopMove(const TChessboard& node, const TMove& m, int u);
