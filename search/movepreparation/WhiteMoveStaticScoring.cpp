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
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "core/SolutionTree.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemContext.h"
#include "registers/global/GlobalRegisterLookups.h"
#include "registers/global/PositionType.h"
#include "search/heuristicchoice/HeuristicParams.h"
#include "search/movepreparation/BlackPawnRaceTests.h"
#include "search/movepreparation/CandidateMoveEvaluator.h"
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
int WhitePieces(const TChessboard& b) { return b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights; }
int BlackPieces(const TChessboard& b) { return b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights; }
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
    if (b.BlackPawns != 0 || WhitePieces(b) != 1 || b.PliesLeft != b.RootPliesLeft || d.ProbeOutsideOrdering) return false;
    if (IsCoveredByPrecalculatedData(b)) return false;
    b.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
    d.StaticProbeActive = 1;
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
    d.StaticProbeActive = 0;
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

    void ComputeNodeData();
    void ComputeKnightData();
    // The key of move i (signed); false for an illegal move.
    bool KeyMove(int i, u8& illegal);
    void ScoreRules(const TMove& m, TChessboard& child, int& t, int& s);
    void ScoreKingMove(const TMove& m, TChessboard& child, int m_, int c, bool plan, int& t, int& s);
    void ScorePawnOrKnightMove(const TMove& m, TChessboard& child, bool threatenedPawn, int& t, int& s);
    void ScoreBishopOrQueenMove(const TMove& m, TChessboard& child, int& t, int& s);
    void ScoreBlackPawnAfterMove(TChessboard& child, int& t);
    int LargestBlackFigureWonByCheck(const TMove& m, TChessboard& child);
    u8 Run();
};

void TStaticScoring::ComputeKnightData()
{
    D.KnightData = false;
    if (!(B.Heur & SH_CAPTUREKNIGHT) || B.BlackKnights == 0 || B.PlyStack->SearchState.Data.KnightCaptureVariant != 0) return;
    for (int sq = 0; sq < 64 && D.KnightField == NoSquare; ++sq)
        if (B.Fields[sq] == BKNIGHT) D.KnightField = (u8)sq;
    if (D.KnightField == NoSquare) return;
    D.KnightData = true;
    const int nf = SquareFile(D.KnightField), nr = SquareRank(D.KnightField);
    D.KnightGuarded = B.IsFieldAttackedByBlack(nf, nr);
    if (B.WhiteRooks == 0) return;
    int rook = -1;
    if (B.FigureFieldsValid && B.WhiteRookFields[0] >= 0) rook = B.WhiteRookFields[0];
    for (int sq = 0; sq < 64 && rook < 0; ++sq)
        if (B.Fields[sq] == WROOK) rook = sq;
    if (rook < 0) return;
    const int rf = SquareFile(rook), rr = SquareRank(rook);
    const int cf = nf + 2 * Sign(nf - B.BlackKingFile), cr = nr + 2 * Sign(nr - B.BlackKingRank);
    auto on = [](int v) { return v >= 0 && v < 8; };
    if (rf == cf && on(cr)) D.RookSquare = (u8)MakeSquare(rf, cr);
    else if (rr == cr && on(cf)) D.RookSquare = (u8)MakeSquare(cf, rr);
    else if (std::abs(rf - nf) == 2 && on(cr)) D.RookSquare = (u8)MakeSquare(rf, cr);
    else if (on(cf)) D.RookSquare = (u8)MakeSquare(cf, rr);
    else if (on(cr)) D.RookSquare = (u8)MakeSquare(rf, cr);
    // A mate in one is proved without a move: only a probe that names its move lowers a key.
    if (D.KnightData && RunStaticScoringForcedMateProbe(B, D.ProbeMove)) D.ProbeFound = D.ProbeMove.From != D.ProbeMove.To;
}

