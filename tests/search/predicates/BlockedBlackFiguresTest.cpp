// The blocked black figures of SH_DONTLETFIGUREUNBLOCK and the candidates proposed for its list, on the
// positions that show their rules.
#include <algorithm>
#include <cstring>
#include <vector>

#include "search/figuretraps/BlockedBlackFigures.h"
#include "search/boardfacts/KingZone.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/support/PlayAnswers.h"

namespace {

TSearchStateData& State(TChessboard& b) { return b.PlyStack->SearchState.Data; }

std::vector<std::string> Names(const u8* list, int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(SquareName(list[i]));
    return names;
}

TEST(BlockedBlackFigures, NoOfficersNoneBlocked)
{
    TFenBoard b("7k/pppp4/8/8/8/8/8/KQ6 w - -");
    State(*b).TrappedRookCount = 3;
    u8 out[8];
    EXPECT_EQ(FindBlockedBlackFigures(*b, out, 0), 0);
    EXPECT_EQ(State(*b).TrappedQueenCount + State(*b).TrappedRookCount + State(*b).TrappedBishopCount + State(*b).TrappedKnightCount, 0);
    EXPECT_EQ(State(*b).UnfixedOfficerCount, 0);
    EXPECT_EQ(State(*b).bBlockedFiguresAtRoot, 1);
}

TEST(BlockedBlackFigures, RookHemmedInByItsOwnMen)
{
    TFenBoard b("rk6/p7/8/8/8/8/8/K6Q w - -");
    u8 out[8];
    const u8 n = FindBlockedBlackFigures(*b, out, 0);
    EXPECT_EQ(Names(out, n), std::vector<std::string>{"a8"});
    EXPECT_EQ(State(*b).TrappedRookCount, 1);
    EXPECT_EQ(State(*b).FixedBlackFigureCount, 1);
    EXPECT_EQ(State(*b).FixedBlackFigureFields[0], Sq("a8"));
    EXPECT_EQ(State(*b).UnfixedOfficerCount, 0);
    // The relaxation's figures of Black's room at the root, and the free officers counted from them.
    EXPECT_EQ(State(*b).FreeBlackOfficersAtRoot, 0);
    EXPECT_EQ(State(*b).BlockedBlackOfficersAtRoot, 1);
    EXPECT_EQ(CountBlackFiguresNotListedAtRoot(*b), 0);
}

// Three locked-in figures passed over twice (a free black queen stands by): each visit counts, so the
// fixed count is six with every square listed in each pass, and the unfixed officers (four less six) stop
// at zero instead of wrapping round.
TEST(BlockedBlackFigures, FixedFiguresCountEveryVisit)
{
    TFenBoard b("rb4kr/p1p4p/8/8/3q4/8/8/4Q2K w - -");
    u8 out[8];
    const u8 n = FindBlockedBlackFigures(*b, out, 0);
    EXPECT_EQ(n, 0);
    const TSearchStateData& s = State(*b);
    ASSERT_EQ(s.FixedBlackFigureCount, 6);
    EXPECT_EQ(Names(s.FixedBlackFigureFields, 6), (std::vector<std::string>{"a8", "b8", "h8", "a8", "b8", "h8"}));
    EXPECT_EQ(s.UnfixedOfficerCount, 0);
    EXPECT_EQ(s.TrappedQueenCount, 0);
    EXPECT_EQ(s.FreeBlackOfficersAtRoot + s.BlockedBlackOfficersAtRoot, 4);
    EXPECT_EQ(s.BlockedBlackOfficersAtRoot, s.TrappedQueenCount + s.TrappedRookCount + s.TrappedBishopCount + s.TrappedKnightCount);
}

TEST(BlockedBlackFigures, AfterARefusedBlackMoveNothingChanges)
{
    TFenBoard b("rk6/p7/8/8/8/8/8/K6Q b - -", 8);
    State(*b).UnblockCount = 2;
    State(*b).UnblockCurrentFields[0] = Sq("a8");
    State(*b).UnblockCurrentFields[1] = Sq("a7");
    State(*b).UnblockRootFields[0] = Sq("a8");
    const u8 count = State(*b).UnblockCount;
    u8 current[sizeof State(*b).UnblockCurrentFields], root[sizeof State(*b).UnblockRootFields];
    std::memcpy(current, State(*b).UnblockCurrentFields, sizeof current);
    std::memcpy(root, State(*b).UnblockRootFields, sizeof root);
    const TMove illegal{Sq("b8"), Sq("b7"), 0, 0};   // into the queen's diagonal
    EXPECT_EQ(FindBlockedBlackFiguresAfterBlackMove(*b, illegal), 0);
    const TMove legal{Sq("b8"), Sq("c8"), 0, 0};
    FindBlockedBlackFiguresAfterBlackMove(*b, legal);
    EXPECT_EQ(State(*b).UnblockCount, count);
    EXPECT_EQ(std::memcmp(State(*b).UnblockCurrentFields, current, sizeof current), 0);
    EXPECT_EQ(std::memcmp(State(*b).UnblockRootFields, root, sizeof root), 0);
}

TEST(BlockedBlackFigures, RookBoxedIn)
{
    const struct { const char* Fen; const char* Rook; bool Expected; } kCases[] = {
        {"7k/8/8/8/3p4/3r4/3p4/K7 w - -", "d3", true},      // a black figure above: true at once
        {"1nrn4/2p5/8/8/8/8/8/k6K w - -", "c8", true},      // on the last rank every neighbour black
        {"1nr1n3/2p5/8/8/8/8/8/k6K w - -", "c8", true},     // one empty neighbour, black beyond it
        {"1nr5/2p5/8/8/8/8/8/k6K w - -", "c8", true},       // one empty neighbour, open beyond it but on the edge
        {"2r5/2p5/8/8/8/8/8/k6K w - -", "c8", false},       // two empty neighbours
        {"1rn5/1p6/8/8/8/8/8/k6K w - -", "b8", true},       // only a8 empty, on the edge
        {"1nrN4/2p5/8/8/8/8/8/k6K w - -", "c8", false},     // a white neighbour
        {"8/6pr/7p/8/8/8/8/k6K w - -", "h7", true},         // only h8 empty above, on the last rank
        {"7k/8/8/8/8/2prp3/3p4/K7 w - -", "d3", false},     // only d4 empty above, open beyond it
        {"7k/8/8/3p4/8/2prp3/3p4/K7 w - -", "d3", true},    // only d4 empty above, black beyond it
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsBlackRookBoxedIn(*b, SquareFile(Sq(c.Rook)), SquareRank(Sq(c.Rook))), c.Expected) << c.Fen;
    }
}


