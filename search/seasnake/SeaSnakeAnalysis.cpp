#include "search/seasnake/SeaSnakeAnalysis.h"

#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/figuretraps/FigureTrapTests.h"
#include "search/probes/WhiteMoveListThreats.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/kingwalks/WhiteKingWalks.h"

namespace {

// Step 2: a pattern needs Black to have something to move besides the pendulum, or a king shut in.
bool PassesGate(TChessboard& board)
{
    // The mobile officers are counted by CountMobileBlackPiecesUpToTwo: the gate's own name for the count
    // (CountMobileBlackOfficersUpToTwo) is described nowhere, and the census of the black pieces (no king, no
    // pawns) with any legal move, capped at 2, is the count it names.
    if (CanAnyBlackPawnMove(board) || CountMobileBlackPiecesUpToTwo(board) >= 2) return true;
    if (IsBlackKingWalledByWhitePawns(board)) return true;
    const int king = board.BlackKingSquare();
    board.Fields[king] = EMPTY;
    const bool noFlight = CountBlackKingFreeFields(board) == 0;
    board.Fields[king] = BKING;
    if (!noFlight) return false;
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == BROOK && IsBlackFigurePinnedImmobile(board, SquareFile(sq), SquareRank(sq))) return true;
    return false;
}

// The figure's legal moves off its two fields.
int CountSeaSnakeFigureExits(TChessboard& board, const TSeaSnakeRecord& record, int field)
{
    TMove moves[32];
    const u8 n = GenerateBlackFigureMoves(board, field, moves);
    int exits = 0;
    for (int i = 0; i < n; ++i) {
        if (moves[i].To == record.PendulumField2 || moves[i].To == record.PendulumField1) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (child.MakeBlackMove(&m, false) != 0) ++exits;
    }
    return exits;
}

void CollectBlackPawnsBesideTrappedBishops(const TChessboard& board, TFieldList<23>& pawns)
{
    pawns.Clear();
    for (int sq = 0; sq < 64; ++sq) {
        if (board.Fields[sq] != BPAWN) continue;
        for (int df : {-1, 1})
            for (int dr : {-1, 1}) {
                const int f = SquareFile(sq) + df, r = SquareRank(sq) + dr;
                if (!IsOnBoard(f, r) || board.Fields[MakeSquare(f, r)] != BBISHOP) continue;
                bool trapped = true;
                for (int ef : {-1, 1})
                    for (int er : {-1, 1}) {
                        const int nf = f + ef, nr = r + er;
                        if (IsOnBoard(nf, nr) && !IsBlackFigure(board.Fields[MakeSquare(nf, nr)])) trapped = false;
                    }
                if (trapped) pawns.AddUnique((u8)sq);
            }
    }
}

// Step 10: the squares a pendulum bishop may stand on, grown diagonally from its two fields; `figureField`
// is the bishop's square, 255 when it was not found.
void FillBishopRegion(TChessboard& board, TSeaSnakeRecord& r, int figureField)
{
    TFieldList<23> region{};
    bool files[8] = {}, ranks[8] = {};
    int fileCount = 0, rankCount = 0;
    auto join = [&](int sq) {
        if (region.Contains((u8)sq)) return;
        region.AddUnique((u8)sq);
        if (!files[SquareFile(sq)]) files[SquareFile(sq)] = true, ++fileCount;
        if (!ranks[SquareRank(sq)]) ranks[SquareRank(sq)] = true, ++rankCount;
    };
    join(r.PendulumField2);
    if (r.PendulumField1 < 64) join(r.PendulumField1);
    bool visited[64] = {};
    for (int i = 0; i < region.Count; ++i) {
        const int q = region.Fields[i];
        for (int df : {-1, 1})
            for (int dr : {-1, 1}) {
                const int f = SquareFile(q) + df, rk = SquareRank(q) + dr;
                if (!IsOnBoard(f, rk)) continue;
                const int n = MakeSquare(f, rk);
                if (visited[n] || IsBlackFigure(board.Fields[n]) || IsFieldAttackedByFreeWhitePawn(board, f, rk)) continue;
                // The figure is lifted from its square for the attack test; when it stands nowhere near its
                // fields (no square) there is nothing to lift, and the board is asked as it stands (a lift
                // from no square would write past the board's squares).
                if (r.SeaSnakeTurnBackField < 64 && KingDistance(n, r.SeaSnakeTurnBackField) <= 1 &&
                    !(figureField < 64 ? board.IsFieldAttackedByBlackWithoutFigure(f, rk, figureField) : board.IsFieldAttackedByBlack(f, rk)))
                    continue;
                join(n);
                if (fileCount > 2 && rankCount > 2) {
                    r.BishopRegionLarge = 0;
                    return;
                }
            }
        visited[q] = true;
    }
    r.BishopRegionCount = region.Count;
    std::memcpy(r.BishopRegionFields, region.Fields, region.Count);
    r.BishopRegionLarge = region.Count > 3 ? 1 : 0;
}

