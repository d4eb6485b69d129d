#include "search/seasnake/CandidateFieldSet.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardmeasures/BoardScans.h"
#include "search/boardtests/BlockedWhiteFigures.h"
#include "search/kingwalks/KingPathSearch.h"

namespace {

bool IsHeldBlackFigure(const TChessboard& board, const TSeaSnakeRecord& record, int sq)
{
    const u8 code = board.Fields[sq];
    if (!IsBlackFigure(code) || code == BKING || code == BPAWN) return false;
    return sq != record.PendulumField2 && sq != record.PendulumField1;
}

bool IsFieldAttackedByWhiteAt(const TChessboard& board, int sq) { return IsFieldAttackedByWhite(board, SquareFile(sq), SquareRank(sq)); }

// The black figure on `from` could step to `to`: its geometry allows it, nothing of Black stands there
// and no pin holds it.
bool CanBlackFigureGo(const TChessboard& board, int from, int to)
{
    return !IsBlackFigure(board.Fields[to]) && CanFigureReachField(board, to, from) && !IsPinnedForCapture(board, false, from, to);
}

// The figure's square at the search root, which keys the problem's figure map.
u8 RootSquareOf(const TChessboard& board, u8 sq)
{
    for (const TChessboard* b = &board; b->Parent; b = b->Parent) {
        const TMove& m = b->LastMove;
        if (m.To == sq) sq = m.From;
    }
    return sq;
}

// A knight near the black king takes part in the mating net rather than in the march: it is not
// classified, unless it stands exactly three files and three ranks away.
bool IsKnightLeftOut(const TChessboard& board, int sq)
{
    if (board.Fields[sq] != WKNIGHT) return false;
    const int df = std::abs(SquareFile(sq) - board.BlackKingFile), dr = std::abs(SquareRank(sq) - board.BlackKingRank);
    return std::max(df, dr) <= 3 && !(df == 3 && dr == 3);
}

bool HasBlackPawnStraightAbove(const TChessboard& board, int sq)
{
    return SquareRank(sq) < 7 && board.Fields[sq + 8] == BPAWN;
}

// The walk grid of CanKingReachFigureWithoutPinnedRook: 1 where the white king may step, 0 elsewhere. A
// square holding a white unit (the king's own square too) is never open. With the figure's other field
// given, the figure is lifted: a square no black unit then attacks is open, which opens the squares only the
// swinging figure holds.
// A square the figure reaches from its field but no longer from the other one is not opened besides. With
// the figure lifted, such a square that no other black unit attacks is open already; opening it whatever
// else attacks it would let the king walk through check: over squares another black unit holds, the pinned
// rook's own line among them (in 1b5k/5Prp/7P/8/8/3R3K/1B6/n3N3 the bishop's b8-h2 diagonal crosses the
// g-file at g3, so the king would walk h3-g3-f4-e5-d6-c7-b8 with the rook on g7 attacking g3). The rook
// would then never be found to close the way and the pattern, played by legal king moves, would be lost.
void FillKingSafeMap(const TChessboard& board, int figure, int other, u8* grid)
{
    TChessboard lifted = board;
    if (other != 0) lifted.Fields[figure] = EMPTY;
    for (int sq = 0; sq < 64; ++sq) {
        grid[sq] = 0;
        if (IsWhiteFigure(board.Fields[sq])) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        u8 attacker = 0;
        if (other == 0) grid[sq] = board.IsFieldAttackedByBlack(f, r) ? 0 : 1;
        else grid[sq] = FindBlackAttackerOfFieldMarkPinned(lifted, f, r, &attacker) ? 0 : 1;
    }
}

bool KingWalksToFigure(const TChessboard& board, int figure, const u8* grid, u8* walk)
{
    const u8 n = FindKingPath(board, (u8)board.WhiteKingFile, (u8)board.WhiteKingRank, (u8)SquareFile(figure), (u8)SquareRank(figure),
                              grid, walk, 0, nullptr, NoKingWalk);
    return n != NoKingWalk && n > 0;
}

u8 FigureFieldOf(const TChessboard& board, const TSeaSnakeRecord& r)
{
    if (r.PendulumField2 < 64 && board.Fields[r.PendulumField2] == r.PendulumFigure) return r.PendulumField2;
    if (r.PendulumField1 < 64 && board.Fields[r.PendulumField1] == r.PendulumFigure) return r.PendulumField1;
    return FindAdjacentFigureOfRecord(board, r);
}

} // namespace

void CollectHeldFigureTargets(const TChessboard& board, const TSeaSnakeRecord& record, TFieldList<23>& targets)
{
    targets.Clear();
    for (int b = 0; b < 64; ++b) {
        if (!IsHeldBlackFigure(board, record, b)) continue;
        TMove moves[32];
        const u8 n = GenerateBlackFigureMoves(board, b, moves);
        for (int i = 0; i < n; ++i)
            if (!targets.AddUnique(moves[i].To)) return;
    }
}

