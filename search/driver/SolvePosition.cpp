// The root analysis of one position before its passes: the heuristics of the root are reset and chosen,
// every root move is evaluated, and the root moves are returned in the order the passes try them.
//
// Every root move given stays in the returned list: moves filed under key -1 (refused by the evaluation, or
// not evaluated when a stop or skip cut the evaluation short) and moves that the generic preparation cuts go
// last, never away. The returned list is the one every pass searches, the last one (with no special
// heuristics, the exact pass) included: the driver keeps only the returned count of moves and generates no
// root list again. A move dropped here would be searched by no pass, so a key among the refused or cut moves
// would be lost unsearched, and the exact pass would not search every first move that nothing proved or
// refuted. The expected-order check still sees only the own-ordered moves, or the front moves and the
// prepared ones, as the list without the moves appended last.
#include "search/boardtests/SolveDriverServices.h"
#include "search/boardtests/GlobalRegisterCoverage.h"
#include "search/driver/RootMoveKeys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "core/BoardQueries.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/probes/HeuristicHooks.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/seasnake/SeaSnakeAnalysis.h"
#include "search/seasnake/SeaSnakeRootOrder.h"
#include "search/movepreparation/CandidateMoveEvaluator.h"
#include "search/boardfacts/KingZoneFieldTests.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/boardmeasures/EngineSupport.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/TablebaseShortcut.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseLookup.h"
#include "search/boardfacts/FirstMoveLineCounts.h"
#include "search/boardfacts/MaterialPatterns.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "search/quickermate/ProblemMoveRecords.h"
#include "search/boardmeasures/WhiteMoveIndications.h"
#include "search/figuretraps/BishopActivityTests.h"
#include "search/figuretraps/BlockedBlackFigures.h"
#include "search/boardtests/PawnDomination.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/boardmeasures/SectionSupport.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

// Marks of the promotion byte written by the evaluation: an answer count below 2, and a move that
// intercepts two black line pieces.
constexpr u8 LowAnswerMark = 0x80;
constexpr u8 InterceptMark = 0x40;
constexpr u8 PromotionFigureMask = 0x1F;

bool SameMove(const TMove& a, const TMove& b)
{
    return a.From == b.From && a.To == b.To && (a.Promotion & PromotionFigureMask) == (b.Promotion & PromotionFigureMask);
}

u32 PackedMove(const TMove& move)
{
    u32 packed = 0;
    std::memcpy(&packed, &move, sizeof packed);
    return packed;
}

int MenBesidesKings(const TChessboard& b)
{
    int men = 0;
    for (int i = 0; i < 10; ++i) men += b.FigureCounts()[i];
    return men;
}

int Officers(const TChessboard& b)
{
    return b.WhiteQueens + b.BlackQueens + b.WhiteRooks + b.BlackRooks + b.WhiteBishops + b.BlackBishops + b.WhiteKnights +
           b.BlackKnights;
}

// Material points of a side as the root analysis weighs them: pawns count 1 here.
u16 MaterialWithPawns(const TChessboard& b, bool white)
{
    return white ? (u16)(9 * b.WhiteQueens + 5 * b.WhiteRooks + 3 * (b.WhiteBishops + b.WhiteKnights) + b.WhitePawns)
                 : (u16)(9 * b.BlackQueens + 5 * b.BlackRooks + 3 * (b.BlackBishops + b.BlackKnights) + b.BlackPawns);
}

int KingDistance(const TChessboard& b)
{
    return std::max(std::abs(b.WhiteKingFile - b.BlackKingFile), std::abs(b.WhiteKingRank - b.BlackKingRank));
}

int SquareDistance(int a, int b)
{
    return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b)));
}

// Black units on the up to 8 fields next to the black king.
int BlackNeighbours(const TChessboard& b)
{
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = b.BlackKingFile + dx, y = b.BlackKingRank + dy;
            if ((dx || dy) && x >= 0 && x < 8 && y >= 0 && y < 8 && IsBlackFigure(b.Fields[MakeSquare(x, y)])) ++n;
        }
    return n;
}

// Free fields of the black king with the king lifted off the board.
int FreeFieldsKingLifted(TChessboard& b)
{
    const u8 square = b.BlackKingSquare();
    b.Fields[square] = EMPTY;
    const int n = CountBlackKingFreeFields(b);
    b.Fields[square] = BKING;
    return n;
}

