// The FindForcedMate request of a position: whether the choice of special heuristics should solve it
// with FindForcedMate passes, and how far they may go. A request is a 16-bit value, the low byte the
// range (how many relaxation steps the passes may take) and the high byte the raise (levels added to
// the starting threat level); 0 means no FindForcedMate. Every routine here leaves the board as it
// found it; trial moves go into the ply stack's slots.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Black's material `black` plus 2 for every black pawn on the 2nd rank that can promote next move.
u16 GetBlackMaterialWithPromotions(const TChessboard& board, u16 black);
// White's material `white` plus 8 for a safe promotion threat, less 7 for a single queen about to be lost.
u16 GetWhiteMaterialWithPromotions(TChessboard& board, u16 white);
// White threatens a safe promotion (White to move), or keeps one against every black reply (Black to move).
bool HasWhitePromotionThreat(TChessboard& board);
// The range class 0 to 4 of a material comparison (measures compared as signed) and the king's
// surroundings; `rooksHampered`: every white rook is hampered.
u8 ClassifyFindForcedMateRange(TChessboard& board, u16 white, u16 black, bool rooksHampered);

// The attacking patterns around the black king that settle the request at once: 1, 2 or 3 (ranges 3,
// 4 and 5), 0x0302 (range 2 from a level raised by 5), or 0 to let the full evaluation decide.
// `white` and `black` are the plain material sums (compared as signed), `freeFields` the black king's
// free fields counted with the king lifted.
u16 PreEvaluateFindForcedMateRequest(TChessboard& board, u16 white, u16 black, u8 freeFields);
// The request of the position (0 for no FindForcedMate); arguments as for the pre-analysis.
u16 EvaluateFindForcedMateRequest(TChessboard& board, i16 white, i16 black, u8 freeFields);

// Adds to `region` the fields the black king could walk to from `start` through fields without a black
// figure that White does not attack (the king lifted for the attack tests). The caller empties the list.
void CollectBlackKingRegion(const TChessboard& board, int start, TFieldList<64>& region);
// Occupied fields within `radius` king steps of the black king (clipped at the edges), its own field
// included, less 1.
u8 CountOccupiedFieldsNearBlackKing(const TChessboard& board, u8 radius);
// The white rook on `square` neither bears on the black king's lines now nor reaches, along its own
// lines, a field from which it would and on which Black cannot take it.
bool CannotWhiteRookReachBlackKingLines(const TChessboard& board, int square);
// The white rook on `square` is of no use against the black king: it cannot reach the king's lines,
// or the king sits in a crowd of men that a rook does not break.
bool IsWhiteRookHampered(const TChessboard& board, int square);
