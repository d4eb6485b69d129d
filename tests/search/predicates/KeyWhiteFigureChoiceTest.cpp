// The safety of the key white figure and the reach of White's heavy figures, on the positions that show
// each rule.
#include "search/trialsearches/KeyWhiteFigureChoice.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(KeyWhiteFigureChoice, TwoHeavyFiguresReachField)
{
    const struct { const char* Fen; const char* Target; bool Expected; const char* What; } kCases[] = {
        {"k7/8/8/8/8/8/8/KQ2R3 w - -", "e5", true, "the queen and the rook on the file"},
        {"k7/8/8/8/8/8/8/K3R3 w - -", "e5", false, "one rook alone"},
        {"7k/8/8/8/8/R7/8/K3R3 w - -", "e5", true, "the second rook round the corner a5"},
        {"7k/2b5/8/8/8/R3N3/8/K3R3 w - -", "e5", false, "e1 blocked, a5 attacked, e3 held by White"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanTwoWhiteHeavyFiguresReachField(*b, SquareFile(Sq(c.Target)), SquareRank(Sq(c.Target))), c.Expected) << c.What;
    }
}

TEST(KeyWhiteFigureChoice, KeyFigureSafety)
{
    const struct { const char* Fen; const char* Key; const char* Blocked; bool Expected; const char* What; } kCases[] = {
        {"k7/n7/8/8/8/8/4K3/R7 w - -", "a1", "a7", true, "nothing of Black's reaches the rook"},
        {"k7/n7/8/8/8/8/4K3/R6r w - -", "a1", "a7", false, "the black rook takes it and no mate follows"},
        // e7, on the king's file next to the key rank, is held only by the two knights pinned along the eighth
        // rank: a square held by figures pinned on a file or rank counts as guarded, so the two white heavy
        // figures that reach it do not make the key rook unsafe.
        {"R1n1k1nR/7R/8/8/8/1K6/8/7Q w - -", "a8", "c8", true, "guards pinned along a rank still guard"},
        // e7 is held by the knight g6, pinned on the king's diagonal and listed first, and by the free rook e2:
        // one free guard is enough, whatever the pinned ones before it.
        {"R1n1k3/7R/6n1/7B/8/1K6/4r3/7Q w - -", "a8", "c8", true, "a free guard behind a diagonally pinned one"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsKeyWhiteFigureSafe(*b, Sq(c.Key), Sq(c.Blocked)), c.Expected) << c.What;
    }
}

