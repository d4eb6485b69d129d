// Questions about the white king's island under the sea snake: whether a black pawn's advance can catch the
// king on a square, the nearest black pawn the king can go for, and two detour measures of the move
// ordering. They read the ply stack's sea-snake record and the problem's island cache; the board is changed
// only inside one call and is left exactly as it was (its ply-stack child slots are overwritten).
#pragma once
#include <utility>

#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "problems/IslandRecord.h"

// Takes the pendulum figure (a black officer) off its field under SH_SEASNAKE: its square and code, or
// (255, 0) when nothing was lifted.
std::pair<u8, u8> LiftPendulumFigure(TChessboard& board);

// The white king, put on (file, rank) with the pendulum figure lifted, is attacked there, or a black pawn's
// step on that file cuts it off the approach field. The square must be empty or hold a black pawn (a
// standard exception otherwise).
bool CanWhiteKingBeCaughtOnAnIsland(TChessboard& board, int file, int rank);

// Black to move: the pendulum figure can still swing to its other field while the white king steps onto
// (file, rank) beside it, and every move it then makes lets White mate at once or within three plies. True
// as well where there is nothing to swing (no figure, its other field taken, the way between blocked).
bool CanPendulumFigureSwing(TChessboard& board, int file, int rank);

// The nearest black pawn within 5 king steps of (file, rank) that the king can go for over its island, with
// the length of the walk (1 beside it); (255, 127) when none.
std::pair<u8, u8> FindNearestIslandPawn(TChessboard& board, int file, int rank);

// The length of the king's detour from `from` over the black pawn on `pawn` to `target`; 255 none.
u8 GetIslandDetourLength(TChessboard& board, int from, int pawn, int target);

// The longest walk from `target` to the island square a black pawn's step opens; 255 none.
u8 GetPawnStepIslandReach(TChessboard& board, int target);

// Below the black pawn on `pawn` its file holds only black pawns down to an empty square or the white king.
bool IsPawnOverOpenFile(const TChessboard& board, int pawn);

// The black pawns on or beside the `count` listed squares (255 entries skipped), standing on the island
// (class 1 or more in `classes`) over an open file (IsPawnOverOpenFile): pawns the king can still go for.
// Each listed square is looked at itself first, then its neighbours in file-major order; every pawn is
// listed once, where it is first met.
TFieldList<23> CollectFreeBlackPawnsOnIsland(const TChessboard& board, const u8* listed, int count, const u8* classes);

// Another black pawn stands two or more ranks above `pawn` on its file (up to the 7th rank).
bool HasPawnAbove(const TChessboard& board, int pawn);

// The white king's route over its island towards the approach field, by the tempo count: 1 when the king is
// to walk to the turn-back target instead (the moves left do not fit the walk's parity, or a free black pawn
// is worth going for first), 0 when it walks on. `next` (may be null) receives the king's next square, or
// stays untouched when there is none; `pawnOnPath` tells that a white pawn stands on the king's way. With the
// island missing the answer is the bare parity. `reference` is the pendulum figure's square (negative: none).
// A stop or skip meanwhile makes the answer 0 with nothing written: the caller leaves as on any stop.
u8 FindWhiteKingRouteOnIsland(TChessboard& board, const TIslandCacheEntry* island, i8 reference, u8& pawnOnPath, u8* next);
