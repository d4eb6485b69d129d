// White's answers to a black pawn about to promote: which White moves take the pawn, cover or reach
// the promotion square, stop the pawn otherwise, or at least give check. The threat classification
// rates a promotion threat by this list.
#pragma once
#include "core/Chessboard.h"

// Sort-key classes of the answer lists.
enum : u8 {
    PROMOTION_ANSWER = 0,
    PROMOTION_ANSWER_WEAK = 1,     // the answering figure can be lost, or the square stays contested
    PROMOTION_ANSWER_CHECK = 2,    // a check that answers nothing else
};

// The answers to the promotion of the pawn on (pf, pr) on (qf, qr), sorted by class (answers first);
// each move listed once. `out` needs room for MaxMovesPerPosition moves. In check the in-check list.
u8 ListWhiteAnswersToBlackPromotion(TChessboard& board, int pf, int pr, int qf, int qr, TMove* out);
u8 ListWhiteAnswersToBlackPromotionInCheck(TChessboard& board, int pf, int pr, int qf, int qr, TMove* out);

// 1 legal as far as pins (and a king step's target) go, 0 illegal, -1 needs a full make (castling,
// en passant).
i8 QuickCheckWhiteMoveLegality(const TChessboard& board, const TMove& move);
// The moved unit can be taken on its new square without White winning it back, unless the move
// uncovers a check.
bool DoesWhiteMoveLeaveFigureEnPrise(const TChessboard& board, const TMove& move);
// After the move White bears on `field`: by the moved unit, or by a slider the move uncovers.
bool DoesWhiteMoveControlField(const TChessboard& board, const TMove& move, int field);
// Without making it: the move checks the black king, by the figure it puts on its target (a promotion
// by its new figure) or by discovery.
bool IsCheckByPromotionOrDiscovery(const TChessboard& board, const TMove& move);
// The move neither takes the pawn nor covers the promotion square but pins the pawn against its
// king, so that the promotion step would leave the pin line.
bool CanWhiteMoveMeetPromotion(const TChessboard& board, const TMove& move, int pawn, int promotion);
// After the move some Black reply keeps the pawn and its promotion square while White then has no
// answer at all (one look-ahead deep; a board without the plies for it is never refuted).
bool IsWhiteMoveRefutedByPromotion(TChessboard& board, const TMove& move, int pawn, int promotion);
// Legal king steps to squares next to the promotion square that Black does not attack.
u8 ListWhiteKingStepsForPromotionSquare(const TChessboard& board, int qf, int qr, TMove* out);
