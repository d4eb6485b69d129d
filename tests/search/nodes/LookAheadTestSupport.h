// Seeded random problems for the look-ahead tests: a problem object around a random legal position with
// White to move, and the exact answers the look-aheads are held against.
#pragma once
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/search/SearchTestSupport.h"
#include "tests/support/RandomPositions.h"

// A mate-in-n problem (2n - 1 plies, safe mode, one thread) around a seeded random position of the men.
inline bool SetUpRandomProblem(TSearchProblem& p, std::mt19937& random, const std::string& men, int n)
{
    if (!SetUpRandomPosition(p.Position, random, men, 2 * n - 1)) return false;
    p.Problem.SetStipulation((i16)n);
    p.Problem.SafeMode = 1;
    p.Problem.MultithreadingLevels = 0;
    p.Problem.SchedulerLevels = 0;
    p.Root().Problem = &p.Problem;
    return true;
}

// The material sets of the seeded positions: thin and heavy, with black defenders and pawns.
inline const char* const LookAheadMaterials[] = {"Qp", "Rpp", "QRbn", "RRpp", "QNrp", "RBNppp", "QPPrb", "RRBpn"};
