// An answer for king and rook against king that owes nothing to the engine: plain retrograde analysis
// over every placement of the three men, written from the rules of chess alone. It gives, for a position
// with White to move, the first moves that mate within n moves against every defence, so that tests can
// check the engine's key sets in rook endings against it.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

class TRookEndingOracle {
public:
    // Analyses every position up to mates in `maxMoves` moves.
    explicit TRookEndingOracle(int maxMoves) : m_MaxMoves(maxMoves), m_WhiteWins(Size, 0), m_BlackLoses(Size, Unknown)
    {
        for (int wk = 0; wk < 64; ++wk)
            for (int wr = 0; wr < 64; ++wr)
                for (int bk = 0; bk < 64; ++bk)
                    if (IsPlacement(wk, wr, bk) && IsCheckmate(wk, wr, bk)) m_BlackLoses[Index(wk, wr, bk)] = 0;
        for (int n = 1; n <= maxMoves; ++n) {
            for (int i = 0; i < Size; ++i)
                if (!m_WhiteWins[i] && MatesWithin(i / 4096, (i / 64) % 64, i % 64, n)) m_WhiteWins[i] = (unsigned char)n;
            for (int i = 0; i < Size; ++i)
                if (m_BlackLoses[i] == Unknown && LosesWithin(i / 4096, (i / 64) % 64, i % 64, n)) m_BlackLoses[i] = (unsigned char)n;
        }
    }

    // White to move with the king on wk and the rook on wr, Black's king on bk (squares a1 = 0 ... h8 = 63):
    // the first moves, as "e2e4" texts in sorted order, after which Black is mated within n moves in all.
    std::vector<std::string> Keys(int wk, int wr, int bk, int n) const
    {
        std::vector<std::string> keys;
        ForEachWhiteMove(wk, wr, bk, [&](int from, int nwk, int nwr) {
            const unsigned char loses = m_BlackLoses[Index(nwk, nwr, bk)];
            if (loses != Unknown && loses <= n - 1) keys.push_back(SquareName(from) + SquareName(from == wk ? nwk : nwr));
            return false;
        });
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    // The three squares of a FEN with just these men (false for any other material).
    // White to move (Black not in check): White mates within n moves (n at most the analysed bound).
    bool WhiteMatesWithin(int wk, int wr, int bk, int n) const
    {
        const unsigned char wins = m_WhiteWins[Index(wk, wr, bk)];
        return wins != 0 && wins <= n;
    }
    // Black to move: Black is mated, now or within n White moves.
    bool BlackIsMatedWithin(int wk, int wr, int bk, int n) const
    {
        const unsigned char loses = m_BlackLoses[Index(wk, wr, bk)];
        return loses != Unknown && loses <= n;
    }

    static bool Parse(const std::string& fen, int& wk, int& wr, int& bk)
    {
        wk = wr = bk = -1;
        int rank = 7, file = 0;
        for (char c : fen) {
            if (c == ' ') break;
            if (c == '/') { --rank; file = 0; continue; }
            if (c >= '1' && c <= '8') { file += c - '0'; continue; }
            const int sq = rank * 8 + file++;
            if (c == 'K') wk = sq;
            else if (c == 'R') wr = sq;
            else if (c == 'k') bk = sq;
            else return false;
        }
        return wk >= 0 && wr >= 0 && bk >= 0;
    }

private:
    static constexpr int Size = 64 * 64 * 64;
    static constexpr unsigned char Unknown = 255;
    static constexpr int Gone = -1;  // the rook was taken

    static int Index(int wk, int wr, int bk) { return wk * 4096 + wr * 64 + bk; }
    static bool Adjacent(int a, int b) { return std::max(std::abs(a % 8 - b % 8), std::abs(a / 8 - b / 8)) <= 1; }
    static std::string SquareName(int sq) { return std::string{(char)('a' + sq % 8), (char)('1' + sq / 8)}; }
    static bool IsPlacement(int wk, int wr, int bk) { return wk != wr && wk != bk && wr != bk && !Adjacent(wk, bk); }

    // The rook on wr attacks sq along a rank or file, the white king blocking (the black king does not).
    static bool RookAttacks(int wr, int wk, int sq)
    {
        if (wr == Gone || wr == sq) return false;
        const int df = (sq % 8 > wr % 8) - (sq % 8 < wr % 8), dr = (sq / 8 > wr / 8) - (sq / 8 < wr / 8);
        if (df != 0 && dr != 0) return false;
        for (int s = wr + df + 8 * dr; s != sq; s += df + 8 * dr)
            if (s == wk) return false;
        return true;
    }

    template <class TVisit>
    static void ForEachBlackMove(int wk, int wr, int bk, TVisit visit)
    {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = bk % 8 + df, r = bk / 8 + dr;
                if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
                const int to = r * 8 + f;
                if (to == wk || Adjacent(to, wk)) continue;
                if (to == wr) {
                    visit(to, true);  // takes the undefended rook
                    continue;
                }
                if (!RookAttacks(wr, wk, to)) visit(to, false);
            }
    }

    // visit(from, new king square, new rook square): true stops the walk.
    template <class TVisit>
    static bool ForEachWhiteMove(int wk, int wr, int bk, TVisit visit)
    {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = wk % 8 + df, r = wk / 8 + dr;
                if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
                const int to = r * 8 + f;
                if (to == wr || Adjacent(to, bk)) continue;
                if (visit(wk, to, wr)) return true;
            }
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps)
            for (int f = wr % 8 + step[0], r = wr / 8 + step[1]; f >= 0 && f < 8 && r >= 0 && r < 8; f += step[0], r += step[1]) {
                const int to = r * 8 + f;
                if (to == wk || to == bk) break;
                if (visit(wr, wk, to)) return true;
            }
        return false;
    }

    static bool IsCheckmate(int wk, int wr, int bk)
    {
        if (!RookAttacks(wr, wk, bk)) return false;
        bool escape = false;
        ForEachBlackMove(wk, wr, bk, [&](int, bool) { escape = true; });
        return !escape;
    }

    // White to move mates within n: some move reaches a position where Black is mated within n - 1.
    bool MatesWithin(int wk, int wr, int bk, int n) const
    {
        if (!IsPlacement(wk, wr, bk) || RookAttacks(wr, wk, bk)) return false;
        return ForEachWhiteMove(wk, wr, bk, [&](int, int nwk, int nwr) {
            const unsigned char loses = m_BlackLoses[Index(nwk, nwr, bk)];
            return loses != Unknown && loses <= n - 1;
        });
    }

    // Black to move is mated within n: it has a move, none takes the rook, and every one lets White mate
    // within n.
    bool LosesWithin(int wk, int wr, int bk, int n) const
    {
        if (!IsPlacement(wk, wr, bk)) return false;
        bool any = false, escapes = false;
        ForEachBlackMove(wk, wr, bk, [&](int to, bool capture) {
            any = true;
            if (capture) escapes = true;
            else {
                const unsigned char wins = m_WhiteWins[Index(wk, wr, to)];
                if (wins == 0 || wins > n) escapes = true;
            }
        });
        return any && !escapes;
    }

    int m_MaxMoves;
    std::vector<unsigned char> m_WhiteWins;   // White to move mates in this many moves; 0 not within the bound
    std::vector<unsigned char> m_BlackLoses;  // Black to move is mated after this many White moves; Unknown
};