// The first white rook or bishop that holds one black figure on its line to the black king (at most one
// white knight between) and stands safe is chosen; the heuristic and its three fields are set then only.
TEST(KeyWhiteFigureChoice, ChoosesTheFigureHoldingABlackFigure)
{
    const struct { const char* Fen; const char* Key; const char* Blocked; bool Rook; const char* What; } kCases[] = {
        {"k7/n7/8/8/8/8/4K3/R7 w - -", "a1", "a7", true, "a rook on the king's file holding a knight"},
        {"k7/b7/8/8/8/8/4K3/R7 w - -", "a1", "a7", true, "a rook holding a bishop"},
        {"k7/n7/N7/8/8/8/4K3/R7 w - -", "a1", "a7", true, "one white knight between is allowed"},
        {"k7/1r6/8/8/8/8/6B1/4K3 w - -", "g2", "b7", false, "a bishop holding a rook on the king's diagonal"},
        {"k7/n7/N7/N7/8/8/4K3/R7 w - -", nullptr, nullptr, false, "two white knights between: rejected"},
        {"k7/r7/8/8/8/8/4K3/R7 w - -", nullptr, nullptr, false, "a rook cannot hold a black rook"},
        {"kR6/8/8/8/8/8/4K3/8 b - -", nullptr, nullptr, false, "a rook next to the black king"},
        {"k7/n7/8/8/8/7Q/4K3/R7 w - -", nullptr, nullptr, false, "White has a queen and no black pawn is near a low king"},
        {"k7/n7/8/7r/8/8/4K3/R7 w - -", nullptr, nullptr, false, "a rook while Black has a free rook"},
        {"k7/1n6/8/7r/8/8/6B1/4K3 w - -", nullptr, nullptr, false, "a bishop holding a knight while Black has a free rook"},
        {"k7/n7/8/8/8/8/4K3/R6r w - -", nullptr, nullptr, false, "the rook is not safe: Black takes it without a mate"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        TSearchStateData& d = b->PlyStack->SearchState.Data;
        d.KeyWhiteFigureField = d.KeyBlockedFigureField = 99;
        d.KeyWhiteFigureIsRook = 7;
        const u32 heur = b->Heur;
        const bool chosen = ChooseKeyWhiteFigure(*b);
        EXPECT_EQ(chosen, c.Key != nullptr) << c.What;
        if (c.Key) {
            EXPECT_EQ(b->Heur, heur | SH_KEYWHITEFIGURE) << c.What;
            EXPECT_EQ(d.KeyWhiteFigureField, Sq(c.Key)) << c.What;
            EXPECT_EQ(d.KeyBlockedFigureField, Sq(c.Blocked)) << c.What;
            EXPECT_EQ(d.KeyWhiteFigureIsRook, c.Rook ? 1 : 0) << c.What;
        } else {
            EXPECT_EQ(b->Heur, heur) << c.What;
            EXPECT_EQ(d.KeyWhiteFigureField, 99) << c.What;
            EXPECT_EQ(d.KeyBlockedFigureField, 99) << c.What;
            EXPECT_EQ(d.KeyWhiteFigureIsRook, 7) << c.What;
        }
    }
}

// Without a forced exchange line the count is 255, and Heur and HeurParams are as before in every case.
TEST(KeyWhiteFigureChoice, ExchangeLineLeavesHeuristicsAsTheyWere)
{
    const struct { const char* Fen; int Plies; const char* What; } kCases[] = {
        {"k7/n7/8/8/8/8/4K3/R7 w - -", 1, "one ply left"},
        {"k7/p7/8/8/8/8/4K3/R7 w - -", 9, "Black has no officer"},
        {"k7/n7/8/8/8/P7/4K3/8 w - -", 9, "White has no officer"},
        {"k7/8/8/3r4/8/8/4K3/3R4 w - -", 9, "one attacker of Black's only officer"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, c.Plies);
        b->Heur = SH_KEYWHITEFIGURE;
        b->HeurParams = 0x1234;
        EXPECT_EQ(FindForcedExchangeLine(*b), nullptr) << c.What;
        EXPECT_EQ(CountBlackKingFreeFieldsAfterExchangeLine(*b), 255) << c.What;
        EXPECT_EQ(b->Heur, (u32)SH_KEYWHITEFIGURE) << c.What;
        EXPECT_EQ(b->HeurParams, 0x1234u) << c.What;
    }
}

// Black's free officers of the strongest kind are the queen on d5 alone; it falls to the rook, and the pawn
// on e6 is Black's only way to take back: the line ends after Rxd5 exd5 (the pawn on b7, blocked by the
// bishop, keeps a mate possible for White), with the black king as free as before.
TEST(KeyWhiteFigureChoice, ExchangeLineOfTheOnlyFreeOfficer)
{
    TFenBoard b("1b6/1P6/4p2k/3q4/8/8/8/K2R4 w - -", 9);
    const TChessboard* end = FindForcedExchangeLine(*b);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->Fields[MakeSquare(3, 4)], BPAWN) << "exd5";
    EXPECT_EQ(end->WhiteRooks, 0);
    EXPECT_EQ(end->BlackQueens, 0);
    EXPECT_TRUE(end->IsWhiteToMove());
    TChessboard lifted = *end;
    lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
    EXPECT_EQ(CountBlackKingFreeFieldsAfterExchangeLine(*b), CountBlackKingFreeFields(lifted));
}

// After Bxd5 the e6 pawn retakes, and the knight on c7 would take too. The white king on e4 stands next to
// d5, so White takes back whatever the knight does there: the knight is no recapturer and the pawn is the
// only one, exd5 ends the line. With the king off d5's neighbourhood the knight counts as a second
// recapturer and there is no line.
TEST(KeyWhiteFigureChoice, KingNextToTheTargetTakesBack)
{
    const struct { const char* Fen; bool Line; const char* What; } kCases[] = {
        {"1b6/1Pn5/4p2k/3r4/4K3/1B6/8/8 w - -", true, "the king on e4 retakes on d5"},
        {"1b6/1Pn5/4p2k/3r4/8/1B6/8/4K3 w - -", false, "no white figure retakes on d5"},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, 9);
        const TChessboard* end = FindForcedExchangeLine(*b);
        EXPECT_EQ(end != nullptr, c.Line) << c.What;
        if (end) EXPECT_EQ(end->Fields[Sq("d5")], BPAWN) << c.What;
    }
}

} // namespace