// With White to move, whether a black figure keeps a move that avoids mate is asked after White's
// move: a rook that checks the white king unguarded has none, since the king takes it. Black's material
// dwarfs White's, so that rook is listed; with White not in check (after a pass) it keeps its moves.
TEST(BlockedBlackFigures, FigureWithoutEscapeAfterWhitesMove)
{
    const struct { const char* Fen; const char* Rook; bool Listed; } kCases[] = {
        {"k7/pp6/8/8/8/8/4r3/4K3 w - -", "e2", true},   // Ke1xe2 takes the checking rook
        {"k7/pp6/8/8/8/4r3/8/4K3 w - -", "e3", false},  // checks too, but stays out of the king's reach
        {"k7/pp6/8/8/8/3r4/8/4K3 w - -", "d3", false},  // no check: after a pass the rook moves freely
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        // The plain rules behind the listing: only when the rook checks next to the king can White take it.
        bool taken = false;
        for (const TMove& m : ListLegalMoves(*b)) taken |= m.To == Sq(c.Rook);
        EXPECT_EQ(taken, c.Listed) << c.Fen;
        u8 out[8];
        const u8 n = FindBlockedBlackFigures(*b, out, 0);
        EXPECT_EQ(Names(out, n), c.Listed ? std::vector<std::string>{c.Rook} : std::vector<std::string>{}) << c.Fen;
    }
}
// The targets of a black figure's legal moves: with White to move they are asked after White's pass, or
// after White's first legal evasion in check (the side to move follows the parity of the plies left). An
// evasion that takes the figure leaves it no target, and a board without a ply left makes no move at all
// (its ply count would wrap).
TEST(BlockedBlackFigures, LegalTargetsOfABlackFigure)
{
    const struct {
        const char* Fen;
        int Plies;
        const char* Figure;
        std::vector<std::string> Targets;
    } kCases[] = {
        {"k7/8/8/8/8/8/7K/r7 b - -", 4, "a1", {"a2", "a3", "a4", "a5", "a6", "a7", "b1", "c1", "d1", "e1", "f1", "g1", "h1"}},
        {"k7/8/8/8/8/8/7K/r7 b - -", 0, "a1", {}},
        {"k7/8/8/8/8/8/7K/r7 w - -", 5, "a1", {"a2", "a3", "a4", "a5", "a6", "a7", "b1", "c1", "d1", "e1", "f1", "g1", "h1"}},
        {"k7/8/8/8/8/8/7K/r7 w - -", 1, "a1", {}},  // after the pass no ply is left
        {"k7/8/8/8/8/8/r7/KN6 w - -", 5, "a2", {}},  // Kxa2, White's only evasion, takes the rook
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        b->PliesLeft = (u16)c.Plies;
        u8 out[65];
        std::memset(out, 0xEE, sizeof out);
        ListLegalTargetsOfBlackFigure(*b, out, Sq(c.Figure));
        std::vector<std::string> got = Names(out, out[64]), want = c.Targets;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.Fen << " plies " << c.Plies;
    }
}

