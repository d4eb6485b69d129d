// Boards and a deliberately plain reference model of the chess rules for the attack, pin, reach
// and legality tests. The reference works on the 64 squares alone, square by square, so that it
// shares no code with the engine it checks.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "tests/support/TestBoards.h"

// A board without ply stack or parent, with its derived fields computed from the squares.
inline TChessboard BoardFrom(const std::string& placement, bool whiteToMove = true)
{
    TChessboard board = BoardFromPlacement(placement);
    EXPECT_TRUE(board.RecomputeFromSquares(true)) << placement;
    board.PliesLeft = whiteToMove ? 5 : 4;
    board.LastMove = TMove{0, 0, 0, 0};
    return board;
}

// Makes `child` the position after a double pawn step from `from` to `to` played on `parent`.
inline void LinkDoubleStep(TChessboard& child, TChessboard& parent, int from, int to)
{
    parent = child;
    parent.Fields[from] = parent.Fields[to];
    parent.Fields[to] = EMPTY;
    parent.Parent = nullptr;
    child.Parent = &parent;
    child.LastMove = TMove{(u8)from, (u8)to, 0, 0};
}

namespace Ref {

inline bool White(u8 code) { return (code & FC_WHITE) != 0; }
inline bool Black(u8 code) { return (code & FC_BLACK) != 0; }
inline bool SameSide(u8 a, u8 b) { return (White(a) && White(b)) || (Black(a) && Black(b)); }

inline bool LineOpen(const u8* f, int from, int to)
{
    const int df = (SquareFile(to) > SquareFile(from)) - (SquareFile(to) < SquareFile(from));
    const int dr = (SquareRank(to) > SquareRank(from)) - (SquareRank(to) < SquareRank(from));
    for (int x = SquareFile(from) + df, y = SquareRank(from) + dr; MakeSquare(x, y) != to; x += df, y += dr)
        if (f[MakeSquare(x, y)] != EMPTY) return false;
    return true;
}

// The figure on `from` could take on `to` (the content of `to` is not looked at).
inline bool Attacks(const u8* f, int from, int to)
{
    const u8 code = f[from];
    if (code == EMPTY || from == to) return false;
    const int df = SquareFile(to) - SquareFile(from), dr = SquareRank(to) - SquareRank(from);
    const int adf = std::abs(df), adr = std::abs(dr);
    switch (code & 31) {
    case FT_KING: return adf <= 1 && adr <= 1;
    case FT_PAWN: return adf == 1 && dr == (White(code) ? 1 : -1);
    case FT_KNIGHT: return adf * adr == 2;
    case FT_BISHOP: return adf == adr && LineOpen(f, from, to);
    case FT_ROOK: return (adf == 0 || adr == 0) && LineOpen(f, from, to);
    case FT_QUEEN: return (adf == adr || adf == 0 || adr == 0) && LineOpen(f, from, to);
    default: return false;
    }
}

inline bool AttackedBy(const u8* f, int square, bool white)
{
    for (int s = 0; s < 64; ++s)
        if (f[s] != EMPTY && White(f[s]) == white && Attacks(f, s, square)) return true;
    return false;
}

inline int KingOf(const u8* f, bool white)
{
    for (int s = 0; s < 64; ++s)
        if (f[s] == (white ? WKING : BKING)) return s;
    return -1;
}

inline bool InCheck(const u8* f, bool white) { return AttackedBy(f, KingOf(f, white), !white); }

struct TPosition {
    u8 F[64];
    int EnPassantTarget = -1;    // square behind a pawn that has just made its double step
    bool Castling = true;        // kings and rooks on their squares may castle
};

inline TPosition FromBoard(const TChessboard& b)
{
    TPosition p;
    std::memcpy(p.F, b.Fields, 64);
    if (b.Parent && std::abs(b.LastMove.To - b.LastMove.From) == 16 && (b.Fields[b.LastMove.To] & 31) == FT_PAWN)
        p.EnPassantTarget = (b.LastMove.To + b.LastMove.From) / 2;
    return p;
}

inline void Add(std::vector<TMove>& out, int from, int to, u8 promotion = 0)
{
    out.push_back(TMove{(u8)from, (u8)to, promotion, 0});
}

// Every pseudo-legal move of one side; castling when king and rook stand at home and the squares
// between are empty.
inline std::vector<TMove> PseudoMoves(const TPosition& p, bool white)
{
    std::vector<TMove> out;
    const u8* f = p.F;
    for (int s = 0; s < 64; ++s) {
        const u8 code = f[s];
        if (code == EMPTY || White(code) != white) continue;
        const int sf = SquareFile(s), sr = SquareRank(s);
        if ((code & 31) == FT_PAWN) {
            const int dir = white ? 1 : -1, lastRank = white ? 7 : 0, startRank = white ? 1 : 6;
            auto addPawn = [&](int to) {
                if (SquareRank(to) == lastRank)
                    for (u8 t : {FT_QUEEN, FT_ROOK, FT_BISHOP, FT_KNIGHT}) Add(out, s, to, t);
                else Add(out, s, to);
            };
            const int one = MakeSquare(sf, sr + dir);
            if (f[one] == EMPTY) {
                addPawn(one);
                if (sr == startRank && f[MakeSquare(sf, sr + 2 * dir)] == EMPTY) Add(out, s, MakeSquare(sf, sr + 2 * dir));
            }
            for (int dx : {-1, 1}) {
                if (!IsOnBoard(sf + dx, sr + dir)) continue;
                const int to = MakeSquare(sf + dx, sr + dir);
                if (f[to] != EMPTY && !SameSide(f[to], code)) addPawn(to);
                if (to == p.EnPassantTarget) Add(out, s, to);
            }
            continue;
        }
        for (int to = 0; to < 64; ++to)
            if (Attacks(f, s, to) && (f[to] == EMPTY || !SameSide(f[to], code))) Add(out, s, to);
        if (code == (white ? WKING : BKING) && p.Castling && s == (white ? 4 : 60)) {
            const u8 rook = white ? WROOK : BROOK;
            if (f[s + 3] == rook && f[s + 1] == EMPTY && f[s + 2] == EMPTY) Add(out, s, s + 2);
            if (f[s - 4] == rook && f[s - 1] == EMPTY && f[s - 2] == EMPTY && f[s - 3] == EMPTY) Add(out, s, s - 2);
        }
    }
    return out;
}

inline void Make(u8* f, const TMove& m, int enPassantTarget)
{
    const u8 code = f[m.From];
    if ((code & 31) == FT_PAWN && m.To == enPassantTarget) f[MakeSquare(SquareFile(m.To), SquareRank(m.From))] = EMPTY;
    if ((code & 31) == FT_KING && std::abs(m.To - m.From) == 2) {
        const int rookFrom = m.To > m.From ? m.From + 3 : m.From - 4, rookTo = (m.From + m.To) / 2;
        f[rookTo] = f[rookFrom];
        f[rookFrom] = EMPTY;
    }
    f[m.To] = m.Promotion ? (u8)((code & FC_COLOUR_MASK) | (m.Promotion & 31)) : code;
    f[m.From] = EMPTY;
}

inline bool IsLegal(const TPosition& p, const TMove& m, bool white)
{
    const u8 code = p.F[m.From];
    if ((code & 31) == FT_KING && std::abs(m.To - m.From) == 2) {
        if (InCheck(p.F, white) || AttackedBy(p.F, (m.From + m.To) / 2, !white)) return false;
    }
    u8 f[64];
    std::memcpy(f, p.F, 64);
    Make(f, m, p.EnPassantTarget);
    return !InCheck(f, white);
}

inline std::vector<TMove> LegalMoves(const TPosition& p, bool white)
{
    std::vector<TMove> legal;
    for (const TMove& m : PseudoMoves(p, white))
        if (IsLegal(p, m, white)) legal.push_back(m);
    return legal;
}

inline bool SameMove(const TMove& a, const TMove& b) { return a.From == b.From && a.To == b.To && a.Promotion == b.Promotion; }

inline std::string MoveText(const TMove& m)
{
    return SquareName(m.From) + SquareName(m.To) + (m.Promotion ? std::to_string(m.Promotion) : "");
}

inline std::string MovesText(const std::vector<TMove>& moves)
{
    std::string s;
    for (const TMove& m : moves) s += MoveText(m) + " ";
    return s;
}

inline std::string Placement(const u8* f)
{
    std::string s;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int x = 0; x < 8; ++x) {
            const u8 c = f[MakeSquare(x, r)];
            if (c == EMPTY) { ++empty; continue; }
            if (empty) s += (char)('0' + empty);
            empty = 0;
            s += (char)LetterByFigureCode[c];
        }
        if (empty) s += (char)('0' + empty);
        if (r) s += '/';
    }
    return s;
}

