// Shared by the files of the static scoring of White's moves: the node data, the helpers and the
// scoring object whose members those files define.
#pragma once

#include "search/movepreparation/WhiteMoveStaticScoring.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/MaterialCounts.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "search/searchstate/SolveStatePolling.h"
#include "core/SolutionTree.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/PositionType.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/pawnraces/BlackPawnRaceTests.h"
#include "search/boardfacts/BlackPawnTargets.h"
#include "search/figuretraps/BishopActivityTests.h"
#include "search/quickmates/SafeCheckLookAheads.h"
#include "search/pawnraces/BlackKingPawnWalks.h"
#include "search/pawnraces/PawnChaseSearch.h"
#include "search/pawnraces/PawnEndingTests.h"
#include "search/kingwalks/WhiteKingWalkSteps.h"
#include "search/pawnraces/KingNeighbourAndLineQueries.h"
#include "search/boardtests/BlockadeTests.h"
#include "search/boardtests/EvaluatorBoardTests.h"
#include "search/pawnraces/PromotionForcing.h"
#include "search/probes/WhiteMoveListThreats.h"
#include "search/pawnraces/BlackThreatClassification.h"
#include "search/boardfacts/Attackers.h"
#include "search/movepreparation/CandidateMoveEvaluator.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardmeasures/CheckerQueries.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/shortsearches/FreeRunnerTests.h"
#include "search/probes/HangingFigures.h"
#include "search/kingwalks/KingRegion.h"
#include "search/quickmates/MaterialLookAheads.h"
#include "search/probes/MovePreparationPredicates.h"
#include "search/movepreparation/NodeAnalysis.h"
#include "search/boardfacts/TablebaseShortcut.h"
#include "search/pawnraces/PawnMobilityTests.h"
#include "search/shortsearches/AttackerFinders.h"
#include "search/shortsearches/MoveHistoryTests.h"
#include "search/boardfacts/KingZoneFieldTests.h"
#include "search/pawnraces/PawnRunnerAndKnightTests.h"
#include "search/pawnraces/PromotionAnswers.h"
#include "search/pawnraces/MovePreparationPawnTests.h"
#include "search/shortsearches/RookPawnEndingProbe.h"
#include "search/boardtests/StalemateTests.h"
#include "search/boardmeasures/WhiteMoveIndications.h"
#include "search/searchstate/WhiteMoveKeys.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/probes/MaterialRisk.h"
#include "search/shortsearches/MoveListMateSolver.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/pawnraces/PromotionBreakthrough.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/shortsearches/GlobalRegisterReplyProbes.h"
#include "search/boardtests/PawnDomination.h"
#include "search/boardtests/PawnFieldQueries.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace StaticScoringDetail {


constexpr i8 KeyIllegal = 127;
constexpr i8 KeyRepetition = 126;
constexpr i8 KeyNoMateProved = 125;
constexpr i8 KeyMateProved = -127;
constexpr i8 KeyIndicated = -128;
// A look-ahead's record holds at most one entry per White move of the node (a u8 count).
constexpr size_t MoveRecordCapacity = 256;

inline int Sign(int v) { return (v > 0) - (v < 0); }
inline int KingDist(int a, int b) { return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b))); }
inline int DistSum(int a, int b) { return std::abs(SquareFile(a) - SquareFile(b)) + std::abs(SquareRank(a) - SquareRank(b)); }
inline int Value(u8 code) { return FigureValueByType[code & 31]; }
inline bool IsCorner(int f) { return f == 0 || f == 7 || f == 56 || f == 63; }
inline int CentreDistance(int line) { return line < 4 ? 3 - line : line - 4; }
inline bool SharesDiagonal(int a, int b)
{
    const int df = SquareFile(a) - SquareFile(b), dr = SquareRank(a) - SquareRank(b);
    return df != 0 && std::abs(df) == std::abs(dr);
}