bool MapFigureRoutesToFields(TChessboard& board, int field, const TFieldList<23>& targets, std::vector<TSeaSnakeFigureDuty>& duties)
{
    duties.clear();
    std::vector<u8> from;
    {
        TRemovedFigure lifted(&board, (u8)field);
        for (int b = 0; b < 64; ++b) {
            const u8 code = board.Fields[b];
            if (!IsBlackFigure(code) || code == BKING || code == BPAWN) continue;
            TSeaSnakeFigureDuty duty{RootSquareOf(board, (u8)b), {}};
            for (int i = 0; i < targets.Count; ++i) {
                const u8 t = targets.Fields[i];
                // Its own square is its protector's to guard, not its own.
                if (t == field || !CanBlackFigureGo(board, b, t) || IsFieldAttackedByWhiteAt(board, t)) continue;
                duty.Fields.AddUnique(t);
            }
            if (duty.Fields.Count) {
                duties.push_back(duty);
                from.push_back((u8)b);
            }
        }
    }
    // Without duties the figure is free to go wherever the plan needs it.
    if (duties.empty()) return true;
    // With duties it fits the plan when some move of it keeps them all: the plan may need it to move.
    TMove moves[32];
    const u8 n = board.GenerateWhiteFigureMoves(field, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        bool kept = true;
        for (size_t d = 0; d < duties.size() && kept; ++d)
            for (int j = 0; j < duties[d].Fields.Count && kept; ++j) {
                const u8 t = duties[d].Fields.Fields[j];
                if (child.Fields[from[d]] == board.Fields[from[d]] && CanBlackFigureGo(child, from[d], t) && !IsFieldAttackedByWhiteAt(child, t))
                    kept = false;
            }
        if (kept) return true;
    }
    return false;
}

bool CanWhitePawnStillMove(const TChessboard& board, int field, u8& beside)
{
    beside = 0;
    const int f = SquareFile(field), r = SquareRank(field);
    if (r < 7) {
        for (int df : {-1, 1})
            if (IsOnBoard(f + df, r + 1) && IsBlackFigure(board.Fields[MakeSquare(f + df, r + 1)])) return true;
        for (int df : {-1, 1}) {
            const int tf = f + df;
            if (!IsOnBoard(tf, r + 1) || KingDistance(MakeSquare(tf, r + 1), board.BlackKingSquare()) != 1) continue;
            // Another white figure than the pawn itself must be able to take there, so the pawn is lifted
            // first. Asked with the pawn on the board the test could never fail: the pawn itself takes on the
            // square diagonally in front of it, so the flag would never be set and a pawn held beside the
            // black king would always count as able to move.
            TChessboard without = board;
            without.PutFigure(field, EMPTY);
            u8 attacker = 0;
            if (!FindWhiteAttackerOfFieldExceptKingMarkPinned(without, tf, r + 1, &attacker)) {
                beside = 1;
                return false;
            }
        }
    }
    if (r > 6) return true;
    for (int up = r + 1; up < 8; ++up)
        if (board.Fields[MakeSquare(f, up)] == BPAWN) return false;
    return true;
}

bool CanKingReachFigureWithoutPinnedRook(const TChessboard& board, int rook, int figure, int other)
{
    u8 grid[64], walk[64];
    FillKingSafeMap(board, figure, other, grid);
    if (KingWalksToFigure(board, figure, grid, walk)) return false;
    TChessboard without = board;
    without.Fields[rook] = EMPTY;
    FillKingSafeMap(without, figure, other, grid);
    return KingWalksToFigure(without, figure, grid, walk);
}

u8 FindPinnedRookBlockingKingPath(TChessboard& board, const TSeaSnakeRecord& record)
{
    if (record.PendulumField2 >= 64 || record.PendulumField1 >= 64 || board.BlackRooks == 0) return 0;
    const int king = board.BlackKingSquare();
    board.Fields[king] = EMPTY;
    const bool flight = CountBlackKingFreeFields(board) > 0;
    board.Fields[king] = BKING;
    if (flight) return 0;
    const u8 figure = FigureFieldOf(board, record);
    if (figure >= 64) return 0;
    const u8 other = figure == record.PendulumField2 ? record.PendulumField1 : record.PendulumField2;
    for (int sq = 0; sq < 64; ++sq) {
        if (board.Fields[sq] != BROOK || !IsBlackFigurePinnedImmobile(board, SquareFile(sq), SquareRank(sq))) continue;
        const int df = (SquareFile(sq) > board.BlackKingFile) - (SquareFile(sq) < board.BlackKingFile);
        const int dr = (SquareRank(sq) > board.BlackKingRank) - (SquareRank(sq) < board.BlackKingRank);
        const u8 t = FindWhiteBishopOrQueenAlongRay(board.Fields, SquareFile(sq), SquareRank(sq), df, dr);
        if (t >= 64) continue;
        const bool guarded = KingDistance(t, king) > 1 || IsFieldAttackedByWhiteAt(board, t);
        u8 taker = 0;
        if (!guarded || board.FindBlackAttackerOfFieldExceptKing(SquareFile(t), SquareRank(t), &taker)) continue;
        if (CanKingReachFigureWithoutPinnedRook(board, sq, figure, other)) return (u8)sq;
    }
    return 0;
}