// A quiet White move forces when Black, out of check, is left a single escape, a king step, from a
// mate threat that reaches past the quiet mate in two only by checks. The mate-in-two facts behind
// both cases come from plain play: after Kxd1 every reply but Kf7 is mated in two; after c8=Q no reply
// is, so Black keeps more than one escape.
TEST(BlockedBlackFigures, WhiteMoveForcingSingleReplies)
{
    const struct { const char* Fen; const char* Move; const char* Escape; bool Forces; } kCases[] = {
        {"4k3/1pp3p1/5p2/b1B1pB2/rp6/p5N1/R2R4/3bK3 w - -", "e1d1", "e8f7", true},
        {"8/2Pp4/8/N1P5/4p3/P1k5/8/R3K3 w - -", "c7c8q", nullptr, false},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen, 7);
        TMove found{};
        EXPECT_EQ(FindWhiteMoveForcingSingleReplies(*b, &found), c.Forces) << c.Fen;
        if (c.Forces) EXPECT_EQ(LongAlgebraic(found), c.Move) << c.Fen;
        TChessboard* child = b->PlyStack->ChildSlot(b->PliesLeft);
        bool made = false;
        for (const TMove& m : ListLegalMoves(*b))
            if (LongAlgebraic(m) == c.Move) made = MakeMoveAsChess(*b, *child, m);
        ASSERT_TRUE(made) << c.Fen << " " << c.Move;
        for (const TMove& r : ListLegalMoves(*child)) {
            TChessboard* g = child->PlyStack->ChildSlot(child->PliesLeft);
            ASSERT_TRUE(MakeMoveAsChess(*child, *g, r));
            const bool escapes = c.Escape ? LongAlgebraic(r) == c.Escape : true;
            EXPECT_EQ(HasMateWithinByPlay(*g, 2), !escapes) << c.Fen << " " << c.Move << " " << LongAlgebraic(r);
        }
    }
}

