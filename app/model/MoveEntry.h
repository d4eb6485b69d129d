// Moves given as text or as squares, checked and played on the shown game, and the mate kinds of a
// position. A move is never made on the board the user sees: it is played on a copy in the board's child
// slot whose parent is the board, so the shown game is a chain of boards from the problem's start board.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/Chessboard.h"
#include "core/MoveLegality.h"
#include "problems/Variants.h"

// Receives the move made (its four bytes as one value) and a problem number, -1 the current problem.
using TMoveMadeCallback = void (*)(uint32_t move, int32_t problemId);

// The from square of a short move; `code` may lack its colour (the side to move's is taken).
// Throws the text "Error in FindPosFrom()" when no figure, or more than one, can be meant.
int FindPosFrom(const TChessboard& board, u8 code, int target, char disambiguation);
// The long form of a short move text ("Nbd7" -> "Nb8-d7"); nothing for a long text or one that cannot be read.
std::optional<std::string> ExpandShortMoveText(const TChessboard& board, const std::string& text);
// Plays a move text on the board's child slot and returns the new board, or null when the text names no
// move that may be made. Throws "Invalid move in MakeMove() : " and the text for a move that is not legal
// (a castling without the king on its square and a promotion to a king or a pawn among them).
TChessboard* MakeMove(TChessboard& board, const std::string& text, TMoveMadeCallback onMoveMade);
// The check of the side to move: 0 none, 1 check, 2 double check.
int GetCheckKind(const TChessboard& board);
// 0 no mate, 1 mate, 2 model mate, 3 ideal mate (the kinds only with `classify`).
int GetMateKind(const TChessboard& board, bool classify);
// For a board on which Black is mated: 0 impure, 1 pure, 2 pure with every White figure taking part.
int ClassifyBlackKingMate(const TChessboard& board);
// The square of the Black figure that the White bishop, rook or queen on `square` pins against the Black king:
// the only figure between them on their line, Black, and unable to move along that line (a slider of the
// line's kind can, and so can a pawn that steps down a file or takes the pinning figure next to it); else 0.
u8 FindBlackFigurePinnedBy(const TChessboard& board, int square);
// Plays a move list such as "1. e4 e5 2. Nf3" and returns the last board made (the board itself for a
// text of blanks only); null when a move cannot be made, and then nothing of the list stays made. What
// MakeMove throws passes on with the redo lists as the moves before it left them.
TChessboard* MakeMovesFromText(TChessboard& board, const std::string& text);
// Quick test before a stored variant move is played.
bool IsVariantMovePlausible(const TChessboard& board, const TVariantMove& move);
