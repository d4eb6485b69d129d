// The relaxation steps of the edge heuristics: which bits and parameters each step leaves, and that no
// step ever makes the next pass more pruned than the one before.
#include <gtest/gtest.h>

#include <string>

#include "core/SpecialHeuristicNames.h"
#include "search/heuristicchoice/EdgeRelaxation.h"
#include "search/shortsearches/HeuristicParams.h"
#include "tests/search/SearchTestSupport.h"

namespace {

struct TBoard {
    explicit TBoard(const char* fen, u32 heur)
    {
        std::string error;
        EXPECT_TRUE(p.SetUp(fen, 6, error)) << fen << ": " << error;
        B().Heur = heur;
        B().HeurParams = ComputeHeurParams(B());
    }
    TChessboard& B() { return p.Root(); }
    TSearchStateData& D() { return p.State(); }
    TSearchProblem p;
};

enum : u8 { STRICT = 1, EXCEPTIONS = 2, EARLY = 4 };

void SetEdgeForm(TBoard& t, u8 form)
{
    t.D().KeepKingOnTheEdgeStrict = (form & STRICT) ? 1 : 0;
    t.D().bKeepKingAllowExceptions = (form & EXCEPTIONS) ? 1 : 0;
    t.D().bEdgeEarlySurround = (form & EARLY) ? 1 : 0;
    t.B().HeurParams = ComputeHeurParams(t.B());
}

// The first relaxation of the strict rule with exceptions and the early-surround hint.
TEST(EdgeRelaxation, EarlySurroundGivesTheSurroundedKing)
{
    struct TCase {
        u8 Form;
        bool Applies;
    };
    for (const TCase c : {TCase{STRICT | EXCEPTIONS | EARLY, true}, TCase{STRICT | EXCEPTIONS, false},
                          TCase{STRICT | EARLY, false}, TCase{EXCEPTIONS | EARLY, false}}) {
        TBoard t("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", SH_KEEPKINGONTHEEDGE | SH_DONTLOSEANYFIGURES);
        SetEdgeForm(t, c.Form);
        i8 result = 7;
        EXPECT_EQ(RelaxEarlySurroundKeepKingOnTheEdge(t.B(), result), c.Applies) << int(c.Form);
        if (c.Applies) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(t.B().Heur, (u32)(SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLOSEANYFIGURES));
            EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));
        } else {
            EXPECT_EQ(t.B().Heur, (u32)(SH_KEEPKINGONTHEEDGE | SH_DONTLOSEANYFIGURES));
        }
    }
}

// The notches of the strict rule, position by position.
TEST(EdgeRelaxation, StrictRuleNotches)
{
    struct TCase {
        const char* Fen;
        u32 Heur;
        u8 Form;
        u8 UnblockCount;
        bool JustRestored;
        u8 MobileAtRoot;
        bool Applies;
        u32 HeurAfter;
        u8 StrictAfter, ExceptionsAfter, RestoreAfter;
    };
    const u32 E = SH_KEEPKINGONTHEEDGE, U = SH_DONTLETFIGUREUNBLOCK;
    const TCase cases[] = {
        // One white officer and three watched figures: one pass without the list, restored by the next step.
        {"k1r5/1pp5/8/8/8/8/8/3Q2K1 w - - 0 1", E | U, STRICT, 3, false, 0, true, E, 1, 0, 1},
        // ... but not right after the list came back: the next notch follows (little material, all but two
        // neighbour fields held by Black: exceptions allowed).
        {"k1r5/1pp5/8/8/8/8/8/3Q2K1 w - - 0 1", E | U, STRICT, 3, true, 0, true, E | U, 1, 1, 0},
        // Two watched figures only: no pass without the list.
        {"k1r5/1pp5/8/8/8/8/8/3Q2K1 w - - 0 1", E | U, STRICT, 2, false, 0, true, E | U, 1, 1, 0},
        // Three black rooks: too much material for that exception, so the plain rule.
        {"k7/1p6/8/8/8/8/1rrr4/3Q2K1 w - - 0 1", E | U, STRICT, 2, false, 0, true, E | U, 0, 0, 0},
        // All but one neighbour field of the cornered king held by Black: exceptions allowed.
        {"6nk/6p1/8/8/8/8/8/Q5K1 w - - 0 1", E, STRICT, 0, false, 0, true, E, 1, 1, 0},
        // Exceptions already allowed: the plain rule.
        {"6nk/6p1/8/8/8/8/8/Q5K1 w - - 0 1", E, STRICT | EXCEPTIONS, 0, false, 0, true, E, 0, 1, 0},
        // The black king off the edge line: the step passes on and leaves the strict rule as it is.
        {"8/8/8/3k4/8/8/8/Q5K1 w - - 0 1", E, STRICT, 0, false, 0, false, E, 1, 0, 0},
        // Not strict: nothing for this step.
        {"7k/8/8/8/8/8/8/1Q4K1 w - - 0 1", E, 0, 0, false, 0, false, E, 0, 0, 0},
        // Two rooks and a bishop, a king without flight, several black figures mobile at the root: the
        // surrounded king replaces the edge rule.
        {"6rk/6pp/8/8/8/8/B7/R4RK1 w - - 0 1", E, STRICT, 0, false, 2, true, SH_ASSERTBLACKKINGSURROUNDED, 0, 0, 0},
        // The same with one black figure mobile at the root: only the strictness goes.
        {"6rk/6pp/8/8/8/8/B7/R4RK1 w - - 0 1", E, STRICT, 0, false, 1, true, E, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        TBoard t(c.Fen, c.Heur);
        SetEdgeForm(t, c.Form);
        t.D().UnblockCount = c.UnblockCount;
        t.D().MobileBlackFiguresAtRoot = c.MobileAtRoot;
        t.D().bRestoreDLFU = 0;
        t.B().HeurParams = ComputeHeurParams(t.B());
        i8 result = 7;
        const bool applied = RelaxStrictKeepKingOnTheEdge(t.B(), c.JustRestored, result);
        SCOPED_TRACE(c.Fen);
        EXPECT_EQ(applied, c.Applies);
        if (applied) EXPECT_EQ(result, 1);
        EXPECT_EQ(t.B().Heur, c.HeurAfter);
        EXPECT_EQ(t.D().KeepKingOnTheEdgeStrict, c.StrictAfter);
        EXPECT_EQ(t.D().bKeepKingAllowExceptions, c.ExceptionsAfter);
        EXPECT_EQ(t.D().bRestoreDLFU, c.RestoreAfter);
        EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));
    }
}

