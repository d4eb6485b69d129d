// The look-aheads of the White candidate evaluator that serve SH_DONTLETFIGUREUNBLOCK: whether a
// listed figure can reach a field despite pins, whether White has a restricting move Black cannot
// take, and whether White's previous move let a black pawn loose next to a listed figure.
#include "core/SpecialHeuristicNames.h"
#include "search/probes/CandidateLookAheads.h"
#include "search/boardtests/PawnDomination.h"
#include "search/probes/WhiteMovesRestrictingBlack.h"
#include "tests/search/LinePlayTestSupport.h"

namespace {

// Lists the figures on the given squares (board and ply stack).
void ListFigures(TChessboard& b, std::initializer_list<const char*> squares)
{
    for (u8& f : b.DontLetFigureUnblock) f = 255;
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    d.UnblockCount = 0;
    for (const char* s : squares) {
        b.DontLetFigureUnblock[d.UnblockCount] = Sq(s);
        d.UnblockCurrentFields[d.UnblockCount] = d.UnblockRootFields[d.UnblockCount] = Sq(s);
        ++d.UnblockCount;
    }
    d.bUnblockListPerBoard = 0;
}

std::string CollectedText(TChessboard& b)
{
    TMove list[256];
    const u8 n = CollectWhiteMovesRestrictingBlack2(b, 0, list);
    std::string text;
    for (int i = 0; i < n; ++i) text += LongAlgebraic(list[i]) + " ";
    return text;
}

TEST(CandidateLookAheads, UnblockListFigureReachesFieldDespitePins)
{
    struct TCase {
        const char* Fen;
        const char* Listed;
        const char* Field;
        bool Expected;
    } cases[] = {
        {"4k3/8/8/3r4/8/8/8/K7 w - -", "d5", "d2", true},
        {"4k3/8/8/3r4/3p4/8/8/K7 w - -", "d5", "d2", false},   // its own pawn closes the file
        {"4k3/8/8/3r4/8/8/8/K7 w - -", "d5", "e2", false},     // off the rook's lines
        {"4k3/8/8/3r4/8/8/8/K7 w - -", "d5", "d5", false},     // the entry on the field itself is skipped
        // Pinned on the king's file by the rook on d1: along the file only.
        {"3k4/8/8/3r4/8/8/8/K2R4 w - -", "d5", "h5", false},
        {"3k4/8/8/3r4/8/8/8/K2R4 w - -", "d5", "d3", true},
        {"4k3/8/8/8/8/8/8/1n2K3 w - -", "b1", "c3", true},
        {"4k3/8/8/8/8/8/8/1n2K3 w - -", "b1", "c4", false},
        // A listed white bishop pinned by the bishop on b4: along the diagonal only.
        {"4k3/8/8/8/1b6/8/3B4/4K3 w - -", "d2", "f4", false},
        {"4k3/8/8/8/1b6/8/3B4/4K3 w - -", "d2", "c3", true},
        // A white rook pinned along the edge its king stands on.
        {"r3k3/8/8/8/R7/8/8/K7 w - -", "a4", "h4", false},
        {"r3k3/8/8/8/R7/8/8/K7 w - -", "a4", "a6", true},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        ListFigures(*b, {c.Listed});
        EXPECT_EQ(CanUnblockListFigureReachField(*b, Sq(c.Field)), c.Expected) << c.Fen << " " << c.Listed << " to " << c.Field;
    }
    // The first listed figure that cannot go there hands on to the next; an empty list answers false.
    TFenBoard b("3k4/8/8/3r4/8/8/1n6/K2R4 w - -");
    ListFigures(*b, {"d5", "b2"});
    EXPECT_TRUE(CanUnblockListFigureReachField(*b, Sq("d3")));
    EXPECT_TRUE(CanUnblockListFigureReachField(*b, Sq("c4")));
    EXPECT_FALSE(CanUnblockListFigureReachField(*b, Sq("h5")));
    b->PlyStack->SearchState.Data.UnblockCount = 0;
    EXPECT_FALSE(CanUnblockListFigureReachField(*b, Sq("d3")));
}

// The other way round: the figure on the field guards a listed figure (a black pawn on c6 reaches b5 and d5)
// that its king does not pin. The pawn's own entry, empty entries and a pinned listed figure do not count.
TEST(CandidateLookAheads, FigureReachesUnpinnedListedFigure)
{
    struct TCase {
        const char* Fen;
        const char* Listed;
        const char* Field;
        bool Expected;
        const char* What;
    } cases[] = {
        {"4k3/8/2p5/3r4/8/8/8/K7 w - -", "d5", "c6", true, "the pawn guards the free rook"},
        {"4k3/8/2p5/1r6/8/8/8/K7 w - -", "b5", "c6", true, "the other capture field"},
        {"4k3/8/2p5/8/3r4/8/8/K7 w - -", "d4", "c6", false, "the rook is out of the pawn's reach"},
        {"3k4/8/2p5/3r4/8/8/8/K2R4 w - -", "d5", "c6", false, "the rook is pinned on its king's file"},
        {"4k3/8/2p5/8/8/8/8/K7 w - -", "d5", "c6", false, "nothing stands on the listed field"},
        {"4k3/8/2p5/3r4/8/8/8/K7 w - -", "c6", "c6", false, "the pawn's own entry"},
        {"4k3/8/8/3r4/8/8/8/K7 w - -", "d5", "c6", false, "no figure on the field"},
        // A white figure on the list: a white pawn on c4 reaches d5 where a listed white knight stands free.
        {"4k3/8/8/3N4/2P5/8/8/K7 w - -", "d5", "c4", true, "a listed white knight"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        ListFigures(*b, {c.Listed});
        EXPECT_EQ(CanFigureReachUnpinnedUnblockField(*b, Sq(c.Field)), c.Expected) << c.What;
    }
    TFenBoard b("4k3/8/2p5/3r4/8/8/8/K7 w - -");
    ListFigures(*b, {"d5"});
    b->PlyStack->SearchState.Data.UnblockCount = 0;
    EXPECT_FALSE(CanFigureReachUnpinnedUnblockField(*b, Sq("c6"))) << "an empty list";
}

TEST(CandidateLookAheads, SafeRestrictingWhiteMove)
{
    struct TCase {
        const char* Fen;
        bool Expected;
    } cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - -", true},
        {"k7/2q5/8/8/8/8/8/K6R w - -", false},
        {"k7/8/8/8/8/8/8/K7 w - -", false},
        {"7k/5ppp/8/8/8/8/5PPP/R5K1 w - -", true},
        {"6rk/5ppp/8/8/8/8/5PPP/R5K1 w - -", false},
        {"k7/8/1K6/8/8/8/8/1B5R w - -", true},
        {"k7/p7/1PK5/8/8/8/8/8 w - -", true},
        {"4k3/8/4B3/8/8/8/8/4RK2 w - -", false},
        {"3qkr2/3ppp2/8/8/8/8/8/4RK1B w - -", false},
        // Bg7 is a double check next to the king that the knight covers: mate.
        {"6rk/8/4N2B/8/8/8/8/K6R w - -", true},
        {"4k3/8/4K3/8/4R3/8/8/8 w - -", true},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 5);
        const std::string before = FieldsText(*b);
        EXPECT_EQ(HasSafeRestrictingWhiteMove(*b), c.Expected) << c.Fen << " collected: " << CollectedText(*b);
        EXPECT_EQ(FieldsText(*b), before);
    }
}

