// The white move-list predicates: plain-meaning ones against answers from the move generators on
// sampled positions, the others by a table of positions per judgement.
#include <cstring>
#include <set>

#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/pawnraces/KingNeighbourAndLineQueries.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "search/probes/WhiteMoveListThreats.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/PlainBoards.h"

namespace {

int CountGeneratedMoves(TChessboard copy, int field, u8 code)
{
    copy.Fields[field] = code;
    copy.FigureFieldsValid = 0;
    copy.WhiteKingChecker = copy.BlackKingChecker = -1;
    TMove moves[MaxMovesPerPosition];
    return IsWhiteFigure(code) ? copy.GenerateWhiteFigureMoves(field, moves) : GenerateBlackFigureMoves(copy, field, moves);
}

TEST(MobilityCounts, AgreeWithTheGeneratorsOnEmptySquares)
{
    std::mt19937 random(6157);
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        TBenchPosition position;
        ASSERT_TRUE(SetUpRandomPosition(position, random, "QRBNPPqrbnpp", 3));
        const TChessboard& b = position.Root();
        for (int sq = 0; sq < 64; ++sq) {
            if (b.Fields[sq] != EMPTY) continue;
            // The generators do not take the enemy king: leave out lines that end on it.
            TChessboard probe = b;
            probe.Fields[b.WhiteKingSquare()] = WPAWN;
            probe.Fields[b.BlackKingSquare()] = BPAWN;
            EXPECT_EQ(CountBishopMovesFromFieldForWhite(probe, sq), CountGeneratedMoves(probe, sq, WBISHOP)) << FieldsText(b) << sq;
            EXPECT_EQ(CountBishopMovesFromFieldForBlack(probe, sq), CountGeneratedMoves(probe, sq, BBISHOP)) << FieldsText(b) << sq;
            EXPECT_EQ(CountRookMovesFromFieldForBlack(probe, sq), CountGeneratedMoves(probe, sq, BROOK)) << FieldsText(b) << sq;
            // A queen's squares: its bishop's and its rook's together.
            EXPECT_EQ(CountBishopMovesFromFieldForBlack(probe, sq) + CountRookMovesFromFieldForBlack(probe, sq),
                      CountGeneratedMoves(probe, sq, BQUEEN)) << FieldsText(b) << sq;
            ++compared;
        }
    }
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(CountRookMovesFromFieldForBlack(BoardFromPlacement("8/8/8/8/8/8/8/8"), Sq("a1")), 14);
}

// Black, to move and not in check, can take the white figure on `square` with a legal move of a figure
// other than the king, or the figure stands next to the black king where White does not guard it.
bool IsAttackedByPlay(TChessboard& b, int square)
{
    if (KingDistance(square, b.BlackKingSquare()) == 1 && !IsAttackedByWhiteByGenerators(b, square)) return true;
    for (const TMove& m : ListLegalMoves(b))
        if (m.To == square && b.Fields[m.From] != BKING) return true;
    return false;
}

TEST(ThreatsToWhiteFigures, AgreeWithPlainPlay)
{
    std::mt19937 random(6156);
    const char* materials[] = {"QRBNrbn", "RRBBqp", "QNNrrpp", "BNqbnp"};
    int attacked = 0, compared = 0;
    for (const char* men : materials)
        for (int i = 0; i < 150; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 4));
            TChessboard& b = position.Root();
            if (b.BlackKingChecker >= 0) continue;
            bool any = false;
            std::set<int> officers;
            for (int sq = 0; sq < 64; ++sq)
                if ((b.Fields[sq] & 0x5C) >= 0x44 && IsWhiteFigure(b.Fields[sq])) officers.insert(sq);
            for (int sq : officers) {
                const bool plain = IsAttackedByPlay(b, sq);
                any = any || plain;
                bool others = false;
                for (int o : officers) others = others || (o != sq && IsAttackedByPlay(b, o));
                EXPECT_EQ(others, IsAnyOtherWhiteFigureAttacked(b, sq)) << FieldsText(b) << " skip " << sq;
            }
            EXPECT_EQ(any, IsAnyWhiteFigureAttacked(b)) << FieldsText(b);
            attacked += any;
            ++compared;
        }
    EXPECT_GT(compared, 300);
    EXPECT_GT(attacked, 100);
    // Only king and pawns: nothing to attack.
    TFenBoard pawns("8/8/3k4/3p4/3P4/8/8/4K3 b - -", 4);
    EXPECT_FALSE(IsAnyWhiteFigureAttacked(*pawns));
}