// What replaces the edge rule when it goes.
TEST(EdgeRelaxation, ReplacementOfTheEdgeRule)
{
    struct TCase {
        const char* Fen;
        u16 NodeFlags;
        u32 HeurAfter;
        i8 Result;
    };
    const TCase cases[] = {
        // King and pawns (no pawn can promote, the black knight is free): five white pawns round the walled-in
        // king, which has no free field.
        {"6nk/6pp/4P3/4PPPP/8/8/8/K7 w - - 0 1", 0, SH_ASSERTBLACKKINGSURROUNDED, 1},
        // Four pawns only: the edge rule just goes.
        {"6nk/6pp/4P3/4PPP1/8/8/8/K7 w - - 0 1", 0, 0, 0},
        // A king on the 6th rank: the box reaches down to the 2nd rank, whose pawn is the fifth.
        {"8/6pp/6pk/6pp/4PP2/4PP2/4P3/K7 w - - 0 1", 0, SH_ASSERTBLACKKINGSURROUNDED, 1},
        // The king in the centre against a lone queen: nothing replaces the rule.
        {"8/8/8/4k3/8/8/8/1Q4K1 w - - 0 1", 0, 0, 0},
        // The king on the edge against queen: the extended edge (queen ahead in material).
        {"7k/8/8/8/8/8/8/1Q4K1 w - - 0 1", 0, SH_KEEPKINGWITHINEXTEDGE, 1},
        // Few men, queen and rook against queen and rook: no extended edge after Y, and with a free king
        // the surrounded king neither; the second rule then adds the extended edge for the few men.
        {"r3q2k/8/8/8/8/8/8/R3Q1K1 w - - 0 1", 0x2, SH_KEEPKINGWITHINEXTEDGE, 1},
        // Two rooks and a king with one free field: the extended edge.
        {"7k/R7/8/8/8/8/8/1R4K1 w - - 0 1", 0, SH_KEEPKINGWITHINEXTEDGE, 1},
    };
    for (const TCase& c : cases) {
        TBoard t(c.Fen, SH_KEEPKINGONTHEEDGE);
        t.B().NodeFlags = c.NodeFlags;
        i8 result = 7;
        SCOPED_TRACE(c.Fen);
        ASSERT_TRUE(ReplaceKeepKingOnTheEdge(t.B(), result));
        EXPECT_EQ(t.B().Heur, c.HeurAfter);
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));
    }
    TBoard none("7k/8/8/8/8/8/8/1Q4K1 w - - 0 1", SH_KEEPKINGWITHINEXTEDGE);
    i8 result = 7;
    EXPECT_FALSE(ReplaceKeepKingOnTheEdge(none.B(), result));
    EXPECT_EQ(none.B().Heur, (u32)SH_KEEPKINGWITHINEXTEDGE);
}

TEST(EdgeRelaxation, PawnClosedCorner)
{
    struct TCase {
        const char* Fen;
        bool Closed;
    };
    const TCase cases[] = {
        // Upper left: d6 over d5 and c5 over c4 closed by the pawn chain, d5 held by the free c4 pawn.
        {"k7/8/3p4/2pP4/2P5/8/8/7K w - - 0 1", true},
        {"k7/8/3p4/2pP4/8/8/8/7K w - - 0 1", false},   // c5 has no white pawn below it
        {"8/8/3p4/2pP4/2P5/8/8/3k3K w - - 0 1", false},  // a king on the d file
        {"8/8/3p4/2pP4/2P5/k7/8/7K w - - 0 1", false},   // king on the 3rd rank: the lower left points d3, c4 are open
        {"8/8/3p4/2pP4/k1P5/8/8/7K w - - 0 1", false},   // a king on the 4th rank
        // Lower right: e3, the first point, holds a white pawn that no free white pawn covers.
        {"K7/8/8/8/4pP2/4Pp2/4P3/7k w - - 0 1", false},
    };
    for (const TCase& c : cases) {
        TBoard t(c.Fen, SH_KEEPKINGWITHINEXTEDGE);
        t.D().bInclCorner = 0;
        SCOPED_TRACE(c.Fen);
        EXPECT_EQ(DetectPawnClosedBlackKingCorner(t.B()), c.Closed);
        EXPECT_EQ(t.D().bInclCorner, c.Closed ? 1 : 0);
    }
}