// Figure values of the root evaluation (pawn 1, minor 3, rook 5, queen 9, king 10).
int FigureValue(u8 figure)
{
    const u8 type = FigureType(figure);
    return type < 17 ? FigureValueByType[type] : 0;
}

bool IsEdgeSquare(int sq) { return SquareFile(sq) == 0 || SquareFile(sq) == 7 || SquareRank(sq) == 0 || SquareRank(sq) == 7; }

// Sum over the 5x5 square around the black king of the black figures (king excepted) that attack each field.
int BlackDefenceAroundKing(const TChessboard& b)
{
    int d = 0;
    u8 list[16];
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const int x = b.BlackKingFile + dx, y = b.BlackKingRank + dy;
            if ((dx || dy) && x >= 0 && x < 8 && y >= 0 && y < 8) d += b.ListBlackFiguresAttackingFieldExceptKing(x, y, list);
        }
    return d;
}

// A white pawn on the 7th rank can promote at once without loss: by a push or a capture that no pin against
// the white king forbids and that neither the black king (on a field White does not guard) nor another black
// figure takes back; in check only by taking the checker. A second white pawn behind the capture field does
// not make up for a black guard here.
bool HasPawnReadyToPromote(const TChessboard& b)
{
    for (int p = 48; p < 56; ++p)
        if (b.Fields[p] == WPAWN && CanWhitePawnPromoteFrom(b, p, true, false)) return true;
    return false;
}

// The moves of `all` that `list` does not hold yet, appended to `list` in their given order, with the
// pruned sort key so that they sort last. Each given move ends up in the list exactly once.
// On a crowded board a rook or queen move that opens lines for the figure needs fewer answers, one that
// shuts it in more: the count moves by a third of the change in room, when the change is worth it.
int RateHeavyFigureRoom(const TChessboard& b, const TChessboard& child, const TMove& move, u8 figure, int n)
{
    int before = CountWhiteRookMovesFromField(b, move.From), after = CountWhiteRookMovesFromField(child, move.To);
    if (FigureType(figure) == FT_QUEEN) {
        before += CountBishopMovesFromFieldForWhite(b, move.From);
        after += CountBishopMovesFromFieldForWhite(child, move.To);
    }
    const i8 change = (i8)(after - before);
    if (change >= -2 && change <= 2) return n;
    return std::max(2, n + (before - after) / 3);
}

// The root probes, with the tablebase look-ups on: the precalculated data's coverage of the root is set (the
// choice reads it), and when no sub-register for the root was found, a cached answer for a root of few men
// cuts the root moves to those it rates as winning in time (no request is made here).
int ProbeRootAndCutMovesByTablebase(TChessboard& board, int count, TMove* moves)
{
    const int fileLevels = board.Problem ? board.Problem->FileLichessLevels : -1;
    if (!(EngineSettings.LichessLevels.load() > 0 || fileLevels > 0)) return count;
    const bool subregisterFound = ComputeGlobalRegisterCoverageFindingSubregister(board);
    if (subregisterFound || count == 0 || CountTablebaseMen(board) > 7) return count;
    const std::optional<TLiChessResult> answer = FindTablebaseCacheEntry(board);
    if (!answer) return count;
    TTablebaseMoveMap map;
    if (!BuildTablebaseMoveMap(&*answer, map, board)) return count;
    return FilterMovesByTablebaseMap(board, moves, count, map);
}

// Keeps the first entry of each move. The array that the own order leaves to the generic preparation after a
// long run of equal keys can hold a move twice (in its own-ordered place and in the tail the own order did
// not overwrite): a repeat would be searched twice and push a given move past the count the drivers keep.
// A repeat inside the proved prefix (the first `proved` moves) shortens the prefix.
void DropRepeatedMoves(std::vector<TMove>& list, i32& proved)
{
    std::vector<TMove> kept;
    i32 keptProved = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (std::any_of(kept.begin(), kept.end(), [&](const TMove& k) { return SameMove(k, list[i]); })) continue;
        if ((i32)i < proved) ++keptProved;
        kept.push_back(list[i]);
    }
    list.swap(kept);
    proved = keptProved;
}

void AppendMissingMoves(std::vector<TMove>& list, const std::vector<TMove>& all)
{
    for (const TMove& m : all) {
        const bool present = std::any_of(list.begin(), list.end(), [&](const TMove& x) { return SameMove(x, m); });
        if (present) continue;
        TMove kept = m;
        kept.Promotion &= PromotionFigureMask;
        kept.SortKey = PrunedSortKey;
        list.push_back(kept);
    }
}