TEST(UnblockCandidates, PawnBetweenFields)
{
    const struct { const char* Fen; const char* From; const char* To; u8 Expected; } kCases[] = {
        {"7k/8/8/8/P7/8/8/7K w - -", "a1", "a8", 1},
        {"7k/8/8/8/p7/8/8/7K w - -", "a1", "a8", 1},   // either colour
        {"7k/8/8/8/n7/8/8/7K w - -", "a1", "a8", 0},
        {"7k/8/8/8/8/8/8/7K w - -", "a1", "a8", 0},
        {"7k/8/8/3P4/8/8/8/7K w - -", "g8", "a2", 1},  // on the diagonal
        {"7k/8/8/8/8/P7/8/7K w - -", "a2", "a4", 1},
        {"7k/8/8/8/8/P7/8/7K w - -", "a1", "a2", 0},   // neighbours: nothing between
        {"7k/8/8/8/8/8/8/7K w - -", "c2", "a1", 0},    // not on one line: the walk stops at the edge
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsPawnBetweenFields(*b, SquareFile(Sq(c.From)), SquareRank(Sq(c.From)), SquareFile(Sq(c.To)), SquareRank(Sq(c.To))),
                  c.Expected)
            << c.Fen << " " << c.From << "-" << c.To;
    }
}

// Candidates from the position alone (the root's counts set as the blocked-figure analysis leaves them).
std::vector<std::string> Candidates(const char* fen, u8 listed, u8 unfixed)
{
    TFenBoard b(fen);
    TSearchStateData& s = State(*b);
    s.UnblockCount = listed;
    s.UnfixedOfficerCount = unfixed;
    s.FixedBlackFigureCount = 0;
    CollectUnblockCandidates(*b, nullptr, 0);
    return Names(s.UnblockCandidateFields, s.UnblockCandidateCount);
}

TEST(UnblockCandidates, ProposedFigures)
{
    // Four black queens and rooks with five figures listed: three more fit.
    EXPECT_EQ(Candidates("qq4rr/8/8/8/8/3k4/3p4/Q4K2 w - -", 5, 4), (std::vector<std::string>{"a8", "b8", "g8"}));
    EXPECT_EQ(Candidates("qq4rr/8/8/8/8/3k4/3p4/Q4K2 w - -", 0, 4), (std::vector<std::string>{"a8", "b8", "g8", "h8"}));
    // The bishop aims at the king's escape a2, and the king's way from there to a1 is free: not proposed.
    EXPECT_EQ(Candidates("2qr1rb1/8/8/8/8/k7/1p6/4K2Q w - -", 0, 4), (std::vector<std::string>{"c8", "d8", "f8"}));
    // A pawn on the bishop's diagonal: proposed.
    EXPECT_EQ(Candidates("2qr1rb1/8/4p3/8/8/k7/1p6/4K2Q w - -", 0, 4), (std::vector<std::string>{"c8", "d8", "f8", "g8"}));
    // White with two officers, kings three apart: nothing beyond the first steps.
    EXPECT_TRUE(Candidates("qq4rr/8/8/8/8/3k4/3p4/QR1K4 w - -", 0, 4).empty());
}

// The candidate rule of the list (a listed rook or queen may step off and back) holds once candidates were
// proposed while a black pawn can still move; a stale rule from an earlier collection is cleared.
TEST(UnblockCandidates, TheCandidateRuleNeedsCandidatesAndAMovableBlackPawn)
{
    struct TCase {
        const char* Fen;
        bool Candidate;
        bool Rule;
    };
    // The lone queen shuts the king in on a8: the rook beside it is the candidate.
    const TCase cases[] = {
        {"kr6/b3Q3/8/7p/8/8/8/7K w - -", true, true},    // h5-h4 is free
        {"kr6/b3Q3/8/7p/7P/8/8/7K w - -", true, false},  // the pawn is blocked
        {"kr6/b3Q3/8/8/8/8/8/7K w - -", true, false},    // no pawn
        {"k7/b3Q3/8/7p/8/8/8/7K w - -", false, false},    // no candidate
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen);
        TSearchStateData& s = State(*b);
        s.UnblockCount = 0;
        s.UnfixedOfficerCount = 1;
        s.FixedBlackFigureCount = 0;
        s.bUnblockCandidateRule = 1;
        CollectUnblockCandidates(*b, nullptr, 0);
        EXPECT_EQ(s.UnblockCandidateCount != 0, c.Candidate) << c.Fen;
        EXPECT_EQ(s.bUnblockCandidateRule != 0, c.Rule) << c.Fen;
    }
}

} // namespace
