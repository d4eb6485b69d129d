// Pawn questions about one square that the short searches and the material searches ask: can a white
// pawn take there, can a black pawn come to attack it, does a white figure alone hold back a black
// pawn, and what does Black gain by running a pawn onto the first rank.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// A white pawn can legally take on the square (en passant included); false on the first two ranks
// and while the white king is in check from another square.
bool TestFieldGuardedByWhitePawn(const TChessboard& board, int square);
// False when the white figure on `attacker` alone guards the square in front of a black pawn on the
// second rank (not on `target`) and no longer guards it after taking on `target` (Black not in check).
bool TestBlackPawnNearPromotion(const TChessboard& board, int attacker, int target);

struct TPawnMoveGain {
    bool Worthwhile;
    u8 Gain;
};
// A black pawn's move onto the first rank (also known as EvaluateBlackPromotionGain): not worthwhile
// when a check from elsewhere or a pin rules it out; 8 when no white figure but the king can take the
// new queen and the king cannot either; with one white taker that Black answers, the taker's value less
// the pawn; with the taker and the white king against Black's defenders, the exchange balance.
TPawnMoveGain EvaluateBlackPawnMoveGain(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank);

// The black pawns that face a white pawn (on the field below, or two below with the field between
// empty), that Black does not guard and that count as lost by the black pawn exchange test; each once.
void ListUndefendedBlackPawnsFacingWhitePawns(const TChessboard& board, TFieldList<23>& list);