// The fields strictly between two fields of one file or rank are empty.
inline bool IsLineEmptyBetween(const TChessboard& b, int from, int to)
{
    const int df = Sign(SquareFile(to) - SquareFile(from)), dr = Sign(SquareRank(to) - SquareRank(from));
    for (int f = SquareFile(from) + df, r = SquareRank(from) + dr; f != SquareFile(to) || r != SquareRank(to); f += df, r += dr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// Safe for a white figure: no black figure but the king attacks the field, and White covers it when it
// lies next to the black king.
inline bool IsSafeForWhite(const TChessboard& b, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    if (b.IsFieldAttackedByBlackExceptKing(f, r)) return false;
    return KingDist(field, b.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(b, f, r);
}

// The figure on `field` checks the black king itself (a discovered check by another figure does not
// count) and the king, lifted off its square, keeps fewer than two free fields: the field behind it on
// the checking line counts as attacked.
inline bool IsBoxingCheckFromField(const TChessboard& child, int field)
{
    return CanFigureReachField(child, child.BlackKingSquare(), field) && FreeFieldsOfLiftedBlackKing(child) < 2;
}

// Black's pawns as White's targets (the outputs of AssessBlackPawnTargets).
struct TPawnTargets {
    int Total = 0;
    u8 Attacked = 0, Winnable = 0, FreeDistance = 8, UnsupportedDistance = 8, AttackedLow = 0, WinnableLow = 0, StuckLow = 0;
};

// Values that describe the node as a whole.
struct TStaticNodeData {
    bool Locked = false;
    bool Corner = false;
    int EdgeMode = 0;
    u8 AdvanceableWhitePawn = NoSquare;
    u8 AdvanceableBlackPawn = NoSquare;
    bool BlackPawnUnstoppable = false;
    bool WinningPromotion = false;
    bool PawnInReach = false;
    bool PromotionChance = false;
    bool PawnEnding = false;
    // A pawn ending whose winning promotion a seventh-rank pawn makes safely.
    bool SafePromotion = false;
    bool FewDefenders = false;
    TFieldList<23> FirstBlackPawns, SecondBlackPawns;
    // Undefended black pawns facing a white pawn.
    TFieldList<23> FacingPawns;
    // Lone-queen mode: Black's first knight, else first bishop.
    u8 LoneMinorField = NoSquare;
    // Lone-figure mode: a black officer away from its king that Black does not guard.
    bool LoneFigureMode = false;
    u8 LoneFigureTarget = NoSquare;
    bool LoneFigureTargetAttacked = false;
    // SH_CAPTUREKNIGHT
    bool KnightData = false;
    u8 KnightField = NoSquare;
    bool KnightGuarded = false;
    u8 RookSquare = NoSquare;
    // White in check
    i8 Checker = -1;
    u8 HangingField = NoSquare;
    int HangingValue = 0;
    int KingDistance = 0, KingDistanceSum = 0;
    int PathLength = -1;
    u8 PromotionRaceCount = 0, MaterialWinCountA = 0, MaterialWinCountB = 0;
    // Filled only with enough plies left (the searches run near the root), so deep nodes keep their stacks small.
    std::vector<TMove> PromotionRaceMoves, MaterialWinMovesA, MaterialWinMovesB;
    u8 RegainDepth = 3;
    u8 DominatedCount = 0;
    bool SafeCapture = false;
    u8 BishopMovesAtOrigin[64];
    bool ProbeFound = false;
    TMove ProbeMove{};
    // Lone-queen mode: the field below the pawn to blockade (255 none), whether no black figure but the
    // king guards the blockade field, whether the queen may go there, and whether Black leaves its lone
    // minor unguarded.
    u8 BlockadeField = NoSquare;
    bool BlockadeFree = false;
    bool QueenSupport = false;
    bool MinorUndefended = false;
    bool TwoKnights = false;
    // Pawn ending: unprotected black pawns (smallest packed distance to the white king, and the black
    // king's to that pawn) and white pawns without pawn support (largest packed distance).
    TFieldList<64> UnprotectedBlackPawns, UnsupportedWhitePawns;
    u8 UnprotectedDistance = 127, BlackKingToNearestPawn = 127, UnsupportedDistance = 255;
    // The advanceable black pawn: it outruns White's runners; White stops it from below; White attacks it.
    bool BlackPawnOutruns = false;
    bool StoppableBelow = false;
    bool BlackPawnAttacked = false;
    // The advanceable white pawn on the 7th rank: Black's legal takers of its promotion field (pawn lifted),
    // whether White covers that field, who attacks the pawn, and a white figure on the field ahead.
    u8 PromotionTakers[16];
    u8 PromotionTakerCount = 0;
    bool PromotionFieldCovered = false;
    bool WhiteAttacksAdvanceablePawn = false;
    bool BlackAttacksAdvanceablePawn = false;
    bool WhiteFigureAhead = false;
    // One rook against a doubled and a free black pawn: the two files.
    bool RookAgainstPawns = false;
    u8 PawnFiles[2] = {0, 0};
    // Black pawns to chase, out of the white king's reach, and the file between split pawns (0 none).
    TFieldList<23> JoinedBlackPawns, ChaseList;
    u8 WinTable[64] = {};
    // The white knights' ratings against the black pawns, by field.
    u8 KnightRating[64] = {};
    bool OutOfReach = false;
    int SplitFile = 0;
    // The pawn race: White can win both black pawns; Black's pawns as White's targets.
    bool BothPawns = false;
    TPawnTargets Targets;
    // Locked position: the undefended black pawns by their way down, the white king's first steps to
    // them (second map: the step when the first one holds a black figure), the pawns with a supported column.
    TFieldList<23> BlockedPawns, FreePawns, SupportedPawns;
    u8 FirstPathStep[64], SecondPathStep[64];
    u8 PromotionField = NoSquare;
    u8 BishopWalk = 255, KingGap = 255;
    int RegionWidth = 1;
    bool Squeeze = false, NearKing = false, FacingPawnAttack = false;
    // A white pawn on the 7th rank promotes at once.
    bool PromotionNow = false;
};

// Every successful probe appends its solution to the probe log. The file stops growing at this size: the
// probe runs at every root of its ending, and over a long solve (or many solves of one problem) a log
// without a bound would grow until it fills the disk; the problem file and the registers saved later on the
// same disk would then fail to write, and the work they hold would be lost. A full log only stops the log.
constexpr long ProbeLogLimit = 1L << 20;

inline std::string ProbeLogName(const TProblemContext& problem)
{
    std::string name = "P";
    name += std::to_string(problem.GetProblemId());
    return name + ".log";
}

inline void AppendProbeLog(const TChessboard& b, const TSolutionNode& tree)
{
    if (!b.Problem || tree.Children.empty()) return;
    const std::string name = ProbeLogName(*b.Problem);
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fclose(f);
        if (size < 0 || size >= ProbeLogLimit) return;
    }
    tree.DumpToFile(name.c_str());
}

// Whether the precalculated data already answer the root, so that the probe is not needed.
inline bool IsCoveredByPrecalculatedData(TChessboard& b)
{
    const int plies = b.PliesLeft;
    auto loadedLookUp = [&]() {
        if (plies >= 3 && (plies >= 5 || b.WhiteQueens != 0) && IsLoadedPlainSubregister(GetMaterialKey(b))) {
            b.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
            return true;
        }
        return false;
    };
    if (plies < 11 || EngineSettings.MaxMemRatioForPrecalculatedData.load() == 0) return loadedLookUp();
    int men = 0;
    for (int sq = 0; sq < 64; ++sq) men += b.Fields[sq] != EMPTY;
    if (men - 2 == 0) return false;
    // Many men: the data cover the root only as a blockade with the white queen lifted.
    if (men - 2 > 5 && !(b.Heur & SH_SINGLEQUEENMATE) && !IsBlockadeWithoutWhiteQueen(b, 0) && !IsBlockadeWithoutWhiteQueen(b, 1))
        return loadedLookUp();
    // Any sub-register found counts, the one held in memory as the one kept on disk: the move preparation's
    // shortcut treats every sub-register it finds as covering the material, and the probe decides alike, so
    // that a root the search answers from the register is never probed as well (and, below 13 plies, the
    // short probe runs for both).
    if (TGlobalSubregister* sub = GetOrLoadSubregister(b)) {
        ReleaseGlobalSubregister(sub);
        if (plies < 13) return false;
        b.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
        return true;
    }
    return loadedLookUp();
}



// The reduced king-and-pawn table's mate length n as a score: the shorter the mate, the earlier; 0 (no
// length known) changes nothing.
void ScoreReducedKingPawnMateLength(u16 n, int& t, int& s);

struct TStaticScoring {
    TChessboard& B;
    u8 Count;
    TMove* Moves;
    const TNodeAnalysis& A;
    const TTablebaseShortcutResult* Tablebase;
    TIndications Ind;
    bool IndicationMode = false;
    bool Matched = false;
    TStaticNodeData D;
    // Set once in a call when a blocked black pawn leaves Black without a move: every move is scored
    // again, the checks then weighed down.
    bool RestartMark = false;
    bool RestartRequested = false;

    void ComputeNodeData();
    void ComputeKnightData();
    void ComputeKnightRookSquare();
    void ComputeLateNodeData();
    bool CanPromoteNow() const;
    bool IsBlackPawnPinnedFor(const TChessboard& b, int pawn, int target) const;
    bool IsStoppableBelow(const TChessboard& b, int pawn, bool immobile, bool* immobileHeld) const;
    // The key of move i (signed); false for an illegal move.
    bool KeyMove(int i, u8& illegal);
    void ScoreRules(const TMove& m, TChessboard& child, int& t, int& s);
    void ScoreKingMove(const TMove& m, TChessboard& child, int m_, int c, bool plan, int childKingGap, int& t, int& s);
    void ScoreKingApproach(const TMove& m, TChessboard& child, int m_, int c, bool plan, int childKingGap, int& t, int& s);
    int CountRookRechecks(TChessboard& child, int rook) const;
    void ScoreAdvanceableWhitePawn(const TMove& m, TChessboard& child, int risk, int c, bool gives, int& t);
    void ScoreLoneQueenPlans(const TMove& m, TChessboard& child, bool gives, int childKingGap, int childBishopWalk, int& t, int& s);
    void ScoreLockedKingMove(const TMove& m, TChessboard& child, int& t, int& s);
    void ScoreBlackPawnPlay(const TMove& m, TChessboard& child, bool gives, bool noBlackPawnData, int& t, int& s);
    void ScoreChecksAgainstRunningPawn(const TMove& m, TChessboard& child, int& t, int& s);
    void ScoreStoppingFromBelow(TChessboard& child, bool gives, int& t, int& s);
    void ScoreOutOfReach(const TMove& m, TChessboard& child, int& t, int& s);
    void ScorePawnRace(const TMove& m, TChessboard& child, bool gives, int& t, int& s);
    void ScoreSplitFile(const TMove& m, TChessboard& child, int& t, int& s);
    void ScoreLookAheadLists(const TMove& m, int c, int risk, int& t) const;
    TPawnTargets AssessTargets(TChessboard& b) const
    {
        TPawnTargets r;
        const TFieldList<23>* list = D.SecondBlackPawns.Count != 0 && b.WhiteQueens != 0 ? &D.SecondBlackPawns : nullptr;
        r.Total = AssessBlackPawnTargets(b, r.Attacked, r.Winnable, r.FreeDistance, r.UnsupportedDistance, r.AttackedLow, r.WinnableLow,
                                         r.StuckLow, list);
        return r;
    }
    bool WinEntry(int pawn) const { return pawn >= 0 && pawn < 64 && D.WinTable[pawn] != 0; }
    void ScorePawnOrKnightMove(const TMove& m, TChessboard& child, bool threatenedPawn, int& t, int& s);
    void ScoreBishopOrQueenMove(const TMove& m, TChessboard& child, int risk, int c, int& t, int& s);
    void ScoreBlackPawnAfterMove(TChessboard& child, int& t);
    void ScoreBlockedPawnFiles(const TMove& m, int& s) const;
    int LargestBlackFigureWonByCheck(const TMove& m, TChessboard& child);
    u8 Run();
};

}  // namespace StaticScoringDetail
