// Attackers of a square: the first figure of a side that can take there, the lists of all of them
// (with marks for pinned figures and batteries, see TChessboard::AttackerPinnedMark), queries built
// on those lists, and the figures that can step onto an empty square.
//
// The search order is the one of the attacker scan in core: king, pawns (file-1 first), knights,
// diagonal rays, straight rays down, up, left, right. What stands on the square itself is never
// looked at. Lists write at most 16 entries (one per figure of a side) and nothing beyond their count.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// --- first attacker (true with *out written; false leaves *out untouched) ---
// Black, king first, pinned candidates passed over.
bool FindBlackAttackerOfField(const TChessboard& board, int file, int rank, u8* out);
// Black, king first; the very first candidate is answered, with the pinned mark when it is held.
bool FindBlackAttackerOfFieldMarkPinned(const TChessboard& board, int file, int rank, u8* out);
// White without the king; the very first candidate, with the pinned mark when it is held.
bool FindWhiteAttackerOfFieldExceptKingMarkPinned(const TChessboard& board, int file, int rank, u8* out);
// White, king first (when next to the square), then pawns, knights, diagonal and straight rays; a figure
// pinned to the white king counts only when the capture keeps it on the pin line.
bool FindWhiteAttackerOfFieldKnightsFirst(const TChessboard& board, int file, int rank, u8* out);

// --- attacker lists (count returned; at most 16 entries written) ---
u8 ListBlackFiguresAttackingFieldMarkPinned(const TChessboard& board, int file, int rank, u8* list);
u8 ListBlackFiguresAttackingFieldExceptKingWithXRay(const TChessboard& board, int file, int rank, u8* list);
u8 ListBlackFiguresAttackingFieldExceptKingWithXRayMarkPinned(const TChessboard& board, int file, int rank, u8* list);
u8 ListWhiteFiguresAttackingFieldLegal(const TChessboard& board, int file, int rank, u8* list);
u8 ListWhiteFiguresAttackingFieldWithXRay(const TChessboard& board, int file, int rank, u8* list);
u8 ListWhiteFiguresAttackingFieldExceptKingMarkPinned(const TChessboard& board, int file, int rank, u8* list);

// --- derived queries ---
// The cheapest unmarked entry (first of equal values; an emptied square counts 0); 255 when none.
u8 GetCheapestAttacker(const TChessboard& board, int count, const u8* list);
bool IsFieldAttackedByBlackExceptKingWithoutFigure(const TChessboard& board, int file, int rank, int emptiedField);
bool FindBlackAttackerOfFieldMarkPinnedWithoutFigure(const TChessboard& board, int file, int rank, u8* out, int emptiedField);
// White figures (the king too when Black does not guard the square against it) that can take on the
// square without Black taking back. `list` needs room for 17 entries.
u8 ListWhiteFiguresAttackingFieldSafeFromRecapture(const TChessboard& board, int file, int rank, u8* list);
// Black guards the square with a figure other than king and pawns, or with a pawn guarded the same way.
bool IsFieldDefendedByBlackFigureOrPawnChain(const TChessboard& board, int file, int rank);
// Code of the cheapest white figure other than the king that can legally take there; 0 none.
u8 GetCheapestWhiteAttackerFigureExceptKing(const TChessboard& board, int file, int rank);
// The ways on that a black queen (rook) standing on the square would find: the queen's count leaves out
// the given direction and its opposite, the rook's the given direction only (the callers pass the way
// back). The direction holds the file step in its low byte and the rank step in its high byte (signed
// bytes).
u8 CountQueenControlledFieldsAroundNeighbour(const TChessboard& board, int square, u16 excludedDirection);
u8 CountRookControlledFieldsAroundNeighbour(const TChessboard& board, int square, u16 excludedDirection);
// White's captures on the square (a pawn onto the last rank as a knight promotion); in check only
// the king's step. Returns the count (at most 17 moves).
u8 ListWhiteCapturesOnFieldWithKing(const TChessboard& board, int square, TMove* out);
// Black can block or attack the file above (file, rank). Black figures on squares of `ignored` (when
// null, the sea-snake analysis's ignored squares in the board's ply stack) and on `ignoreField` do not count.
bool IsFilePathAboveFieldContestedByBlack(const TChessboard& board, int file, int rank, int ignoreField,
                                          const TFieldList<64>* ignored = nullptr);

// --- figures other than the king that can step onto the empty square without leaving a pin ---
// (file, rank) pairs written to `pairs` (room for 16 pairs); returns the number of pairs.
u8 ListBlackFiguresThatCanMoveToField(const TChessboard& board, int file, int rank, u8* pairs);
u8 ListWhiteFiguresThatCanMoveToField(const TChessboard& board, int file, int rank, u8* pairs);
