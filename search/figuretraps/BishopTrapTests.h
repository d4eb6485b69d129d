// Field safety for a trapped black figure: whether a landing field is safe from White's attackers, whether
// an attacking white line figure has both flanks of its line covered, and whether taking a flanking black
// figure would give check along the same line.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// The field (file, rank) is safe for a black figure: Black defends it with more than one figure that is on
// neither `reached` (A) nor `held` (B), or no white figure other than the king attacks it from a field not
// on A, nor from a field on A whose line it can close. Otherwise the first such attacker's field goes on
// `attackers` (C) and the answer is false.
bool IsFieldSafeForBlackFigure(const TChessboard& board, int file, int rank, const TFieldList<23>& reached, TFieldList<23>& attackers,
                               const TFieldList<64>& held);
// The white rook or bishop on (wf, wr), aimed at (tf, tr), has both flank fields of its line covered: each
// flank on the board holds a white figure, or a black figure that Black defends and whose capture would not
// give check along the line. False for other figures (and for a rook off the target's file and rank).
bool CanWhiteFigureCloseLine(const TChessboard& board, int wf, int wr, int tf, int tr);
// The white line figure on (wf, wr), taking on (ff, fr), would give check to the black king along the same
// line (a bishop or queen along a diagonal, a rook along a file or rank).
bool WouldCaptureOnFieldCheckBlackKing(const TChessboard& board, int ff, int fr, int wf, int wr);
// The black bishop on `bishop` is held: tried on every field along its diagonals (the walk passes over the
// fields on `passed`, D), at most one field besides its own is left for it. `fields` (X) receives its own
// field and the fields it can go to; `reached` (A) may gain the field of a white capturer the bishop now
// guards against, `attackers` (C) the white attackers the field-safety test notes; `held` is B. False at
// once when White mates. The board is restored.
bool IsBlackBishopHeldOnBoard(TChessboard& board, int bishop, TFieldList<23>& fields, TFieldList<23>& reached, TFieldList<23>& attackers,
                              const TFieldList<23>& passed, const TFieldList<64>& held);
// Rook counterpart of IsBlackBishopHeldOnBoard: the rook on `rook` tried on every field along its files
// and ranks (no fields passed over).
bool IsBlackRookHeldOnBoard(TChessboard& board, int rook, TFieldList<23>& fields, TFieldList<23>& reached, TFieldList<23>& attackers,
                            const TFieldList<64>& held);