void TStaticScoring::ComputeNodeData()
{
    TSearchStateData& sd = B.PlyStack->SearchState.Data;
    (void)sd;
    D.Locked = IsLockedPositionWithShuttlingBlackKing(B);
    D.Corner = IsCorner(B.BlackKingSquare());
    D.EdgeMode = (B.PositionFlags & PF_BLACK_KING_EDGE_MASK) >> 3;
    D.AdvanceableWhitePawn = B.WhitePawns ? FindAdvanceableWhitePawnOnRank(B) : NoSquare;
    if (WhitePieces(B) < 3) {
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
    D.PawnEnding = WhitePieces(B) == 0 && BlackPieces(B) == 0;
    D.FewDefenders = B.WhiteQueens + B.WhiteRooks == 0 && B.WhiteBishops + B.WhiteKnights < 3 && BlackPieces(B) > 0 &&
                     CountBlackFiguresAroundField(B, (u8)B.BlackKingFile, (u8)B.BlackKingRank) <= 1;
    ComputeKnightData();
    if (B.WhiteKingChecker >= 0 && B.WhiteKingChecker < 64) D.Checker = B.WhiteKingChecker;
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
    if (B.PliesLeft >= 13 && BlackPieces(B) == 0) {
        D.MaterialWinMovesB.resize(MoveRecordCapacity);
        D.MaterialWinCountB = SearchWhiteMaterialWin(B, 5, 1, 0, D.MaterialWinMovesB.data());
    }
    const bool queenPromoted = B.Parent && B.Parent->LastMove.PromotionType() == FT_QUEEN;
    D.RegainDepth = queenPromoted && CanWhiteWinMaterialWithin(B, 3, 2, 0) ? 1 : 3;
    ListUndefendedBlackPawnsFacingWhitePawns(B, D.FacingPawns);
    const bool fewWhitePieces = WhitePieces(B) == 1 || (WhitePieces(B) == 2 && B.WhiteBishops + B.WhiteKnights == 2);
    if (B.WhitePawns == 0 && fewWhitePieces && BlackPieces(B) > 0 && !(D.Corner && HasBlackFigureNextToBlackKing(B))) {
        const int target = FindFirstBlackOfficerField(B);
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
}

void TStaticScoring::ScoreKingMove(const TMove& m, TChessboard& child, int risk, int c, bool plan, int& t, int& s)
{
    // The approach does not apply where the pawns decide the ending.
    if (D.PawnEnding && B.BlackPawns != 0) return;
    if (D.AdvanceableBlackPawn != NoSquare && D.BlackPawnUnstoppable) return;
    if (D.Locked || A.RookAndPawn) return;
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
    else if (D.FewDefenders || A.PawnRace) alternative = true;
    else if (WhitePieces(B) == 1 || (WhitePieces(B) == 2 && B.WhiteQueens + B.WhiteRooks == 0) ||
             ((B.Heur & SH_KEEPKINGONTHEEDGE) && BlackPieces(B) > 0 && CountAdvancedBlackPawns(B, true) > 2))
        alternative = D.SecondBlackPawns.Count != 0;
    else alternative = false;
    int dT = 0, dS = 0;
    if (alternative) {
        dS = D1 - (S0 - S1) / 2 - D0;
    } else if (!D.PawnInReach && (BlackPieces(B) < 2 || B.WhiteQueens == 0 || B.WhitePawns == 0)) {
        if (!(B.NodeFlags & 0x0100)) dT = (D1 - D0) * 2 - S0 + S1;
        else dS = (D1 - D0) * 5 + ((S1 - S0) * 5) / 2;
    } else {
        dT = D1 - (S0 - S1) / 2 - D0;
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
                int b = (B.NodeFlags & 0x0010) ? -2 : -5;
                int a = 6 - toRank;
                const int promo = MakeSquare(SquareFile(m.From), 7);
                const int kingToPromo = std::max(std::abs(SquareFile(promo) - B.BlackKingFile), 7 - B.BlackKingRank);
                if (7 - fromRank < kingToPromo) a = 4 - toRank + (kingToPromo - (7 - fromRank) <= 1 ? 1 : 0);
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
}

void TStaticScoring::ScoreBishopOrQueenMove(const TMove& m, TChessboard& child, int& t, int& s)
{
    const u8 mover = B.Fields[m.From];
    if (mover != WBISHOP && mover != WQUEEN) return;
    const int bk = B.BlackKingSquare();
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
    else s += d;
}

void TStaticScoring::ScoreBlackPawnAfterMove(TChessboard& child, int& t)
{
    if (D.AdvanceableBlackPawn != NoSquare || D.FirstBlackPawns.Count != 0 || D.SecondBlackPawns.Count != 0 || child.BlackPawns == 0) return;
    const u8 pawn = FindAdvanceableBlackPawn(child);
    if (pawn == NoSquare) return;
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
    if (risk == 0 && ((B.WhitePawns == 0 && WhitePieces(B) < 2) || B.WhitePawns + WhitePieces(B) < 2)) c *= 3;
    if (queenPromotion) s = -1;

    // A promotion that wins after the move, or pawn play that answers every reply.
    // Asked at most once per move: it plays every Black reply.
    int pawnPlay = -1;
    auto answeredByPawnPlay = [&]() {
        if (pawnPlay < 0) pawnPlay = AreBlackRepliesAnsweredByPawnPlay(child) ? 1 : 0;
        return pawnPlay == 1;
    };
    if (!D.PawnInReach && ((child.WhitePawns != 0 && HasWhiteWinningPromotion(child)) || answeredByPawnPlay())) t -= 2;
    const bool plan = B.WhiteQueens != 0 && m.To < 32 && (D.PawnInReach || D.PromotionChance);
    // Standing on an undefended black pawn that faces a white pawn blocks that pawn.
    if (!plan && D.FacingPawns.Contains(m.To)) {
        const bool loneQueen = A.LoneQueenMode != 0;
        if (!loneQueen || D.LoneMinorField == NoSquare || !D.SafeCapture) {
            // The lone bishop's walk is measured only far from the leaves; nearer them it counts as none.
            const bool noBishopWalk = B.PliesLeft < 17 || B.Fields[D.LoneMinorField < 64 ? D.LoneMinorField : 0] != BBISHOP;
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
            else if (WhitePieces(B) != 0 && risk == 0 && !child.IsFieldAttackedByBlack(tf, tr) &&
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
    // Pawn play that answers every reply while the lone queen keeps the king in.
    if (!D.WinningPromotion && A.LoneQueenMode != 0 && !D.PawnInReach && B.PliesLeft > 16 && answeredByPawnPlay())
        s -= 6;
    if (D.WinningPromotion && BlackPieces(child) == 0 && child.WhitePawns != 0) {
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
        if (BlackPieces(child) == 0 && child.BlackPawns == 0) {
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
    // Hanging figures.
    if (!gives) {
        const u8 h = FindHangingWhiteFigureWithQueenTest(child);
        const int hv = h < 64 && h != m.To ? Value(child.Fields[h]) : 0;
        t += hv - D.HangingValue;
    } else {
        if (D.HangingField < 64) {
            const bool exposed = KingDist(D.HangingField, B.BlackKingSquare()) <= 1 &&
                                 !IsFieldAttackedByWhiteWithFieldEmptied(B, SquareFile(D.HangingField), SquareRank(D.HangingField), B.BlackKingSquare());
            if (!exposed) t -= D.HangingValue;
        }
        if (risk < 2) t -= LargestBlackFigureWonByCheck(m, child);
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
    if (mover == WKING) ScoreKingMove(m, child, risk, c, plan, t, s);
    ScorePawnOrKnightMove(m, child, threatenedPawn, t, s);
    ScoreBishopOrQueenMove(m, child, t, s);
    // A pawn offered where its capture is answered by another pawn's promotion.
    if (mover == WPAWN && risk >= 1 && B.WhitePawns > 1 && !D.PawnInReach &&
        (WhitePieces(B) == 0 || (WhitePieces(B) == 1 && B.WhiteBishops + B.WhiteKnights == 1)) &&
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
    // A black pawn that can run after the move.
    ScoreBlackPawnAfterMove(child, t);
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
            if (CanWhiteRegainMaterialAfterEachReply(child, 1, 2)) t -= BlackPieces(child) == 1 ? 4 : 2;
        } else if (CanWhiteRegainMaterialAfterEachReply(child, D.RegainDepth, 2)) {
            t -= 4;
        }
    }
    if (HasWhiteFigureEnPrise(child)) t += 5;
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
    for (int i = 0; i < Count; ++i) KeyMove(i, illegal);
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
