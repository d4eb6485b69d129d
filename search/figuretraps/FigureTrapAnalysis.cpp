#include "search/figuretraps/FigureTrapAnalysis.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/figuretraps/BishopTrapTests.h"
#include "search/figuretraps/FigureTrapTests.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/shortsearches/RookTraps.h"
#include "search/boardtests/TrapAnalysis.h"
#include "search/figuretraps/TrapSearch.h"

namespace {

// The deeper search: every move of the black figure on `field` is refuted; the refuting white units go
// on A, the mate fields on D and G, and the out word keeps the deepest refutation.
// The deeper test of a figure: the trap search, which looks at the figure's moves and White's answers to
// the depth of its own levels. It takes no depth: the depth (9) this rule gives the search names nothing the
// search could do with it, and a depth read into it would be a rule made up here.
bool IsHeldBySearch(TChessboard& b, int field, TFigureTrapLists& lists)
{
    u8 level = (u8)lists.Out;
    const bool held = IsBlackFigureTrappedBySearch(b, field, lists.A, lists.D, lists.G, &level);
    if (level > lists.Out) lists.Out = level;
    return held;
}

// B only ever holds black figures, so it fits the shorter list the rook tests take.
TFieldList<23> HeldFigureFields(const TFieldList<64>& held)
{
    TFieldList<23> out;
    for (int i = 0; i < held.Count; ++i) out.AddUnique(held.Fields[i]);
    return out;
}

void InitialiseRecord(TSeaSnakeRecord& r)
{
    r.PendulumField2 = r.PendulumField1 = r.SeaSnakeApproachField = r.SeaSnakeTurnBackField = r.PendulumFigure = NoSquare;
    r.FigureHasExits = r.BishopRegionLarge = 0;
    r.BishopRegionCount = 0;
    r.PinnedRookField = r.RelocationFigureField = NoSquare;
    r.BlackKingWalled = 0;
}

void RemoveField(TFieldList<23>& list, u8 field)
{
    for (int i = 0; i < list.Count; ++i)
        if (list.Fields[i] == field) {
            for (int j = i + 1; j < list.Count; ++j) list.Fields[j - 1] = list.Fields[j];
            --list.Count;
            return;
        }
}

// With the white king's field put on A for the call (when the figure stands more than one step from the
// white king and the field is not there yet), runs `test` once more.
template <typename TTest>
void RetryWithWhiteKingReached(const TChessboard& b, int field, TFigureTrapLists& lists, TTest test)
{
    const u8 king = b.WhiteKingSquare();
    if (KingDistance(field, king) <= 1 || lists.A.Contains(king)) return;
    lists.A.AddUnique(king);
    test();
    RemoveField(lists.A, king);
}

} // namespace

