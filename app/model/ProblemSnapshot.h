// The snapshot of the current problem as it was when it became current or was last saved, and the test
// that tells whether the problem has changed since. Portable: no window is involved.
#pragma once
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "problems/ProblemContext.h"

struct TProblemSnapshot {
    int32_t Type = 0;  // -1: a new problem
    uint16_t Moves = 0;
    std::wstring Description;
    std::array<uint8_t, 64> StartSquares{};
    std::array<uint8_t, 64> DisplayedSquares{};  // compared for game problems only
    std::set<std::wstring> Tags;
    TVariantMap Variants;
    TSortIndicationMap SortIndications;
    // A new, never saved problem: it counts as changed until it is saved.
    bool IsNewProblem = false;
};

// n of the stipulation in moves: (plies + 1) / 2.
uint16_t GetStipulationMoves(const TProblemContext& problem);

// Fills the snapshot from the problem. With bNewProblem it describes a new, never saved problem: type -1,
// no moves, "New Problem", no tags, variants or sort indications (the squares stay), so that the problem
// differs from it whatever it holds. Without it, a null problem leaves the snapshot as it was.
void TakeProblemSnapshot(TProblemSnapshot& snapshot, const TProblemContext* problem, bool bNewProblem);
// True when the problem differs from the snapshot in anything the file keeps.
bool DiffersFromSnapshot(const TProblemSnapshot& snapshot, const TProblemContext& problem);
bool IsSameSortIndicationMap(const TSortIndicationMap& a, const TSortIndicationMap& b);
// Names (when asked), move texts and comments; the moves' binary data is not compared.
bool IsSameVariant(const TVariant& a, const TVariant& b, bool bCompareNames);
// Puts the stored form back into the problem (stipulation, type, description, tags, variants, sort
// indications, start squares). The caller shows the start board again and then gives it its ply counts.
void RestoreProblemFromSnapshot(const TProblemSnapshot& snapshot, TProblemContext& problem);
