// Promotion questions: the safe promotion from the seventh rank against exhaustive replies over random
// positions, and the positions that show the branches of the race rules.
#include "search/boardfacts/PromotionRaces.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

// Some legal promotion (to a queen) after which no legal Black reply takes on its square; false
// with `unclear` set when a promotion uncovers a check by another figure (the quick test does
// not look at discovered checks).
bool HasSafePromotionByPlay(TChessboard& b, bool& unclear)
{
    bool safe = false;
    for (const TMove& m : ListLegalMoves(b)) {
        if (m.PromotionType() != FT_QUEEN) continue;
        TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
        if (!MakeMoveAsChess(b, *child, m)) continue;
        if (child->BlackKingChecker >= 0 && child->BlackKingChecker != m.To) unclear = true;
        bool taken = false;
        for (const TMove& reply : ListLegalMoves(*child)) taken |= reply.To == m.To;
        safe |= !taken;
    }
    return safe;
}

TEST(CanWhitePawnPromoteFromSeventh, AgreesWithPlayOnRandomPositions)
{
    std::mt19937 random(1071);
    const char* materials[] = {"P", "PPr", "Pn", "PPbq", "PRrn", "PPPbbn"};
    int sampled = 0, promoting = 0;
    for (const char* men : materials)
        for (int i = 0; i < 400; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            bool seventh = false;
            for (int sq = 48; sq < 56; ++sq) seventh |= b.Fields[sq] == WPAWN;
            if (!seventh || b.WhiteKingChecker >= 0) continue;
            bool unclear = false;
            const bool plain = HasSafePromotionByPlay(b, unclear);
            if (unclear) continue;
            ++sampled;
            promoting += plain;
            ASSERT_EQ(CanWhitePawnPromoteFromSeventh(b), plain) << FieldsText(b);
        }
    EXPECT_GT(sampled, 150);
    EXPECT_GT(promoting, 30);
}

TEST(CanWhitePromoteOrHasMarkedQueen, Branches)
{
    TFenBoard check("1r5k/P7/8/8/8/8/8/1K6 w - -");
    EXPECT_TRUE(CanWhitePromoteOrHasMarkedQueen(*check));
    TFenBoard checkDefended("1r6/P7/8/8/8/8/8/1K1k4 w - -");   // no check: the rook is just a capture target
    EXPECT_TRUE(CanWhitePromoteOrHasMarkedQueen(*checkDefended));
    TFenBoard covered("8/6Pk/8/8/2B5/8/8/K7 w - -");
    EXPECT_TRUE(CanWhitePromoteOrHasMarkedQueen(*covered));
    TFenBoard open("8/6Pk/8/8/8/8/8/K7 w - -");
    EXPECT_FALSE(CanWhitePromoteOrHasMarkedQueen(*open));
    TFenBoard rook("8/6Pk/8/8/2B5/8/8/K5r1 w - -");
    EXPECT_FALSE(CanWhitePromoteOrHasMarkedQueen(*rook));
    // A pawn pinned along the seventh rank cannot push.
    TFenBoard pinned("8/K5Pr/8/8/8/8/8/7k w - -");
    EXPECT_FALSE(CanWhitePromoteOrHasMarkedQueen(*pinned));
    // A queen White promoted counts at once; without the mark it does not.
    TFenBoard queen("7k/8/8/8/8/8/8/K5Q1 w - -");
    EXPECT_FALSE(CanWhitePromoteOrHasMarkedQueen(*queen));
    queen->PositionFlags |= PF_WHITE_PROMOTED_TO_QUEEN;
    EXPECT_TRUE(CanWhitePromoteOrHasMarkedQueen(*queen));
    EXPECT_FALSE(CanWhitePromoteOrJustPromotedQueen(*queen));   // no parent
}

TEST(CanWhitePromoteOrHasMarkedQueen, ASecondPawnBacksTheCapture)
{
    // b7xc8 and d7xc8 each land on a square the knight d6 guards; the other pawn backs the capture
    // and Black has that one taker only.
    TFenBoard backed("1nr5/1P1P4/3n4/8/8/8/8/K6k w - -");
    EXPECT_TRUE(CanWhitePromoteOrHasMarkedQueen(*backed));
    TFenBoard alone("1nr5/1P6/3n4/8/8/8/8/K6k w - -");
    EXPECT_FALSE(CanWhitePromoteOrHasMarkedQueen(*alone));
    TFenBoard twoTakers("1nr5/1P1P4/b2n4/8/8/8/8/K6k w - -");   // the bishop a6 joins once b7 has gone
    EXPECT_FALSE(CanWhitePromoteOrHasMarkedQueen(*twoTakers));
}

