// Seeded random legal positions for the sampled comparisons of the position predicates with a slow
// plain answer: the two kings and the given men on random squares (pawns off the first and last
// rank), kept when the position set-up of the developer tool accepts it (kings apart, the side not
// to move not in check).
#pragma once
#include <random>
#include <string>

#include "bench/BenchPosition.h"
#include "tests/support/PlacementText.h"

// `men`: letters of the men besides the kings ("QRbp"); `plies` gives the side to move by parity
// (odd: White). False only when no legal placement was hit within many tries.
inline bool SetUpRandomPosition(TBenchPosition& position, std::mt19937& random, const std::string& men, int plies)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char squares[64];
        for (char& c : squares) c = 0;
        auto place = [&](char letter) {
            for (;;) {
                const int sq = (int)(random() % 64);
                const int rank = sq / 8;
                if (squares[sq] || ((letter == 'p' || letter == 'P') && (rank == 0 || rank == 7))) continue;
                squares[sq] = letter;
                return;
            }
        };
        place('K');
        place('k');
        for (char letter : men) place(letter);
        std::string fen = PlacementText(squares);
        fen += (plies % 2 == 1) ? " w - -" : " b - -";
        std::string error;
        if (position.SetUp(fen, plies, error)) return true;
    }
    return false;
}
