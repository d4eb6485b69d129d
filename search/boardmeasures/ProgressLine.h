// The texts that describe a running solve: the console progress line of a windowless solve, the move
// line that the progress panel shows, and the status text of the solve's mode and thread count.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/Chessboard.h"

// One move of the line being searched, as the progress panel shows it.
struct TProgressLineEntry {
    u32 Move = 0;
    std::string Text;
    u16 PliesBefore = 0;      // plies still to search before the move
    u16 PliesFromRoot = 0;    // plies from the search root to the position after the move
    u16 ContextNumber = 0;    // of the ply stack of the position after the move
    u8 Fields[64] = {};       // the position after the move
    u64 PanelData[2] = {0, 0};
};

constexpr size_t ProgressLineTextSize = 2048;
constexpr size_t ProgressLineSize = 2056;

// "SnglSolution," or "AllSolutions," by the solving mode, followed by "%2zdthrd(s)".
std::string& FormatThreadsAndSolutionsText(std::string& out, u8 solvingMode, size_t threads);
// "Pass <stage>[SH:<heur>h][,TR:<entries>(<proved>)], <line><percent>% <nodes>" ending in a carriage
// return; out needs ProgressLineSize bytes. Never throws: on a failure the text written so far stays.
void FormatProgressLine(const TChessboard& board, char* out);
// A progress hook for console solves: prints the board's progress line on the standard output.
void PrintProgressLine(const TChessboard* board, unsigned long long threadKey);
// A move of the line under search with the board after it (which the caller may read only on the thread that
// searches it).
struct TProgressLineMove {
    const TChessboard* After = nullptr;
    TProgressLineEntry Entry;
};
// The line from the search root down to `last`, the board after its last move (root side first, at most the
// move cap of `rootPlies`): the one collection of the console line and the panel's lines.
std::vector<TProgressLineMove> CollectProgressLine(const TChessboard* last, u16 rootPlies);
// The moves a progress text shows of a line: 24, 48, 144 or 288 by the plies of the search root.
int ProgressLineMoveCap(u16 rootPlies);