TEST(ThreatsToWhiteFigures, MoveLeavingAFigureAttackedRestoresTheBoard)
{
    std::mt19937 random(61562);
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        TBenchPosition position;
        ASSERT_TRUE(SetUpRandomPosition(position, random, i % 2 ? "QRBNPrbnp" : "RBBNPPqnp", 5));
        TChessboard& b = position.Root();
        for (const TMove& m : ListLegalMoves(b)) {
            if (b.Fields[m.From] == WKING && AbsInt(SquareFile(m.To) - SquareFile(m.From)) == 2) continue;
            if (m.PromotionType() && m.PromotionType() != FT_QUEEN) continue;
            TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
            ASSERT_TRUE(MakeMoveAsChess(b, *child, m));
            const bool promotion = m.PromotionType() != 0;
            const bool expected = promotion ? IsAnyOtherWhiteFigureAttacked(*child, m.To) : IsAnyWhiteFigureAttacked(*child);
            const TChessboard before = b;
            EXPECT_EQ(expected, DoesWhiteMoveLeaveFigureAttacked(b, m.From, m.To)) << FieldsText(b) << " " << LongAlgebraic(m);
            EXPECT_EQ(0, std::memcmp(&before, &b, sizeof b)) << FieldsText(b);
            ++compared;
        }
    }
    EXPECT_GT(compared, 3000);
}

TEST(BlackRoom, DenialsFreeFieldsAndPawnMoves)
{
    // The rook on a2 can go to the d-file and take d4 from White's king; the king alone cannot.
    TFenBoard rook("8/8/8/8/8/2K5/r7/7k b - -", 4);
    EXPECT_TRUE(CanBlackDenyFieldToWhite(*rook, 3, 3));
    TFenBoard bare("8/8/8/8/8/2K5/8/7k b - -", 4);
    EXPECT_FALSE(CanBlackDenyFieldToWhite(*bare, 3, 3));

    // Black mated has no legal move: 0. A lone king in the middle: up to 8 free fields after a step.
    TFenBoard mated("k7/1Q6/1K6/8/8/8/8/8 b - -", 4);
    EXPECT_EQ(GetMaxBlackKingFreeFieldsAfterBlackMove(*mated), 0);
    TFenBoard centre("8/8/8/4k3/8/8/8/K7 b - -", 4);
    EXPECT_EQ(GetMaxBlackKingFreeFieldsAfterBlackMove(*centre), 8);

    struct PawnCase {
        const char* fen;
        bool moves;
    };
    const PawnCase pawns[] = {
        {"4k3/8/8/8/8/8/8/4K3 b - -", false},   // no pawns
        {"4k3/8/8/3p4/3P4/8/8/4K3 b - -", false}, // blocked
        {"4k3/8/8/3p4/2PP4/8/8/4K3 b - -", true}, // takes c4
        {"4k3/8/8/3p4/3p4/8/8/4K3 b - -", true},  // the front pawn is free (pins ignored)
        {"4k3/8/4r3/8/8/8/4p3/4K3 b - -", false}, // blocked by the white king
    };
    for (const PawnCase& c : pawns) EXPECT_EQ(c.moves, CanAnyBlackPawnMove(PlainBoard(c.fen))) << c.fen;
}