// The thread's mark of a running root analysis, set for the time of one call and put back on every way out
// (a root analysis inside another one keeps the outer one's mark when it ends).
class TInsideSolvePositionScope {
public:
    explicit TInsideSolvePositionScope(TSearchStateData& s) : S(s), SavedInside(s.bInsideSolvePosition), SavedDepth(s.SolvePositionDepth)
    {
        S.bInsideSolvePosition = 1;
        ++S.SolvePositionDepth;
    }
    ~TInsideSolvePositionScope()
    {
        S.bInsideSolvePosition = SavedInside;
        S.SolvePositionDepth = SavedDepth;
    }
    TInsideSolvePositionScope(const TInsideSolvePositionScope&) = delete;
    TInsideSolvePositionScope& operator=(const TInsideSolvePositionScope&) = delete;

private:
    TSearchStateData& S;
    const u8 SavedInside;
    const u16 SavedDepth;
};

struct TRootAnalysis {
    TChessboard& B;
    TSearchStateData& S;
    std::vector<TMove> Given;  // the root moves as the caller gave them
    QuietMoveMap AnswerCounts;  // root moves by their adjusted answer count
    QuietMoveMap QuietMoves;
    // Root moves by the positions their evaluations reached (empty while no evaluation lists one).
    std::map<TPositionSquares, std::vector<TMove>> PositionMap;
    bool SeaSnakeFound = false;  // the root's own detection set SH_SEASNAKE after the choice
    const u16 Wm, Bm;            // material points of both sides, pawns included

    TRootAnalysis(TChessboard& board, u8 count, const TMove* moves)
        : B(board), S(board.PlyStack->SearchState.Data), Given(moves, moves + count), Wm(MaterialWithPawns(board, true)),
          Bm(MaterialWithPawns(board, false))
    {
    }

    // The problem's hints for the first moves order the root, except while a deepening search is active. A mate
    // probe's nesting does not count at the root: the hints order the moves of the problem's own root.
    bool UsableIndications(TIndications& indications) const { return !S.InDeepeningSearch && AreRootIndicationsUsable(B, indications); }

    void EvaluateRootMoves(std::vector<TMove>& marked);
    void EvaluateRootPass();
    bool UsesOwnOrder();
    bool TestBlockUsesOwnOrder(int freeFields);
    bool GateUsesOwnOrder();
    std::vector<TMove> OwnOrder(const std::vector<TMove>& recordMoves) const;
    bool IsSeaSnakeEntryMove(const TMove& m) const
    {
        if (!B.Problem) return false;
        const std::vector<TMove>& after = B.Problem->SeaSnakeOnlyAfterMoves;
        return std::any_of(after.begin(), after.end(), [&](const TMove& a) { return SameMove(a, m); });
    }
    void ApplySortIndications(std::vector<TMove>& list);
    std::vector<TMove> GenericPreparation(std::vector<TMove> marked, i32& outValue);
};

