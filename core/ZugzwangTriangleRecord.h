// TZugzwangTriangleRecord: the queen triangulation of SH_ZUGZWANGTRIANGLES. A single white queen stands
// on a diagonal of the black king with a black rook pinned between them; White hands the move over by
// walking the queen round a triangle while everything else stands still. The record keeps the corners of
// that triangle, the rook's squares and the reference position. Squares 0-63, 255 none.
#pragma once
#include "core/Types.h"

struct TZugzwangTriangleRecord {
    u8 ReflectedField = NoSquare;     // the king's square reflected through the queen's home; 255: not in force
    u8 KingFileCorner = NoSquare;     // on the black king's file, on the rank of ReflectedField; 255 not usable
    u8 KingRankCorner = NoSquare;     // on the black king's rank, on the file of ReflectedField; 255 not usable
    u8 QueenHomeField = NoSquare;     // start and end of the triangle
    u8 RookField = NoSquare;          // the black rook between queen and king
    u8 RookKingFileField = NoSquare;  // on the black king's file, on the rook's rank
    u8 RookKingRankField = NoSquare;  // on the rook's file, on the black king's rank
    u8 TriangleDepth = 0;             // the installing search's threat depth plus one (odd); nothing reads it
    u8 ReferenceFields[64] = {};      // the reference position, written by the installing search
    u8 bTriangleSearchRunning = 0;    // the installer's search under SH_ZUGZWANGTRIANGLES runs
    u8 bTriangleActive = 0;           // the white nodes put the triangle moves first while it is set
};
