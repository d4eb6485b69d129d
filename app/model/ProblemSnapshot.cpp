/*
 * Keeps a copy of a problem's editable content, tells whether the problem has since changed, and
 * writes the copy back. The copy must be taken before the other two steps mean anything. Length is
 * held in full moves, so taking and comparing both go through GetStipulationMoves, and restoring
 * turns moves back into plies.
 */
#include "app/model/ProblemSnapshot.h"

#include <algorithm>
#include <cstring>

// Rounds up: 5 plies and 6 plies both give 3 moves.
uint16_t GetStipulationMoves(const TProblemContext& problem) { return (uint16_t)((problem.Plies + 1) / 2); }

void TakeProblemSnapshot(TProblemSnapshot& snapshot, const TProblemContext* problem, bool bNewProblem)
{
    if (bNewProblem) {
        // No problem has type -1: a new problem counts as changed until it is saved, even untouched. The
        // squares keep what they held.
        snapshot.Type = -1;
        snapshot.Moves = 0;
        snapshot.Description = L"New Problem";
        snapshot.IsNewProblem = true;
        snapshot.Tags.clear();
        snapshot.Variants.clear();
        snapshot.SortIndications.clear();
        return;
    }
    // Without a problem the earlier snapshot stays whole.
    if (!problem) return;
    snapshot.IsNewProblem = false;
    snapshot.Moves = GetStipulationMoves(*problem);
    snapshot.Type = problem->Type;
    snapshot.Description = problem->Description;
    std::memcpy(snapshot.StartSquares.data(), problem->StartBoard->Fields, 64);
    snapshot.Tags = problem->Tags;
    snapshot.Variants = problem->Variants;
    snapshot.SortIndications = problem->SortIndications;
    // Only a game's shown position is content; for other types the old squares stay, and
    // DiffersFromSnapshot does not read them.
    if (problem->Type == PT_GAME && problem->DisplayedBoard)
        std::memcpy(snapshot.DisplayedSquares.data(), problem->DisplayedBoard->Fields, 64);
}

bool IsSameSortIndicationMap(const TSortIndicationMap& a, const TSortIndicationMap& b)
{
    // Equal sizes let one end test serve both iterators below.
    if (a.size() != b.size()) return false;
    // Keys are not compared: the hints themselves, in order, make the map.
    auto left = a.begin();
    for (auto right = b.begin(); right != b.end(); ++left, ++right)
        if (left->second != right->second) return false;
    return true;
}

bool IsSameVariant(const TVariant& a, const TVariant& b, bool bCompareNames)
{
    if (bCompareNames && a.Name != b.Name) return false;
    if (a.Moves.size() != b.Moves.size()) return false;
    // The moves' squares are not compared: a variant is the same when its texts and comments match
    // in order.
    for (size_t i = 0; i < a.Moves.size(); ++i)
        if (a.Moves[i].Text != b.Moves[i].Text || a.Moves[i].Comment != b.Moves[i].Comment) return false;
    return true;
}

bool DiffersFromSnapshot(const TProblemSnapshot& snapshot, const TProblemContext& problem)
{
    if (snapshot.Moves != GetStipulationMoves(problem)) return true;
    if (snapshot.Type != problem.Type) return true;
    if (snapshot.Description != problem.Description) return true;
    if (std::memcmp(snapshot.StartSquares.data(), problem.StartBoard->Fields, 64) != 0) return true;
    if (problem.Type == PT_GAME && problem.DisplayedBoard &&
        std::memcmp(snapshot.DisplayedSquares.data(), problem.DisplayedBoard->Fields, 64) != 0)
        return true;
    // Must come before the walk below, which tests only the current map's end while advancing both
    // iterators.
    if (snapshot.Variants.size() != problem.Variants.size()) return true;
    if (!IsSameSortIndicationMap(problem.SortIndications, snapshot.SortIndications)) return true;
    auto stored = snapshot.Variants.begin();
    for (auto current = problem.Variants.begin(); current != problem.Variants.end(); ++current, ++stored)
        if (current->first != stored->first || !IsSameVariant(current->second, stored->second, true)) return true;
    return snapshot.Tags != problem.Tags;
}

void RestoreProblemFromSnapshot(const TProblemSnapshot& snapshot, TProblemContext& problem)
{
    // 3 moves become 5 plies, the odd count that ends with the first side's move; a problem of 6
    // plies therefore also comes back with 5.
    const uint16_t plies = snapshot.Type == PT_GAME ? GamePlies : (uint16_t)(2 * snapshot.Moves - 1);
    problem.Plies = problem.StipulationPlies = plies;
    problem.Type = (u8)snapshot.Type;
    problem.Description = snapshot.Description;
    problem.Tags = snapshot.Tags;
    problem.Variants = snapshot.Variants;
    problem.SortIndications = snapshot.SortIndications;
    // Only the squares are written; the board's derived fields and the displayed board are not
    // touched here.
    std::memcpy(problem.StartBoard->Fields, snapshot.StartSquares.data(), 64);
}
