/*
 * Answers single questions about a position by walking rays, ranks or the whole board. The
 * functions that take a bare square array need nothing else, while those that take a board also
 * use its counters, king coordinates or tracked figure squares. The attacker search has two ways
 * to its answer: tracked squares tested for a clear line when the board marks them valid,
 * otherwise rays and jumps outward from the target. The passed-pawn test alone touches the board,
 * and puts it back before returning.
 */
#include "search/boardmeasures/BoardScans.h"

#include <cstdlib>
#include <optional>

#include "core/AttacksGeometry.h"
#include "core/FieldList.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/boardfacts/BlackKnightBox.h"

namespace {

// The unsigned cast turns a negative coordinate into a huge one, so one comparison covers both
// ends.
bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }

// Both ends are left out, so neighbouring squares are open at once. The two squares must share a
// rank, file or diagonal, else the walk would miss its end and leave the board; Sees makes sure of
// that first.
bool IsOpenBetween(const TChessboard& b, int a, int c)
{
    const int fa = SquareFile(a), ra = SquareRank(a), fc = SquareFile(c), rc = SquareRank(c);
    const int sf = Sign(fc - fa), sr = Sign(rc - ra);
    for (int f = fa + sf, r = ra + sr; f != fc || r != rc; f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

bool Sees(const TChessboard& b, int from, int target, bool straight, bool diagonal)
{
    if (from < 0 || from > 63 || from == target) return false;
    const int df = std::abs(SquareFile(from) - SquareFile(target)), dr = std::abs(SquareRank(from) - SquareRank(target));
    const bool line = (straight && (df == 0 || dr == 0)) || (diagonal && df == dr);
    return line && IsOpenBetween(b, from, target);
}

} // namespace

u8 FindWhiteBishopOrQueenAlongRay(const u8* squares, int file, int rank, int fileStep, int rankStep)
{
    // A zero step would stay on the start square and never end if that square is empty.
    if (fileStep == 0 && rankStep == 0) return NoSquare;
    for (int f = file + fileStep, r = rank + rankStep; OnBoard(f, r); f += fileStep, r += rankStep) {
        const u8 code = squares[MakeSquare(f, r)];
        if (code == EMPTY) continue;
        // Bishop and queen share bit 0x04 and 0x40 marks White, so one mask accepts both. Any
        // other figure ends the ray without a result.
        return (code & 0x44) == 0x44 ? (u8)MakeSquare(f, r) : NoSquare;
    }
    return NoSquare;
}

u8 FindNextBlackOfficerSquare(const u8* squares, int start)
{
    // Feeding each result back as start visits the officers one by one; a start of 63 or more, 255
    // included, gives 255.
    for (int sq = (start < -1 ? -1 : start) + 1; sq < 64; ++sq) {
        const u8 code = squares[sq];
        if (IsBlackFigure(code) && code != BKING && code != BPAWN) return (u8)sq;
    }
    return NoSquare;
}

u8 CountBlackPawnsOnLowRanks(const u8* squares, int n)
{
    // A rank beyond the board would read past the 64 squares.
    const int top = n > 7 ? 7 : n;
    u8 count = 0;
    for (int r = 1; r <= top; ++r)
        for (int f = 0; f < 8; ++f)
            if (squares[MakeSquare(f, r)] == BPAWN) ++count;
    return count;
}

// The figure on `lifted` is taken off (its counter lowered, a second tracked bishop, rook or knight moving
// into the first slot) and put back with PutFigure before the answer: the squares and counters come back as
// they were, the tracked squares stay exact (the two slots of that kind may have changed places).
bool IsWhitePawnPassedWithoutFigure(TChessboard& board, int pawn, int lifted)
{
    if (pawn < 0 || pawn > 63) return false;
    const bool lift = lifted >= 0 && lifted < 64 && board.Fields[lifted] != EMPTY;
    std::optional<TRemovedFigure> removed;
    // The optional keeps the figure off the board until the function returns by whichever path,
    // and stays empty when there is nothing to lift.
    if (lift) removed.emplace(&board, (u8)lifted);
    const int pf = SquareFile(pawn);
    // Only the ranks ahead count: a pawn on e5 is tested against the d, e and f files on the 6th
    // and 7th ranks, and a pawn already on the 7th passes at once.
    for (int r = SquareRank(pawn) + 1; r <= 6; ++r) {
        const u8 ahead = board.Fields[MakeSquare(pf, r)];
        if (ahead == WPAWN || ahead == BPAWN) return false;
        if ((pf > 0 && board.Fields[MakeSquare(pf - 1, r)] == BPAWN) || (pf < 7 && board.Fields[MakeSquare(pf + 1, r)] == BPAWN))
            return false;
    }
    return true;
}

bool IsListedFigureOnKingDiagonal(const TChessboard& board, const u8* list, int count)
{
    for (int i = 0; i < count; ++i) {
        // Entry 91 is 64 + 27, so it is tagged and means d4; with its own king on g1 both
        // distances are 3 and the answer is true. Figures standing in between are not looked at.
        if ((list[i] & 0xC0) != 0x40) continue;
        const int sq = list[i] & 63;
        const bool white = IsWhiteFigure(board.Fields[sq]);
        const int kf = white ? board.WhiteKingFile : board.BlackKingFile, kr = white ? board.WhiteKingRank : board.BlackKingRank;
        if (std::abs(SquareFile(sq) - kf) == std::abs(SquareRank(sq) - kr)) return true;
    }
    return false;
}

void ListUntrappedBlackOfficers(const TChessboard& board, TFieldList<64>& out)
{
    out.Clear();
    // The counter of queens seen ends the scan early, and without black queens the loop does not
    // run at all.
    for (int sq = 0, seen = 0; sq < 64 && seen < board.BlackQueens; ++sq) {
        if (board.Fields[sq] != BQUEEN) continue;
        ++seen;
        TFieldList<23> visited, guards;
        if (!IsBlackQueenTrapped(board, SquareFile(sq), SquareRank(sq), visited, guards)) out.AddUnique((u8)sq);
    }
    if (out.Count) return;
    for (int sq = 0; sq < 64; ++sq) {
        if (board.Fields[sq] != BROOK) continue;
        u8 counter = 0;
        TFieldList<23> guards;
        if (!IsBlackRookTrapped(board, SquareFile(sq), SquareRank(sq), counter, guards)) out.AddUnique((u8)sq);
    }
    if (out.Count) return;
    // Bishops and knights form one tier: no return stands between the two loops, so both kinds can
    // end up in the list together.
    for (int sq = 0; sq < 64; ++sq) {
        if (board.Fields[sq] != BBISHOP) continue;
        u8 counter = 0;
        TFieldList<23> guards;
        if (!IsBlackBishopTrapped(board, SquareFile(sq), SquareRank(sq), counter, guards, true)) out.AddUnique((u8)sq);
    }
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == BKNIGHT && !IsBlackKnightBoxedIn(board, SquareFile(sq), SquareRank(sq))) out.AddUnique((u8)sq);
}

