// Blockades: positions in which only White's single queen can change anything. Every black figure but
// the king is boxed in by its own men, Black's pawns cannot get through, and every other white unit
// stands jammed under a defended black pawn. The global register of precalculated data looks such
// positions up by custom position keys (globalregister).
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// With the single white queen lifted for the test (on a copy): Black is blockaded (variant 0: at the pawn
// fronts; otherwise: along the pawn paths) and every other white unit is blocked by black pawns. False
// below 8 plies, with fewer than two black officers, or unless White has exactly one queen.
bool IsBlockadeWithoutWhiteQueen(const TChessboard& board, int variant);
// Every black figure but the king is boxed in by black figures other than the king, and every black pawn
// has a figure (not the black king) right in front and no white unit diagonally in front. The squares of
// the black queens met are noted in `queens`.
bool IsBlackBlockadedAtPawnFronts(const TChessboard& board, TFieldList<23>& queens);
// The same for the figures; every black pawn is stopped on its way to the first rank, whatever white
// unit it takes on the way.
bool IsBlackBlockadedAlongPawnPaths(const TChessboard& board);

// Whether the global register may answer a position of more than five men besides the kings: only custom
// position types cover them, blockades with the white queen lifted.
enum class TBigMaterialCoverage : u8 {
    NoBlockade,    // no blockade (or, away from the root, no capture or promotion made one): no custom type
    TypeLeft,      // away from the root, the white queen is gone or the capture took a blocking unit that
                   // was not an undefended blocking pawn: the position left its type
    MayBeCovered,  // a custom type may hold it
};
// The blockade test is left out under SH_SINGLEQUEENMATE (a board whose heuristics were reset has none).
TBigMaterialCoverage ClassifyBigMaterialCoverage(const TChessboard& board);