TEST(EdgeRelaxation, ExtendedEdgeWorthAdding)
{
    struct TCase {
        const char* Fen;
        bool Add;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/8/8/1Q4K1 w - - 0 1", true},      // queen ahead in material
        {"7k/8/8/8/8/8/8/NNN3K1 w - - 0 1", false},   // four white figures, no queen or rook
        {"7k/8/8/8/8/8/8/1B1N2K1 w - - 0 1", true},    // bishop and knight: much room round the cornered king
    };
    for (const TCase& c : cases) {
        TBoard t(c.Fen, SH_KEEPKINGONTHEEDGE);
        EXPECT_EQ(ShouldAddKeepKingWithinExtEdge(t.B()), c.Add) << c.Fen;
    }
}

// Walking the edge steps from every strict form on a set of positions: a step only takes a bit away, or
// swaps SH_KEEPKINGONTHEEDGE for the weaker SH_KEEPKINGWITHINEXTEDGE / SH_ASSERTBLACKKINGSURROUNDED; the
// strictness never comes back and exceptions once allowed stay allowed; the rule is gone after a few steps.
TEST(EdgeRelaxation, StepsNeverAddPruning)
{
    const char* fens[] = {
        "7k/8/6K1/8/8/8/8/1Q6 w - - 0 1",     "6nk/6p1/8/8/8/8/8/Q5K1 w - - 0 1",
        "6rk/6pp/8/8/8/8/B7/R4RK1 w - - 0 1", "k1r5/1pp5/8/8/8/8/8/3Q2K1 w - - 0 1",
        "8/8/8/3k4/8/8/8/Q5K1 w - - 0 1",     "6nk/6pp/4P3/4PPPP/8/8/8/K7 w - - 0 1",
        "r3q2k/8/8/8/8/8/8/R3Q1K1 w - - 0 1", "4k3/8/4K3/8/8/8/8/2B1N3 w - - 0 1",
    };
    const u32 weaker = SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    for (const char* fen : fens)
        for (u8 form = 0; form < 8; ++form)
            for (u16 nodeFlags : {0, 2})
                for (u32 others : {0u, (u32)SH_DONTLETFIGUREUNBLOCK}) {
                    TBoard t(fen, SH_KEEPKINGONTHEEDGE | SH_DONTLOSEANYFIGURES | others);
                    SetEdgeForm(t, form);
                    t.B().NodeFlags = nodeFlags;
                    t.D().UnblockCount = 3;
                    t.D().MobileBlackFiguresAtRoot = 2;
                    SCOPED_TRACE(std::string(fen) + " form " + std::to_string(form));
                    int steps = 0;
                    while (t.B().Heur & SH_KEEPKINGONTHEEDGE) {
                        ASSERT_LT(++steps, 6);
                        const u32 before = t.B().Heur;
                        const u8 strict = t.D().KeepKingOnTheEdgeStrict, exceptions = t.D().bKeepKingAllowExceptions;
                        const bool restore = t.D().bRestoreDLFU != 0;
                        if (restore) {  // as the ladder does at its start
                            t.D().bRestoreDLFU = 0;
                            t.B().Heur |= SH_DONTLETFIGUREUNBLOCK;
                        }
                        const u32 start = t.B().Heur;
                        i8 result = 7;
                        if (!RelaxEarlySurroundKeepKingOnTheEdge(t.B(), result) &&
                            !RelaxStrictKeepKingOnTheEdge(t.B(), restore, result))
                            ASSERT_TRUE(ReplaceKeepKingOnTheEdge(t.B(), result));
                        const u32 after = t.B().Heur;
                        const u32 added = after & ~start;
                        EXPECT_EQ(added & ~weaker, 0u);
                        if (added) EXPECT_FALSE(after & SH_KEEPKINGONTHEEDGE);
                        EXPECT_LE(t.D().KeepKingOnTheEdgeStrict, strict);
                        EXPECT_GE(t.D().bKeepKingAllowExceptions, exceptions);
                        EXPECT_TRUE(after != before || t.D().KeepKingOnTheEdgeStrict != strict ||
                                    t.D().bKeepKingAllowExceptions != exceptions || restore);
                        EXPECT_EQ(result, after != 0 ? 1 : 0);
                        EXPECT_EQ(t.B().HeurParams, ComputeHeurParams(t.B()));
                    }
                }
}

} // namespace
