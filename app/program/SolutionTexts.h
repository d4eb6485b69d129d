// Texts that word results for the board, the move commands and the solving control, and the queries of
// the summary that a problem's solved-problem register keeps for its own position. Portable; none draws.
#pragma once
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "temporaryregister/ChessboardRegister.h"

// Empty while plies of the stipulation are left; else "Last move, no mate. " and, when Black is in check,
// "Defence: " or "Defences: " with Black's legal escapes.
void GetLastMoveNoMateText(const TChessboard& board, std::wstring& text);
// "" for no mate and a plain mate (kinds 0 and 1), " ideal mate" for 3, " model mate" for 2 and any other.
std::wstring GetMateKindText(int mateKind);
// A line feed (with bNewline), then "1. e2-e4\n", "2. ..." per move; with a board the moving figures and
// captures are read from it (the moves are not played).
void FormatNumberedMoveList(const std::vector<TMove>& moves, std::string& buffer, bool bNewline,
                            const TChessboard* board);

// The summary's recorded results: a mate recorded for exactly `depth` plies (any depth when negative), and
// no mate recorded for `depth` (from the recorded depth upwards or up to it, by the recorded direction).
bool HasHeaderMate(const TChessboardRegister<bool>& solved, int depth);
bool HasHeaderNoMate(const TChessboardRegister<bool>& solved, int depth);
const TSolvedProblemSummary* GetSolvedHeader(const TChessboardRegister<bool>& solved);