bool SearchFigureRelocation(TChessboard& board, int field, int rook, const TSeaSnakeRecord& record,
                            std::vector<TSeaSnakeRelocationEntry>& relocations)
{
    const u8 figure = FigureFieldOf(board, record);
    if (figure >= 64) return false;
    const u8 other = figure == record.PendulumField2 ? record.PendulumField1 : record.PendulumField2;
    // A figure that moves with Black to move waits for a black pass first.
    TChessboard* start = &board;
    if (!board.IsWhiteToMove()) {
        TChessboard& passed = CopyIntoChildSlot(board);
        if (!passed.MakeBlackPassMoveInPlace()) return false;
        start = &passed;
    }
    TMove moves[32];
    const u8 n = start->GenerateWhiteFigureMoves(field, moves);
    // Staying on its field first: a figure that only has to wait costs no move.
    for (int i = -1; i < n; ++i) {
        TChessboard trial = *start;
        if (i >= 0) {
            TChessboard& child = CopyIntoChildSlot(*start);
            TMove m = moves[i];
            if (!child.MakeWhiteMove(&m) || child.BlackKingChecker >= 0) continue;
            trial = child;
            if (trial.IsFieldAttackedByBlack(trial.WhiteKingFile, trial.WhiteKingRank)) continue;
            u8 taker = 0;
            if (FindBlackAttackerOfFieldMarkPinned(trial, SquareFile(m.To), SquareRank(m.To), &taker) && !IsFieldAttackedByWhiteAt(trial, m.To))
                continue;
        }
        if (trial.Fields[rook] != BROOK || !CanKingReachFigureWithoutPinnedRook(trial, rook, figure, other)) continue;
        u8 grid[64], walk[64];
        trial.Fields[rook] = EMPTY;
        FillKingSafeMap(trial, figure, other, grid);
        const u8 steps = FindKingPath(trial, (u8)trial.WhiteKingFile, (u8)trial.WhiteKingRank, (u8)SquareFile(figure), (u8)SquareRank(figure),
                                      grid, walk, 0, nullptr, NoKingWalk);
        if (steps == NoKingWalk || steps == 0) continue;
        const u8 placed = i >= 0 ? moves[i].To : (u8)field;
        for (int s = 0; s < steps; ++s) {
            TSeaSnakeRelocationEntry e{};
            e[0] = walk[s];
            e[1] = placed;
            e[24] = 1;
            relocations.push_back(e);
        }
        return true;
    }
    return false;
}

bool AnalyseCandidateFieldSet(TChessboard& board, TSeaSnakeRecord& record, TCandidateFieldSet& set)
{
    const u8 rook = FindPinnedRookBlockingKingPath(board, record);
    set.Relocations.clear();
    set.StuckPawns.Clear();
    set.FigureMap.clear();
    // Built apart and copied out only when every figure has been mapped: a failed analysis leaves the caller's
    // map empty, where half a map would steer the sea snake's first moves.
    TSeaSnakeFigureMap map;
    int relocated = 0;
    u8 last = NoSquare;
    const auto listed = [&](u8 sq) { return (set.Guards && set.Guards->Contains(sq)) || (set.PawnGuards && set.PawnGuards->Contains(sq)); };
    for (int s = 0; s < 64; ++s) {
        const u8 code = board.Fields[s];
        if (!IsWhiteFigure(code) || code == WKING) continue;
        if (HasBlackPawnStraightAbove(board, s) || listed((u8)s) || IsKnightLeftOut(board, s)) continue;
        if (IsWhiteFigureBlockedByOwnFigures(board, s)) continue;
        std::vector<TSeaSnakeFigureDuty> duties;
        if (code == WPAWN) {
            u8 beside = 0;
            if (!CanWhitePawnStillMove(board, s, beside)) {
                if (!beside) set.StuckPawns.AddUnique((u8)s);
                continue;
            }
            if (!MapFigureRoutesToFields(board, s, set.Targets, duties)) return false;
        } else if (!MapFigureRoutesToFields(board, s, set.Targets, duties)) {
            if (rook == 0 || !SearchFigureRelocation(board, s, rook, record, set.Relocations)) return false;
            ++relocated;
            last = (u8)s;
        }
        // Keyed by the figure's square at the search root, not by s: the sea-snake generator reads the map
        // below the root (AppendFigureMapMoves) and traces each entry's figure from the root square to where
        // it stands now; a key of the square it has below the root would be traced to the wrong figure.
        if (!duties.empty()) map[RootSquareOf(board, (u8)s)] = std::move(duties);
    }
    set.FigureMap = std::move(map);
    if (relocated == 0) set.Relocations.clear();
    if (relocated > 1) {
        set.Relocations.clear();
        return false;
    }
    if (relocated == 1) {
        record.PinnedRookField = rook;
        record.RelocationFigureField = last;
    }
    return true;
}