TEST(WhiteMoveListTables, PawnsLinesAndLocators)
{
    // Two attackers: no lone unprotected pawn.
    TChessboard two = PlainBoard("4k3/8/8/2p1p3/3N4/8/8/4K3 w - -");
    EXPECT_EQ(FindUnprotectedAttackingBlackPawn(two, Sq("d4")), 0);
    TChessboard one = PlainBoard("4k3/8/8/2p5/3N4/8/8/4K3 w - -");
    EXPECT_EQ(FindUnprotectedAttackingBlackPawn(one, Sq("d4")), Sq("c5"));
    TChessboard covered = PlainBoard("4k3/8/1p6/2p5/3N4/8/8/4K3 w - -");
    EXPECT_EQ(FindUnprotectedAttackingBlackPawn(covered, Sq("d4")), 0);

    TChessboard heur = PlainBoard("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_FALSE(HasKeepKingOnEdgeHeuristic(heur, 1));
    heur.Heur = SH_ASSERTBLACKKINGSURROUNDED;
    EXPECT_FALSE(HasKeepKingOnEdgeHeuristic(heur, 0));
    EXPECT_TRUE(HasKeepKingOnEdgeHeuristic(heur, 1));
    heur.Heur = SH_KEEPKINGWITHINEXTEDGE;
    EXPECT_TRUE(HasKeepKingOnEdgeHeuristic(heur, 0));

    // A rook on d1 backs d5 beside the king on e6 through the open file below.
    EXPECT_TRUE(IsFieldBackedByWhiteRookLine(PlainBoard("8/8/4k3/8/8/8/8/3RK3 w - -"), 3, 4));
    EXPECT_FALSE(IsFieldBackedByWhiteRookLine(PlainBoard("8/8/4k3/8/3p4/8/8/3RK3 w - -"), 3, 2));
    EXPECT_TRUE(IsFieldBackedByWhiteRookLine(PlainBoard("8/8/4k3/8/8/8/3p4/3RK3 w - -"), 3, 4));
    EXPECT_FALSE(IsFieldBackedByWhiteRookLine(PlainBoard("8/8/4k3/8/8/8/8/2R1K3 w - -"), 3, 4));
    // Along the rank below the king: b5 backed by the rook on a5 while c5 is open, not when c5 is taken.
    EXPECT_TRUE(IsFieldBackedByWhiteRookLine(PlainBoard("8/8/4k3/R7/8/8/8/2K5 w - -"), 1, 4));
    EXPECT_FALSE(IsFieldBackedByWhiteRookLine(PlainBoard("8/8/4k3/R1K5/8/8/8/8 w - -"), 1, 4));

    EXPECT_EQ(GetWhiteBishopField(PlainBoard("4k3/8/8/8/8/5B2/8/4K3 w - -")), Sq("f3"));
    EXPECT_EQ(GetWhiteBishopField(PlainBoard("4k3/8/8/8/8/8/8/4K3 w - -")), 255);
    // A queen only when Black has no bishop, knight or rook.
    EXPECT_EQ(GetFirstBlackFigureField(PlainBoard("q3k3/8/8/8/8/8/7r/4K3 w - -")), Sq("h2"));
    EXPECT_EQ(GetFirstBlackFigureField(PlainBoard("q3k3/8/8/8/8/8/7r/4K1n1 w - -")), Sq("g1"));
    EXPECT_EQ(GetFirstBlackFigureField(PlainBoard("q3k3/8/8/8/8/8/8/4K3 w - -")), Sq("a8"));
    EXPECT_EQ(GetFirstBlackFigureField(PlainBoard("4k3/8/8/8/8/8/8/4K3 w - -")), 255);

    // The move ends on d4; f6 beyond it on the diagonal to the bishop on h8.
    TChessboard slider = PlainBoard("4k2b/8/8/8/8/8/8/4K3 w - -");
    EXPECT_TRUE(IsFieldBetweenMoveTargetAndBlackSlider(slider, TMove{0, (u8)Sq("d4"), 0, 0}, Sq("f6")));
    EXPECT_FALSE(IsFieldBetweenMoveTargetAndBlackSlider(slider, TMove{0, (u8)Sq("d4"), 0, 0}, Sq("d6")));
    EXPECT_FALSE(IsFieldBetweenMoveTargetAndBlackSlider(PlainBoard("4k2r/8/8/8/8/8/8/4K3 w - -"), TMove{0, (u8)Sq("d4"), 0, 0}, Sq("f6")));

    // King e8 with an open e-file rank: a on e4? a on the king's file, c on a's rank.
    EXPECT_TRUE(HasDiagonalForkFieldOnKingLine(PlainBoard("4k3/8/8/8/8/8/8/K7 w - -"), Sq("e4"), Sq("a4")));
    EXPECT_FALSE(HasDiagonalForkFieldOnKingLine(PlainBoard("4k3/8/8/8/8/8/8/K7 w - -"), Sq("d3"), Sq("a4")));
}

TEST(WhiteMoveListTables, BlackKingFlightsAndEdgeSquares)
{
    // King h8 with g7 free: an inner flight, not a central one.
    EXPECT_TRUE(HasBlackKingInnerFlightField(PlainBoard("7k/8/8/8/8/8/8/K7 w - -")));
    EXPECT_FALSE(HasBlackKingCentralFlightField(PlainBoard("7k/8/8/8/8/8/8/K7 w - -")));
    EXPECT_TRUE(HasBlackKingCentralFlightField(PlainBoard("8/8/8/8/4k3/8/8/K7 w - -")));
    // A queen on g6 covers g7 (and h7, g8): no inner flight left.
    EXPECT_FALSE(HasBlackKingInnerFlightField(PlainBoard("7k/8/6Q1/8/8/8/8/K7 w - -")));

    // a3 covered by the knight on b5 only, the king far away: true; with a rook also covering it: false.
    EXPECT_TRUE(IsEdgeFieldTakenOnlyByBlackKnight(PlainBoard("7k/8/8/1n6/8/8/8/4K3 w - -"), Sq("a3")));
    EXPECT_FALSE(IsEdgeFieldTakenOnlyByBlackKnight(PlainBoard("7k/8/8/1n6/8/8/8/r3K3 w - -"), Sq("a3")));
    EXPECT_FALSE(IsEdgeFieldTakenOnlyByBlackKnight(PlainBoard("7k/8/8/1n6/8/8/8/4K3 w - -"), Sq("c3")));
    // The king next to g8 (h8): it could take there itself unless White guards g8.
    EXPECT_FALSE(IsEdgeFieldTakenOnlyByBlackKnight(PlainBoard("7k/8/5n2/8/8/8/8/4K3 w - -"), Sq("g8")));
    EXPECT_TRUE(IsEdgeFieldTakenOnlyByBlackKnight(PlainBoard("7k/8/5n2/8/8/8/8/4K1R1 w - -"), Sq("g8")));
}

TEST(WhiteMoveListTables, PawnRacesAndKingApproach)
{
    // A black pawn on c3 with the white king far: unstoppable; a white queen in front stops the search.
    EXPECT_EQ(FindUnstoppableBlackPawn(PlainBoard("k7/8/8/8/8/2p5/8/7K w - -")), Sq("c3"));
    EXPECT_EQ(FindUnstoppableBlackPawn(PlainBoard("k7/8/8/8/8/2p5/2Q5/7K w - -")), 255);
    EXPECT_EQ(FindUnstoppableBlackPawn(PlainBoard("k7/8/8/8/8/2p5/8/2K5 w - -")), 255);
    // A white pawn that can take it.
    EXPECT_EQ(FindUnstoppableBlackPawn(PlainBoard("k7/8/8/8/8/2p5/1P6/7K w - -")), 255);

    EXPECT_TRUE(IsPathBelowFieldFreeOfWhite(PlainBoard("k7/8/8/8/8/8/8/7K w - -"), Sq("c4")));
    EXPECT_FALSE(IsPathBelowFieldFreeOfWhite(PlainBoard("k7/8/8/8/8/8/8/1R5K w - -"), Sq("c4")));
    EXPECT_TRUE(IsPathBelowFieldFreeOfWhite(PlainBoard("k7/8/8/8/8/8/8/1R5K w - -"), Sq("c1")));

    TChessboard two = PlainBoard("8/8/8/3k4/8/3K4/8/8 w - -");
    EXPECT_EQ(GetWhiteKingApproachDistance(two), 0);
    TChessboard far = PlainBoard("7k/8/8/8/8/8/8/K7 w - -");
    EXPECT_EQ(GetWhiteKingApproachDistance(far), 5);
    TChessboard walled = PlainBoard("7k/8/8/8/8/8/PP6/KB6 w - -");
    EXPECT_EQ(GetWhiteKingApproachDistance(walled), 255);
    EXPECT_EQ(walled.Fields[Sq("a1")], WKING);
    // Black's rook covers the 7th rank: the king gets there but not beyond, and walks around it.
    TChessboard rook = PlainBoard("7k/r7/8/8/8/8/8/K7 w - -");
    EXPECT_GE(GetWhiteKingApproachDistance(rook), 5);

    EXPECT_TRUE(IsLoneWhitePawnBelowField(PlainBoard("k7/8/8/8/3P4/8/8/7K w - -"), 3, 4));
    EXPECT_FALSE(IsLoneWhitePawnBelowField(PlainBoard("k7/8/8/8/3PP3/8/8/7K w - -"), 3, 4));
    EXPECT_FALSE(IsLoneWhitePawnBelowField(PlainBoard("k7/8/8/2p5/3P4/8/8/7K w - -"), 3, 4));

    const TChessboard area = PlainBoard("k7/8/8/8/2p5/8/8/7K w - -");
    EXPECT_TRUE(HasBlackPawnInRectangle(area, 1, 3, 3));
    EXPECT_FALSE(HasBlackPawnInRectangle(area, 1, 4, 3));
    EXPECT_FALSE(HasBlackPawnInRectangle(area, 3, 0, 7));
    EXPECT_FALSE(HasBlackPawnInRectangle(area, 0, 7, 7));
}

TEST(WhiteMoveListTables, PromotionDefendersAndBlockers)
{
    // b8 attacked by no black figure: 0 at once.
    EXPECT_EQ(FindSoleDefenderOfWhitePromotionField(PlainBoard("7k/1P6/8/8/8/8/8/K7 w - -")), 0);
    // The rook on a8 alone guards b8 and is itself loose: it is the defender.
    EXPECT_EQ(FindSoleDefenderOfWhitePromotionField(PlainBoard("r6k/1P6/8/8/8/8/8/6K1 w - -")), Sq("a8"));
    // Covered by the knight on b6: no loose sole defender.
    EXPECT_EQ(FindSoleDefenderOfWhitePromotionField(PlainBoard("r6k/1P6/1n6/8/8/8/8/6K1 w - -")), 255);
    // Two guards of b8: skipped.
    EXPECT_EQ(FindSoleDefenderOfWhitePromotionField(PlainBoard("r6k/1P6/8/4b3/8/8/8/6K1 w - -")), 255);
    // A pawn whose square above is taken is no candidate.
    EXPECT_EQ(FindSoleDefenderOfWhitePromotionField(PlainBoard("rn5k/1P6/8/8/8/8/8/6K1 w - -")), 255);

    TFieldList<23> blockers;
    // d5 blocks d4, it is loose and the d-pawn would be passed without it.
    CollectBlackPawnsBlockingPassedWhitePawns(PlainBoard("7k/8/8/3p4/3P4/8/8/K7 w - -"), blockers);
    EXPECT_EQ(blockers.Count, 1);
    EXPECT_TRUE(blockers.Contains(Sq("d5")));
    CollectBlackPawnsBlockingPassedWhitePawns(PlainBoard("7k/8/4p3/3p4/3P4/8/8/K7 w - -"), blockers);
    EXPECT_EQ(blockers.Count, 0);
    CollectBlackPawnsBlockingPassedWhitePawns(PlainBoard("7k/4p3/8/3p4/3P4/8/8/K7 w - -"), blockers);
    EXPECT_EQ(blockers.Count, 0);
}

TEST(UnblockList, RestrictAndNeighbours)
{
    TFenBoard fen("r3k3/8/8/8/8/8/5n2/4K3 w - -", 9);
    TChessboard& b = *fen;
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    b.DontLetFigureUnblock[0] = d.UnblockCurrentFields[0] = Sq("a8");
    b.DontLetFigureUnblock[1] = d.UnblockCurrentFields[1] = Sq("f2");
    d.UnblockRootFields[0] = Sq("a8");
    d.UnblockRootFields[1] = Sq("f3");
    d.UnblockCount = 2;
    b.Heur = SH_DONTLETFIGUREUNBLOCK;
    EXPECT_TRUE(IsUnblockListFigureNextToField(b, Sq("g3")));
    EXPECT_FALSE(IsUnblockListFigureNextToField(b, Sq("d4")));
    b.Heur = 0;
    EXPECT_FALSE(IsUnblockListFigureNextToField(b, Sq("g3")));

    // The kept entry moves down in all three rows, so the count and the rows agree.
    RestrictUnblockListToField(b, Sq("f2"));
    EXPECT_EQ(d.UnblockCount, 1);
    EXPECT_EQ(b.DontLetFigureUnblock[0], Sq("f2"));
    EXPECT_EQ(d.UnblockCurrentFields[0], Sq("f2"));
    EXPECT_EQ(d.UnblockRootFields[0], Sq("f3"));
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(b.DontLetFigureUnblock[i], 255);
        EXPECT_EQ(d.UnblockCurrentFields[i], 255);
        EXPECT_EQ(d.UnblockRootFields[i], 255);
    }
    // A square no entry holds empties the list.
    RestrictUnblockListToField(b, Sq("h1"));
    EXPECT_EQ(d.UnblockCount, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(b.DontLetFigureUnblock[i], 255);
        EXPECT_EQ(d.UnblockCurrentFields[i], 255);
        EXPECT_EQ(d.UnblockRootFields[i], 255);
    }

    // One unlisted rook next to the king besides the listed knight.
    TFenBoard rook("4kr2/8/8/8/8/8/5n2/4K3 w - -", 9);
    rook->DontLetFigureUnblock[0] = Sq("f2");
    rook->PlyStack->SearchState.Data.UnblockCount = 1;
    EXPECT_TRUE(IsOnlyUnlistedBlackFigureRookNextToKing(*rook));
    rook->PlyStack->SearchState.Data.UnblockCount = 0;
    EXPECT_FALSE(IsOnlyUnlistedBlackFigureRookNextToKing(*rook));
}