void TRootAnalysis::EvaluateRootMoves(std::vector<TMove>& marked)
{
    const bool promotionReady = HasPawnReadyToPromote(B);
    const bool deep = B.PliesLeft < 19 && !promotionReady;
    const int d = BlackDefenceAroundKing(B);
    const int a0 = CountWhiteAttacksNearBlackKing(B);
    // With many white figures in the problem a risked figure weighs nothing in the order.
    const int whiteFigures = StartFigureCount(B, true);
    const bool manyWhiteFigures = whiteFigures >= 7 || (whiteFigures == 6 && B.WhiteQueens + B.WhiteRooks >= 3);
    const bool crowded = StartFigureCount(B, true) + StartFigureCount(B, false) >= 13;
    TIndications indications;
    const bool indicated = UsableIndications(indications);
    for (TMove& move : marked) {
        // A stop or skip ends the evaluation: the moves not evaluated yet are filed as refused ones (under -1)
        // and go last, so that every root move still has its place in the map. Every root move is to be
        // evaluated, but one evaluation can run for long on a full board: a stop has to land within 100 ms, so
        // the loop polls the solve state before each move. The moves filed unevaluated are never read as
        // proved: the stopped solve reports no result from them.
        if (ShouldLeaveProbe(B)) {
            for (const TMove* rest = &move; rest != marked.data() + marked.size(); ++rest) AnswerCounts[-1].push_back(*rest);
            break;
        }
        const u8 figure = B.Fields[move.From];
        // An en-passant capture takes the pawn beside its empty destination.
        const u8 taken = FigureTakenBy(B, move);
        // The problem's hint for this move, matched before the evaluation fills the child slot (the match may
        // make the move there to see its check).
        const int hint = indicated ? MatchIndication(B, indications, move, true, false, true) : 0;
        // The record starts zeroed, with only the move and the capture minimum set: no node flag, and the
        // watched pawn field is 0, as in the evaluator's own restart (the flags it feeds are not read here).
        TWhiteMoveEvaluation r;
        MakeWhiteMoveEvaluation(r, move, 0, 0);
        int n = EvaluateWhiteCandidateMoveForSolve(B, r, deep ? 1 : 0, B.PliesLeft >= 17, 0);
        // A quiet move whose every escape is a pawn that never promotes: the position after it and the
        // listed pawn squares go into the first-move map (the zugzwang heuristics steer towards it).
        if (r.bPawnFieldsRecorded && B.Problem) B.Problem->RecordFirstMoveEntry(B, move, r.pawnFields.Fields, r.pawnFields.Count);
        bool materialRisk = r.bMaterialAtRisk != 0;
        for (const std::array<u8, 64>& reached : r.ReachedPositions) PositionMap[reached].push_back(move);
        // A refused move (-1) skips the weighing below but is filed like every other: under -1, or where the
        // figure it risks or the division by five puts it.
        if (n != -1) {
            // A hint that asks for the move first makes it a move without answers, its escapes by kind forgotten.
            if (hint == 1) {
                n = 0;
                ForgetEscapesByKind(r);
            }
            bool intercepts = false;
            if (n < 2) {
                if (!r.bNoSearchMark && hint == 0) move.Promotion |= LowAnswerMark;
            } else if (MayInterceptBlackLines(n, r) && DoesMoveInterceptTwoBlackLinePieces(B, PackedMove(move))) {
                // Every escape takes a figure that cuts two black lines at once: searched first, as a sure answer.
                n = 1;
                move.Promotion |= InterceptMark;
                materialRisk = false;
                intercepts = true;
            }
            // With a white queen or rook the escapes weigh by kind (a sure answer keeps its count of 1).
            if (!intercepts && (B.WhiteQueens || B.WhiteRooks)) n = ScaleAnswerCountByHeavyFigures(n, r);
            if (n > 1 && r.child) {
                const TChessboard& child = *r.child;
                const bool checks = child.BlackKingChecker >= 0;
                const bool doubleCheck = child.BlackKingChecker == 64;
                if (B.BlackKingRank == 7 && FigureType(figure) == FT_ROOK && SquareRank(move.To) == 6) --n;
                if (n > 1 && d <= 2 && CountWhiteAttacksNearBlackKing(child) > a0) --n;
                if (n > 1 && figure == WKNIGHT && IsEdgeSquare(move.To) && checks && !doubleCheck) ++n;
            }
            if (manyWhiteFigures) materialRisk = false;
            if (n > 1 && r.child && crowded && (FigureType(figure) == FT_ROOK || FigureType(figure) == FT_QUEEN))
                n = RateHeavyFigureRoom(B, *r.child, move, figure, n);
        }
        if (taken == BPAWN && B.BlackKingRank >= 6 && !materialRisk && std::abs(SquareFile(move.To) - B.BlackKingFile) <= 1 &&
            SquareRank(move.To) >= 5)
            n -= n / 4;
        const int extra = materialRisk ? 5 * FigureValue(figure) : 0;
        AnswerCounts[RootAnswerKey(n, extra, r.bDivideKeyByFive != 0)].push_back(move);
        // The heuristic choice reads the quiet moves by a count from which the escaping promotions take a share.
        n = QuietAnswerCount(n, r);
        if (n != -1 && !r.bGivesCheck) QuietMoves[n].push_back(move);
    }
}

// The root itself, White passing, while the first-move map is empty: when every escape is a black pawn that
// never promotes, the root gets a placeholder entry (the zugzwang heuristics then look at it). The entry only
// steers the heuristic passes; the last pass searches every first move whatever the map holds.
void TRootAnalysis::EvaluateRootPass()
{
    TProblemContext* problem = B.Problem;
    if (!problem || (problem->FirstMoveMap && !problem->FirstMoveMap->empty()) || ShouldLeaveProbe(B)) return;
    const bool deep = B.PliesLeft < 19 && !HasPawnReadyToPromote(B);
    const TMove pass{};
    TWhiteMoveEvaluation r;
    MakeWhiteMoveEvaluation(r, pass, 0, 0);
    EvaluateWhiteCandidateMoveForSolve(B, r, deep ? 1 : 0, false, 0);
    if (r.bPawnFieldsRecorded) problem->RecordFirstMoveEntry(B, pass, r.pawnFields.Fields, r.pawnFields.Count);
}

