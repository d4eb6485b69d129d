// The static scoring of White's moves: signed keys from the position after each move, without a
// look at Black's replies one by one.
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
#include "search/nodes/SolveStatePolling.h"
#include "core/SolutionTree.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "registers/global/GlobalRegisterLookups.h"
#include "registers/global/PositionType.h"
#include "search/heuristicchoice/HeuristicParams.h"
#include "search/movepreparation/BlackPawnRaceTests.h"
#include "search/movepreparation/BlackPawnTargets.h"
#include "search/movepreparation/BishopActivityTests.h"
#include "search/movepreparation/SafeCheckLookAheads.h"
#include "search/movepreparation/BlackKingPawnWalks.h"
#include "search/movepreparation/PawnChaseSearch.h"
#include "search/movepreparation/PawnEndingTests.h"
#include "search/movepreparation/WhiteKingWalkSteps.h"
#include "search/predicates/KingNeighbourAndLineQueries.h"
#include "search/probes/BlockadeTests.h"
#include "search/probes/EvaluatorBoardTests.h"
#include "search/predicates/PromotionForcing.h"
#include "search/predicates/WhiteMoveListThreats.h"
#include "search/predicates/BlackThreatClassification.h"
#include "search/probes/Attackers.h"
#include "search/movepreparation/CandidateMoveEvaluator.h"
#include "search/heuristicchoice/OffLineMoves.h"
#include "search/movepreparation/CheckerQueries.h"
#include "search/movepreparation/FieldGeometry.h"
#include "search/movepreparation/FreeRunnerTests.h"
#include "search/movepreparation/HangingFigures.h"
#include "search/movepreparation/KingRegion.h"
#include "search/movepreparation/MaterialLookAheads.h"
#include "search/movepreparation/MovePreparationPredicates.h"
#include "search/movepreparation/NodeAnalysis.h"
#include "search/movepreparation/TablebaseShortcut.h"
#include "search/movepreparation/PawnMobilityTests.h"
#include "search/movepreparation/AttackerFinders.h"
#include "search/movepreparation/MoveHistoryTests.h"
#include "search/movepreparation/KingZoneFieldTests.h"
#include "search/movepreparation/PawnRunnerAndKnightTests.h"
#include "search/movepreparation/PromotionAnswers.h"
#include "search/movepreparation/PawnTests.h"
#include "search/movepreparation/RookPawnEndingProbe.h"
#include "search/movepreparation/StalemateTests.h"
#include "search/movepreparation/WhiteMoveIndications.h"
#include "search/movepreparation/WhiteMoveKeys.h"
#include "search/nodes/PositionRepetition.h"
#include "search/predicates/BlackKingFreeFields.h"
#include "search/predicates/MaterialRisk.h"
#include "search/predicates/MoveListMateSolver.h"
#include "search/predicates/AttackAndReach.h"
#include "search/predicates/BlackReplyScoring.h"
#include "search/predicates/PromotionBreakthrough.h"
#include "search/predicates/WhiteMoveListLocators.h"
#include "search/predicates/BlackFigureMoves.h"
#include "search/probes/GlobalRegisterReplyProbes.h"
#include "search/probes/PawnDomination.h"
#include "search/probes/PawnFieldQueries.h"
#include "search/probes/WhitePromotionTests.h"

namespace {

constexpr i8 KeyIllegal = 127;
constexpr i8 KeyRepetition = 126;
constexpr i8 KeyNoMateProved = 125;
constexpr i8 KeyMateProved = -127;
constexpr i8 KeyIndicated = -128;
// A look-ahead's record holds at most one entry per White move of the node (a u8 count).
constexpr size_t MoveRecordCapacity = 256;

int Sign(int v) { return (v > 0) - (v < 0); }
int KingDist(int a, int b) { return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b))); }
int DistSum(int a, int b) { return std::abs(SquareFile(a) - SquareFile(b)) + std::abs(SquareRank(a) - SquareRank(b)); }
int Value(u8 code) { return FigureValueByType[code & 31]; }
bool IsCorner(int f) { return f == 0 || f == 7 || f == 56 || f == 63; }
int CentreDistance(int line) { return line < 4 ? 3 - line : line - 4; }
bool SharesDiagonal(int a, int b)
{
    const int df = SquareFile(a) - SquareFile(b), dr = SquareRank(a) - SquareRank(b);
    return df != 0 && std::abs(df) == std::abs(dr);
}

