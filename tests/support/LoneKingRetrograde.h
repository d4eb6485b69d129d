// A retrograde solution of the endings king, pawn and at most one bishop against the bare king, on
// its own tiny move rules (independent of the engine): for every position, whether White forces
// mate. The draw verdicts of the search are checked against it.
//
// A promotion is scored from the position after it with Black to move: stalemate, or a reply that
// takes the new figure (or, for a minor promotion, either white figure) is a draw; every other
// promotion counts as a win. That may call a few rare minor-figure endings won that are not, never
// the other way round, so a draw verdict that passes against it is sound.
#pragma once
#include <vector>

#include "core/AttacksGeometry.h"
#include "core/Types.h"

class TLoneKingRetrograde {
public:
    // pawnSquares: where the pawn may stand; bishopSquares empty for king and pawn only. `withoutBishop`
    // answers the positions after Black takes the bishop (needed when bishopSquares is not empty).
    TLoneKingRetrograde(std::vector<int> pawnSquares, std::vector<int> bishopSquares, const TLoneKingRetrograde* withoutBishop)
        : Pawns(std::move(pawnSquares)), Bishops(std::move(bishopSquares)), Smaller(withoutBishop)
    {
        PawnIndex.assign(64, -1);
        BishopIndex.assign(64, -1);
        for (size_t i = 0; i < Pawns.size(); ++i) PawnIndex[Pawns[i]] = (int)i;
        for (size_t i = 0; i < Bishops.size(); ++i) BishopIndex[Bishops[i]] = (int)i;
        const size_t n = Pawns.size() * BishopSlots() * 64 * 64;
        WinW.assign(n, 0);
        WinB.assign(n, 0);
        Solve();
    }

    // White to move, the position legal (Black not in check): White forces mate.
    bool WhiteWins(int wk, int bk, int bishop, int pawn) const { return WinW[Index(wk, bk, bishop, pawn)] != 0; }
    // White to move and the position legal for that.
    bool IsLegalWhiteToMove(int wk, int bk, int bishop, int pawn) const
    {
        return Distinct(wk, bk, bishop, pawn) && KingDistance(wk, bk) > 1 && !Attacked(bk, wk, bishop, pawn, -1, 0);
    }
    bool HasBishop() const { return !Bishops.empty(); }
    const std::vector<int>& PawnSquares() const { return Pawns; }
    const std::vector<int>& BishopSquares() const { return Bishops; }

private:
    std::vector<int> Pawns, Bishops, PawnIndex, BishopIndex;
    const TLoneKingRetrograde* Smaller;
    std::vector<u8> WinW, WinB;

    size_t BishopSlots() const { return Bishops.empty() ? 1 : Bishops.size(); }
    size_t Index(int wk, int bk, int bishop, int pawn) const
    {
        const size_t b = bishop < 0 ? 0 : (size_t)BishopIndex[bishop];
        return (((size_t)PawnIndex[pawn] * BishopSlots() + b) * 64 + (size_t)wk) * 64 + (size_t)bk;
    }
    static bool Distinct(int wk, int bk, int bishop, int pawn)
    {
        return wk != bk && wk != pawn && bk != pawn && (bishop < 0 || (bishop != wk && bishop != bk && bishop != pawn));
    }

    // White attacks `sq` with its king, its bishop, its pawn and one extra figure (type FT_..., 0 none)
    // on `extra`; a figure standing on `sq` itself (about to be taken) attacks nothing.
    static bool Attacked(int sq, int wk, int bishop, int pawn, int extra, u8 extraType)
    {
        if (KingDistance(sq, wk) == 1) return true;
        if (pawn >= 0 && pawn != sq && SquareRank(sq) == SquareRank(pawn) + 1 && AbsInt(SquareFile(sq) - SquareFile(pawn)) == 1)
            return true;
        u64 occ = (1ull << wk);
        if (pawn >= 0) occ |= 1ull << pawn;
        if (bishop >= 0) occ |= 1ull << bishop;
        if (extra >= 0) occ |= 1ull << extra;
        if (bishop >= 0 && bishop != sq && Slides(bishop, sq, occ, true, false)) return true;
        if (extra >= 0 && extra != sq) {
            if (extraType == FT_KNIGHT) {
                const int df = AbsInt(SquareFile(sq) - SquareFile(extra)), dr = AbsInt(SquareRank(sq) - SquareRank(extra));
                if (df * dr == 2) return true;
            } else if (Slides(extra, sq, occ, (extraType & FT_BISHOP) != 0, (extraType & FT_ROOK) != 0)) {
                return true;
            }
        }
        return false;
    }
    static bool Slides(int from, int to, u64 occ, bool diagonal, bool straight)
    {
        const int f = SquareFile(from), r = SquareRank(from), tf = SquareFile(to), tr = SquareRank(to);
        const bool isDiagonal = AbsInt(tf - f) == AbsInt(tr - r) && from != to;
        const bool isStraight = (tf == f) != (tr == r);
        if (!((diagonal && isDiagonal) || (straight && isStraight))) return false;
        const int sf = Sign(tf - f), sr = Sign(tr - r);
        for (int x = f + sf, y = r + sr; x != tf || y != tr; x += sf, y += sr)
            if (occ & (1ull << MakeSquare(x, y))) return false;
        return true;
    }

