// Seeded White-to-move positions and the helpers with which the tests of the short mate searches set them
// up and check them against the exact search.
#pragma once
#include <random>
#include <string>
#include <vector>

#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/PlacementText.h"
#include "tests/support/RegisterAudit.h"

// Stipulation of the set-up problems: long enough (11 plies) for the register to be used.
constexpr int kProblemMoves = 6;

inline void EnableRegister(TSearchProblem& p)
{
    SetTemporaryRegisterBucketCount(p.Problem, 1u << 14);
    p.Problem.TemporaryRegister->SetMemoryBudget(32ull << 20);
}

// A copy of the root with `plies` left, in the root's child slot, as the position test's callers make.
inline TChessboard& ShortCopy(TSearchProblem& p, u16 plies)
{
    TChessboard& copy = *p.Root().PlyStack->ChildSlot(p.Root().PliesLeft);
    copy = p.Root();
    copy.PliesLeft = plies;
    return copy;
}

// White-to-move positions with strong White material and a few black men: mates in two and three are
// common among them. Kept only when the position set-up accepts them.
inline std::vector<std::string> SeededPositions(unsigned seed, int count)
{
    static const char* const kWhite[] = {"QR", "QB", "RRN", "QN", "RBN", "QRB", "RR", "QBP"};
    static const char* const kBlack[] = {"p", "pp", "n", "bp", "r", "", "ppn", "q"};
    std::mt19937 random(seed);
    std::vector<std::string> fens;
    TSearchProblem probe;
    while ((int)fens.size() < count) {
        char squares[64] = {};
        auto place = [&](char letter) {
            for (;;) {
                const int sq = (int)(random() % 64);
                if (squares[sq] || ((letter == 'p' || letter == 'P') && (sq < 8 || sq >= 56))) continue;
                squares[sq] = letter;
                return;
            }
        };
        place('K');
        place('k');
        for (const char* c = kWhite[random() % 8]; *c; ++c) place(*c);
        for (const char* c = kBlack[random() % 8]; *c; ++c) place(*c);
        const std::string fen = PlacementText(squares) + " w - - 0 1";
        std::string error;
        if (probe.SetUp(fen, kProblemMoves, error)) fens.push_back(fen);
    }
    return fens;
}

inline bool ExactSearchMates(const std::string& fen, u16 plies)
{
    TSearchProblem p;
    bool usable = false;
    const bool mates = FreshSearchMates(p, fen, plies, usable);
    EXPECT_TRUE(usable) << fen;
    return mates;
}

