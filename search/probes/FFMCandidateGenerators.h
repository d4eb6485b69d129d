// White's candidate moves of a forced-mate pass, by threat level (0 to 9) and heuristics group (true for
// VerifyHeuristics "Yes", false for "No" and "Partially"). Level 0 takes the legal checks only; levels
// 1 and 2 add safe captures, (level 2) pawn pushes and bishop moves that threaten mate in one, and the
// exception moves while White is in check; levels 3 to 9 are built around a threat appender whose mate
// threat grows deeper with the level. The order in which moves enter the list is the order in which a
// pass tries them. Every list holds at most 255 moves, and no move twice except a bishop move of the
// safe-bishop step at levels 1 and 2 that an earlier step listed; the caller's array has room for 255.
#pragma once
#include "core/Chessboard.h"
#include "search/probes/CandidateThreatTests.h"
#include "search/probes/ThreatCandidateAppenders.h"

// The full list of one level and group (Level 0 only with the group false). `threatFlag` matters to
// levels 1 and 2 only: set, they add the threat appender's moves.
template <int Level, bool bVerifyHeuristics>
u8 GenerateFFMCandidates(TChessboard& board, TMove* list, bool threatFlag);

// The generator of a level known at run time: 0 to 8 their own, 9 to 12 level 9, above 12 none (the
// list untouched, 0 returned).
template <bool bVerifyHeuristics>
u8 SelectFFMCandidateGenerator(TChessboard& board, u8 level, TMove* list, bool threatFlag);

// The existence forms for the defender-reply filters (levels 1 to 9): the level's steps in the same
// order, but the count of the first early step that finds anything is returned at once, and the costly
// appenders stop at their first move. The list is scratch space; only zero or not zero matters.
template <int Level, bool bVerifyHeuristics>
u8 GenerateFFMCandidatesForReplyFilter(TChessboard& board, TMove* list, bool threatFlag);

// The reply-filter form of a level known at run time: 1 to 9, anything else 0.
u8 SelectFFMReplyFilterGenerator(TChessboard& board, u8 level, bool bVerifyHeuristics, TMove* list, bool threatFlag);
