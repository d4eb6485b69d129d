// The moves log: one indented line per move and per node result, per problem and thread.
#pragma once
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "search/searchstate/SearchResult.h"

// The move line for the board's ply; boardHoldsMove 1 says the board already holds the move.
void LogMoveToMovesLog(const TChessboard& board, const TMove& move, u8 boardHoldsMove);
// The node-result line ("mate", "no mate", "doubtful" with the ply stack's doubtful reason, ...).
void LogNodeResultToMovesLog(const TChessboard& board, TSearchResult result);
// A free text line at the board's indentation.
void LogLineToMovesLog(const TChessboard& board, const char* text);
// Opens (appending) the moves log file of the state's thread context, "./MovesLogger_problem<id>_thread<n>.log";
// a file of another context is replaced. The file stays closed when it cannot be opened.
void OpenMovesLog(TSearchState& state);