// The root has White's knight on d6 in front of the d7 pawn, next to the listed bishop on c8 that
// the pawns b7 and d7 shut in; the line is White's move and Black's reply.
struct TReleaseCase {
    const char* Fen;
    const char* WhiteMove;
    const char* BlackMove;
    bool Heuristic;
    bool Listed;
    bool Expected;
    const char* Why;
};

TEST(CandidateLookAheads, WhiteMoveReleasesBlackPawn)
{
    const TReleaseCase cases[] = {
        {"2b4k/1p1p2pp/3N4/8/8/8/8/K7 w - -", "d6e4", "h8g8", true, true, true, "the knight leaves d6: d7-d6 frees the bishop"},
        {"2b4k/1p1p2pp/3N4/8/8/8/8/K7 w - -", "d6e4", "h8g8", false, true, false, "the heuristic is off"},
        {"2b4k/1p1p2pp/3N4/8/8/8/8/K7 w - -", "d6e4", "h8g8", true, false, false, "no listed figure gains by the push"},
        {"2b4k/1p1p2pp/3N4/8/8/8/8/K7 w - -", "a1b1", "h8g8", true, true, false, "no black pawn above the king's field"},
        {"2b4k/1p1p2pp/3N4/8/4p3/8/8/K7 w - -", "d6e4", "h8g8", true, true, false, "White's move took a pawn"},
        {"2b4k/1p1p2pp/3N4/5p2/8/8/8/K7 w - -", "d6e4", "f5e4", true, true, false, "Black took the knight"},
        {"2b4k/1p1p2pp/3N4/6r1/8/8/8/K7 w - -", "d6e4", "h8g8", true, true, false, "the knight now wins the rook on g5"},
        {"2b4k/1p1p2pp/3N4/8/8/8/8/K7 w - -", "d6b5", "h8g8", true, true, true, "the knight leaves d6 for b5"},
        {"2b4k/1p1p2pp/3N4/8/8/8/4R3/K7 w - -", "d6b5", "h8g8", true, true, false, "Re8 is a check Black cannot take"},
        {"2b4k/1p1p2pp/3N4/8/8/8/8/K7 w - -", "d6e4", "d7d5", true, true, false, "the pawn has gone"},
    };
    for (const TReleaseCase& c : cases) {
        TFenBoard root(c.Fen, 7);
        if (c.Heuristic) root->Heur |= SH_DONTLETFIGUREUNBLOCK;
        if (c.Listed) ListFigures(*root, {"c8"});
        else ListFigures(*root, {});
        TChessboard* b = PlayLine(*root, {c.WhiteMove, c.BlackMove});
        ASSERT_NE(b, nullptr) << c.Why;
        const std::string before = FieldsText(*b);
        EXPECT_EQ(DidWhiteMoveReleaseBlackPawn(*b), c.Expected) << c.Why;
        EXPECT_EQ(FieldsText(*b), before) << c.Why;
    }
}

}  // namespace
