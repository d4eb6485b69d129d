// One ending of White's move preparation: White's king, a rook on its first rank and a pawn against the
// black king and split black pawns. A candidate move is probed by reading the king-and-pawn ending left
// when the rook and the black pawns go from a custom table of precalculated data, loaded once per run.
#pragma once
#include <filesystem>

#include "core/Chessboard.h"

class TGlobalSubregister;

// The ending is on the board: a first-rank rook not taken by a pawn nor next to the black king, and at
// least two black pawns low on the board on files that are not neighbours.
bool IsFirstRankRookAgainstSplitPawns(const TChessboard& board);
// Black to move after White's move: with the rook and the black pawns taken off, the longest mate in plies
// over Black's replies that the custom table proves within the board's plies + 2; 0 when some reply escapes
// that proof (or the table is missing). The board is restored before every return.
u16 GetReducedKingPawnMateLength(TChessboard& board);
// A white pawn below `field` on its file that no black pawn can stop (none on its file or a neighbouring
// one above it).
bool HasWhitePassedPawnBelowField(const TChessboard& board, u8 field);

// The custom table's file below the program folder.
std::filesystem::path GetKingPawnTableRelativePath();
// The table, loading it on the first call from any thread (once per run; a failed load is not tried again).
// Null when it could not be loaded.
TGlobalSubregister* GetKingPawnTable(const TChessboard& reducedBoard);
// Forgets the table and a failed load (at the end of a run, and for tests); no probe may run meanwhile.
void ResetKingPawnTable();