// The outputs are written only on success. Knights are asked first; after them the order depends
// on the branch taken, so with several attackers the one reported can differ between the two.
bool FindWhiteOfficerAttackingField(const TChessboard& board, int file, int rank, u8& outFile, u8& outRank)
{
    if (!OnBoard(file, rank)) return false;
    const int t = MakeSquare(file, rank);
    const auto found = [&](int sq) {
        outFile = (u8)SquareFile(sq);
        outRank = (u8)SquareRank(sq);
        return true;
    };
    if (board.WhiteKnights) {
        if (board.FigureFieldsValid) {
            for (int i = 0; i < 2; ++i) {
                const int sq = board.WhiteKnightFields[i];
                // Distances of 1 and 2 are the only ones whose product is 2, which is exactly a
                // knight's jump. The figure code is compared as well, so a slot whose square holds
                // something else does not count.
                if (sq >= 0 && sq < 64 && board.Fields[sq] == WKNIGHT &&
                    std::abs(SquareFile(sq) - file) * std::abs(SquareRank(sq) - rank) == 2)
                    return found(sq);
            }
        } else {
            // Knight jumps are symmetric, so the jumps from the target lead to every square from
            // which a knight attacks it.
            for (int i = 0; i < KnightJumps.Count[t]; ++i) {
                const int sq = t + KnightJumps.Offsets[t][i];
                if (board.Fields[sq] == WKNIGHT) return found(sq);
            }
        }
    }
    if (!board.FigureFieldsValid) {
        if (board.WhiteBishops + board.WhiteQueens > 0) {
            static constexpr int diagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
            for (const auto& d : diagonals) {
                const u8 sq = FindWhiteBishopOrQueenAlongRay(board.Fields, file, rank, d[0], d[1]);
                if (sq != NoSquare) return found(sq);
            }
        }
        if (board.WhiteRooks + board.WhiteQueens > 0) {
            static constexpr int lines[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
            for (const auto& d : lines)
                for (int f = file + d[0], r = rank + d[1]; OnBoard(f, r); f += d[0], r += d[1]) {
                    const u8 code = board.Fields[MakeSquare(f, r)];
                    if (code == EMPTY) continue;
                    // The rook bit 0x08 is set in a queen too, so this mask takes both
                    // straight-line sliders.
                    if ((code & 0x48) == 0x48) return found(MakeSquare(f, r));
                    break;
                }
        }
        return false;
    }
    if (board.WhiteQueens > 0 && board.WhiteQueenField >= 0 && board.WhiteQueenField < 64 &&
        board.Fields[board.WhiteQueenField] == WQUEEN && Sees(board, board.WhiteQueenField, t, true, true))
        return found(board.WhiteQueenField);
    // At most two squares per kind are tracked, and a slot beyond the figure counter is not read.
    for (int i = 0; i < 2 && i < board.WhiteRooks; ++i) {
        const int sq = board.WhiteRookFields[i];
        if (sq >= 0 && sq < 64 && board.Fields[sq] == WROOK && Sees(board, sq, t, true, false)) return found(sq);
    }
    for (int i = 0; i < 2 && i < board.WhiteBishops; ++i) {
        const int sq = board.WhiteBishopFields[i];
        if (sq >= 0 && sq < 64 && board.Fields[sq] == WBISHOP && Sees(board, sq, t, false, true)) return found(sq);
    }
    return false;
}
