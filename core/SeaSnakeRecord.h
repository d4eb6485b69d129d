// TSeaSnakeRecord: the pattern of a long dual-zugzwang manoeuvre (SH_SEASNAKE), in which a black
// figure, the pendulum figure, can only shuttle between two fields while White wins by a long march.
// The sea-snake analysis fills it, the choice of heuristics copies it into the ply stack when it sets
// SH_SEASNAKE, and the sea-snake move generator, the island cache, the heuristic texts and the
// relaxation read it there. Plain data of 34 bytes; fields are squares 0-63, 255 for none.
#pragma once
#include <cstddef>

#include "core/Types.h"

struct TSeaSnakeRecord {
    u8 PendulumField2;          // the pendulum figure's second field; 255: no pattern
    u8 PendulumField1;          // its first, approachable field
    u8 SeaSnakeApproachField;
    u8 SeaSnakeTurnBackField;
    u8 PendulumFigure;          // code of the black pendulum figure (from PendulumField2)
    u8 FigureHasExits;          // the figure's field has exits
    u8 BishopRegionLarge;       // the bishop region holds more than 3 fields
    u8 BishopRegionFields[23];
    u8 BishopRegionCount;
    u8 PinnedRookField;         // a pinned black rook blocking the white king's path; 255 none
    u8 RelocationFigureField;   // the single white figure that needs a relocation; 255 none
    u8 BlackKingWalled;         // the black king is walled in by white pawns

    bool HasPattern() const { return PendulumField2 != NoSquare; }
};

static_assert(sizeof(TSeaSnakeRecord) == 34, "the record is copied whole into the ply stack");
static_assert(offsetof(TSeaSnakeRecord, BishopRegionFields) == 7 && offsetof(TSeaSnakeRecord, BishopRegionCount) == 30);
static_assert(offsetof(TSeaSnakeRecord, BlackKingWalled) == 33);

// The record of no pattern: fields 255, flags and the region count 0.
constexpr TSeaSnakeRecord EmptySeaSnakeRecord()
{
    TSeaSnakeRecord r{};
    r.PendulumField2 = r.PendulumField1 = r.SeaSnakeApproachField = r.SeaSnakeTurnBackField = r.PendulumFigure = NoSquare;
    r.PinnedRookField = r.RelocationFigureField = NoSquare;
    return r;
}