// The own order: ascending answer counts, in front the moves marked as intercepting and those that lead toward
// a position the problem recorded; the moves filed under -1 are not in it (the caller appends them last).
std::vector<TMove> TRootAnalysis::OwnOrder(const std::vector<TMove>& recordMoves) const
{
    std::vector<TMove> list;
    for (const auto& [key, movesOfKey] : AnswerCounts) {
        if (key == -1) continue;
        for (TMove m : movesOfKey) {
            // Front moves keep their bytes as filed: an interception, a move toward a position the problem
            // recorded, and after a sea snake the root's own detection found, the moves after which it arises.
            const bool recorded = std::any_of(recordMoves.begin(), recordMoves.end(), [&](const TMove& r) { return SameMove(r, m); });
            if ((m.Promotion & InterceptMark) || recorded || (SeaSnakeFound && IsSeaSnakeEntryMove(m))) {
                list.insert(list.begin(), m);
                continue;
            }
            m.SortKey = (u8)key;
            if (key <= 1) m.Promotion |= LowAnswerMark;
            list.push_back(m);
        }
    }
    return list;
}

// The problem's hints for the first move reorder the own order: a move a hint asks for goes first, one a hint
// puts off goes last; the first hint that matches decides. No line test here, and a hint's capture flag is
// read from the root's to-field (an en-passant capture lands on an empty one).
void TRootAnalysis::ApplySortIndications(std::vector<TMove>& list)
{
    TIndications indications;
    if (list.empty() || !UsableIndications(indications)) return;
    for (size_t i = 0; i < list.size(); ++i) {
        const int hint = MatchIndication(B, indications, list[i], false, true, true);
        const auto at = list.begin() + (std::ptrdiff_t)i;
        if (hint == 1) std::rotate(list.begin(), at, at + 1);
        else if (hint == 2) std::rotate(at, at + 1, list.end());
    }
}

// The pawn-ending test of the block's third item (IsPawnEndingPattern) stays out. Only its gate is known (Black
// has pawns and neither side a rook or a queen); the test of the white pawns one by one that decides it is
// described nowhere, so there is nothing to build it from. Without it a root that the item would send to the
// generic preparation keeps the own order, which also searches every root move: the order changes, no key is lost.
bool TRootAnalysis::TestBlockUsesOwnOrder(int freeFields)
{
    const u32 heur = B.Heur;
    if (heur & SH_KEYWHITEFIGURE) return false;
    if (!(Bm < 15 || (3 * Wm) / 2 > Bm || (heur & SH_ZUGZWANG))) return false;
    const int edgeMode = B.BlackKingEdgeDistance();
    const int kd = KingDistance(B);
    const int neighbours = BlackNeighbours(B);
    const int q = B.WhiteQueens + B.WhiteRooks;
    const int minors = B.WhiteBishops + B.WhiteKnights;
    const int pawnsNear = CountWhitePawnsNearBlackKing(B);
    const bool blackHeavy = B.BlackRooks || B.BlackQueens;
    const int blackMinors = B.BlackBishops + B.BlackKnights;
    if (q == 0) return !(minors <= 1 && freeFields >= 3) && GateUsesOwnOrder();
    if (q >= 2 || minors >= 2) return GateUsesOwnOrder();
    if (B.WhiteRooks == 1) {
        if (pawnsNear >= 2) return GateUsesOwnOrder();
        if (edgeMode == 0) {
            if (kd <= 4 || pawnsNear != 0) return GateUsesOwnOrder();
            return neighbours > 1 && GateUsesOwnOrder();
        }
        if (freeFields >= 5) return false;
        if (freeFields < 2 || neighbours > std::max(2, freeFields) || kd <= 3) return GateUsesOwnOrder();
        return false;
    }
    // One queen.
    if (edgeMode == 0) {
        if (B.WhiteBishops == 0 && B.WhiteKnights <= 1 && blackMinors == 1 && !blackHeavy && kd > 4 && pawnsNear == 0 && neighbours == 0)
            return false;
    } else if (kd > 3 && blackMinors <= 1 && !blackHeavy && pawnsNear == 0 && neighbours == 0) {
        return false;
    }
    if (B.WhiteBishops != 1) return GateUsesOwnOrder();
    if (edgeMode == 0 && kd < 4) return GateUsesOwnOrder();
    if (blackHeavy) return GateUsesOwnOrder();
    // A bishop free of the black pawns that can join the black king's zone and still has a useful step.
    const u8 bishop = GetWhiteBishopField(B);
    if (bishop < 64 && !IsWhiteBishopDominatedByBlackPawns(B, bishop) && CanBishopReachZoneAroundField(B, bishop, B.BlackKingSquare()) != 0 &&
        HasCentralDiagonalStep(B, bishop))
        return GateUsesOwnOrder();
    int queen = -1;
    if (B.FigureFieldsValid && B.WhiteQueenField >= 0) queen = B.WhiteQueenField;
    for (int sq = 0; sq < 64 && queen < 0; ++sq)
        if (B.Fields[sq] == WQUEEN) queen = sq;
    const int threshold = queen >= 0 && SquareDistance(queen, B.BlackKingSquare()) == 2 && neighbours == 0 ? 1 : 2;
    if (freeFields >= threshold) return false;
    return GateUsesOwnOrder();
}

