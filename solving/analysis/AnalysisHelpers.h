// Small services of the analysis threads: the records of the best-defence analysis' move lists, a probe
// solve that tells which special heuristics the engine picks for a problem, and the start values of the
// White-move analysis' search state.
#pragma once
#include <cstddef>
#include <string>
#include <utility>

#include "core/Chessboard.h"

class TProblemContext;
class TPlyStack;
struct TSearchStateData;
struct TSolvingHeuristicsRecord;

// A move of the best-defence analysis with its text and a flag (0 = counted by CountUnflaggedMoveRecords).
struct TFlaggedMoveRecord {
    TMove Move{};
    std::string Text;
    u8 Flag = 0;

    TFlaggedMoveRecord() = default;
    TFlaggedMoveRecord(const TMove& move, std::string text, u8 flag) : Move(move), Text(std::move(text)), Flag(flag) {}
    // From any record that holds a move followed by its text (a variant's move, a redo-list entry).
    template <class TMoveWithText>
    TFlaggedMoveRecord(const TMoveWithText& source, u8 flag) : Move(source.Move), Text(source.Text), Flag(flag) {}
};

// Two records name the same move with the same flag: from, to and promotion type (low five bits) and flag
// equal; the sort key is ignored.
inline bool IsSameFlaggedMove(const TFlaggedMoveRecord& a, const TFlaggedMoveRecord& b)
{
    return a.Move.From == b.Move.From && a.Move.To == b.Move.To &&
           (a.Move.Promotion & 31) == (b.Move.Promotion & 31) && a.Flag == b.Flag;
}

// The first record of [first, last) that names the key's move with the key's flag; last when none.
template <class TIt>
TIt FindFlaggedMoveRecord(TIt first, TIt last, const TFlaggedMoveRecord& key)
{
    for (; first != last; ++first)
        if (IsSameFlaggedMove(*first, key)) return first;
    return last;
}

// The number of records of [first, last) whose flag is 0.
template <class TIt>
size_t CountUnflaggedMoveRecords(TIt first, TIt last)
{
    size_t n = 0;
    for (; first != last; ++first)
        if (first->Flag == 0) ++n;
    return n;
}

// The special heuristics (Heur word) that a single-threaded solve of a copy of the problem ends with on
// its start board; 0 when the start position fails the task check, the solve throws or is stopped. With
// `callerData` given, a result that holds SH_KEYWHITEFIGURE hands the copy's key-white-figure fields to the
// caller's search state; with `learned` given, a finished probe
// leaves there the copy's record of the heuristics it found its key with, else of those it ended with. The user's
// requests to the problem reach the copy while it is solved: a stop ends it, a pause holds it, and a skip
// ends it and is served so (the problem's state goes back to what the skip replaced). Else the problem is
// not touched; the copy has registers of its own and reports to nobody.
u32 ProbeSpecialHeuristicsOfProblem(TProblemContext& problem, TSearchStateData* callerData,
                                    TSolvingHeuristicsRecord* learned = nullptr);

// The special heuristics an analysis searches with, put onto its board (`moves`: the legal moves of the side
// to move, shown by the heuristics dialog): those under which the problem's solve found its key, when the
// problem keeps such a record for its start position (`bStored`), else those a probe solve of a copy of the
// problem ends with (with the key white figure's fields in the board's search state); then, with the option "Prompt heuristics" or the one-shot request, the user's
// change in the heuristics dialog. With the special heuristics switched off the board gets none, with no
// probe and no dialog. False when the user cancelled the dialog (the problem's solve is then stopped) or a
// stop came during the probe: the caller searches nothing, and the problem keeps what it had.
bool PutAnalysisHeuristics(TProblemContext& problem, TChessboard& board, u8 count, const TMove* moves, bool& bStored);

// Gives the ply stack's search state the start values a solve gives it (the White-move analysis' start).
void ResetAnalysisSearchState(TPlyStack& plyStack);
