// Whether White forces, within four of its moves, either mate or a new queen that Black cannot take: a
// chain of four fixed levels, each asking the next one after every Black reply. The first level belongs
// to the sea-snake analysis (search/shortsearches/MateOrSafeQueen.h); the chain reads no register; a stop or
// skip of the solve makes it answer no; it plays its moves in the ply-stack slots below the board.
#pragma once
#include "core/Chessboard.h"

// The move just made (`child` is the board after it) promoted to a queen that stands two or more king
// steps from the black king, or next to it on a square White defends, and that no black figure but the
// king can take.
bool IsSafeQueenPromotion(const TChessboard& child, const TMove& move);
// The shared body of levels 1 to 3 (White to move): mate in one; else a White move that is a safe queen,
// or (with two or more plies left) after which every legal Black reply leaves a position `next` accepts,
// or that mates by leaving Black without a legal reply in check.
bool CanForceMateOrSafeQueenWith(TChessboard& board, bool (*next)(TChessboard&));
// Levels 2 and 3 of the chain: the shared body asking the next level after every Black reply.
bool CanForceMateOrSafeQueenLevel2(TChessboard& board);
bool CanForceMateOrSafeQueenLevel3(TChessboard& board);
// The last level: White mates in one or promotes to a safe queen now.
bool CanForceMateOrSafeQueenLevel4(TChessboard& board);