bool TRootAnalysis::GateUsesOwnOrder()
{
    if ((B.PositionFlags & PF_KEYFIELD_CLEARED) || (B.Problem && B.Problem->ContinuationAnalysisActive) || S.bSaveQueenRookLate ||
        IsOneColourBishopsVersusEdgePawnEnding(B))
        return false;
    if ((B.NodeFlags & ~0x100u) == 0 || SeaSnakeFound) return true;
    if (B.NodeFlags & 0x21) {
        // Under the surrounded-king rule with a flight square left, the own order needs a quiet White move
        // that threatens mate; without one the edge rule below decides.
        const bool flight = (B.Heur & SH_ASSERTBLACKKINGSURROUNDED) && BlackKingHasFlightSquare(B, B.BlackKingFile, B.BlackKingRank);
        if (!flight || CountQuietMovesThreateningMate(B, (u8)Given.size(), Given.data()) != 0) return true;
    }
    // The strict edge rule, or a trial of it that the choice found failing: the own order, but for a king in a corner.
    if (((B.Heur & SH_KEEPKINGONTHEEDGE) && S.KeepKingOnTheEdgeStrict) || S.bKeepKingProbeFailed) {
        const u8 k = B.BlackKingSquare();
        return !(k == 0 || k == 7 || k == 56 || k == 63);
    }
    return false;
}

bool TRootAnalysis::UsesOwnOrder()
{
    if (B.PliesLeft < 13) return true;
    const int men = MenBesidesKings(B) + 2;
    if (men <= 5 || (B.Heur & (SH_SWEEPINGWHITEROOK | SH_CAPTUREKNIGHT))) return false;
    const int freeFields = FreeFieldsKingLifted(B);
    if (B.WhiteQueens + B.WhiteRooks + B.WhiteBishops + B.WhiteKnights == 0 && !CanWhitePromotePawnSafely(B)) return false;
    return TestBlockUsesOwnOrder(freeFields);
}

std::vector<TMove> TRootAnalysis::GenericPreparation(std::vector<TMove> marked, i32& outValue)
{
    // Front moves: the moves of answer count below 2 that the evaluation filed under 0, unless the tablebase
    // knows the result of the root (its answer then orders every move).
    const std::vector<TMove>& zero = AnswerCounts[0];
    size_t f = 0;
    const bool known = IsResultKnownToTablebase(B);
    for (size_t i = 0; i < marked.size() && !known; ++i) {
        if (!(marked[i].Promotion & LowAnswerMark)) continue;
        if (std::none_of(zero.begin(), zero.end(), [&](const TMove& z) { return SameMove(z, marked[i]); })) continue;
        std::swap(marked[i], marked[f++]);
    }
    const u32 heur = B.Heur, heurParams = B.HeurParams;
    const u8 strict = S.KeepKingOnTheEdgeStrict;
    if (MenBesidesKings(B) + 2 > 7 || B.WhiteQueens || B.BlackQueens || B.WhiteRooks || B.BlackRooks) {
        B.Heur &= SH_SINGLEQUEENMATE;
        B.HeurParams = ComputeHeurParams(B);
    }
    S.KeepKingOnTheEdgeStrict = 0;
    std::vector<TMove> rest(marked.begin() + (std::ptrdiff_t)f, marked.end());
    rest.resize(MaxMovesPerPosition);
    i32 value = 0;
    const u8 n = marked.size() > f ? PrepareWhiteMoveList(B, (u8)(marked.size() - f), rest.data(), &value, nullptr, false, nullptr) : 0;
    S.KeepKingOnTheEdgeStrict = strict;
    B.Heur = heur;
    B.HeurParams = heurParams;
    outValue = f == 0 ? value : 0;
    std::vector<TMove> list(marked.begin(), marked.begin() + (std::ptrdiff_t)f);
    list.insert(list.end(), rest.begin(), rest.begin() + n);
    return list;
}

} // namespace