// The fields strictly between two fields of one file or rank are empty.
bool IsLineEmptyBetween(const TChessboard& b, int from, int to)
{
    const int df = Sign(SquareFile(to) - SquareFile(from)), dr = Sign(SquareRank(to) - SquareRank(from));
    for (int f = SquareFile(from) + df, r = SquareRank(from) + dr; f != SquareFile(to) || r != SquareRank(to); f += df, r += dr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// Safe for a white figure: no black figure but the king attacks the field, and White covers it when it
// lies next to the black king.
bool IsSafeForWhite(const TChessboard& b, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    if (b.IsFieldAttackedByBlackExceptKing(f, r)) return false;
    return KingDist(field, b.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(b, f, r);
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

// A line of the probe log goes to the file only while the thread logs its moves, and the file stops
// growing at this size.
constexpr long ProbeLogLimit = 1L << 20;

std::string ProbeLogName(const TProblemContext& problem) { return "P" + std::to_string(problem.GetProblemId()) + ".log"; }

void AppendProbeLog(const TChessboard& b, const TSolutionNode& tree)
{
    if (!b.Problem || !b.PlyStack->SearchState.Data.MovesLogFile || tree.Children.empty()) return;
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
bool IsCoveredByPrecalculatedData(TChessboard& b)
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
    if (TGlobalSubregister* sub = GetOrLoadSubregister(b)) {
        ReleaseGlobalSubregister(sub);
        if (plies < 13) return false;
        b.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
        return true;
    }
    return loadedLookUp();
}

}  // namespace

bool RunStaticScoringForcedMateProbe(TChessboard& b, TMove& found)
{
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    if (b.BlackPawns != 0 || WhiteOfficers(b) != 1 || b.PliesLeft != b.RootPliesLeft || d.ProbeOutsideOrdering) return false;
    if (IsCoveredByPrecalculatedData(b)) return false;
    b.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
    d.bGlobRegMissed = 1;
    b.HeurParams = ComputeHeurParams(b);
    TSolutionNode tree;
    bool success = false;
    // The temporary register stays as it is between the depths: the solver stores only what it proved,
    // and the register is shared with the other threads of the solve, which may be reading it.
    for (int depth = 1; depth <= b.PliesLeft / 2 && !success; depth += 2) {
        d.StaticProbePlies[0] = (u16)(b.PliesLeft - depth);
        d.StaticProbePlies[1] = (u16)depth;
        TMove move{};
        if (SolveWhiteNodeForMoveList(b, (u16)depth, &move, true, &tree) == 1) {
            success = true;
            found = move;
            AppendProbeLog(b, tree);
        }
        d.StaticProbePlies[1] = 0;
    }
    d.bGlobRegMissed = 0;
    b.HeurParams = ComputeHeurParams(b);
    return success;
}

namespace {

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
    void ScoreOutOfReach(const TMove& m, TChessboard& child, int& t, int& s);
    void ScorePawnRace(const TMove& m, TChessboard& child, bool gives, int& t, int& s);
    void ScoreSplitFile(const TMove& m, TChessboard& child, int& t, int& s);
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

void TStaticScoring::ComputeKnightData()
{
    D.KnightData = false;
    // The knight data and the probe serve the plain mode of SH_CAPTUREKNIGHT; its other mode (the byte it shares
    // with the key figure's line kind) watches the knights' crossing of the board instead.
    if (!(B.Heur & SH_CAPTUREKNIGHT) || B.BlackKnights == 0 || B.PlyStack->SearchState.Data.KeyWhiteFigureIsRook != 0) return;
    for (int sq = 0; sq < 64 && D.KnightField == NoSquare; ++sq)
        if (B.Fields[sq] == BKNIGHT) D.KnightField = (u8)sq;
    if (D.KnightField == NoSquare) return;
    D.KnightData = true;
    D.KnightGuarded = B.IsFieldAttackedByBlack(SquareFile(D.KnightField), SquareRank(D.KnightField));
    ComputeKnightRookSquare();
    // The probe asks for White's one piece, whatever it is: a queen or a minor piece gets it as a rook does.
    // A mate in one is proved without a move: only a probe that names its move lowers a key.
    if (RunStaticScoringForcedMateProbe(B, D.ProbeMove)) D.ProbeFound = D.ProbeMove.From != D.ProbeMove.To;
}

// Where White's rook stands best against the knight: on its line two squares beyond it, away from the king.
void TStaticScoring::ComputeKnightRookSquare()
{
    if (B.WhiteRooks == 0) return;
    int rook = -1;
    if (B.FigureFieldsValid && B.WhiteRookFields[0] >= 0) rook = B.WhiteRookFields[0];
    for (int sq = 0; sq < 64 && rook < 0; ++sq)
        if (B.Fields[sq] == WROOK) rook = sq;
    if (rook < 0) return;
    const int nf = SquareFile(D.KnightField), nr = SquareRank(D.KnightField);
    const int rf = SquareFile(rook), rr = SquareRank(rook);
    const int cf = nf + 2 * Sign(nf - B.BlackKingFile), cr = nr + 2 * Sign(nr - B.BlackKingRank);
    auto on = [](int v) { return v >= 0 && v < 8; };
    if (rf == cf && on(cr)) D.RookSquare = (u8)MakeSquare(rf, cr);
    else if (rr == cr && on(cf)) D.RookSquare = (u8)MakeSquare(cf, rr);
    else if (std::abs(rf - nf) == 2 && on(cr)) D.RookSquare = (u8)MakeSquare(rf, cr);
    else if (on(cf)) D.RookSquare = (u8)MakeSquare(cf, rr);
    else if (on(cr)) D.RookSquare = (u8)MakeSquare(rf, cr);
}

void TStaticScoring::ComputeNodeData()
{
    TSearchStateData& sd = B.PlyStack->SearchState.Data;
    (void)sd;
    D.Locked = IsLockedPositionWithShuttlingBlackKing(B);
    D.Corner = IsCorner(B.BlackKingSquare());
    D.EdgeMode = (B.PositionFlags & PF_BLACK_KING_EDGE_MASK) >> 3;
    D.AdvanceableWhitePawn = B.WhitePawns ? FindAdvanceableWhitePawnOnRank(B) : NoSquare;
    if (WhiteOfficers(B) < 3) {
        u8 classes[23] = {};
        ListBlackPawnsByExchangeTestWithClass(B, D.FirstBlackPawns, classes, D.SecondBlackPawns);
    } else {
        ListBlackPawnsByExchangeTest(B, D.FirstBlackPawns, nullptr, D.SecondBlackPawns);
    }
    D.AdvanceableBlackPawn = B.BlackPawns ? FindAdvanceableBlackPawn(B) : NoSquare;
    if (D.AdvanceableBlackPawn != NoSquare) D.BlackPawnUnstoppable = !CanWhiteOfficerStopBlackPawn(B, D.AdvanceableBlackPawn);
    if (B.WhitePawns != 0) {
        D.WinningPromotion = HasWhiteWinningPromotion(B);
        D.PawnInReach = D.WinningPromotion || HasWhitePawnInReachOfPromotion(B);
        D.PromotionChance = D.PawnInReach;
    }
    D.PawnEnding = WhiteOfficers(B) == 0 && BlackOfficers(B) == 0;
    D.FewDefenders = B.WhiteQueens + B.WhiteRooks == 0 && B.WhiteBishops + B.WhiteKnights < 3 && BlackOfficers(B) > 0 &&
                     CountBlackFiguresAroundField(B, (u8)B.BlackKingFile, (u8)B.BlackKingRank) <= 1;
    ComputeKnightData();
    if (B.WhiteKingChecker >= 0) {
        // A double check names one of its checkers too: the figure Black just moved, where that is known.
        u8 file = 0, rank = 0;
        GetBlackCheckerOfWhiteKing(B, file, rank);
        if (file < 8 && rank < 8) D.Checker = (i8)MakeSquare(file, rank);
    }
    D.HangingField = FindHangingWhiteFigure(B);
    D.HangingValue = D.HangingField < 64 ? Value(B.Fields[D.HangingField]) : 0;
    D.KingDistance = KingDist(B.WhiteKingSquare(), B.BlackKingSquare());
    D.KingDistanceSum = DistSum(B.WhiteKingSquare(), B.BlackKingSquare());
    if ((B.Heur & SH_AREKINGSNEAR) && (B.Heur & SH_ONECOLORPLAYPOSSIBLE)) {
        u8 path[2];
        GetWhiteKingPathToBlackKing(B, path);
        D.PathLength = (i8)path[1];
    }
    if (B.PliesLeft >= 15) {
        D.PromotionRaceMoves.resize(MoveRecordCapacity);
        D.PromotionRaceCount = SearchPawnPromotionWin(B, 9, D.PromotionRaceMoves.data(), 0);
    }
    if (B.PliesLeft >= 13 && (B.BlackBishops + B.BlackKnights >= 2 || B.BlackQueens + B.BlackRooks != 0)) {
        D.MaterialWinMovesA.resize(MoveRecordCapacity);
        D.MaterialWinCountA = SearchWhiteMaterialWin(B, 5, 10, 0, D.MaterialWinMovesA.data());
    }
    if (B.PliesLeft >= 13 && BlackOfficers(B) == 0) {
        D.MaterialWinMovesB.resize(MoveRecordCapacity);
        D.MaterialWinCountB = SearchWhiteMaterialWin(B, 5, 1, 0, D.MaterialWinMovesB.data());
    }
    const bool queenPromoted = B.Parent && B.Parent->LastMove.PromotionType() == FT_QUEEN;
    D.RegainDepth = queenPromoted && CanWhiteWinMaterialWithin(B, 3, 2, 0) ? 1 : 3;
    ListUndefendedBlackPawnsFacingWhitePawns(B, D.FacingPawns);
    const bool fewWhitePieces = WhiteOfficers(B) == 1 || (WhiteOfficers(B) == 2 && B.WhiteBishops + B.WhiteKnights == 2);
    if (B.WhitePawns == 0 && fewWhitePieces && BlackOfficers(B) > 0 && !(D.Corner && HasBlackFigureNextToBlackKing(B))) {
        const u8 first = GetFirstBlackFigureField(B);
        const int target = first < 64 ? first : -1;
        if (target >= 0 && KingDist(target, B.BlackKingSquare()) >= 2 && !B.IsFieldAttackedByBlack(SquareFile(target), SquareRank(target))) {
            D.LoneFigureMode = true;
            D.LoneFigureTarget = (u8)target;
            D.LoneFigureTargetAttacked = IsFieldAttackedByWhite(B, SquareFile(target), SquareRank(target));
        }
    }
    D.DominatedCount = CountWhiteFiguresDominatedByBlackPawns(B, nullptr);
    if (A.LoneQueenMode != 0) {
        for (int sq = 0; sq < 64 && D.LoneMinorField == NoSquare; ++sq)
            if (B.Fields[sq] == BKNIGHT) D.LoneMinorField = (u8)sq;
        for (int sq = 0; sq < 64 && D.LoneMinorField == NoSquare; ++sq)
            if (B.Fields[sq] == BBISHOP) D.LoneMinorField = (u8)sq;
    }
    D.SafeCapture = CanWhiteWinBlackFigureSafely(B);
    std::fill(std::begin(D.BishopMovesAtOrigin), std::end(D.BishopMovesAtOrigin), (u8)255);
    ComputeLateNodeData();
}

// Whether the black pawn on `pawn` counts as pinned for its step or capture onto `target`: the pin is
// looked at only when the pawn shares another line than the move's with its king, and not for a pawn on
// an edge line (unless that edge line is also the king's while the king is off every edge band).
bool TStaticScoring::IsBlackPawnPinnedFor(const TChessboard& b, int pawn, int target) const
{
    const int pf = SquareFile(pawn), pr = SquareRank(pawn), kf = b.BlackKingFile, kr = b.BlackKingRank;
    const bool capture = SquareFile(target) != pf;
    const bool sameFile = pf == kf, sameRank = pr == kr;
    const bool diagonal = std::abs(pf - kf) == std::abs(pr - kr) && pf != kf;
    if (!sameFile && !sameRank && !diagonal) return false;
    if (!capture && sameFile) return false;
    if (capture && diagonal) {
        // The king on the capture's own diagonal: a pin along it allows the capture.
        const int df = SquareFile(target) - pf, dr = SquareRank(target) - pr;
        if ((kf - pf) * dr == (kr - pr) * df) return false;
    }
    const bool edgeFile = pf == 0 || pf == 7, edgeRank = pr == 0 || pr == 7;
    if (edgeFile || edgeRank) {
        const bool noEdgeMode = (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) == 0;
        const bool allowed = noEdgeMode && ((edgeFile && pf == kf) || (edgeRank && pr == kr));
        if (!allowed) return false;
    }
    return IsPinnedForCapture(b, false, pawn, target);
}

// Stoppable from below: White takes on the field below the advanceable black pawn (the pawn lifted), or
// only the white king does while Black guards that field. With `immobile`, a pawn whose block leaves
// Black without a move counts as not stoppable; `immobileHeld` reports that case.
bool TStaticScoring::IsStoppableBelow(const TChessboard& b, int pawn, bool immobile, bool* immobileHeld) const
{
    if (pawn < 8 || b.Fields[pawn] == EMPTY) return false;
    const int below = pawn - 8;
    if (b.Fields[below] != EMPTY || IsBlackPawnPinnedFor(b, pawn, below)) return true;
    if (SquareRank(pawn) > 1) return false;
    TChessboard lifted = b;
    RemoveFigure(lifted, (u8)pawn);
    u8 takers[16];
    const u8 n = ListWhiteFiguresAttackingFieldLegal(lifted, SquareFile(below), SquareRank(below), takers);
    if (n == 0) return false;
    if (n == 1 && (takers[0] & 63) == b.WhiteKingSquare() &&
        b.IsFieldAttackedByBlackWithoutFigure(SquareFile(below), SquareRank(below), pawn))
        return false;
    if (immobile && IsBlackImmobileAfterPawnBlock(b, (i8)SquareFile(pawn), (i8)SquareRank(pawn), takers, n)) {
        if (immobileHeld) *immobileHeld = true;
        return false;
    }
    return true;
}

// Whether a white seventh-rank pawn can promote at once onto a field White holds.
bool TStaticScoring::CanPromoteNow() const
{
    if (B.WhitePawns == 0) return false;
    const int bk = B.BlackKingSquare();
    for (int pawn = 48; pawn < 56; ++pawn) {
        if (B.Fields[pawn] != WPAWN) continue;
        TChessboard lifted = B;
        RemoveFigure(lifted, (u8)pawn);
        auto held = [&](const TChessboard& b, int field) {
            const int f = SquareFile(field), r = SquareRank(field);
            u8 attacker = 0;
            if (KingDist(field, bk) <= 1 && !IsFieldAttackedByWhite(b, f, r)) return false;
            return !b.FindBlackAttackerOfFieldExceptKing(f, r, &attacker);
        };
        auto pinned = [&](int target) { return IsPinnedForCapture(B, true, pawn, target); };
        const int pf = SquareFile(pawn);
        if (B.WhiteKingChecker >= 0) {
            const int checker = B.WhiteKingChecker;
            if (checker < 64 && SquareRank(checker) == 7 && std::abs(SquareFile(checker) - pf) == 1 && held(lifted, checker) && !pinned(checker))
                return true;
            continue;
        }
        const int ahead = pawn + 8;
        if (B.Fields[ahead] == EMPTY && held(lifted, ahead) && !pinned(ahead)) return true;
        for (int df : {-1, 1}) {
            const int f = pf + df;
            if (f < 0 || f > 7) continue;
            const int target = MakeSquare(f, 7);
            if (!IsBlackFigure(B.Fields[target])) continue;
            if (held(lifted, target)) {
                if (!pinned(target)) return true;
                continue;
            }
            // Another free white pawn takes there too, and fewer than two black figures guard the field.
            if (!IsFieldAttackedByFreeWhitePawn(lifted, f, 7)) continue;
            TChessboard both = lifted;
            for (int of : {f - 1, f + 1})
                if (of >= 0 && of < 8 && both.Fields[MakeSquare(of, 6)] == WPAWN) RemoveFigure(both, (u8)MakeSquare(of, 6));
            u8 list[16];
            if (both.ListBlackFiguresAttackingField(f, 7, list) < 2) return true;
        }
    }
    return false;
}

void TStaticScoring::ComputeLateNodeData()
{
    D.PromotionNow = CanPromoteNow();
    const int plies = B.PliesLeft;
    // Lone-queen data.
    if (A.LoneQueenMode != 0) {
        const u8 blockade = FindBlackPawnToBlockade(B);
        D.BlockadeField = blockade;
        if (blockade < 64) {
            const int bf = SquareFile(blockade), br = SquareRank(blockade);
            D.BlockadeFree = !B.IsFieldAttackedByBlackExceptKing(bf, br);
            int queen = B.FigureFieldsValid && B.WhiteQueenField >= 0 && B.WhiteQueenField < 64 ? B.WhiteQueenField : -1;
            for (int sq = 0; sq < 64 && queen < 0; ++sq)
                if (B.Fields[sq] == WQUEEN) queen = sq;
            bool attackedByPawn = false;
            if (queen >= 0 && SquareRank(queen) < 6 && B.BlackPawns != 0)
                for (int df : {-1, 1}) {
                    const int pf = SquareFile(queen) + df, pr = SquareRank(queen) + 1;
                    if (IsOnBoard(pf, pr) && B.Fields[MakeSquare(pf, pr)] == BPAWN && !IsBlackPawnPinnedFor(B, MakeSquare(pf, pr), queen)) {
                        attackedByPawn = true;
                        break;
                    }
                }
            if (!attackedByPawn && IsFieldAttackedByWhite(B, bf, br) && D.BlockadeFree) {
                u8 list[16];
                D.QueenSupport = KingDist(blockade, B.BlackKingSquare()) >= 2 || B.ListWhiteFiguresAttackingField(bf, br, list) >= 2;
            }
            D.BlockadeField = blockade >= 8 ? (u8)(blockade - 8) : NoSquare;
        }
        if (D.LoneMinorField < 64) D.MinorUndefended = !B.IsFieldAttackedByBlack(SquareFile(D.LoneMinorField), SquareRank(D.LoneMinorField));
        if (!D.PawnInReach && D.LoneMinorField < 64 && B.WhitePawns != 0 &&
            (HasWhiteWinningPromotionWithoutFigure(B, D.LoneMinorField) || HasPawnInReachOfPromotionWithoutFigure(B, D.LoneMinorField)))
            D.PromotionChance = true;
    }
    if (D.PawnEnding) {
        D.UnprotectedDistance = ListUnprotectedBlackPawns(B, D.UnprotectedBlackPawns, &D.BlackKingToNearestPawn);
        D.UnsupportedDistance = ListWhitePawnsWithoutPawnSupport(B, D.UnsupportedWhitePawns);
    }
    D.TwoKnights = B.WhiteKnights == 2 && B.WhitePawns == 0 && WhiteOfficers(B) == 2 && BlackOfficers(B) == 0;
    // The advanceable black pawn.
    if (D.AdvanceableBlackPawn < 64) {
        const int p = D.AdvanceableBlackPawn;
        if (B.WhiteQueens + B.WhiteRooks + B.WhiteBishops == 0 && KingDist(B.WhiteKingSquare(), p) > SquareRank(p) + 1)
            D.BlackPawnOutruns = DoesBlackPawnOutrunWhiteRunners(B, (i8)p);
        D.StoppableBelow = IsStoppableBelow(B, p, false, nullptr);
        D.BlackPawnAttacked = IsFieldAttackedByWhite(B, SquareFile(p), SquareRank(p));
    }
    // The advanceable white pawn.
    if (D.AdvanceableWhitePawn < 64) {
        const int p = D.AdvanceableWhitePawn, pf = SquareFile(p), pr = SquareRank(p);
        if (pr == 6) {
            TChessboard lifted = B;
            RemoveFigure(lifted, (u8)p);
            D.PromotionTakerCount = ListBlackFiguresAttackingFieldLegal(lifted, pf, 7, D.PromotionTakers);
            if (D.PromotionTakerCount != 0) D.PromotionFieldCovered = IsFieldAttackedByWhite(lifted, pf, 7);
        }
        D.WhiteAttacksAdvanceablePawn = IsFieldAttackedByWhite(B, pf, pr);
        D.BlackAttacksAdvanceablePawn = B.IsFieldAttackedByBlack(pf, pr);
        D.WhiteFigureAhead = pr < 7 && IsWhiteFigure(B.Fields[p + 8]);
    }
    // One rook against pawns.
    if (B.WhiteRooks == 1 && WhiteOfficers(B) == 1 && B.BlackPawns != 0 && BlackOfficers(B) == 0)
        D.RookAgainstPawns = FindDoubledAndFreeBlackPawnFiles(B, D.PawnFiles);
    // The pawns to chase and their reach.
    D.JoinedBlackPawns = D.FirstBlackPawns;
    D.JoinedBlackPawns.Merge(D.SecondBlackPawns);
    ListBlackPawnsToChase(B, D.JoinedBlackPawns, D.ChaseList);
    if (WhiteOfficers(B) == 1) {
        const u8 figure = (u8)FindFirstWhiteFigureSquare(B);
        for (int i = 0; i < D.ChaseList.Count; ++i) {
            const u8 pawn = D.ChaseList.Fields[i];
            if (pawn != D.AdvanceableBlackPawn) D.WinTable[pawn] = CanWhiteFigureWinBlackPawn(B, pawn, figure, 3) ? 1 : 0;
        }
    }
    if (!D.Locked && (D.AdvanceableBlackPawn < 64 || D.JoinedBlackPawns.Count != 0))
        D.OutOfReach = AreBlackPawnsOutOfWhiteKingReach(B, D.JoinedBlackPawns, nullptr) != 0;
    if (A.PawnRace) D.SplitFile = FindFileBetweenSplitBlackPawns(B, D.JoinedBlackPawns);
    if (A.PawnRace) {
        D.BothPawns = WhiteOfficers(B) == 1 && B.BlackPawns >= 2 && CanWhiteWinBothBlackPawns(B, D.ChaseList);
        D.Targets = AssessTargets(B);
    }
    // Locked position: the white king's ways to the undefended black pawns.
    std::fill(std::begin(D.FirstPathStep), std::end(D.FirstPathStep), (u8)NoSquare);
    std::fill(std::begin(D.SecondPathStep), std::end(D.SecondPathStep), (u8)NoSquare);
    if (D.Locked) {
        ClassifyUndefendedBlackPawnPaths(B, D.BlockedPawns, D.FreePawns);
        for (const TFieldList<23>* list : {&D.BlockedPawns, &D.FreePawns})
            for (int i = 0; i < list->Count; ++i) {
                const u8 pawn = list->Fields[i];
                u8 path[64];
                if (!FindWhiteKingPathAvoidingFields(B, B.WhiteKingSquare(), pawn, path, nullptr)) continue;
                const u8 step = path[1];
                D.FirstPathStep[pawn] = step;
                if (IsBlackPawnColumnSupported(B, pawn)) D.SupportedPawns.AddUnique(pawn);
                if (step < 64 && step != pawn && IsBlackFigure(B.Fields[step])) {
                    TFieldList<64> forbidden;
                    forbidden.AddUnique(step);
                    if (FindWhiteKingPathAvoidingFields(B, B.WhiteKingSquare(), pawn, path, &forbidden)) D.SecondPathStep[pawn] = path[1];
                }
            }
    }
    if (B.WhiteKnights != 0 && B.WhiteQueens + B.WhiteRooks == 0 && (D.AdvanceableBlackPawn < 64 || D.JoinedBlackPawns.Count != 0))
        for (int sq = 0; sq < 64; ++sq) {
            if (B.Fields[sq] != WKNIGHT) continue;
            D.KnightRating[sq] = RateWhiteKnightAgainstBlackPawns(B, (u8)sq, (i8)(D.AdvanceableBlackPawn < 64 ? D.AdvanceableBlackPawn : -1),
                                                                   D.FirstBlackPawns, D.SecondBlackPawns);
            if (D.KnightRating[sq] != 0) D.BlackPawnOutruns = false;
        }
    D.PromotionField = D.PromotionRaceCount == 0 ? FindFreePromotionField(B) : NoSquare;
    // The lone queen against the black king's walk and region.
    if (plies >= 17 && A.LoneQueenMode != 0 && D.LoneMinorField < 64 && B.Fields[D.LoneMinorField] == BBISHOP &&
        B.WhiteQueenField >= 0 && B.WhiteQueenField < 64)
        D.BishopWalk = GetBishopDistanceFromKingZone(B, (i8)D.LoneMinorField, (u8)B.WhiteQueenField);
    if (plies >= 17) D.KingGap = GetBlackKingWalkGapToWhiteKing(B);
    D.RegionWidth = A.LoneQueenMode != 0 && plies >= 17 ? GetBlackKingRegionWidth(B) : D.EdgeMode + 1;
    if (A.LoneQueenMode != 0 && !D.PawnInReach && !D.WinningPromotion && D.BishopWalk == 255) {
        D.Squeeze = D.KingGap >= 5;
        D.NearKing = D.KingGap <= 4;
        if (D.Squeeze)
            for (int i = 0; i < D.FacingPawns.Count && !D.FacingPawnAttack; ++i)
                D.FacingPawnAttack = CanWhiteCaptureOnField(B, SquareFile(D.FacingPawns.Fields[i]), SquareRank(D.FacingPawns.Fields[i]));
    }
}

// The black rook that checks the white king can check it again on its new field: the ways over the two
// corner fields of the rook's lines and the king's.
int TStaticScoring::CountRookRechecks(TChessboard& child, int rook) const
{
    const int king = child.WhiteKingSquare();
    int ways = 0;
    for (int corner : {MakeSquare(SquareFile(rook), SquareRank(king)), MakeSquare(SquareFile(king), SquareRank(rook))}) {
        if (corner == rook || corner == king || IsBlackFigure(child.Fields[corner])) continue;
        if (!IsLineEmptyBetween(child, rook, corner) || !IsLineEmptyBetween(child, corner, king)) continue;
        const int cf = SquareFile(corner), cr = SquareRank(corner);
        u8 white[16], black[16];
        const int defenders = child.ListWhiteFiguresAttackingField(cf, cr, white);
        if (defenders == 0) {
            ++ways;
            continue;
        }
        const int attackers = ListBlackFiguresAttackingFieldWithXRayMarkPinned(child, cf, cr, black);
        const bool onlyKing = defenders == 1 && (white[0] & 63) == king;
        if (attackers - defenders >= 2 || (onlyKing && attackers - defenders >= 1)) {
            ++ways;
            continue;
        }
        if ((child.PositionFlags & PF_BLACK_KING_EDGE_MASK) == 0 && defenders == 1 && KingDist(king, corner) == 1 && child.BlackPawns == 0 &&
            child.BlackQueens + child.BlackBishops + child.BlackKnights == 0) {
            // The white king takes on the corner: the black king then has no flight square.
            TChessboard probe = child;
            RemoveFigure(probe, (u8)rook);
            probe.Fields[king] = EMPTY;
            probe.Fields[corner] = WKING;
            probe.WhiteKingFile = (i8)cf;
            probe.WhiteKingRank = (i8)cr;
            if (!BlackKingHasFlightSquare(probe, probe.BlackKingFile, probe.BlackKingRank)) ++ways;
        }
    }
    return ways;
}

void TStaticScoring::ScoreKingMove(const TMove& m, TChessboard& child, int risk, int c, bool plan, int childKingGap, int& t, int& s)
{
    const int tf = SquareFile(m.To);
    // One rook against pawns, the white king below the black one: to the pawns' files from outside.
    if (D.RookAgainstPawns && B.WhiteKingRank < B.BlackKingRank) {
        const int lo = std::min(D.PawnFiles[0], D.PawnFiles[1]), hi = std::max(D.PawnFiles[0], D.PawnFiles[1]);
        if (B.Fields[m.To] != EMPTY && (tf == D.PawnFiles[0] || tf == D.PawnFiles[1])) t -= 4;
        else if (tf < lo || tf > hi) t += SquareRank(m.To) + 2 < B.BlackKingRank ? 1 : 3;
        else t -= 2;
        if (std::abs(tf - B.BlackKingFile) <= 1) t -= 2;
        return;
    }
    // The answer to a rook's check.
    const u8 checker = D.Checker >= 0 ? B.Fields[D.Checker] : (u8)EMPTY;
    if (checker == BROOK && B.WhiteKingChecker < 64 && B.BlackQueens + B.BlackBishops + B.BlackKnights == 0) {
        if (m.To == D.Checker) s -= 1;
        else if (child.BlackKingChecker >= 0) t -= 1;
        else {
            const int ways = CountRookRechecks(child, D.Checker);
            if (ways == 0) s -= 3;
            else if (ways == 2) s += 1;
        }
    }
    const bool pawnEndingTargets = D.PawnEnding && D.UnprotectedBlackPawns.Count != 0;
    if (!pawnEndingTargets && !(D.AdvanceableBlackPawn < 64 && D.BlackPawnUnstoppable && !WinEntry(D.AdvanceableBlackPawn)) && !D.Locked &&
        !A.RookAndPawn) {
        if (!D.NearKing) ScoreKingApproach(m, child, risk, c, plan, childKingGap, t, s);
        else {
            const int g = childKingGap - D.KingGap;
            s += 2 * g;
            const bool racing = A.PawnRace && D.AdvanceableBlackPawn < 64 && D.SecondBlackPawns.Count >= 2 && !D.SecondBlackPawns.Contains(m.To);
            if (!racing) t += g;
        }
    }
    if (pawnEndingTargets) {
        const int tr = SquareRank(m.To);
        const int child16 = GetMinPackedDistance((i8)tf, (i8)tr, D.UnprotectedBlackPawns);
        t += child16 / 16 - D.UnprotectedDistance / 16;
        s += child16 % 16 - D.UnprotectedDistance % 16;
        const bool closing = child16 / 16 < D.UnprotectedDistance / 16 && D.BlackKingToNearestPawn / 16 == D.UnprotectedDistance / 16 + 1;
        if (!closing) s -= Sign((int)D.UnsupportedDistance - (int)GetMaxPackedDistance((i8)tf, (i8)tr, D.UnsupportedWhitePawns));
    }
}

void TStaticScoring::ScoreKingApproach(const TMove& m, TChessboard& child, int risk, int c, bool plan, int childKingGap, int& t, int& s)
{
    const int bk = B.BlackKingSquare();
    int D0 = D.KingDistance, S0 = D.KingDistanceSum;
    int D1 = KingDist(m.To, bk), S1 = DistSum(m.To, bk);
    if (c != 0 && risk == 0 && !plan) {
        u8 attacker = 0;
        const bool covered = B.FindWhiteAttackerOfFieldExceptKing(SquareFile(m.To), SquareRank(m.To), &attacker);
        if (B.WhiteKingChecker >= 0 || !covered) {
            bool skip = false;
            if (c <= 2 && (D.FirstBlackPawns.Count != 0 || D.SecondBlackPawns.Count != 0)) {
                int lowest = -1;
                for (const TFieldList<23>* list : {&D.FirstBlackPawns, &D.SecondBlackPawns})
                    for (int i = 0; i < list->Count; ++i) {
                        const int p = list->Fields[i];
                        if (child.Fields[p] != BPAWN) continue;
                        if (lowest < 0 || SquareRank(p) < SquareRank(lowest)) lowest = p;
                    }
                skip = lowest < 0 || SquareRank(lowest) < SquareRank(m.To);
            }
            if (!skip) {
                D1 = D0 - 1;
                S1 = S0 - 2;
            }
        }
    }
    bool alternative;
    const u8 checker = D.Checker >= 0 ? B.Fields[D.Checker] : (u8)EMPTY;
    if (checker == BROOK || checker == BQUEEN || checker == BKNIGHT) alternative = true;
    else if (D.AdvanceableBlackPawn < 64 && WinEntry(D.AdvanceableBlackPawn)) alternative = false;
    else if (D.FewDefenders || A.PawnRace) alternative = true;
    else if (WhiteOfficers(B) == 1 || (WhiteOfficers(B) == 2 && B.WhiteQueens + B.WhiteRooks == 0) ||
             ((B.Heur & SH_KEEPKINGONTHEEDGE) && BlackOfficers(B) > 0 && CountAdvancedBlackPawns(B, true) > 2))
        alternative = D.SecondBlackPawns.Count != 0;
    else alternative = false;
    int dT = 0, dS = 0;
    if (alternative) {
        dS = D1 - (S0 - S1) / 2 - D0;
    } else if (!D.PawnInReach && (BlackOfficers(B) < 2 || B.WhiteQueens == 0 || B.WhitePawns == 0)) {
        if (!(B.NodeFlags & 0x0100)) dT = (D1 - D0) * 2 - S0 + S1;
        else dS = (D1 - D0) * 5 + ((S1 - S0) * 5) / 2;
    } else {
        dT = D1 - (S0 - S1) / 2 - D0;
    }
    const int g = childKingGap - D.KingGap;
    if (B.PliesLeft > 16 && 4 * dT + dS != 0 && g != 0 && Sign(4 * dT + dS) != Sign(g)) {
        dT = g;
        dS = 0;
    }
    bool credit = B.PliesLeft < 23 || 4 * dT + dS > -9;
    if (!credit) {
        credit = CountBlackPawnsAroundField(B, (i8)m.To) < 3 ||
                 GetWhiteKingPathLengthToBlackKing(child) <= KingDist(child.WhiteKingSquare(), child.BlackKingSquare()) + 1;
    }
    if (credit) {
        t += dT;
        s += dS;
    }
    const int around = CountBlackFiguresAroundField(B, (u8)SquareFile(m.To), (u8)SquareRank(m.To)) -
                       CountBlackFiguresAroundField(B, (u8)B.WhiteKingFile, (u8)B.WhiteKingRank);
    s -= Sign(around);
}

void TStaticScoring::ScorePawnOrKnightMove(const TMove& m, TChessboard& child, bool threatenedPawn, int& t, int& s)
{
    const u8 mover = B.Fields[m.From];
    if (mover == WPAWN && B.Fields[m.To] == EMPTY && SquareFile(m.From) == SquareFile(m.To)) {
        // The push of an advanceable pawn that Black threatens is weighed by the threat alone.
        if (threatenedPawn && m.From == D.AdvanceableWhitePawn) return;
        const int fromRank = SquareRank(m.From), toRank = SquareRank(m.To);
        if (fromRank == 6) {
            t -= 3;
            if (m.PromotionType() == FT_QUEEN) {
                t -= 5;
                if (B.PliesLeft > 5 && CanWhiteRegainMaterialAfterEachReply(child, 5, 2)) t -= 1;
            }
        } else if (7 - fromRank <= (B.PliesLeft + 1) / 2) {
            const bool free = IsMovedWhitePawnFreeRunner(child, (u8)fromRank, (i8)SquareFile(m.From), (u8)toRank);
            if (!free) {
                t -= (!(B.NodeFlags & 0x0010) && toRank >= 4) ? 2 : 1;
            } else {
                int b = ((B.NodeFlags & 0x0010) || D.BlackPawnOutruns) ? -2 : -5;
                int a = 6 - toRank;
                const int promo = MakeSquare(SquareFile(m.From), 7);
                const int kingToPromo = std::max(std::abs(SquareFile(promo) - B.BlackKingFile), 7 - B.BlackKingRank);
                if (7 - fromRank < kingToPromo) {
                    a = 4 - toRank + (kingToPromo - (7 - fromRank) <= 1 ? 1 : 0);
                    if (kingToPromo - (7 - fromRank) == 1 && m.From == D.AdvanceableWhitePawn && !HasFartherFreeRunnerOnRank(B, (i8)m.From)) b -= 1;
                }
                if (!D.BlackPawnOutruns && !HasFreeRunnerAboveRank(B, (i8)m.From) && HasUncapturableBlackPawnOnFileBelow(B, (i8)m.From, m.To))
                    b -= 1;
                if (D.SafeCapture && m.To < 40) s += (4 * b + a) / 4;
                else {
                    t += b;
                    s += a;
                }
            }
            if (fromRank == 1 && toRank == 2) s += 1 + (free ? 1 : 0);
            if (A.PawnRace) {
                const int wk = KingDist(m.To, B.WhiteKingSquare()), bk = KingDist(m.To, B.BlackKingSquare());
                if (wk < bk || (wk == 1 && bk == 1)) s -= 6;
            }
        }
        return;
    }
    if (mover != WKNIGHT) return;
    const int bk = B.BlackKingSquare();
    int k = KingDist(m.From, bk) - KingDist(m.To, bk);
    const bool listedCapture = B.Fields[m.To] != EMPTY && D.FirstBlackPawns.Contains(m.To);
    if (!listedCapture) k *= B.WhiteQueens + B.WhiteRooks == 0 ? 7 : 8;
    const bool listsEmpty = D.FirstBlackPawns.Count == 0 && D.SecondBlackPawns.Count == 0;
    if (child.BlackRooks + child.BlackQueens == 0 && (listsEmpty || B.WhiteQueens + B.WhiteRooks != 0)) s -= k;
    else s -= Sign(k);
    if (B.WhiteQueens + B.WhiteRooks != 0) return;
    // Without heavy figures the knight holds the black pawns.
    if (D.AdvanceableBlackPawn < 64 || !listsEmpty) {
        const int after = RateWhiteKnightAgainstBlackPawns(child, m.To, (i8)(D.AdvanceableBlackPawn < 64 ? D.AdvanceableBlackPawn : -1),
                                                           D.FirstBlackPawns, D.SecondBlackPawns);
        s += 3 * (D.KnightRating[m.From] - after);
    }
    if (D.BlackPawnOutruns && KingDist(m.From, D.AdvanceableBlackPawn) > 3)
        t += KingDist(m.To, D.AdvanceableBlackPawn) - KingDist(m.From, D.AdvanceableBlackPawn);
}

void TStaticScoring::ScoreBishopOrQueenMove(const TMove& m, TChessboard& child, int risk, int c, int& t, int& s)
{
    const u8 mover = B.Fields[m.From];
    if (mover != WBISHOP && mover != WQUEEN) return;
    const int bk = B.BlackKingSquare();
    // The knight to take: keep three fields from it on its lines.
    if (D.KnightData && D.EdgeMode >= 2) {
        if (m.To == D.KnightField) {
            t -= 2;
            return;
        }
        auto threeAway = [&](int f) {
            const int df = std::abs(SquareFile(f) - SquareFile(D.KnightField)), dr = std::abs(SquareRank(f) - SquareRank(D.KnightField));
            return (df == 0 && dr == 3) || (dr == 0 && df == 3);
        };
        if (threeAway(m.To)) {
            const int tf = SquareFile(m.To), tr = SquareRank(m.To);
            s -= (EdgeDistance[tr] + EdgeDistance[tf] + 2) / 2;
            if (risk > c) {
                bool pawnGuard = false;
                if (B.BlackPawns != 0 && tr < 6)
                    for (int df : {-1, 1}) {
                        const int pf = tf + df;
                        if (IsOnBoard(pf, tr + 1) && B.Fields[MakeSquare(pf, tr + 1)] == BPAWN && !IsBlackPawnPinnedFor(B, MakeSquare(pf, tr + 1), m.To))
                            pawnGuard = true;
                    }
                if (!pawnGuard) t += c - risk;
            }
        }
        if (threeAway(m.From)) s += (EdgeDistance[SquareFile(m.From)] + EdgeDistance[SquareRank(m.From)] + 2) / 2;
        return;
    }
    if ((D.Corner || D.EdgeMode == 0) && SharesDiagonal(m.From, bk)) {
        if (SharesDiagonal(m.To, bk)) t += 1;
        else t += D.Corner ? 5 : 3;
        return;
    }
    u8& a = D.BishopMovesAtOrigin[m.From];
    if (a == 255) a = CountBishopMovesFromFieldForWhite(B, m.From);
    const int b = CountBishopMovesFromFieldForWhite(child, m.To);
    int d = std::max(CentreDistance(SquareFile(m.To)), CentreDistance(SquareRank(m.To))) -
            std::max(CentreDistance(SquareFile(m.From)), CentreDistance(SquareRank(m.From)));
    const int diff = b - a;
    d -= diff >= 0 ? diff / 2 : -((-diff + 1) / 2);  // floor of (b - a) / 2
    if (D.Locked) d /= 2;
    if (mover == WQUEEN) s += d / 2;
    else {
        s += d;
        // A bishop that finds a way into the black king's zone, safe on its new field.
        const bool before = CanBishopReachZoneAroundField(B, m.From, (u8)bk) || HasInnerDiagonalStep(B, m.From);
        if (!before && (CanBishopReachZoneAroundField(child, m.To, (u8)bk) || HasInnerDiagonalStep(child, m.To)) && IsSafeForWhite(child, m.To))
            t -= 1;
    }
}

void TStaticScoring::ScoreBlackPawnAfterMove(TChessboard& child, int& t)
{
    if (child.BlackPawns == 0) return;
    const u8 pawn = FindAdvanceableBlackPawn(child);
    if (pawn == NoSquare) return;
    if (D.AdvanceableBlackPawn != NoSquare && D.BlackPawnUnstoppable && SquareRank(pawn) >= SquareRank(D.AdvanceableBlackPawn)) return;
    TMove replies[32];
    const u8 n = GenerateBlackFigureMoves(child, pawn, replies);
    TChessboard& next = *B.PlyStack->ChildSlot(child.PliesLeft);
    for (int i = 0; i < n; ++i) {
        TMove r = replies[i];
        if (r.PromotionType() != 0 && r.PromotionType() != FT_QUEEN) continue;
        next = child;
        next.Parent = &child;
        const i8 made = next.MakeBlackMove(&r, false);
        if (made == 0) continue;
        if (made < 0) {
            t += 8;
            return;
        }
        if (r.PromotionType() == 0) {
            if (!CanWhiteOfficerStopBlackPawn(next, r.To)) {
                t += 2;
                return;
            }
        } else if (!CanWhiteCaptureOnField(next, SquareFile(r.To), SquareRank(r.To))) {
            t += 3;
            return;
        }
    }
}

// The advanceable white pawn: who covers its promotion field, the figure in front of it, and a lone pawn
// that Black attacks.
// White's play goes to the two files that black pawns block (the choice's watched file and its right
// neighbour): a move onto them below the pawns comes earlier; one that already stood there below both
// pawns gains nothing by it.
void TStaticScoring::ScoreBlockedPawnFiles(const TMove& m, int& s) const
{
    if (!(B.NodeFlags & 0x0040) || !B.PlyStack) return;
    const int w = B.PlyStack->SearchState.Data.PawnBlockFileLeft;
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    if ((tf != w && tf != w + 1) || tr >= 7) return;
    auto bothBlocked = [&](int firstRank) {
        return HasBlackPawnInRectangle(B, w, firstRank, w) && HasBlackPawnInRectangle(B, w + 1, firstRank, w + 1);
    };
    if (!bothBlocked(std::min(tr + 1, 6))) return;
    const int ff = SquareFile(m.From), fr = SquareRank(m.From);
    if ((ff == w || ff == w + 1) && bothBlocked(std::min(fr + 1, 7))) return;
    s -= 22;
}

void TStaticScoring::ScoreAdvanceableWhitePawn(const TMove& m, TChessboard& child, int risk, int c, bool gives, int& t)
{
    const int p = D.AdvanceableWhitePawn;
    if (p >= 64) return;
    const int pf = SquareFile(p), pr = SquareRank(p);
    if (pr == 6) {
        if (D.PromotionTakerCount != 0) {
            TChessboard lifted = child;
            if (lifted.Fields[p] == WPAWN) RemoveFigure(lifted, (u8)p);
            const bool childCovered = IsFieldAttackedByWhite(lifted, pf, 7);
            if (D.PromotionFieldCovered && !childCovered) t += 1;
            if (childCovered && !D.PromotionFieldCovered) t -= 1;
            if (!D.BlackAttacksAdvanceablePawn && m.From != p && !lifted.IsFieldAttackedByBlack(pf, 7) &&
                (m.To == (D.PromotionTakers[0] & 63) || IsFieldAttackedByWhite(child, SquareFile(m.To), SquareRank(m.To))))
                t -= 2;
        }
        if (D.WhiteFigureAhead && m.From == p + 8) {
            bool counted = false;
            if (D.PromotionTakerCount != 0) {
                if (gives) {
                    t -= 1;
                    counted = true;
                }
            } else {
                t -= gives ? 2 : 1;
                counted = gives;
            }
            if (counted && risk > c) t -= std::max(risk - c, 5);
        }
    }
    if (B.WhitePawns == 1 && D.FewDefenders && D.BlackAttacksAdvanceablePawn && !D.WhiteAttacksAdvanceablePawn) {
        if (m.From == p) {
            if (!child.IsFieldAttackedByBlack(SquareFile(m.To), SquareRank(m.To))) {
                t -= 4;
                if (IsFieldAttackedByWhite(child, SquareFile(m.To), SquareRank(m.To))) t -= 3;
            }
        } else {
            t -= (child.IsFieldAttackedByBlack(pf, pr) ? 0 : 1) + (IsFieldAttackedByWhite(child, pf, pr) ? 3 : 0);
        }
    }
}

// The lone queen's plans: blockade the black pawn, win the lone minor, and narrow the black king's region.
void TStaticScoring::ScoreLoneQueenPlans(const TMove& m, TChessboard& child, bool gives, int childKingGap, int childBishopWalk, int& t, int& s)
{
    const u8 mover = B.Fields[m.From];
    const int bk = B.BlackKingSquare();
    auto coveredNearKing = [&](const TChessboard& b, int field) {
        return KingDist(field, b.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(b, SquareFile(field), SquareRank(field));
    };
    auto sharesClearLine = [&](int a, int b) {
        const int df = SquareFile(b) - SquareFile(a), dr = SquareRank(b) - SquareRank(a);
        if (a == b || !(df == 0 || dr == 0 || std::abs(df) == std::abs(dr))) return false;
        for (int f = SquareFile(a) + Sign(df), r = SquareRank(a) + Sign(dr); MakeSquare(f, r) != b; f += Sign(df), r += Sign(dr))
            if (B.Fields[MakeSquare(f, r)] != EMPTY) return false;
        return true;
    };
    const int blockade = D.BlockadeField;
    if (mover == WQUEEN && blockade < 56) {
        const int pawn = blockade + 8, pf = SquareFile(pawn), pr = SquareRank(pawn);
        if (m.From == blockade && m.To != pawn) t += 1;
        if (m.To == pawn) {
            if (D.BlockadeFree && coveredNearKing(child, pawn) && !child.IsFieldAttackedByBlackExceptKing(pf, pr)) t -= 5;
        } else if (!D.QueenSupport && D.BlockadeFree && gives && child.BlackKingChecker == m.To && sharesClearLine(m.To, pawn) &&
                   coveredNearKing(child, pawn) && !child.IsFieldAttackedByBlackExceptKing(pf, pr) &&
                   !child.IsFieldAttackedByBlackExceptKing(SquareFile(m.To), SquareRank(m.To)) && coveredNearKing(child, m.To) &&
                   !CanBlackDenyFieldToWhite(child, pf, pr)) {
            t -= D.SecondBlackPawns.Count > 2 ? 6 : 4;
        }
        if (m.From != blockade) {
            if (m.To == blockade) t -= 3;
            else if (m.To != pawn && sharesClearLine(m.To, blockade) && !IsBlackImmobileAfterPawnBlockFromField(child, (i8)pf, (i8)pr, m.To))
                t -= 2;
        }
    }
    const int minor = D.LoneMinorField;
    if (minor < 64 && D.MinorUndefended) {
        const int queen = child.WhiteQueenField;
        if (m.To == minor) t -= 7;
        else if (queen >= 0 && queen < 64) {
            const bool queenChecks = gives && child.BlackKingChecker == queen;
            const int df = SquareFile(minor) - SquareFile(queen), dr = SquareRank(minor) - SquareRank(queen);
            const bool queenLine = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
            if (((queenChecks && queenLine) || (gives && IsFieldAttackedByWhite(child, SquareFile(minor), SquareRank(minor))) ||
                 IsBlackFigurePinnedByWhiteFigure(child, (i8)queen)) &&
                coveredNearKing(child, queen) && !child.IsFieldAttackedByBlackExceptKing(SquareFile(queen), SquareRank(queen)) &&
                !CanBlackDenyFieldToWhite(child, SquareFile(minor), SquareRank(minor)))
                t -= 5;
        }
    }
    if (minor < 64 && B.Fields[minor] == BBISHOP) {
        if (D.KingDistance < 4 && B.PliesLeft > 18 && DoesCheckDriveBlackKingToEdge(child)) s -= 2;
        if (B.PliesLeft > 16 && D.BishopWalk != 255 && D.BishopWalk > 7 && m.To != minor && childBishopWalk < 5 &&
            (!D.NearKing || D.KingGap <= childKingGap))
            s += 18;
    }
    // The black king's region.
    if (minor < 64 || B.PliesLeft > 16) {
        const u8 taken = B.Fields[m.To];
        const bool takesPiece = taken != EMPTY && taken != BPAWN;
        if (!takesPiece && D.KingGap < 32 && (mover != WPAWN || KingDist(m.To, bk) <= 2)) {
            const int d = (int)GetBlackKingRegionWidth(child) - D.RegionWidth;
            if (!D.SafeCapture && !D.NearKing && !D.Squeeze && (d >= 0 || D.BishopWalk <= childBishopWalk)) t += d;
            else s += d;
        }
    }
}

// Locked position: the white king walks to the undefended black pawns.
void TStaticScoring::ScoreLockedKingMove(const TMove& m, TChessboard& child, int& t, int& s)
{
    const int pawns = D.BlockedPawns.Count + D.FreePawns.Count;
    auto lone = [&](u8 pawn) { return !D.SupportedPawns.Contains(pawn) || pawns < 2; };
    if (B.Fields[m.To] != EMPTY) {
        t -= D.SupportedPawns.Contains(m.To) && pawns >= 2 ? 1 : 6;
        return;
    }
    const int wk = B.WhiteKingSquare();
    int wt = 0, ws = 0;
    auto walk = [&](const TFieldList<23>& list, bool blocked) {
        bool any = false;
        for (int i = 0; i < list.Count; ++i) {
            const u8 pawn = list.Fields[i];
            const int dn = KingDist(wk, pawn);
            u8 dc = (u8)KingDist(m.To, pawn);
            if (dc == 2) CountIfNoSafeCommonNeighbour(child, &dc, (i8)SquareFile(m.To), (i8)SquareRank(m.To), (i8)SquareFile(pawn), (i8)SquareRank(pawn));
            const int d = (int)dc - dn;
            if (D.FirstPathStep[pawn] < 64) {
                any = true;
                if (m.To == D.FirstPathStep[pawn]) wt -= lone(pawn) ? 4 : 2;
                else wt += lone(pawn) ? 2 * d : d;
            }
            if (D.SecondPathStep[pawn] < 64) {
                any = true;
                if (m.To == D.SecondPathStep[pawn]) {
                    if (blocked) wt -= lone(pawn) ? 2 : 1;
                    else wt -= D.SupportedPawns.Contains(pawn) ? 1 : 2;
                } else if (lone(pawn)) {
                    wt += d;
                } else {
                    ws += 2 * d;
                }
            }
        }
        return any;
    };
    if (!walk(D.FreePawns, false)) walk(D.BlockedPawns, true);
    if (HasBlackOfficerNextToField(B, (u8)SquareFile(m.To), (u8)SquareRank(m.To)) > 0 &&
        HasBlackOfficerNextToField(B, (u8)B.WhiteKingFile, (u8)B.WhiteKingRank) <= 0) {
        t -= 1;
        if (4 * wt + ws > 0) wt = ws = 0;
    }
    t += wt;
    s += ws;
}

// A check while the advanceable black pawn is one step from promotion.
void TStaticScoring::ScoreChecksAgainstRunningPawn(const TMove&, TChessboard& child, int& t, int& s)
{
    const int p = D.AdvanceableBlackPawn, pf = SquareFile(p);
    const bool doubleCheck = child.BlackKingChecker == 64;
    int checker = doubleCheck ? GetWhiteCheckerSquare(child) : child.BlackKingChecker;
    if (checker < 0 || checker > 63) return;
    if (!doubleCheck) {
        const int cf = SquareFile(checker), cr = SquareRank(checker);
        if (!(KingDist(checker, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(child, cf, cr))) return;
        if (child.IsFieldAttackedByBlackExceptKing(cf, cr)) return;
    }
    s -= 1;
    const int promo = pf;  // the promotion field on the first rank
    const u8 code = child.Fields[checker];
    const int df = SquareFile(checker) - pf, dr = SquareRank(checker);
    const bool straight = (code == WROOK || code == WQUEEN) && (dr == 0 || df == 0);
    const bool diagonal = (code == WBISHOP || code == WQUEEN) && df != 0 && std::abs(df) == std::abs(dr);
    const bool jump = code == WKNIGHT && ((std::abs(df) == 1 && dr == 2) || (std::abs(df) == 2 && dr == 1));
    if (!straight && !diagonal && !jump) return;
    bool controls = jump || checker == promo;
    if (!controls) {
        TChessboard lifted = child;
        lifted.Fields[p] = EMPTY;
        lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
        controls = IsLineEmptyBetween(lifted, checker, promo);
    }
    if (controls) t -= BlackOfficers(child) == 0 ? 4 : 2;
}

// Black's pawn play: checks against a running pawn, threats of the pawn to take, stopping it from below,
// the chase of the black pawns and their reach.
void TStaticScoring::ScoreBlackPawnPlay(const TMove& m, TChessboard& child, bool gives, bool noBlackPawnData, int& t, int& s)
{
    const int p = D.AdvanceableBlackPawn;
    if (gives && !A.PawnRace && D.BlackPawnUnstoppable && p < 64 && SquareRank(p) == 1) ScoreChecksAgainstRunningPawn(m, child, t, s);
    if (p < 64 && (!gives || A.PawnRace)) {
        const int pf = SquareFile(p), pr = SquareRank(p);
        const bool lowest = pr <= 1;
        const bool stillThere = child.Fields[p] == BPAWN;
        // Threats of the pawn to take.
        if (m.To != p && stillThere && pr >= 1 && !IsBlackPawnPinnedFor(child, p, p - 8)) {
            int level = 0;
            for (int df : {-1, 1}) {
                const int f = pf + df;
                if (level != 0 || !IsOnBoard(f, pr - 1)) continue;
                const int target = MakeSquare(f, pr - 1);
                if (IsWhiteFigure(child.Fields[target]) && !IsBlackPawnPinnedFor(child, p, target) && AreOtherWhiteFiguresFree(child, f, pr - 1) &&
                    !IsRectangleAttackedByWhiteWithFieldEmptied(child, (i8)f, 0, (i8)f, (i8)(pr - 1), (u8)p))
                    level = (df < 0 ? 3 : 2) + (lowest ? 1 : 0);
            }
            if (level == 0 && child.Fields[p - 8] == EMPTY &&
                !HasWhiteControlledFieldInAreaWithoutFigure(child, (i8)pf, 0, (i8)pf, (i8)(pr - 1), (u8)p) && AreOtherWhiteFiguresFree(child, pf, pr - 1))
                level = 2 + (lowest ? 1 : 0);
            if (level >= 3) {
                if (!gives && lowest) s += 2;
                if (m.PromotionType() == FT_QUEEN && HasSafeWhitePromotionStep(B)) {
                    const i8 threat = (i8)ClassifyBlackThreatAgainstField(B, pf, 1);
                    if (threat > 0) level += 3;
                }
            }
            if (gives && level != 0 && !child.IsFieldAttackedByBlack(pf, pr) && IsFieldAttackedByWhite(child, pf, pr) &&
                !HasBlackLegalMoveWithOtherFigure(child, pf, pr))
                level = 0;
            if (level != 0) {
                if (pr < 3) t += level;
                else s += 2 * level;
            }
            if (D.BlackPawnUnstoppable) {
                const int front = p - 8;
                const int ff = SquareFile(front), fr = SquareRank(front);
                const bool sideFigure = (ff > 0 && IsWhiteFigure(B.Fields[front - 1])) || (ff < 7 && IsWhiteFigure(B.Fields[front + 1]));
                if (KingDist(child.WhiteKingSquare(), front) <= 1 && !child.IsFieldAttackedByBlack(ff, fr) && !sideFigure) t -= 3;
            }
        }
        // Stopping the pawn from below.
        if (lowest) {
            bool held = false;
            const bool childFlag = IsStoppableBelow(child, p, true, &held);
            if (held && !RestartMark) RestartRequested = true;
            const int d = (childFlag ? 1 : 0) - (D.StoppableBelow ? 1 : 0);
            const bool won = gives && stillThere && !child.IsFieldAttackedByBlack(pf, pr) && IsFieldAttackedByWhite(child, pf, pr) &&
                             !HasBlackLegalMoveWithOtherFigure(child, pf, pr);
            if (!(d < 0 && won)) {
                t -= d;
                if (BlackOfficers(child) == 0 && (WhiteOfficers(B) > 1 || D.AdvanceableWhitePawn < 64)) s -= 6 * d;
            }
            if (D.StoppableBelow && !D.BlackPawnAttacked && stillThere) {
                bool otherBelow = false;
                for (int r = pr + 1; r <= 2; ++r)
                    if (B.Fields[MakeSquare(pf, r)] == BPAWN) otherBelow = true;
                if (!otherBelow && IsFieldAttackedByWhite(child, pf, pr) && !child.IsFieldAttackedByBlackExceptKing(pf, pr) &&
                    !HasBlackLegalMoveWithOtherFigure(child, pf, pr)) {
                    u8 attackers[16];
                    const u8 n = child.ListWhiteFiguresAttackingField(pf, pr, attackers);
                    bool far = false;
                    for (int i = 0; i < n; ++i)
                        if (KingDist(attackers[i] & 63, p) >= 3) far = true;
                    if (far) t -= 2;
                }
            }
        }
        // The chase of the black pawns.
        for (int i = 0; i < D.SecondBlackPawns.Count; ++i) {
            const int q = D.SecondBlackPawns.Fields[i];
            const int dn = DistSum(B.WhiteKingSquare(), q), dc = DistSum(child.WhiteKingSquare(), q);
            bool protectedByPawn = false;
            if (SquareRank(q) < 6 && child.BlackPawns != 0)
                for (int df : {-1, 1}) {
                    const int f = SquareFile(q) + df, r = SquareRank(q) + 1;
                    if (IsOnBoard(f, r) && child.Fields[MakeSquare(f, r)] == BPAWN && !IsBlackPawnPinnedFor(child, MakeSquare(f, r), q))
                        protectedByPawn = true;
                }
            if (protectedByPawn) s -= (dn - dc) / 2;
            else s += dc - dn;
        }
    }
    if (A.PawnRace) ScorePawnRace(m, child, gives, t, s);
    if (noBlackPawnData) return;
    if (A.RookAndPawn && D.AdvanceableWhitePawn < 64 && B.BlackKingRank - 1 > 8 - SquareRank(D.AdvanceableWhitePawn)) {
        if (p >= 64 || SquareRank(p) > 2) ScoreBlackPawnAfterMove(child, t);
        return;
    }
    ScoreOutOfReach(m, child, t, s);
}

// The pawn race: how many black pawns White attacks and can win after the move, and the king's way
// to them.
void TStaticScoring::ScorePawnRace(const TMove& m, TChessboard& child, bool gives, int& t, int& s)
{
    if (child.BlackPawns == 0) {
        t -= 4;
        return;
    }
    const u8 taken = B.Fields[m.To];
    const bool capture = taken != EMPTY;
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    const TPawnTargets& n = D.Targets;
    TPawnTargets c = AssessTargets(child);
    if (B.Fields[m.From] == WKING) {
        const u8 figure = (u8)FindFirstWhiteFigureSquare(child);
        for (int i = 0; i < D.ChaseList.Count; ++i) {
            const u8 pawn = D.ChaseList.Fields[i];
            if (KingDist(pawn, m.To) != 1 || !WinEntry(pawn) || child.Fields[pawn] != BPAWN || figure > 63) continue;
            if (!CanWhiteFigureWinBlackPawn(child, pawn, figure, 2)) continue;
            c.Total -= 1;
            c.Attacked = (u8)(c.Attacked - 1);
            c.Winnable = (u8)(c.Winnable - 1);
            c.FreeDistance = std::max(c.FreeDistance, n.FreeDistance);
            c.UnsupportedDistance = std::max(c.UnsupportedDistance, n.UnsupportedDistance);
            break;
        }
    }
    const int p = (int)child.BlackPawns - (int)B.BlackPawns;
    const int nodeTotal = std::min(n.Total, 3 - p), childTotal = std::min(c.Total, 3);
    const int nodeWin = std::min((int)n.Winnable, 2 - p), childWin = std::min((int)(i8)c.Winnable, 2);
    auto pawnBelowRank = [&](const TFieldList<23>& list, int rank) {
        for (int i = 0; i < list.Count; ++i)
            if (SquareRank(list.Fields[i]) < rank) return true;
        return false;
    };
    const bool listed = D.FirstBlackPawns.Contains(m.To) || D.SecondBlackPawns.Contains(m.To);
    int tp;
    if (!capture || tr > 4 || (tr >= 2 && !listed)) {
        const bool kingBelow = m.To >= 8 && B.WhiteKingSquare() == m.To - 8 &&
                               (pawnBelowRank(D.FirstBlackPawns, tr) || pawnBelowRank(D.SecondBlackPawns, tr));
        tp = (kingBelow ? 6 : 3) * p;
    } else {
        tp = 4 * p;
        if (!gives && IsFileBelowFieldEmpty(child, (i8)m.To) && !IsFileBelowFieldAttackedByWhite(child, (i8)m.To))
            tp -= pawnBelowRank(D.JoinedBlackPawns, tr) ? 1 : 2;
    }
    const int wkDist = KingDist(m.To, B.WhiteKingSquare());
    int sp = 5 * (nodeWin - childWin) + 3 * (nodeTotal - childTotal) + 8 * p;
    if (!(capture && wkDist == n.FreeDistance)) sp += 2 * ((int)c.FreeDistance - (int)n.FreeDistance);
    if (!(capture && wkDist == n.UnsupportedDistance)) sp += (int)c.UnsupportedDistance - (int)n.UnsupportedDistance;
    if (D.SplitFile == 0) {
        sp += 2 * (4 * ((int)n.StuckLow - (int)c.StuckLow) - (int)c.WinnableLow + (int)n.WinnableLow) - (int)c.AttackedLow + (int)n.AttackedLow;
        if (taken == BPAWN && tr <= 2 && D.JoinedBlackPawns.Contains(m.To)) sp -= 11;
    }
    bool still = WhiteOfficers(child) == 1 && child.BlackPawns > 1 && CanWhiteWinBothBlackPawns(child, D.ChaseList);
    if (D.BothPawns && taken == BPAWN) still = true;
    (void)tf;
    t += 4 * ((D.BothPawns ? 1 : 0) - (still ? 1 : 0)) + tp;
    s += sp;
    if (D.SplitFile != 0) ScoreSplitFile(m, child, t, s);
}

// Split black pawns with the file W between them: the white king and rook take their posts below them
// (the king on W or the black king's file, the rook on W's first-rank field).
void TStaticScoring::ScoreSplitFile(const TMove& m, TChessboard& child, int& t, int& s)
{
    const int W = D.SplitFile, base = MakeSquare(W, 0);
    const u8 mover = B.Fields[m.From];
    const bool kingMove = mover == WKING, rookMove = mover == WROOK, capture = B.Fields[m.To] != EMPTY;
    const int wf = B.WhiteKingFile, wr = B.WhiteKingRank, wf2 = child.WhiteKingFile, wr2 = child.WhiteKingRank;
    const int bf = B.BlackKingFile, br = B.BlackKingRank;
    const bool rookOnBaseNode = B.Fields[base] == WROOK, rookOnBaseChild = child.Fields[base] == WROOK;
    const int beside = std::abs(bf - W);
    auto lastRankTests = [&]() {
        if (!kingMove) return;
        if (bf == W && br >= 2 && m.To == MakeSquare(bf, br - 2)) t -= 5;
        else if (beside == 1 && SquareFile(m.To) == bf) t -= 5;
    };
    // 1. Quiet moves by the white king's rank.
    if (!capture) {
        if (wr == 2) {
            if (kingMove && wr2 == 1 && (br == 3 || br == 4)) t += 5;
            else if (wf != W) {
                if (kingMove && wf2 == W && beside == 1 && !rookOnBaseChild) t -= wr2 == br - 2 ? 12 : 5;
            } else if (bf == W && br == 4) {
                if (rookMove && m.To == base) t += HasBlackPawnSafeMoveOrCapture(child) ? 1 : -5;
            } else if (bf == W && br == 5) {
                if (kingMove && m.To == MakeSquare(W, 3) && rookOnBaseChild) t -= 5;
            } else if (bf != W && (br == 4 || br == 5) && beside == 1 && rookOnBaseChild) {
                if (kingMove && wf2 == bf && wr2 <= 2) t -= 5;
            }
        } else if (wr == 3 && wf == W) {
            if (rookOnBaseChild) {
                if (br == 5 && beside <= 1 && wf2 == bf) {
                    if (kingMove && m.To == m.From - 8) t += 1;
                    else t -= wr2 == 3 ? 5 : 3;
                } else if (br == 6 || br == 7) {
                    lastRankTests();
                }
            } else if (br == 5 && beside == 1 && wf2 == W) {
                t -= 5;
            }
        } else if (wr == 4 && br == 7) {
            if (rookOnBaseChild && wf == W) lastRankTests();
            else if (wr2 == 3 && wf2 != W) t -= 5;
        }
    }
    // 2. Every move that keeps the king on W or the black king's file below it.
    if (beside <= 1 && (wf2 == W || wf2 == bf) && wr2 >= 2) {
        if (wr == wr2 + 1) t += 1;
        else if (!(br >= wr + 3 && (wr > 3 || wf != W))) {
            if (!rookOnBaseNode || bf == W) t -= 2;
            if (wf2 == W && bf == W) {
                t -= 2;
                if (wr2 == br - 2 && rookMove && m.From != base && m.To != base) t += 3;
            }
        }
    }
    // 3. The rook to or from the base field.
    if (bf == W) {
        if (!capture && m.From == base && rookOnBaseNode) t += 2;
    } else if (rookMove && m.To == base && wf == bf && wr >= br - 2) {
        t -= 3;
    }
    // 4. The king's file against the black king's.
    if (br < wr2 + 4 || (wr2 <= 3 && wf2 == W)) {
        const int e = std::abs(wf2 - bf);
        const int tf = SquareFile(m.To), tr = SquareRank(m.To);
        if (!capture) s += 4 * e;
        else if (tr >= 2 && IsWhitePawnBelowOnFile(B, tf, tr)) s += e;
        else s += 2 * e;
    }
}

// Whether the black pawns get out of the black king's reach (or out of the white king's) by the move.
void TStaticScoring::ScoreOutOfReach(const TMove& m, TChessboard& child, int& t, int& s)
{
    u8 path[64] = {};
    bool o = AreBlackPawnsOutOfBlackKingReach(child, D.JoinedBlackPawns, path) != 0;
    const bool capture = B.Fields[m.To] != EMPTY;
    if (!o && D.OutOfReach && capture && B.Fields[m.From] == WKING)
        o = !CanBlackKingApproachField(child, (i8)m.To) ||
            (KingDist(child.WhiteKingSquare(), child.BlackKingSquare()) > 2 && CanWhiteKingStepIntoBlackKingPath(child, D.JoinedBlackPawns, path));
    const int d = (o ? 1 : 0) - (D.OutOfReach ? 1 : 0);
    if (d == 0) return;
    int target = D.AdvanceableBlackPawn < 64 ? D.AdvanceableBlackPawn : -1;
    if (target < 0)
        for (int i = 0; i < D.JoinedBlackPawns.Count; ++i) {
            const int q = D.JoinedBlackPawns.Fields[i];
            if (child.Fields[q] == BPAWN && (target < 0 || SquareRank(q) < SquareRank(target))) target = q;
        }
    if (target < 0) return;
    const TChessboard& b = o ? B : child;
    auto weight = [&](int king) {
        const int df = std::abs(SquareFile(king) - SquareFile(target)), dr = std::abs(SquareRank(king) - SquareRank(target));
        return 2 * std::max(df, dr) + std::min(df, dr);
    };
    const int white = weight(b.WhiteKingSquare()), black = weight(b.BlackKingSquare());
    if (white >= black) t -= 8 * d;
    else if (D.SplitFile != 0 && B.BlackKingRank > B.WhiteKingRank) s -= d;
    else if (white < black - 3) s -= (capture && KingDist(m.To, B.BlackKingSquare()) == 2 ? 20 : 4) * d;
    else s -= 20 * d;
}

// After a checking move: the most valuable black figure (value on the node) that White attacks with the
// black king lifted and that Black cannot keep defended, leaving out watched unblock fields and, for a
// quiet move, a figure the mover could have taken from its origin where Black does not guard it without
// the mover, while the black king can step away from the edge.
int TStaticScoring::LargestBlackFigureWonByCheck(const TMove& m, TChessboard& child)
{
    u8 fields[64], flags[64];
    const int bk = child.BlackKingSquare();
    const u8 king = child.Fields[bk];
    child.Fields[bk] = EMPTY;
    const u32 n = ListBlackFiguresUnderWhiteAttack(child, fields, flags);
    child.Fields[bk] = king;
    const bool quiet = B.Fields[m.To] == EMPTY;
    int best = 0;
    for (u32 i = 0; i < n; ++i) {
        const int f = fields[i];
        const int v = Value(B.Fields[f]);
        if (v <= best || B.Fields[f] == EMPTY) continue;
        if (IsFieldInDontLetFigureUnblockList(child, (i8)f)) continue;
        if (quiet && CanFigureReachField(B, f, m.From) && !B.IsFieldAttackedByBlackWithoutFigure(SquareFile(f), SquareRank(f), m.From) &&
            CanBlackKingStepAwayFromEdge(child))
            continue;
        if (CanBlackKeepFigureDefended(child, (i8)f)) continue;
        best = v;
    }
    return best;
}

void TStaticScoring::ScoreRules(const TMove& m, TChessboard& child, int& t, int& s)
{
    const u8 mover = B.Fields[m.From];
    const u8 taken = B.Fields[m.To];
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    const bool gives = child.BlackKingChecker >= 0;
    const bool queenPromotion = m.PromotionType() == FT_QUEEN;
    const int risk = GetMaterialRiskOfLastWhiteMove(child, true);
    int c = taken != EMPTY ? Value(taken) : 0;
    if (risk == 0 && ((B.WhitePawns == 0 && WhiteOfficers(B) < 2) || B.WhitePawns + WhiteOfficers(B) < 2)) c *= 3;
    if (queenPromotion) s = -1;
    // The walk values of the child, far from the leaves only.
    const u8 childKingGap = B.PliesLeft >= 17 ? GetBlackKingWalkGapToWhiteKing(child) : (u8)255;
    u8 childBishopWalk = 255;
    if (B.PliesLeft >= 17 && A.LoneQueenMode != 0 && D.LoneMinorField < 64 && m.To != D.LoneMinorField &&
        child.Fields[D.LoneMinorField] == BBISHOP && child.WhiteQueenField >= 0 && child.WhiteQueenField < 64)
        childBishopWalk = GetBishopDistanceFromKingZone(child, (i8)D.LoneMinorField, (u8)child.WhiteQueenField);

    // The free promotion field: a figure standing on it blocks the promotion.
    if (D.PromotionField < 64 && m.To == D.PromotionField && taken != BPAWN &&
        (KingDist(m.To, B.BlackKingSquare()) >= 2 || IsFieldAttackedByOtherWhiteFigure(B, (i8)m.To, m.From)))
        t = -3;
    // A promotion that wins after the move, or pawn play that answers every reply.
    // Asked at most once per move: it plays every Black reply.
    int pawnPlay = -1;
    auto answeredByPawnPlay = [&]() {
        if (pawnPlay < 0) pawnPlay = AreBlackRepliesAnsweredByPawnPlay(child) ? 1 : 0;
        return pawnPlay == 1;
    };
    if (!D.PawnInReach && ((child.WhitePawns != 0 && HasWhiteWinningPromotion(child)) || answeredByPawnPlay())) t -= 2;
    bool plan = B.WhiteQueens != 0 && m.To < 32 && (D.PawnInReach || D.PromotionChance);
    // The lone queen opens the black king's region while the gap to the white king is short.
    if (!plan && B.WhiteQueens != 0 && m.To < 32 && A.LoneQueenMode != 0 && (D.BlockadeField >= 56 || m.To != D.BlockadeField + 8) &&
        D.RegionWidth == 1 && D.KingGap < 6 && GetBlackKingRegionWidth(child) > 1)
        plan = true;
    // Standing on an undefended black pawn that faces a white pawn blocks that pawn.
    if (!plan && D.FacingPawns.Contains(m.To)) {
        const bool loneQueen = A.LoneQueenMode != 0;
        if (!loneQueen || D.LoneMinorField == NoSquare || !D.SafeCapture) {
            // The lone bishop's walk is measured only far from the leaves; nearer them it counts as none.
            const bool noBishopWalk = childBishopWalk == 255;
            const bool edgeFile = tf == 0 || tf == 7;
            t = edgeFile && loneQueen && !D.PawnInReach && !D.SafeCapture && (D.LoneMinorField == 0 || noBishopWalk) ? -3 : -2;
        } else {
            s -= 2;
        }
    }
    if (plan) s += 1;
    // Capture credit: the capturer is not tied down by black pawns below it. Only captures earn it: the
    // later rules read c = 0 as a quiet move.
    if (c != 0) {
        const int c0 = c;
        if (mover == WPAWN) {
            if (tr > 0 && (AreOtherWhiteFiguresFree(child, tf, tr - 1) || AreOtherWhiteFiguresFree(child, SquareFile(m.From), tr - 1)))
                c = tr < 3 ? c0 + 2 : c + 1;
        } else if (AreOtherWhiteFiguresFree(child, tf, tr) && !CanCaptureLoneBlackFigureBeforeMove(B, &m)) {
            if (tr >= 3) c += 1;
            else if (WhiteOfficers(B) != 0 && risk == 0 && !child.IsFieldAttackedByBlack(tf, tr) &&
                     HasBlackLegalMoveWithOtherFigure(child, tf, tr))
                c = c0 + 4;
            else c = c0 + 2;
        }
    }
    // Taking the lone black minor with the queen safe afterwards.
    if (A.LoneQueenMode != 0 && D.LoneMinorField < 64 && m.To == D.LoneMinorField) {
        int queen = child.Fields[m.To] == WQUEEN ? m.To : -1;
        for (int sq = 0; sq < 64 && queen < 0; ++sq)
            if (B.Fields[sq] == WQUEEN) queen = sq;
        const bool pieceTakes = mover == WQUEEN || mover == WROOK || mover == WBISHOP || mover == WKNIGHT;
        if (queen >= 0 && child.Fields[queen] == WQUEEN && IsSafeForWhite(child, queen) && (!pieceTakes || IsSafeForWhite(child, m.To)))
            s -= 2;
    }
    // A pawn that promotes at once: a quiet move after which every black reply still lets it promote.
    if (D.PromotionNow && m.PromotionType() == 0 && DoAllBlackRepliesAllowWhitePromotion(child)) {
        t -= 2;
        if (BlackOfficers(B) == 1) s -= 2;
    }
    // Pawn play that answers every reply while the lone queen keeps the king in.
    if (!D.WinningPromotion && A.LoneQueenMode != 0 && !D.PawnInReach && B.PliesLeft > 16 && answeredByPawnPlay())
        s -= 6;
    if (D.WinningPromotion && BlackOfficers(child) == 0 && child.WhitePawns != 0) {
        const bool takesPiece = taken != EMPTY && taken != BPAWN;
        const bool lowFree = tr < 2 && !IsFieldAttackedByWhite(B, tf, tr);
        if ((takesPiece || lowFree) && HasWhiteWinningPromotion(child)) t -= 6;
    }
    // White figures that black pawns dominate.
    if (D.DominatedCount != 0 && (mover == WKING || mover == WPAWN || IsSafeForWhite(child, m.To)) &&
        CountWhiteFiguresDominatedByBlackPawns(child, nullptr) < D.DominatedCount)
        t -= 3;
    // The move cleared the way of a white pawn.
    if (!D.FacingPawns.Contains(m.To) && child.WhitePawns != 0 && DidWhiteMoveFreePawnPath(child)) t -= 3;
    // Material balance.
    if (risk > 1 && c > 0) {
        if (c <= risk && !(D.WinningPromotion && c > 1)) c = 1;
        else if (c >= 3 && D.WinningPromotion) c += 2;
        if (BlackOfficers(child) == 0 && child.BlackPawns == 0) {
            const bool heavy = mover == WROOK || mover == WQUEEN;
            const int q = child.WhiteRooks + child.WhiteQueens - (heavy ? 1 : 0);
            const int k = child.WhiteKnights + child.WhiteBishops - (heavy ? 0 : 1);
            bool pawnTest = false;
            if (q != 0) c = risk + 1;
            else if (k <= 1) pawnTest = true;
            else if (B.WhiteBishops == (mover == WBISHOP ? 1 : 0)) pawnTest = true;
            else c = risk + 1;
            if (pawnTest && HasUnstoppableWhitePawnKeepingChild(B, child, nullptr)) c = risk + 1;
        }
        if (plan) s += risk - c;
        else t += risk - c;
    }
    // A figure that reaches both the free promotion field and a facing pawn.
    if (D.PromotionField < 64 && m.To != D.PromotionField && CanFigureReachField(child, D.PromotionField, m.To)) {
        for (int i = 0; i < D.FacingPawns.Count; ++i) {
            const u8 pawn = D.FacingPawns.Fields[i];
            if (pawn != m.To && CanFigureReachField(child, pawn, m.To)) {
                s -= 7;
                break;
            }
        }
    }
    // Hanging figures.
    if (!gives) {
        const u8 h = FindHangingWhiteFigureWithQueenTest(child);
        const int hv = h < 64 && h != m.To ? Value(child.Fields[h]) : 0;
        t += hv - D.HangingValue;
        // A promotion that covers the hanging figure against the one black piece that takes it.
        const int hanging = D.HangingField;
        if (m.PromotionType() != 0 && D.HangingValue > 1 && BlackOfficers(B) == 1 && hanging < 64 && IsWhiteFigure(child.Fields[hanging])) {
            u8 takers[16];
            const u8 n = ListBlackFiguresAttackingFieldLegal(child, SquareFile(hanging), SquareRank(hanging), takers);
            const u8 taker = n == 1 ? child.Fields[takers[0] & 63] : (u8)EMPTY;
            if (taker != EMPTY && taker != BPAWN && taker != BKING && CanFigureReachFieldWithFieldEmptied(child, hanging, m.To, hanging)) {
                u8 guards[16];
                const u8 k = child.ListBlackFiguresAttackingFieldExceptKing(tf, tr, guards);
                const u8 guard = k == 1 ? child.Fields[guards[0] & 63] : (u8)EMPTY;
                if (k == 0 || (guard != EMPTY && guard != BPAWN && IsFieldAttackedByWhiteWithFieldEmptied(child, tf, tr, hanging)))
                    t -= std::min(Value(taker), D.HangingValue);
            }
        }
    } else {
        if (D.HangingField < 64) {
            const bool exposed = KingDist(D.HangingField, B.BlackKingSquare()) <= 1 &&
                                 !IsFieldAttackedByWhiteWithFieldEmptied(B, SquareFile(D.HangingField), SquareRank(D.HangingField), B.BlackKingSquare());
            if (!exposed) t -= D.HangingValue;
        }
        if (risk < 2) t -= LargestBlackFigureWonByCheck(m, child);
        // In the pass after a restart every check carries this.
        if (RestartMark) t -= 3;
    }
    // Squeeze: safe white moves onto the fields of the facing pawns.
    if (D.Squeeze && D.FacingPawns.Count != 0 && !D.FacingPawnAttack) {
        const int r = RateSafeWhiteMovesToFields(child, D.FacingPawns);
        t -= r;
        s -= r;
    }
    // Lone figure: a pin of the target to its king, or a skewer through the king onto it.
    if (D.LoneFigureMode && risk == 0 && c == 0 && child.Fields[D.LoneFigureTarget] == B.Fields[D.LoneFigureTarget]) {
        const int target = D.LoneFigureTarget, pf = SquareFile(target), pr = SquareRank(target);
        const int bk = child.BlackKingSquare();
        bool passes = false;
        if (child.BlackKingChecker == 0) {
            if (KingDist(target, bk) > 2) {
                const u8 figure = child.Fields[target];
                child.Fields[target] = EMPTY;
                passes = IsFieldAttackedByWhite(child, child.BlackKingFile, child.BlackKingRank);
                child.Fields[target] = figure;
            }
        } else {
            const u8 king = child.Fields[bk];
            child.Fields[bk] = EMPTY;
            passes = IsFieldAttackedByWhite(child, pf, pr);
            child.Fields[bk] = king;
            passes = passes && !child.IsFieldAttackedByBlack(pf, pr);
        }
        if (passes) t -= D.LoneFigureTargetAttacked ? 1 : 7;
    }
    // The probe's mating move.
    if (D.ProbeFound && IsSameMove(m, D.ProbeMove)) t -= 7;
    // Two knights: keep a free field for the black king off the edge (in the corner band, off the
    // second band).
    if (D.TwoKnights) {
        if (D.EdgeMode == 0) t += HasBlackKingInnerFlightField(child) ? 2 : -2;
        else if (D.EdgeMode == 1) t += HasBlackKingCentralFlightField(child) ? 2 : -2;
    }
    // Taking a checker next to the black king.
    const u8 checker = D.Checker >= 0 ? B.Fields[D.Checker] : (u8)EMPTY;
    const bool heavyMover = mover == WROOK || mover == WQUEEN;
    if (heavyMover && (checker == BROOK || checker == BQUEEN) && m.To == D.Checker && KingDist(m.To, B.BlackKingSquare()) <= 1) {
        if (!IsFieldAttackedByWhite(B, tf, tr)) t -= Value(checker);
        else {
            auto edge = [](int sq) { return std::min(EdgeDistance[SquareFile(sq)], EdgeDistance[SquareRank(sq)]); };
            s -= edge(B.BlackKingSquare()) - edge(m.To);
        }
    }
    // Rook and queen moves: the knight to take, then the approach.
    if (heavyMover) {
        bool knightCredit = false;
        if (D.KnightData && !D.KnightGuarded) {
            if (m.To == D.KnightField) {
                t -= 3;
                knightCredit = true;
            } else if ((SquareFile(m.To) == SquareFile(D.KnightField) || SquareRank(m.To) == SquareRank(D.KnightField)) &&
                       IsLineEmptyBetween(child, m.To, D.KnightField)) {
                t -= gives ? 2 : 1;
                knightCredit = true;
            } else if (m.To == D.RookSquare) {
                t -= 1;
            }
        }
        if (!D.PawnInReach && !knightCredit && !A.RookAndPawn && !A.PawnRace) {
            int a = (std::abs(SquareRank(m.From) - B.BlackKingRank) - std::abs(tr - B.BlackKingRank)) +
                    (std::abs(SquareFile(m.From) - B.BlackKingFile) - std::abs(tf - B.BlackKingFile));
            if (mover == WROOK && (D.AdvanceableBlackPawn == NoSquare || (gives && CountBlackKingFreeFields(child) < 2)))
                a += Sign(a) * std::min(std::abs(a), 4);
            s -= a;
        }
        // With a pawn about to promote and a white figure hanging: a quiet move near the black king onto
        // a field White leaves uncovered, or onto a free runner's file above it.
        if (D.PawnInReach && c == 0 && D.HangingField < 64 &&
            ((KingDist(m.To, B.BlackKingSquare()) <= 2 && !IsFieldAttackedByWhite(child, tf, tr)) || IsFreeRunnerBelowOnFile(B, (i8)tf, (u8)tr)))
            s += 1;
    }
    // An advanceable white pawn that Black can reach after the move.
    bool threatenedPawn = false;
    if ((B.NodeFlags & NF_LIGHT_MATERIAL_CANNOT_MATE) && D.AdvanceableWhitePawn < 64) {
        const int field = m.From == D.AdvanceableWhitePawn ? m.To : D.AdvanceableWhitePawn;
        if (!IsFieldAttackedByFreeWhitePawn(child, SquareFile(field), SquareRank(field)) &&
            CanBlackReachFieldWithin(child, (u8)field, child.PliesLeft > 2 ? 3 : 1)) {
            if (HasOtherWhitePawnSafeMove(B, D.AdvanceableWhitePawn)) t += 1;
            else {
                t += 2;
                threatenedPawn = true;
            }
        }
    }
    // The king path of the one-colour play.
    if (D.PathLength != -1 || ((B.Heur & SH_AREKINGSNEAR) && (B.Heur & SH_ONECOLORPLAYPOSSIBLE))) {
        u8 path[2];
        GetWhiteKingPathToBlackKing(child, path);
        const int node = D.PathLength < 0 ? 12 : D.PathLength;
        if (path[0] != 255) s += 8 * ((i8)path[1] - node);
        else if (D.PathLength >= 1) s += 8 * (12 - D.PathLength);
    }
    if (mover == WKING) ScoreKingMove(m, child, risk, c, plan, childKingGap, t, s);
    ScorePawnOrKnightMove(m, child, threatenedPawn, t, s);
    ScoreBishopOrQueenMove(m, child, risk, c, t, s);
    // A pawn offered where its capture is answered by another pawn's promotion.
    if (mover == WPAWN && risk >= 1 && B.WhitePawns > 1 && !D.PawnInReach &&
        (WhiteOfficers(B) == 0 || (WhiteOfficers(B) == 1 && B.WhiteBishops + B.WhiteKnights == 1)) &&
        IsPawnCaptureAnsweredByPromotion(child, (i8)m.To))
        t -= 2 + risk;
    // Bishop colours.
    if ((B.NodeFlags & 0x0010) && B.BlackBishops != 0) {
        int bishop = -1;
        for (int sq = 0; sq < 64 && bishop < 0; ++sq)
            if (B.Fields[sq] == BBISHOP) bishop = sq;
        const bool same = ((SquareFile(bishop) + SquareRank(bishop)) & 1) == ((tf + tr) & 1);
        if (same) t += (mover == WPAWN && m.PromotionType() == 0 && tr < 7 && B.Fields[m.To + 8] != EMPTY) ? 4 : 1;
        else if (mover != WBISHOP) t -= 2;
    }
    ScoreBlockedPawnFiles(m, s);
    ScoreAdvanceableWhitePawn(m, child, risk, c, gives, t);
    if (A.LoneQueenMode != 0) ScoreLoneQueenPlans(m, child, gives, childKingGap, childBishopWalk, t, s);
    // Two rooks on the edge.
    if ((B.Heur & SH_KEEPKINGWITHINEXTEDGE) && B.WhiteRooks == 2 && B.WhiteQueens == 0 && mover == WROOK) {
        const u8 a = IsFarAlongEdgeFromBlackKing<2>(B, (i8)m.From), b = IsFarAlongEdgeFromBlackKing<3>(child, (i8)m.To);
        if (a != 255 && b != 255) {
            auto aligned = [](const TChessboard& x) {
                const int r0 = x.WhiteRookFields[0], r1 = x.WhiteRookFields[1];
                return x.FigureFieldsValid && r0 >= 0 && r1 >= 0 && (SquareFile(r0) == SquareFile(r1) || SquareRank(r0) == SquareRank(r1));
            };
            const int v = (b != 0) - (a != 0) - aligned(B) + aligned(child);
            if (v < 0) t += 4;
            else if (v > 0) t -= 4;
        }
    }
    if (D.Locked && mover == WKING) ScoreLockedKingMove(m, child, t, s);
    // A black pawn that can run after the move.
    const bool noBlackPawnData = D.AdvanceableBlackPawn == NoSquare && D.FirstBlackPawns.Count == 0 && D.SecondBlackPawns.Count == 0;
    if (noBlackPawnData) ScoreBlackPawnAfterMove(child, t);
    ScoreBlackPawnPlay(m, child, gives, noBlackPawnData, t, s);
    // The node's look-ahead lists.
    auto inList = [&](const TMove* list, int n) {
        for (int i = 0; i < n; ++i)
            if (IsSameMove(list[i], m)) return true;
        return false;
    };
    if (inList(D.PromotionRaceMoves.data(), D.PromotionRaceCount)) t -= 5;
    if (inList(D.MaterialWinMovesA.data(), D.MaterialWinCountA)) t += (c - risk) - 9;
    if (inList(D.MaterialWinMovesB.data(), D.MaterialWinCountB)) t -= 2;
    // Material won back after every reply.
    if (!D.SafeCapture && !queenPromotion) {
        const bool afterQueen = B.Parent && B.Parent->LastMove.PromotionType() == FT_QUEEN;
        if (!afterQueen) {
            if (CanWhiteRegainMaterialAfterEachReply(child, 1, 2)) t -= BlackOfficers(child) == 1 ? 4 : 2;
        } else if (CanWhiteRegainMaterialAfterEachReply(child, D.RegainDepth, 2)) {
            t -= 4;
        }
    }
    if (HasWhiteFigureEnPrise(child)) t += 5;
    if (mover == WKING) {
        // The sweeping rook's king takes a pawn between two black pawns that Black then leaves alone.
        if ((B.Heur & SH_SWEEPINGWHITEROOK) && B.WhiteRooks != 0 && taken == BPAWN && tr > 0 && tr < 7 &&
            B.Fields[m.To - 8] == BPAWN && B.Fields[m.To + 8] == BPAWN && !child.IsFieldAttackedByBlack(tf, tr - 1) &&
            !child.IsFieldAttackedByBlack(tf, tr + 1))
            t += 3;
        // A pawn lever: the king steps aside between two black pawns.
        const int of = SquareFile(m.From), mirror = 2 * tf - of;
        if (tf != of && tr >= 2 && taken == EMPTY && mirror >= 0 && mirror < 8 && child.Fields[MakeSquare(mirror, tr - 1)] == BPAWN &&
            child.Fields[MakeSquare(of, tr)] == BPAWN && !B.IsFieldAttackedByBlack(of, tr) &&
            HasWhiteControlledFieldInArea(child, (u8)mirror, nullptr, (i8)mirror, (i8)(tr - 2)))
            t += 1;
    }
    // The reduced king-and-pawn table.
    if (A.RookAndPawn && D.AdvanceableWhitePawn < 64 && (mover == WKING || (mover == WPAWN && SquareRank(m.From) < 6))) {
        const int r = m.From == D.AdvanceableWhitePawn ? tr : SquareRank(D.AdvanceableWhitePawn);
        if (7 - r < B.BlackKingRank - 1) {
            const u16 n = GetReducedKingPawnMateLength(child);
            if (n != 0) {
                const i16 d = (i16)(u32)((u32)(2240u - 80u * (u32)(n / 2)) / 28u + 20u);
                if (d <= 128) {
                    t -= (d - d % 16) / 4;
                    s -= d % 16;
                } else {
                    t -= 32;
                    s += (i8)(u8)(-128 - d);
                }
                if (mover == WKING && HasWhitePassedPawnBelowField(child, m.To)) t += B.BlackKingRank < 7 ? 2 : 1;
            }
        }
    }
}

bool TStaticScoring::KeyMove(int i, u8& illegal)
{
    TMove& m = Moves[i];
    TChessboard& child = *B.PlyStack->ChildSlot(B.PliesLeft);
    child = B;
    child.Parent = &B;
    TMove made = m;
    if (!child.MakeWhiteMove(&made)) {
        m.SortKey = (u8)KeyIllegal;
        ++illegal;
        return false;
    }
    if (B.Problem && B.Problem->SafeMode && RepeatsEarlierPositionOfLine(child)) {
        m.SortKey = (u8)KeyRepetition;
        return true;
    }
    const i8 proved = ProbeBlackRepliesInGlobalRegister(child);
    if (proved >= 1) {
        m.SortKey = (u8)KeyMateProved;
        return true;
    }
    if (proved == 0) {
        m.SortKey = (u8)KeyNoMateProved;
        return true;
    }
    if (IndicationMode) {
        int match = MatchIndication(B, Ind, m);
        if (match == 0 && MatchesMainLine(B, m)) match = 1;
        if (match != 0) {
            Matched = true;
            m.SortKey = (u8)(match == 1 ? KeyIndicated : KeyNoMateProved);
            return true;
        }
        // The indication test may have used the scratch slot: the move is made again.
        child = B;
        child.Parent = &B;
        made = m;
        child.MakeWhiteMove(&made);
    }
    int t = 0, s = 0;
    ScoreRules(m, child, t, s);
    m.SortKey = (u8)ComposeStaticKey(t, s, IndicationMode ? 1 : 0, Tablebase && Tablebase->Used ? Tablebase->SavedKeys[i] : 255);
    return true;
}

u8 TStaticScoring::Run()
{
    B.PlyStack->SearchState.Data.EvaluatorScoring = 0;
    IndicationMode = IsIndicationModeOn(B, Ind);
    ComputeNodeData();
    u8 illegal = 0;
    for (int i = 0; i < Count; ++i) {
        // A stop or skip leaves the rest of the list as it came: the node it is prepared for leaves anyway.
        if (ShouldLeaveProbe(B)) break;
        KeyMove(i, illegal);
        if (RestartRequested && !RestartMark) {
            RestartMark = true;
            illegal = 0;
            i = -1;
        }
    }
    // Without a matching indication every key loses the indication mode's unit again; the fixed keys of
    // illegal and repeating moves keep their meaning (an illegal move must stay behind every legal one).
    if (IndicationMode && !Matched)
        for (int i = 0; i < Count; ++i)
            if ((i8)Moves[i].SortKey != KeyIllegal && (i8)Moves[i].SortKey != KeyRepetition) Moves[i].SortKey = (u8)(Moves[i].SortKey - 1);
    SortMovesBySignedKey(Moves, Count);
    return (u8)(Count - illegal);
}

}  // namespace

i8 ComposeStaticKey(int t, int s, int indication, u8 savedKey)
{
    int k = (int)(i8)(u8)(s + indication) + 4 * t;
    if (savedKey != 255) k += savedKey - 5;
    return (i8)std::clamp(k, -127, 125);
}

u8 ScoreWhiteMovesStatically(TChessboard& board, u8 count, TMove* moves, const TNodeAnalysis* analysis, const TTablebaseShortcutResult* tablebase)
{
    if (count == 0 || !board.PlyStack) return count;
    static const TNodeAnalysis none{};
    TStaticScoring scoring{board, count, moves, analysis ? *analysis : none, tablebase, {}, false, false, {}};
    return scoring.Run();
}