u8 FigureFieldOfRecord(const TChessboard& board, const TSeaSnakeRecord& r)
{
    if (r.PendulumField2 < 64 && board.Fields[r.PendulumField2] == r.PendulumFigure) return r.PendulumField2;
    if (r.PendulumField1 < 64 && board.Fields[r.PendulumField1] == r.PendulumFigure) return r.PendulumField1;
    return FindAdjacentFigureOfRecord(board, r);
}

} // namespace

void FindSeaSnakePattern(TChessboard& board, TSeaSnakeFinding& finding, bool store)
{
    TSeaSnakeRecord& record = finding.Record;
    record = EmptySeaSnakeRecord();
    finding.Rejected = false;
    if (board.PliesLeft < 15 || board.WhiteKingChecker >= 0 || !board.PlyStack) return;
    if (!PassesGate(board)) return;
    // Step 3: with the kings close, the analysis looks at the white king on its safe junction field.
    TChessboard analysed = board;
    bool kingMoved = false;
    if (board.IsWhiteToMove() && KingDistance(board.WhiteKingSquare(), board.BlackKingSquare()) <= 2) {
        const u8 j = FindSafeJunctionFieldForWhiteKing(board);
        // Only onto an empty field: a king put on a figure's field would take that figure off the analysed
        // board, and the analysis would judge a position with a man fewer.
        if (j < 64 && analysed.Fields[j] == EMPTY) {
            analysed.Fields[analysed.WhiteKingSquare()] = EMPTY;
            analysed.Fields[j] = WKING;
            analysed.WhiteKingFile = (i8)SquareFile(j);
            analysed.WhiteKingRank = (i8)SquareRank(j);
            kingMoved = true;
        }
    }
    finding.Lists = TFigureTrapLists{};
    if (!kingMoved || !IsFieldAttackedByWhite(analysed, analysed.BlackKingFile, analysed.BlackKingRank))
        FillFigureTrapAnalysisRecord(analysed, record, 9, finding.Lists);
    record.FigureHasExits = record.BishopRegionLarge = 0;
    record.BishopRegionCount = 0;
    // The figure's fields are judged with the white king where the trap analysis had it.
    if (record.PendulumField2 < 64) record.PendulumFigure = analysed.Fields[record.PendulumField2];
    if (record.PendulumField1 < 64 && IsWhiteFigure(analysed.Fields[record.PendulumField1])) {
        record.PendulumField2 = record.PendulumField1 = NoSquare;
    } else if (record.PendulumField2 < 64 && IsBlackStalematedWithoutFigure(analysed, record.PendulumField2)) {
        record.PendulumField2 = record.PendulumField1 = NoSquare;
    }
    if (!record.HasPattern()) return;
    TCandidateFieldSet set;
    set.Guards = &finding.Lists.C;
    set.PawnGuards = &finding.Lists.F;
    CollectHeldFigureTargets(board, record, set.Targets);
    const bool fits = AnalyseCandidateFieldSet(board, record, set);
    finding.Relocations = std::move(set.Relocations);
    if (!fits) {
        record.PendulumField2 = NoSquare;
        return;
    }
    finding.FigureMap = std::move(set.FigureMap);
    if (record.PinnedRookField == NoSquare) {
        finding.Area = PrepareSeaSnakeIslandPath(board, record, finding.Lists.A, finding.Exits, store);
        // A stop or skip meanwhile proves nothing: no pattern, not rejected either. Carried on as if nothing
        // had happened, a stop in the approach-field search (which then answers none) would turn the record
        // into a rejected one and the rejection would be marked, and a stop in the island search would leave
        // a record whose island was never finished, handed on as a pattern with that island stored: either
        // way an interrupted analysis would be kept as a finished one. The island path walks can run long;
        // without this poll a stop would also wait for the rest of the analysis and the choice after it,
        // past the 100 ms in which it has to land.
        if (ShouldLeaveProbe(board)) {
            record = EmptySeaSnakeRecord();
            return;
        }
    } else {
        // The relocation path builds no path area of its own. The ply stack's area is not the one to keep
        // here: it holds what an earlier analysis left there (of another position, or of another problem on
        // this thread), and its island would be stored, final, as this position's when the finding is
        // handed over. The finding's area stays the fresh one instead, every square closed.
        const size_t n = finding.Relocations.size();
        record.SeaSnakeApproachField = n >= 2 ? finding.Relocations[n - 2][0] : NoSquare;
    }
    if (record.HasPattern()) {
        CollectBlackPawnsBesideTrappedBishops(board, finding.TrappedBishopPawns);
        const u8 figure = FigureFieldOfRecord(board, record);
        if (figure < 64) record.FigureHasExits = CountSeaSnakeFigureExits(board, record, figure) > 0 ? 1 : 0;
        record.BlackKingWalled = IsBlackKingWalledByWhitePawns(board) ? 1 : 0;
        if (record.PendulumFigure == BBISHOP && !record.FigureHasExits) FillBishopRegion(board, record, figure);
    }
    finding.Rejected = !record.HasPattern();
}