i32 SolvePosition(TChessboard& board, u8 count, TMove* moves, i32& outValue)
{
    TSearchStateData& s = board.PlyStack->SearchState.Data;
    const TInsideSolvePositionScope inside(s);
    outValue = 0;
    TProblemContext* problem = board.Problem;
    // A later position of a continuation analysis that keeps its heuristics skips the reset and the choice.
    const bool laterPosition = problem && problem->ContinuationAnalysisActive;
    const bool keepHeuristics = laterPosition && problem->bKeepHeuristicsForLaterPosition;
    // Reset of the root's heuristics. A later position of a continuation analysis never comes here, so in
    // practice the reset and the choice below run on every call: the analysis searches on one thread (it sets
    // the problem's thread count to 1 for its time), the one-thread driver prepares an analysed position's
    // first moves without a root analysis, and the find dialog runs no solve beside it. The analysed board
    // keeps its heuristics there.
    if (!keepHeuristics) {
        board.Heur = 0;
        board.HeurParams = 0;
        board.ModeFlags &= (u8)~MF_ONE_COLOUR_MODE_MASK;
        // The unblock list starts from the figures blocked at this root, and no candidate of an earlier position's
        // choice is left for the evaluation of the root moves. The reset runs before the choice and the prompt
        // below, so it never overwrites a list chosen for this root; only the later choice keeps a fixed list.
        s.UnblockCandidateCount = 0;
        s.UnblockCount = FindBlockedBlackFigures(board, s.UnblockCurrentFields, 0);
    }

    // Insufficient material: a lone white bishop, or bishops all of one colour, against a bare king.
    if (MenBesidesKings(board) == board.WhiteBishops && !board.WhiteQueens && !board.WhiteRooks && !board.WhiteKnights) {
        bool light = false, dark = false;
        for (int sq = 0; sq < 64; ++sq)
            if (board.Fields[sq] == WBISHOP) (SquareColour(sq) ? light : dark) = true;
        if (!(light && dark)) return 0;
    }

    // A root move the tablebase rates as not mating in time is no key.
    count = (u8)ProbeRootAndCutMovesByTablebase(board, count, moves);

    if (problem) {
        problem->WhiteMaterialPoints = MaterialWithPawns(board, true);
        problem->BlackMaterialPoints = MaterialWithPawns(board, false);
    }
    TSolvePhaseScope phase(problem, TSolvePhase::RootAnalysis);
    TRootAnalysis root(board, count, moves);
    std::vector<TMove> marked = root.Given;
    root.EvaluateRootMoves(marked);
    root.EvaluateRootPass();

    // A solve stopped by now chooses nothing: the driver ends it before any pass. The choice is due after the
    // evaluation, but it runs its own short searches; a stop from outside has to land within 100 ms, so it is
    // skipped. The moves come back as given (every root move keeps its place) and no pass reads them.
    if (problem && IsThreadStoppedFromOutside(board)) return count;
    if (!keepHeuristics) {
        // The node flags of the root are the choice's answer (it sets the material marks itself). No later
        // position of a continuation analysis reaches the choice (see the reset above); for one that did, the
        // relaxation is counted here and the progress starts afresh from its count of passes.
        {
            TSolvePhaseScope choicePhase(problem, TSolvePhase::HeuristicChoice);
            board.NodeFlags = ChooseSpecialHeuristics(board, count, root.QuietMoves);
        }
        if (laterPosition) {
            TRelaxationCounts counts;
            FinishPassAndRelaxHeuristics(board, counts, false);
            problem->ProgressUnitsDone.exchange(0);
            problem->ProgressPercent.exchange(0.0f);
            problem->ProgressUnitTotal = counts.Steps + 1 + (s.FinalPassFlag ? 1 : 0);
        }
    }
    // The root's coverage once more, now that its node flags are the choice's: with the 11-ply minimum and the
    // filtered look-up even inside a deepening search. A thread that confirms the precalculated data keeps its
    // root uncovered all the same: a root answered from the very data it checks would confirm them unsearched.
    ComputeRootGlobalRegisterCoverage(board);

    // The heuristics prompt: without a callback the solve goes on with what the choice decided.
    const bool askOnce = EngineSettings.PromptHeuristicsOnce.exchange(false);
    if (EngineSettings.PromptHeuristics || askOnce) {
        if (problem && problem->AskHeuristicsCallback && !problem->AskHeuristicsCallback(board, count, moves)) {
            problem->SolveState.RequestStop();
            return 0;
        }
    }
    // A position that more than one root move reaches is a transposition: the problem keeps it for the
    // evaluation one White move below the root.
    if (problem)
        for (const auto& [position, movesTo] : root.PositionMap)
            if (movesTo.size() > 1) {
                const std::lock_guard<TPlatformLock> guard(problem->ProblemLock);
                problem->CandidatePositions.insert(position);
            }
    // A sea snake the choice did not see may arise a move or two ahead.
    if (!(board.Heur & SH_SEASNAKE) && s.bSeaSnakeDetection && board.PliesLeft >= 15 &&
        (FindSeaSnakeAfterWhiteMove(board, count, moves) || FindSeaSnakeAfterForcedReply(board))) {
        root.SeaSnakeFound = true;
        board.Heur |= SH_SEASNAKE;
        board.HeurParams = ComputeHeurParams(board);
        ClearKeyWhiteFigureAndFindForcedMateHeuristics(board);
        board.HeurParams = ComputeHeurParams(board);
    }
    // A sea snake the choice rejected: the doubtful results of the passes are to be searched again.
    if (!(board.Heur & SH_SEASNAKE) && s.bSeaSnakeRejected) {
        board.NodeFlags |= 0x200;
        if (problem) problem->bRemoveDoubtfulPending = 1;
    }

    std::vector<TMove> list;
    if ((board.Heur & SH_SEASNAKE) && (!problem || problem->SeaSnakeOnlyAfterMoves.empty())) {
        // The plan's own list orders the root: its moves first, then the others; no expected-order check.
        list = marked;
        list.resize(MaxMovesPerPosition);
        list.resize(OrderRootMovesBySeaSnake(board, (u8)marked.size(), list.data(), root.AnswerCounts));
        AppendMissingMoves(list, root.Given);
        std::copy(list.begin(), list.end(), moves);
        return (i32)list.size();
    }
    bool generic = !root.UsesOwnOrder();
    bool longRun = false;
    if (!generic) {
        // The moves toward the positions that the problem recorded for its first moves (the zugzwang play steers
        // there) lead the own order.
        std::vector<TMove> recordMoves;
        if (problem && problem->HasRealFirstMoveEntry()) {
            TMove toward[256];
            const u8 n = EvaluateProblemMoveRecords(board, toward);
            recordMoves.assign(toward, toward + n);
        }
        list = root.OwnOrder(recordMoves);
        root.ApplySortIndications(list);
        // A long run of equal sort keys tells the own order nothing: the generic preparation orders better.
        if (board.PliesLeft > 12 && list.size() > 15 && Officers(board) < 4) {
            size_t longest = 0;
            for (size_t i = 0; i < list.size();) {
                size_t j = i;
                while (j < list.size() && list[j].SortKey == list[i].SortKey) ++j;
                longest = std::max(longest, j - i);
                i = j;
            }
            if (longest > (7 * list.size()) / 10 && !DoesWhiteMoveGiveCheck(board, list[0])) generic = longRun = true;
        }
    }
    if (generic) {
        // After a long run the generic preparation takes the array as the own order left it: the own-ordered
        // moves first, with their marks, then what the array held beyond them, with the evaluation's count.
        std::vector<TMove> array = marked;
        if (longRun) std::copy(list.begin(), list.end(), array.begin());
        list = root.GenericPreparation(array, outValue);
    }
    DropRepeatedMoves(list, outValue);
    // The expected order is compared with the own-ordered moves, or with the front moves and the prepared
    // ones (f + n, less a repeat the long run left): not with the moves appended last.
    const u8 ordered = (u8)list.size();
    AppendMissingMoves(list, root.Given);
    std::copy(list.begin(), list.end(), moves);
    if (problem) CheckExpectedSortWhiteMoves(*problem, moves, ordered, generic ? nullptr : &board);
    return (i32)list.size();
}
