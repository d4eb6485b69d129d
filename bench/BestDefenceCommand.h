// kvbench best-defence: the best-defence analysis of a position with Black to move, without a window.
//   best-defence "<FEN, Black to move>" <n | Np> [--all] [--corner] [--threads N] [--precalc DIR]
// n: White's moves still to mate after Black's reply (2n plies); Np: the plies left, an even number.
// Prints one line of values and one line with the analysis' headline:
//   best-defence plies <P> verdict <mate|refuted|undecided> end <presented|...> best <move|-> moves <m1,m2|->
//     equivalent <m1,m2|-> global <plies|defence|-> nodes <N> ms <T>
//   headline <text>
#pragma once
#include <string>

#include "solving/analysis/BestDefenceAnalysis.h"

// The plies of "<n>" or "<N>p": false for anything else (n at least 1; N even and at least 2).
bool ParseBestDefencePlies(const std::string& text, int& plies);

// The values line of an outcome (without the headline).
std::string FormatBestDefenceOutcome(const TChessboard& board, int plies, const TBestDefenceOutcome& outcome,
                                     unsigned long long nodes, unsigned long long milliseconds);

int RunBestDefenceCommand(int argc, char** argv);