TEST(WhiteMoveListTables, LastCaptureAndThreatLevel)
{
    // White's rook took on e6 next to... the capture on d6 is two steps from the king on e8.
    TFenBoard before("4k3/8/3n4/8/8/8/8/3RK3 w - -", 9);
    TChessboard& b = *before;
    TMove take{Sq("d1"), Sq("d6"), 0, 0};
    TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(b, *child, take));
    EXPECT_TRUE(IsLastCaptureNearBlackKingSafe(*child));
    TFenBoard guarded("4k3/2b5/3n4/8/8/8/8/3RK3 w - -", 9);
    child = guarded->PlyStack->ChildSlot(guarded->PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(*guarded, *child, take));
    EXPECT_FALSE(IsLastCaptureNearBlackKingSafe(*child));
    TFenBoard quiet("4k3/8/8/8/8/8/8/3RK3 w - -", 9);
    child = quiet->PlyStack->ChildSlot(quiet->PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(*quiet, *child, take));
    EXPECT_FALSE(IsLastCaptureNearBlackKingSafe(*child));

    EXPECT_FALSE(HasHighFindForcedMateThreatLevel(b));
    b.Heur = SH_FINDFORCEDMATE;
    b.PlyStack->SearchState.Data.FFMThreatLevel = 4;
    EXPECT_TRUE(HasHighFindForcedMateThreatLevel(b));
    b.PlyStack->SearchState.Data.FFMThreatLevel = 3;
    EXPECT_FALSE(HasHighFindForcedMateThreatLevel(b));
}

} // namespace
