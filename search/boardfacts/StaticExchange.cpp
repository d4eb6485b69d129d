// Static exchange tests: the cheapest attacker against the moved figure's value, and whether the
// moved figure has a defender.
#include "search/boardfacts/StaticExchange.h"

#include "core/AttacksInternal.h"
#include "search/boardfacts/Attackers.h"

using namespace AttackScan;

namespace {

int ValueOf(u8 code)
{
    const u8 type = FigureType(code);
    return type < sizeof FigureValueByType ? FigureValueByType[type] : 0;
}

// The figure the last move took: what its square held on the parent board (en passant: nothing).
u8 CapturedByLastMove(const TChessboard& board)
{
    return board.Parent ? board.Parent->Fields[board.LastMove.To] : (u8)EMPTY;
}

// Works in stages, each of which may settle the answer: what the mover already gained, then a
// cheaper attacker, then the number of attackers against the defence. No capture is played out.
// WhiteMoved names the side that moved; the capturing side is the other one.
template <bool WhiteMoved>
bool WinsMovedFigure(const TChessboard& board)
{
    const int s = board.LastMove.To;
    // A To above 63 is no square and must be refused before it indexes Fields.
    if (s > 63) return false;
    const u8 moved = board.Fields[s];
    const int file = SquareFile(s), rank = SquareRank(s);
    if (moved == (WhiteMoved ? WKING : BKING) || moved == EMPTY) return false;
    const int v = ValueOf(moved);
    // The mover's earlier gain counts: a figure worth 3 that has just taken one worth 5 gives
    // false even if it falls now. On equal values the white-move form goes on to the attackers,
    // while the black-move form stops.
    const u8 captured = CapturedByLastMove(board);
    // Black gives up on an equal trade already; White only on a losing one.
    if (captured != EMPTY && (WhiteMoved ? ValueOf(captured) > v : ValueOf(captured) >= v)) return false;

    u8 attackers[16];
    const u8 n = WhiteMoved ? ListBlackFiguresAttackingFieldLegal(board, file, rank, attackers)
                            : ListWhiteFiguresAttackingFieldLegal(board, file, rank, attackers);
    if (n == 0) return false;
    // A cheaper attacker wins whatever defends: 3 taking 5 gains even after the recapture. The
    // mask leaves the square number of the list's entry.
    for (int i = 0; i < n; ++i)
        if (ValueOf(board.Fields[attackers[i] & 63]) < v) return true;

    u8 defender;
    const bool defended = WhiteMoved ? board.FindWhiteAttackerOfFieldExceptKing(file, rank, &defender)
                                     : board.FindBlackAttackerOfFieldExceptKing(file, rank, &defender);
    // With two attackers the mover's king is no defender, since the second attacker would still
    // cover the square. The king is therefore left out above and considered only against a lone
    // attacker.
    if (n >= 2) return !defended;
    const int ownKingFile = WhiteMoved ? board.WhiteKingFile : board.BlackKingFile;
    const int ownKingRank = WhiteMoved ? board.WhiteKingRank : board.BlackKingRank;
    if (ownKingFile >= 0 && KingDistance(ownKingFile, ownKingRank, file, rank) == 1) return false;
    if (board.Fields[attackers[0] & 63] == (WhiteMoved ? BKING : WKING)) {
        // Against a king even a pinned figure defends.
        return WhiteMoved ? !FindWhiteAttackerOfFieldExceptKingMarkPinned(board, file, rank, &defender)
                          : !FindBlackAttackerOfFieldExceptKingMarkPinned(board, file, rank, &defender);
    }
    return !defended;
}

template <typename Qualifies>
bool AnyFreeSliderAlong(const TChessboard& board, int file, int rank, const TStep* rays, int rayCount, Qualifies qualifies)
{
    const int target = MakeSquare(file, rank);
    for (int i = 0; i < rayCount; ++i) {
        // The walk goes outwards from the target, so the first figure met decides the ray: one
        // that does not qualify or is pinned hides whatever stands behind it, and the next ray is
        // tried.
        for (int x = file + rays[i].File, y = rank + rays[i].Rank; IsOnBoard(x, y); x += rays[i].File, y += rays[i].Rank) {
            const u8 code = board.Fields[MakeSquare(x, y)];
            if (code == EMPTY) continue;
            if (qualifies(code) && !IsPinnedForCapture(board, false, MakeSquare(x, y), target)) return true;
            break;
        }
    }
    return false;
}

} // namespace

bool StaticExchangeOfLastMove(const TChessboard& board) { return WinsMovedFigure<true>(board); }

bool StaticExchangeOfLastBlackMove(const TChessboard& board) { return WinsMovedFigure<false>(board); }

bool IsFieldAttackedByFreeBlackKnight(const TChessboard& board, int file, int rank)
{
    if (board.BlackKnights == 0) return false;
    const int target = MakeSquare(file, rank);
    for (int i = 0; i < KnightJumps.Count[target]; ++i) {
        // No board test follows, so the jump table must hold only offsets that stay on the board
        // from this square.
        const int sq = target + KnightJumps.Offsets[target][i];
        if (board.Fields[sq] == BKNIGHT && !IsPinnedForCapture(board, false, sq, target)) return true;
    }
    return false;
}

bool IsFieldAttackedByFreeBlackBishop(const TChessboard& board, int file, int rank)
{
    return board.BlackBishops != 0 &&
           AnyFreeSliderAlong(board, file, rank, BlackDiagonalRays, 4, [](u8 code) { return code == BBISHOP; });
}

bool IsFieldAttackedByFreeBlackRook(const TChessboard& board, int file, int rank)
{
    return board.BlackRooks != 0 && AnyFreeSliderAlong(board, file, rank, StraightRays, 4, [](u8 code) { return code == BROOK; });
}

bool IsFieldAttackedByFreeBlackQueen(const TChessboard& board, int file, int rank)
{
    return board.BlackQueens != 0 && AnyFreeSliderAlong(board, file, rank, AllDirections, 8, [](u8 code) { return code == BQUEEN; });
}