// Random positions with both kings, pawns off the back ranks, kings apart, and the side not to
// move out of check. With `noCheck` the side to move is out of check as well.
inline std::string RandomPlacement(std::mt19937& rng, bool whiteToMove, bool noCheck, int maxMen = 14)
{
    static constexpr u8 kCodes[] = {WQUEEN, WROOK, WROOK, WBISHOP, WBISHOP, WKNIGHT, WPAWN, WPAWN, WPAWN,
                                    BQUEEN, BROOK, BROOK, BBISHOP, BBISHOP, BKNIGHT, BPAWN, BPAWN, BPAWN};
    for (;;) {
        u8 f[64] = {};
        const int wk = (int)(rng() % 64);
        int bk = (int)(rng() % 64);
        if (std::abs(SquareFile(wk) - SquareFile(bk)) <= 1 && std::abs(SquareRank(wk) - SquareRank(bk)) <= 1) continue;
        f[wk] = WKING;
        f[bk] = BKING;
        const int men = 2 + (int)(rng() % (unsigned)maxMen);
        for (int i = 0; i < men; ++i) {
            const int s = (int)(rng() % 64);
            const u8 code = kCodes[rng() % std::size(kCodes)];
            if (f[s] != EMPTY) continue;
            if ((code & 31) == FT_PAWN && (SquareRank(s) == 0 || SquareRank(s) == 7)) continue;
            f[s] = code;
        }
        if (InCheck(f, !whiteToMove)) continue;
        if (noCheck && InCheck(f, whiteToMove)) continue;
        return Placement(f);
    }
}

} // namespace Ref
