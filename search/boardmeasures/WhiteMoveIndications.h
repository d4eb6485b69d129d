// The problem's sort indications and main-line table as both scoring methods of the White move
// preparation read them.
#pragma once
#include <vector>

#include "core/Chessboard.h"
#include "problems/SortIndications.h"

// The sort indications of the problem, when they can steer this node.
struct TIndications {
    const std::vector<SortIndication>* Current = nullptr;
    const std::vector<SortIndication>* Any = nullptr;
    i16 MoveNumber = 0;
    const TSortIndicationMap* Map = nullptr;
};

constexpr u16 NodeFlagMainLine = 0x8000;

bool AreIndicationsUsable(const TChessboard& b, TIndications& out);
// The same without the test of a nested mate probe: the root analysis of a position reads the problem's
// indications for its root moves whatever probe runs around it.
bool AreRootIndicationsUsable(const TChessboard& b, TIndications& out);
// The check kind of the white move `m` made on `b`, given the checker the move left (the child's
// BlackKingChecker): 0 no check, 1 a single check, 2 a double check. With `discoveredCountsAsDouble` (the kind
// of a solve's root moves) a discovered check (a single checker other than the figure that moved, the rook of
// a castling not counted as such) is 2 too.
int WhiteMoveCheckKind(const TChessboard& b, const TMove& m, int checker, bool discoveredCountsAsDouble);

// 0 no indication matches, 1 one puts the move in front, 2 one asks for it last. Without `lineTest` a hint
// holds whatever the moves before it were. A hint's capture flag compares with whether the move takes a unit
// (en passant included); with `captureByToField`, as in the own order of a solve's root moves, with whether
// the move's to-field holds a unit. The hint's check level compares with WhiteMoveCheckKind's, with
// `discoveredCountsAsDouble` as there.
int MatchIndication(TChessboard& b, const TIndications& ind, const TMove& m, bool lineTest = true, bool captureByToField = false,
                    bool discoveredCountsAsDouble = false);
// The main-line table names this move for the node (the table of the problem; node flag 0x8000).
bool MatchesMainLine(const TChessboard& b, const TMove& m);
// Indication mode of a node: usable indications, or the main-line table outside the mate probes.
bool IsIndicationModeOn(const TChessboard& b, TIndications& out);
