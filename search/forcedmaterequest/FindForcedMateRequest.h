// The FindForcedMate request of the choice of special heuristics: a 16-bit value whose low byte is the
// range (how far the passes may relax) and whose high byte is the raise (levels added to the starting
// threat level); 0 means no FindForcedMate. This header holds the routines that turn a request into the
// ply stack's threat-level settings, the material measures corrected for promotions that the request's
// evaluation compares, the white promotion-threat test, and the classification of a position into the
// range class.
//
// Threat levels and their labels: 2 "CheckOnly", 3 "#1", 4 "#1+", 5 "#2", 6 "#2+", 7 "#3", 8 "#4", 9 "#5".
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// --- threat level initialisation ---
// Fills the FindForcedMate settings of the board's ply stack from a non-zero request: the threat level
// (2, or 3 when the range allows relaxation and a white queen stands near an uncovered black king, plus the
// raise), the initial level (the same), the relaxation range (capped so that level + range stays at most 9),
// the pawn-capture flag (1) and the heuristics group (255, partially). A zero request means no
// FindForcedMate: the callers never pass one, and the settings are then left as they are.
void InitFFMThreatLevel(TChessboard& board, u16 request);
// A white queen stands with no black man within two king steps of the black king, or at least four white
// figures other than pawns (the white king counts) stand within two king steps of it, one a rook or queen.
bool IsQueenNearBlackKingWithoutBlackCover(const TChessboard& board);

// --- material measures and promotion threat ---
// Black's material B plus 2 for every black pawn on the 2nd rank (squares 8-15) whose square in front
// is empty or holds its own king, or that can take a white figure.
u16 GetBlackMaterialWithPromotions(const TChessboard& board, u16 blackMaterial);
// White's material W plus 8 when White threatens a safe promotion (with Black to move asked only when White
// has pawns), less 7 when White's single queen is endangered.
u16 GetWhiteMaterialWithPromotions(TChessboard& board, u16 whiteMaterial);
// White to move: a 7th-rank pawn promotes safely by a push or a capture (the check on the white king
// answered by the capture of the checker on the 8th rank), or a 6th-rank pawn reaches a promotion square
// that Black can then neither cover nor answer. Black to move: at least one reply is legal and after every
// legal reply White can promote safely. The board is left as it was; tried moves use the ply stack's slots.
bool HasWhitePromotionThreat(TChessboard& board);

// --- range classification ---
// Class 0 to 4 of the position from the material measures W and B (compared as signed 16-bit values) and
// a few patterns; `rooksHampered` is the caller's verdict that every white rook is hampered. The request's
// range is the class + 1.
u8 ClassifyFindForcedMateRange(TChessboard& board, u16 whiteMaterial, u16 blackMaterial, bool rooksHampered);
// The black king in a corner far from the white king, a black rook that reaches a line of the king, black
// pawns barring the centre and at most one white figure controlling the king's zone.
bool IsBlackRookCornerDefence(const TChessboard& board);
// The black rook on `rookField` stands next to its king, or reaches the king's rank along its file, or
// (when the file is blocked) the king's file along its rank, over empty squares.
bool CanBlackRookReachBlackKingLines(const TChessboard& board, int rookField);
// The square towards which the figure on `figureField` would go to defend the king on `kingField`;
// 255 when there is none.
u8 GetDefenderApproachField(const TChessboard& board, int figureField, int kingField);
// White can take the defender on `defenderField` by a free pawn or a safe move, or (a black slider) block
// its way towards `approachField` by a pawn push onto a square of the way that a free white pawn attacks.
bool CanWhiteStopDefender(const TChessboard& board, int defenderField, int approachField);
// White bishops, rooks and queens, white knights within five king steps of the black king, and 1 when
// the kings stand at most four king steps apart.
u8 CountWhiteHuntingFigures(const TChessboard& board);

// --- request pre-analysis and evaluation ---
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
