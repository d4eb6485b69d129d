// The texts with which a finished solve reports to the user: the key moves with their marks, the solve time,
// and the result messages. Portable; none draws.
#pragma once
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "solving/results/AnalysisRecords.h"

// The solve time: whole seconds, and below 1 s three decimals, below 60 s two, below 600 s one, else none;
// a zero fraction is left out ("0.456", "12.34", "123.4", "700", "5").
std::string FormatSolveTimeText(u64 milliseconds);

// The mark that a White move earns on the board before it: "x" mate, "++" double check, "+" check,
// "=" stalemate, "" otherwise or when the move cannot be made.
std::string GetWhiteMoveMark(const TChessboard& board, const TMove& move);

// "Be4+, Qd1x": every key move in the program's notation, with its mark and, when kinds are given and the
// move's kind is not 0, the kind of its mate.
std::wstring FormatKeyMovesText(const TChessboard& board, const std::vector<TMove>& keys, const std::vector<u8>* kinds);

// Appends the threat line of a result text: "threat: " before the first move (after "; " with `separator`,
// both only while `text` is still empty), the moves of each length group separated by ", ", and " (#n)" after
// each group, with nothing between the groups: "; threat: Qd1-h5, Qd1-f3 (#1)". Nothing for an empty map.
void AppendThreatText(std::wstring& text, const TShortestMateMap& threats, bool separator);

// "Nf3, Qd1:d7": the moves in the program's notation as the board before them gives their figures and
// captures, without marks, joined by ", ".
std::wstring FormatPlainMovesText(const TChessboard& board, const std::vector<TMove>& moves);

// The completion box of a solve or analysis whose problem the user has left: its caption, and its text with the
// count of moves found and their plain texts (FormatPlainMovesText). English in every language.
std::wstring SolveThreadCompletedCaption(int problemId);
std::wstring SolveThreadCompletedText(int problemId, const std::wstring& description, size_t count, const std::wstring& movesText);
// The error box of a solve or analysis whose problem the user has left; the description stands in quotes.
std::wstring SolveThreadErrorCaption(int problemId);
std::wstring SolveThreadErrorText(int problemId, const std::wstring& description, const std::wstring& error);

// "Not found any solutions for #n" and the notes that apply.
std::wstring BuildNotFoundText(int moves, bool bRelaxationOff, bool bPass2Skipped, bool bQuickModeNote);
// The message of a solve that found several keys, by the problem's stop options.
std::wstring BuildSeveralSolutionsText(size_t count, bool bStopOnDual, bool bStopOnThreeSolutions);

// The problem's log line text and its format: "Engine stopped: %s" or "Engine has completed: %s".
const char* SolveLogFormat(bool bStopped);
// The log line of a finished solve whose problem the user has left: "Engine has completed: %s\n". Its own line
// end leaves an empty line after the record, which sets these reports apart from the lines of a watched solve.
const char* LeftProblemCompletionLogFormat();
// A problem's program log line without its time stamp: the piece placement, " #" and the number of moves
// ((rootPlies >> 1) + 1), " (AllSolutions) " when asked, ": ", and the format whose first "%s" the argument
// fills (every other character, "%" included, stands as written).
std::string FormatProblemLogPrefix(const std::string& placement, int rootPlies, bool bAllSolutions);
std::string FormatProblemLogLine(const std::string& placement, int rootPlies, const char* format, const char* argument,
                                 bool bAllSolutions);

// The stored result's date and time as the report shows them: " (2024-05-01, 14:07)", with ", version: N" when
// the result was stored by another revision than this program's.
std::wstring FormatStoredResultStamp(u32 date, u32 time, u32 revision);