void CommitSeaSnakePattern(TChessboard& board, const TSeaSnakeFinding& finding)
{
    if (!board.PlyStack) return;
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    // Only ever set here: a finding with a pattern leaves the mark of an earlier rejection in place.
    if (finding.Rejected) d.bSeaSnakeRejected = 1;
    if (!finding.HasPattern()) return;
    const TFigureTrapLists& l = finding.Lists;
    // The trap analysis's lists: the figures held by its deeper search, the fields it took as reached, the
    // white pawns its pawn tests leaned on (the pawns that may capture), the white attackers it noted.
    std::memcpy(d.SeaSnakeSafeFields.Fields, l.B.Fields, l.B.Count);
    d.SeaSnakeSafeFields.Count = l.B.Count;
    std::memcpy(d.SeaSnakeFieldsA.Fields, l.A.Fields, l.A.Count);
    d.SeaSnakeFieldsA.Count = l.A.Count;
    std::memcpy(d.SeaSnakeFieldsB.Fields, l.F.Fields, l.F.Count);
    d.SeaSnakeFieldsB.Count = l.F.Count;
    std::memcpy(d.SeaSnakeFieldsC.Fields, l.C.Fields, l.C.Count);
    d.SeaSnakeFieldsC.Count = l.C.Count;
    d.SeaSnakeOnlyAfterCount = (i8)l.Out;
    // The pawns that may capture, as squares at the search root (the analysis runs on the root): the white
    // figures the sea-snake analysis lists, which the solve driver's free-pawn test reads.
    std::memcpy(d.SeaSnakeWhiteFigureFields, l.F.Fields, l.F.Count);
    d.SeaSnakeWhiteFigureCount = l.F.Count;
    static_assert(sizeof(d.SeaSnakePathArea) == sizeof(TIslandPathRecord));
    std::memcpy(d.SeaSnakePathArea, &finding.Area, sizeof(d.SeaSnakePathArea));
    std::memcpy(d.SeaSnakeTrappedBishopPawns.Fields, finding.TrappedBishopPawns.Fields, finding.TrappedBishopPawns.Count);
    d.SeaSnakeTrappedBishopPawns.Count = finding.TrappedBishopPawns.Count;
    if (board.Problem) board.Problem->SeaSnakeFigureMap = finding.FigureMap;
    // The relocation steps are not kept here: the choice's analysis works on a vector of its own that is
    // released when the choice ends; only the look-ahead's accepted move puts its steps in the ply stack.
    const TSeaSnakeRecord& r = finding.Record;
    GetWhiteKingIslandRecord(board, finding.Area.WalkGrid, r.PendulumField2, r.PendulumField1, r.SeaSnakeApproachField, finding.Exits);
}

TSeaSnakeRecord AnalyseSeaSnake(TChessboard& board, TSeaSnakeRecord& record, u8* pathArea,
                                std::vector<TSeaSnakeRelocationEntry>& relocations)
{
    TSeaSnakeFinding finding;
    finding.Relocations = relocations;
    FindSeaSnakePattern(board, finding, true);
    CommitSeaSnakePattern(board, finding);
    record = finding.Record;
    relocations = finding.Relocations;
    if (pathArea && finding.HasPattern()) std::memcpy(pathArea, &finding.Area, sizeof(TIslandPathRecord));
    return record;
}