TSeaSnakeRecord& FillFigureTrapAnalysisRecord(TChessboard& b, TSeaSnakeRecord& record, u8, TFigureTrapLists& lists)
{
    InitialiseRecord(record);
    TSearchStateData* state = b.PlyStack ? &b.PlyStack->SearchState.Data : nullptr;
    // Once the root record is kept, the analysis collects the figures that are no longer held.
    const bool collecting = state && state->bSeaSnakeRecordKept;
    if (collecting) {
        record = state->SeaSnakeRecord;
    } else if (BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank) && !IsBlackKingWalledByWhitePawns(b)) {
        return record;
    }
    for (int sq = 0; sq < 64; ++sq) {
        const u8 type = FigureType(b.Fields[sq]);
        if (IsBlackFigure(b.Fields[sq]) && (type == FT_BISHOP || type == FT_ROOK || type == FT_QUEEN || type == FT_KNIGHT) &&
            IsHeldBySearch(b, sq, lists))
            lists.B.AddUnique((u8)sq);
    }
    auto heldBySearch = [&](int sq) { return IsHeldBySearch(b, sq, lists); };
    for (int pass = 0; pass < 2; ++pass)
        for (int sq = 0; sq < 64; ++sq) {
            const u8 code = b.Fields[sq];
            if (!IsBlackFigure(code) || code == BKING || lists.B.Contains((u8)sq) || ((code == BBISHOP) != (pass == 1))) continue;
            const int f = SquareFile(sq), r = SquareRank(sq);
            // A figure that is not held: the record fails in the first mode, the figure is listed free in
            // collecting mode.
            bool failed = false;
            // The figure named in the kept record is never listed free, by whichever rule it would be listed:
            // the free list tells the search and the relaxation which figures have escaped the pattern, and
            // the pattern's own pendulum figure listed there would read as the pattern broken while it holds.
            auto addFree = [&] {
                if (!(collecting && (sq == record.PendulumField2 || sq == record.PendulumField1))) lists.E.AddUnique((u8)sq);
            };
            auto fail = [&] {
                failed = true;
                if (!collecting) record.PendulumField2 = NoSquare;
                else addFree();
            };
            const u8 type = FigureType(code);
            TFieldList<23> x;
            x.AddUnique((u8)sq);
            bool exitMark = false;
            if (type == FT_PAWN) {
                if (!IsBlackPawnStuck(b, f, r, lists.A, lists.F)) {
                    if (collecting) {
                        addFree();
                    } else {
                        bool defendersReached = true;
                        u8 defenders[17];
                        const u8 n = b.ListBlackFiguresAttackingFieldExceptKing(f, r, defenders);
                        for (int i = 0; i < n; ++i) defendersReached = defendersReached && lists.A.Contains(defenders[i] & 63);
                        if (r < b.WhiteKingRank || std::abs(f - b.WhiteKingFile) > 1 || !defendersReached) fail();
                    }
                }
                if (failed && !collecting) return record;
                continue;
            }
            if (type == FT_KNIGHT) {
                static constexpr int Jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
                for (const auto& j : Jumps) {
                    const int jf = f + j[0], jr = r + j[1];
                    if (!IsOnBoard(jf, jr) || IsBlackFigure(b.Fields[MakeSquare(jf, jr)]) || IsFieldAttackedByFreeWhitePawn(b, jf, jr)) continue;
                    if (!heldBySearch(sq)) fail();
                    break;
                }
                if (failed && !collecting) return record;
                if (!AreAllKnightSquaresHeldByBlack(b, f, r, true)) addFree();
                continue;
            }
            if (type == FT_BISHOP) {
                const bool held = IsBlackBishopHeldOnBoard(b, sq, x, lists.A, lists.C, lists.D, lists.B);
                if ((!held || x.Count > 2) && !heldBySearch(sq)) fail();
                if (!failed && x.Count == 1)
                    RetryWithWhiteKingReached(b, sq, lists, [&] { IsBlackBishopHeldOnBoard(b, sq, x, lists.A, lists.C, lists.D, lists.B); });
            } else if (type == FT_QUEEN) {
                bool trapFailed = false;
                for (int df = -1; df <= 1 && !trapFailed; ++df)
                    for (int dr = -1; dr <= 1 && !trapFailed; ++dr) {
                        if ((!df && !dr) || !IsOnBoard(f + df, r + dr) || IsBlackFigure(b.Fields[MakeSquare(f + df, r + dr)])) continue;
                        trapFailed = !IsBlackQueenTrapped(b, f, r, x, lists.C);
                    }
                if ((trapFailed || x.Count > 2) && !heldBySearch(sq)) fail();
            } else if (type == FT_ROOK) {
                // For each free neighbour (rank first, then file) the box test is asked about the rook's own
                // field; only where it fails is the one-line test asked, with X and list A. Both failing send
                // the rook to the deeper test at once; the one-line test holding gives the rook its extra
                // exit, and the next neighbour is tried.
                x.AddUnique((u8)sq);
                bool free = false;
                static constexpr int Neighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& nb : Neighbours) {
                    const int nx = f + nb[0], ny = r + nb[1];
                    if (!IsOnBoard(nx, ny) || IsBlackFigure(b.Fields[MakeSquare(nx, ny)])) continue;
                    if (IsBlackRookBoxedIn(b, f, r, x, lists.A, lists.C, HeldFigureFields(lists.B))) continue;
                    if (!IsBlackRookConfinedToOneLine(b, f, r, x, lists.A)) {
                        free = true;
                        break;
                    }
                    exitMark = true;
                }
                const bool deeper = free || x.Count > (exitMark ? 3 : 2);
                if (deeper) {
                    if (!heldBySearch(sq)) fail();
                    if (!failed && x.Count == 1)
                        RetryWithWhiteKingReached(b, sq, lists, [&] { IsBlackRookHeldOnBoard(b, sq, x, lists.A, lists.C, lists.B); });
                }
            } else {
                continue;
            }
            // A failed figure is done: in the first mode the record is given up, in collecting mode the figure
            // is listed free and the analysis goes on with the next one. Its remaining rules ask only whether
            // it is held in place, which its failure has answered.
            if (failed) {
                if (!collecting) return record;
                continue;
            }
            if (x.Count == 2 && heldBySearch(sq)) x.Count = 1;
            if (x.Count == 1) {
                if (HasFigureEscapeStep(b, sq)) addFree();
                continue;
            }
            if (x.Count == 2 || exitMark) {
                if (!collecting) {
                    if (record.PendulumField2 != NoSquare) {
                        record.PendulumField2 = NoSquare;
                        return record;
                    }
                    record.PendulumField2 = (u8)sq;
                    record.PendulumField1 = x.Fields[1] == sq ? x.Fields[0] : x.Fields[1];
                } else {
                    addFree();
                }
            } else if (!collecting) {
                record.PendulumField2 = NoSquare;
                return record;
            } else {
                addFree();
            }
        }
    if (state) {
        // All the list's fields go over with its count, as the list stands.
        for (int i = 0; i < 23; ++i) state->SeaSnakeFreeFigureFields[i] = lists.E.Fields[i];
        state->SeaSnakeFreeFigureCount = lists.E.Count;
    }
    return record;
}
