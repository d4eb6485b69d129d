// A small seeded sampler of random legal positions, given as FEN text: both kings, no pawn on the
// first or last rank, the kings apart and the side not to move out of check. Castling and en passant
// are never open. It shares no code with the engine it is used to test.
#pragma once
#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/PlacementText.h"

class TPositionSampler {
public:
    explicit TPositionSampler(unsigned seed, int maxMen = 12) : Random(seed), MaxMen(maxMen) {}

    // With `mayBeInCheck` false the side to move is out of check as well.
    std::string NextFen(bool whiteToMove, bool mayBeInCheck = true)
    {
        static const char kMen[] = "QRRBBNNPPPPqrrbbnnpppp";
        for (;;) {
            char f[64];
            for (char& c : f) c = 0;
            const int wk = (int)(Random() % 64), bk = (int)(Random() % 64);
            if (Distance(wk, bk) <= 1) continue;
            f[wk] = 'K';
            f[bk] = 'k';
            const int men = (int)(Random() % (unsigned)(MaxMen + 1));
            for (int i = 0; i < men; ++i) {
                const int s = (int)(Random() % 64);
                const char c = kMen[Random() % (sizeof kMen - 1)];
                if (f[s] || ((c == 'P' || c == 'p') && (s < 8 || s >= 56))) continue;
                f[s] = c;
            }
            if (InCheck(f, !whiteToMove) || (!mayBeInCheck && InCheck(f, whiteToMove))) continue;
            return Fen(f, whiteToMove);
        }
    }

    std::mt19937& Engine() { return Random; }

private:
    std::mt19937 Random;
    int MaxMen;

    static int Distance(int a, int b)
    {
        const int df = std::abs(a % 8 - b % 8), dr = std::abs(a / 8 - b / 8);
        return df > dr ? df : dr;
    }

    static bool IsWhite(char c) { return c >= 'A' && c <= 'Z'; }

    static bool Attacks(const char* f, int from, int to)
    {
        const char c = f[from];
        const int df = to % 8 - from % 8, dr = to / 8 - from / 8, adf = std::abs(df), adr = std::abs(dr);
        auto clear = [&] {
            const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
            for (int x = from % 8 + sf, y = from / 8 + sr; x != to % 8 || y != to / 8; x += sf, y += sr)
                if (f[x + 8 * y]) return false;
            return true;
        };
        switch (c | 0x20) {
        case 'k': return adf <= 1 && adr <= 1 && (adf || adr);
        case 'p': return adf == 1 && dr == (IsWhite(c) ? 1 : -1);
        case 'n': return adf * adr == 2;
        case 'b': return adf == adr && adf && clear();
        case 'r': return (!adf || !adr) && (adf || adr) && clear();
        case 'q': return (adf == adr || !adf || !adr) && (adf || adr) && clear();
        default: return false;
        }
    }

    static bool InCheck(const char* f, bool white)
    {
        int king = -1;
        for (int s = 0; s < 64; ++s)
            if (f[s] == (white ? 'K' : 'k')) king = s;
        for (int s = 0; s < 64; ++s)
            if (f[s] && IsWhite(f[s]) != white && Attacks(f, s, king)) return true;
        return false;
    }

    static std::string Fen(const char* f, bool whiteToMove)
    {
        return PlacementText(f) + (whiteToMove ? " w - - 0 1" : " b - - 0 1");
    }
};
