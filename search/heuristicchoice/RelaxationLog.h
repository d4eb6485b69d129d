// The relaxation log "./TryRelaxSpecialHeuristics.log" (option TryRelaxSpecialHeuristicsLog, off by default):
// every relaxation of the special heuristics writes the board's active heuristics before and after its
// step, one line each, from every solve thread. With the option off nothing is opened and no lock is taken.
#pragma once
#include <ctime>
#include <string>

#include "core/Chessboard.h"

inline constexpr const char* RelaxationLogPath = "./TryRelaxSpecialHeuristics.log";

// Writes "<local time> BEFORE th=<context number> <description>" (before) or the same with "AFTER ".
// A file that cannot be opened loses the line silently.
void LogTryRelaxSpecialHeuristics(const TChessboard& board, bool before);

// The time stamp of a line, "2024-03-05 07:04:09", into a fixed buffer (a line is written also when no
// memory can be had).
constexpr int RelaxationLogTimeSize = 64;
void FormatRelaxationLogTime(const std::tm& time, char (&stamp)[RelaxationLogTimeSize]);

// Writes the "AFTER " line when the relaxation leaves, also by an exception; it never throws. When the
// description cannot be built (no memory) the line gives the heuristics as numbers, formatted without
// taking memory, so that a failed allocation while an exception unwinds cannot end the program.
class TRelaxationLogGuard {
public:
    explicit TRelaxationLogGuard(const TChessboard& board);
    ~TRelaxationLogGuard();
    TRelaxationLogGuard(const TRelaxationLogGuard&) = delete;
    TRelaxationLogGuard& operator=(const TRelaxationLogGuard&) = delete;

private:
    const TChessboard& m_Board;
};