    // After a promotion to `type` on `q`, Black to move.
    bool PromotionWins(int wk, int bk, int bishop, int q, u8 type) const
    {
        bool hasMove = false;
        bool allWin = true;
        for (int d = 0; d < 8; ++d) {
            const int t = KingStep(bk, d);
            if (t < 0 || t == wk) continue;
            if (t == q) {
                if (!Attacked(t, wk, bishop, -1, -1, 0)) hasMove = true, allWin = false;
                continue;
            }
            if (t == bishop) {
                if (!Attacked(t, wk, -1, -1, q, type)) {
                    hasMove = true;
                    if (type == FT_BISHOP || type == FT_KNIGHT) allWin = false;
                }
                continue;
            }
            if (!Attacked(t, wk, bishop, -1, q, type)) hasMove = true;
        }
        if (!hasMove) return Attacked(bk, wk, bishop, -1, q, type);
        if (!allWin) return false;
        if (type == FT_QUEEN || type == FT_ROOK) return true;
        if (bishop < 0) return false;
        return type == FT_KNIGHT || SquareColour(bishop) != SquareColour(q);
    }

    static int KingStep(int sq, int d)
    {
        static const int df[8] = {-1, -1, -1, 0, 1, 1, 1, 0}, dr[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
        const int f = SquareFile(sq) + df[d], r = SquareRank(sq) + dr[d];
        return IsOnBoard(f, r) ? MakeSquare(f, r) : -1;
    }

    bool EvaluateWhite(int wk, int bk, int bishop, int pawn) const
    {
        for (int d = 0; d < 8; ++d) {
            const int t = KingStep(wk, d);
            if (t < 0 || t == bishop || t == pawn || KingDistance(t, bk) <= 1) continue;
            if (WinB[Index(t, bk, bishop, pawn)]) return true;
        }
        if (bishop >= 0) {
            static const int df[4] = {1, 1, -1, -1}, dr[4] = {1, -1, 1, -1};
            for (int d = 0; d < 4; ++d)
                for (int x = SquareFile(bishop) + df[d], y = SquareRank(bishop) + dr[d]; IsOnBoard(x, y); x += df[d], y += dr[d]) {
                    const int t = MakeSquare(x, y);
                    if (t == wk || t == bk || t == pawn) break;
                    if (WinB[Index(wk, bk, t, pawn)]) return true;
                }
        }
        const int push = pawn + 8;
        if (push == wk || push == bk || push == bishop) return false;
        if (SquareRank(push) == 7) {
            for (u8 type : {FT_QUEEN, FT_ROOK, FT_BISHOP, FT_KNIGHT})
                if (PromotionWins(wk, bk, bishop, push, type)) return true;
            return false;
        }
        if (WinB[Index(wk, bk, bishop, push)]) return true;
        const int twice = pawn + 16;
        if (SquareRank(pawn) == 1 && twice != wk && twice != bk && twice != bishop && WinB[Index(wk, bk, bishop, twice)]) return true;
        return false;
    }

    bool EvaluateBlack(int wk, int bk, int bishop, int pawn) const
    {
        bool hasMove = false;
        for (int d = 0; d < 8; ++d) {
            const int t = KingStep(bk, d);
            if (t < 0 || t == wk) continue;
            if (t == pawn) {
                if (!Attacked(t, wk, bishop, -1, -1, 0)) return false;
                continue;
            }
            if (t == bishop) {
                if (!Attacked(t, wk, -1, pawn, -1, 0)) {
                    if (!Smaller || !Smaller->WhiteWins(wk, t, -1, pawn)) return false;
                    hasMove = true;
                }
                continue;
            }
            if (Attacked(t, wk, bishop, pawn, -1, 0)) continue;
            hasMove = true;
            if (!WinW[Index(wk, t, bishop, pawn)]) return false;
        }
        return hasMove || Attacked(bk, wk, bishop, pawn, -1, 0);
    }

    void Solve()
    {
        std::vector<int> bishops = Bishops.empty() ? std::vector<int>{-1} : Bishops;
        for (bool changed = true; changed;) {
            changed = false;
            for (int pawn : Pawns)
                for (int bishop : bishops)
                    for (int wk = 0; wk < 64; ++wk)
                        for (int bk = 0; bk < 64; ++bk) {
                            if (!Distinct(wk, bk, bishop, pawn) || KingDistance(wk, bk) <= 1) continue;
                            const size_t i = Index(wk, bk, bishop, pawn);
                            if (!WinB[i] && EvaluateBlack(wk, bk, bishop, pawn)) WinB[i] = 1, changed = true;
                            if (!WinW[i] && !Attacked(bk, wk, bishop, pawn, -1, 0) && EvaluateWhite(wk, bk, bishop, pawn))
                                WinW[i] = 1, changed = true;
                        }
        }
    }
};