TEST(PawnRaces, Branches)
{
    // Only black pawns left: e6 runs with the black king on e4, not with it on e5.
    TFenBoard far("8/8/4P3/8/4k3/8/p7/K7 w - -");
    EXPECT_EQ(CanWhitePawnRunToPromotion(*far, Sq("e6")), 1);
    TFenBoard near("8/8/4P3/4k3/8/8/p7/K7 w - -");
    EXPECT_EQ(CanWhitePawnRunToPromotion(*near, Sq("e6")), 0);
    // A black figure watching e8 stops the run.
    TFenBoard unwatched("8/8/4P3/8/8/1b6/8/K6k w - -");   // the bishop sees e6 only, not e7 or e8
    EXPECT_EQ(CanWhitePawnRunToPromotion(*unwatched, Sq("e6")), 1);
    TFenBoard watched("8/r7/4P3/8/8/8/8/K6k w - -");
    EXPECT_EQ(CanWhitePawnRunToPromotion(*watched, Sq("e6")), 0);
    TFenBoard black("K7/8/8/8/8/8/3p4/7k b - -");
    EXPECT_EQ(FindRunningBlackPawnOnSecondRank(*black), Sq("d2"));
    TFenBoard blackStopped("K7/8/8/8/8/8/3p4/R6k b - -");
    EXPECT_EQ(FindRunningBlackPawnOnSecondRank(*blackStopped), NoSquare);
}

TEST(PawnRaces, DistancesAndPaths)
{
    TFenBoard lone("7k/8/8/8/4P3/8/8/K7 w - -");
    EXPECT_EQ(GetMinWhitePawnPromotionDistance(*lone), 4);
    TFenBoard blocked("7k/8/4p3/8/4P3/8/8/K7 w - -");
    EXPECT_EQ(GetMinWhitePawnPromotionDistance(*blocked), 6);
    TFenBoard neighbour("7k/8/3pp3/8/4P3/8/8/K7 w - -");
    EXPECT_EQ(GetMinWhitePawnPromotionDistance(*neighbour), 4);
    TFenBoard none("7k/8/8/8/8/8/8/K7 w - -");
    EXPECT_EQ(GetMinWhitePawnPromotionDistance(*none), 65535);

    TFenBoard ahead("7k/8/2ppp3/3P4/8/8/8/K7 w - -");
    EXPECT_EQ(CountBlackPawnsAheadOfWhitePawn(*ahead, 3, 4), 1);   // d6 counts, c6 and e6 do not
    EXPECT_TRUE(IsWhitePawnPathBlockedByBlackPawns(*ahead, 3, 4));
    TFenBoard free("7k/8/8/3P4/8/8/8/K7 w - -");
    EXPECT_FALSE(IsWhitePawnPathBlockedByBlackPawns(*free, 3, 4));
    EXPECT_FALSE(IsWhitePawnPathBlockedByBlackPawns(*free, 3, 6));
}

TEST(PawnRaces, BlackPawnsThatNeverPromote)
{
    TFenBoard rook("7k/8/8/8/8/8/p7/R3K3 w - -");
    EXPECT_TRUE(CanBlackPawnNeverPromote(*rook, Sq("a2"), true));
    TFenBoard capture("7k/8/8/8/8/8/p7/RN2K3 w - -");   // axb1 promotes
    EXPECT_FALSE(CanBlackPawnNeverPromote(*capture, Sq("a2"), true));
    TFenBoard open("7k/8/8/8/8/8/p7/4K3 w - -");
    EXPECT_FALSE(CanBlackPawnNeverPromote(*open, Sq("a2"), true));
    EXPECT_FALSE(CanBlackPawnNeverPromote(*open, Sq("b2"), true));   // no pawn there

    TFenBoard span("7k/8/8/3p4/8/2P5/8/K7 w - -");
    EXPECT_TRUE(IsAnyPawnOrWhiteKingInFrontSpanOfBlackPawn(*span, 3, 4));
    EXPECT_FALSE(IsAnyPawnOrWhiteKingInFrontSpanOfBlackPawn(*span, 6, 4));
}

TEST(PawnRaces, Counters)
{
    TFenBoard b("7k/8/PP6/4P3/3p4/3P4/8/K7 w - -");
    EXPECT_EQ(CountAdvancedWhitePawns(*b), 1);   // b6, not a6
    // a6, b6, e5 free; d3 blocked by d4 with nothing to take.
    EXPECT_EQ(CountMobileWhitePawns(*b), 3);
    TFenBoard take("7k/8/8/8/2np4/3P4/8/K7 w - -");
    EXPECT_EQ(CountMobileWhitePawns(*take), 1);
    TFieldList<23> list;
    list.AddUnique(Sq("c2"));
    list.AddUnique(Sq("h2"));
    list.AddUnique(Sq("a1"));
    TFenBoard king("8/8/8/8/8/2k5/8/K7 w - -");
    EXPECT_EQ(CountPromotionFieldsNearBlackKing(*king, list), 1);   // c2 (c1 within two of c3); h1 too far; a1 never
}

TEST(PawnRaces, BlackPromotionAfterCheck)
{
    TFenBoard quiet("7k/8/8/8/8/8/3p4/K7 w - -");
    EXPECT_FALSE(IsBlackPromotionUnstoppableAfterCheck(*quiet, Sq("d2")));
    EXPECT_FALSE(IsBlackPromotionUnstoppableAfterCheck(*quiet, 255));
}

} // namespace
