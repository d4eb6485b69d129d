// The white king's walks towards the black king: candidate steps ordered by their distance to a target, and
// a roomy safe square for the white king away from the black king.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Orders the squares by 16 * king distance to `target` + file distance + rank distance, ascending; squares
// of equal key keep their order.
void SortFieldsByDistanceToField(TFieldList<23>& list, int target);
// With the kings at most 3 squares apart: the first square, file by file, that Black does not attack, that
// is empty and more than 3 squares from the black king, and two of whose safe neighbours are next to each
// other; 255 when there is none or the kings stand further apart.
u8 FindSafeJunctionFieldForWhiteKing(const TChessboard& board);
// Depth-first walk of the white king from `from` to a square next to `target` over squares Black does not
// attack (with the white king lifted), nearest candidates first. `walk` (64 entries, entry 0 set by the
// caller) receives the walk from entry `depth` on, the target after its last step. `cache` holds per square
// 255 not yet known, 0 not attacked, else closed; `states` 255 not yet known, 0 no walk from there, 1 a walk
// found from there. A stop of this thread ends the search with false.
bool FindWhiteKingPathDepthFirst(const TChessboard& board, u8 depth, u8* walk, u8 from, u8 target, u8* cache, u8* states);
// The same; a candidate from which an earlier call found a walk ends the search with true at once.
bool FindWhiteKingPathDepthFirstMemo(const TChessboard& board, u8 depth, u8* walk, u8 from, u8 target, u8* cache, u8* states);
// The first step of a white king walk to the black king over squares Black cannot take it on: no white
// figure, not among the ply stack's barred king-walk squares, not attacked by a black figure other than the
// king (unless a promotion square guarded once), and no other black figure can come to bear on it. 255 when
// there is no walk.
u8 GetWhiteKingFirstStepToBlackKing(const TChessboard& board);
