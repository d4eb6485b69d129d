// The SH_DONTLETFIGUREUNBLOCK list against a plain model of it (a vector of figures with their squares now
// and at the root, the root squares followed forward through the line of play), and the board tests of the
// list on the positions that show their rules.
#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "core/SpecialHeuristicNames.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardtests/UnblockList.h"
#include "tests/rules/RulesTestSupport.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/support/PositionSampler.h"

namespace {

TSearchStateData& ListState(TChessboard& b) { return b.PlyStack->SearchState.Data; }

// Plays random legal moves from the root and follows every black man forward: the model's answer to
// "where did the man now on this square stand at the root?".
struct TLine {
    TChessboard* Board = nullptr;
    std::map<int, int> RootOfSquare;  // current square -> square at the root, black men only
};

TLine PlayLine(TChessboard& root, int length, std::mt19937& random)
{
    std::map<int, int> now;  // square at the root -> square now (-1 taken)
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackFigure(root.Fields[sq])) now[sq] = sq;
    TChessboard* board = &root;
    for (int i = 0; i < length && board->PliesLeft > 1; ++i) {
        const std::vector<TMove> moves = ListLegalMoves(*board);
        if (moves.empty()) break;
        const TMove move = moves[random() % moves.size()];
        TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
        if (!MakeMoveAsChess(*board, *child, move)) break;
        for (auto& [from, at] : now) {
            if (at < 0) continue;
            if (at == move.From) at = move.To;
            else if (at == move.To || child->Fields[at] == EMPTY) at = -1;  // taken, en passant too
        }
        board = child;
    }
    TLine line;
    line.Board = board;
    for (const auto& [from, at] : now)
        if (at >= 0) line.RootOfSquare[at] = from;
    return line;
}

// The model list: the entries in order, each a square now and at the root.
struct TModelEntry {
    u8 Now, Root;
};

void ExpectListMatchesModel(TChessboard& b, const std::vector<TModelEntry>& model, const char* when)
{
    const TSearchStateData& s = ListState(b);
    ASSERT_LE(s.UnblockCount, UnblockListCapacity) << when;
    ASSERT_EQ(s.UnblockCount, model.size()) << when;
    for (size_t i = 0; i < model.size(); ++i) {
        EXPECT_EQ(s.UnblockCurrentFields[i], model[i].Now) << when << " entry " << i;
        EXPECT_EQ(b.DontLetFigureUnblock[i], model[i].Now) << when << " entry " << i;
        EXPECT_EQ(s.UnblockRootFields[i], model[i].Root) << when << " entry " << i;
    }
    // No square of a removed or never listed figure is left in any slot beyond the count.
    for (size_t i = model.size(); i < UnblockListCapacity; ++i) EXPECT_EQ(b.DontLetFigureUnblock[i], NoSquare) << when << " slot " << i;
    for (int sq = 0; sq < 64; ++sq) {
        const auto it = std::find_if(model.begin(), model.end(), [&](const TModelEntry& e) { return e.Now == sq; });
        EXPECT_EQ(FindDontLetFigureUnblockField(b, sq), it == model.end() ? -1 : (int)(it - model.begin())) << when << " " << SquareName(sq);
    }
    EXPECT_TRUE(b.Heur & SH_DONTLETFIGUREUNBLOCK) << when;
    EXPECT_EQ(b.HeurParams, ComputeHeurParams(b)) << when;
}

// Random lines of play, a list of the black men set away from the root (with candidates offered beside
// it), then entries removed one by one: the list follows the model throughout, never holds more than
// eight figures, traces every figure to its root square, and leaves nothing behind a removed entry.
TEST(UnblockList, FollowsThePlainModel)
{
    TPositionSampler sampler(2912, 16);
    std::mt19937 random(77);
    int lists = 0, moved = 0;
    for (int round = 0; round < 300; ++round) {
        TFenBoard root(sampler.NextFen(true, false), 15);
        const TLine line = PlayLine(*root, 1 + (int)(random() % 8), random);
        TChessboard& b = *line.Board;
        if (b.PliesLeft == b.RootPliesLeft || line.RootOfSquare.empty()) continue;
        std::vector<u8> men;
        for (const auto& [sq, from] : line.RootOfSquare) men.push_back((u8)sq);
        std::shuffle(men.begin(), men.end(), random);
        const size_t listed = std::min<size_t>(random() % 6, men.size());
        TSearchStateData& s = ListState(b);
        s.UnblockCandidateCount = 0;
        for (size_t i = 0; i < men.size() && s.UnblockCandidateCount < 8; ++i)
            if (random() % 2 || i < listed) s.UnblockCandidateFields[s.UnblockCandidateCount++] = men[i];
        std::vector<TModelEntry> model;
        for (size_t i = 0; i < listed; ++i) model.push_back({men[i], (u8)line.RootOfSquare.at(men[i])});
        for (int c = 0; c < s.UnblockCandidateCount && model.size() < UnblockListCapacity; ++c) {
            const u8 sq = s.UnblockCandidateFields[c];
            if (std::none_of(model.begin(), model.end(), [&](const TModelEntry& e) { return e.Now == sq; }))
                model.push_back({sq, (u8)line.RootOfSquare.at(sq)});
        }
        b.Pass = 1;
        SetDontLetFigureUnblockFields(b, (u8)listed, men.data());
        ExpectListMatchesModel(b, model, "set");
        EXPECT_EQ(s.UnblockInitPlies, b.PliesLeft);
        EXPECT_EQ(s.bUnblockListSetAtRoot, 0);
        for (const TModelEntry& e : model) moved += e.Now != e.Root;
        while (!model.empty()) {
            const int index = (int)(random() % model.size());
            RemoveDontLetFigureUnblockField(b, index, nullptr);
            b.HeurParams = ComputeHeurParams(b);  // the caller's part after a removal
            model.erase(model.begin() + index);
            ExpectListMatchesModel(b, model, "remove");
        }
        ++lists;
    }
    EXPECT_GT(lists, 150);
    EXPECT_GT(moved, 20);  // the trace went through moved figures, not only through standing ones
}

TEST(UnblockList, SetInitialiseAndRemoveEdgeCases)
{
    TFenBoard b("rnbqkbnr/pppppppp/8/8/8/8/8/4K3 w - - 0 1");
    TSearchStateData& s = ListState(*b);
    const u8 three[] = {Sq("a8"), Sq("b8"), Sq("c8")};

    // A solve pass of 2 or more: nothing changes, not even the heuristic bit.
    b->Heur = 0;
    b->Pass = 2;
    SetDontLetFigureUnblockFields(*b, 3, three);
    EXPECT_EQ(b->Heur, 0u);
    EXPECT_EQ(s.UnblockCount, 0);

    // Three squares and five candidates, two of them listed already: six entries; at the root the list
    // records whether it holds a pawn.
    b->Pass = 1;
    const u8 candidates[] = {Sq("b8"), Sq("d8"), Sq("a8"), Sq("a7"), Sq("h8")};
    std::copy(std::begin(candidates), std::end(candidates), s.UnblockCandidateFields);
    s.UnblockCandidateCount = 5;
    SetDontLetFigureUnblockFields(*b, 3, three);
    EXPECT_EQ(s.UnblockCount, 6);
    const u8 expected[] = {Sq("a8"), Sq("b8"), Sq("c8"), Sq("d8"), Sq("a7"), Sq("h8")};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b->DontLetFigureUnblock[i], expected[i]) << i;
    EXPECT_EQ(s.UnblockMinorCount, 2);  // the knight b8 and the bishop c8
    EXPECT_EQ(s.bUnblockListSetAtRoot, 1);
    EXPECT_EQ(s.bUnblockListHasPawns, 1);

    // Eight entries take no candidate.
    const u8 eight[] = {Sq("a8"), Sq("b8"), Sq("c8"), Sq("d8"), Sq("f8"), Sq("g8"), Sq("h8"), Sq("a7")};
    const u8 more[] = {Sq("b7"), Sq("c7")};
    std::copy(std::begin(more), std::end(more), s.UnblockCandidateFields);
    s.UnblockCandidateCount = 2;
    SetDontLetFigureUnblockFields(*b, 8, eight);
    EXPECT_EQ(s.UnblockCount, 8);
    EXPECT_EQ(FindDontLetFigureUnblockField(*b, Sq("b7")), -1);

    // Removing entry 0 of three moves entries 1 and 2 down in all three rows.
    s.UnblockCandidateCount = 0;
    SetDontLetFigureUnblockFields(*b, 3, three);
    RemoveDontLetFigureUnblockField(*b, 0, nullptr);
    EXPECT_EQ(s.UnblockCount, 2);
    EXPECT_EQ(s.UnblockCurrentFields[0], Sq("b8"));
    EXPECT_EQ(s.UnblockCurrentFields[1], Sq("c8"));
    EXPECT_EQ(s.UnblockRootFields[0], Sq("b8"));
    EXPECT_EQ(s.UnblockRootFields[1], Sq("c8"));
    EXPECT_EQ(b->DontLetFigureUnblock[0], Sq("b8"));
    EXPECT_EQ(b->DontLetFigureUnblock[1], Sq("c8"));

    // The last entry removed is found no more (it used to be found at the index equal to the count).
    RemoveDontLetFigureUnblockField(*b, 1, nullptr);
    EXPECT_EQ(s.UnblockCount, 1);
    EXPECT_EQ(FindDontLetFigureUnblockField(*b, Sq("c8")), -1);
    EXPECT_EQ(b->DontLetFigureUnblock[1], NoSquare);
    EXPECT_EQ(FindDontLetFigureUnblockField(*b, Sq("b8")), 0);

    // A count of the caller's own: the ply stack's count stays.
    u8 own = 1;
    RemoveDontLetFigureUnblockField(*b, 0, &own);
    EXPECT_EQ(own, 0);
    EXPECT_EQ(s.UnblockCount, 1);
}

// A board after White's move with the listed squares set on it.
struct TAfterWhiteMove {
    TFenBoard Root;
    TChessboard* Child = nullptr;
    TAfterWhiteMove(const char* fen, const char* move, std::initializer_list<const char*> listed) : Root(fen)
    {
        for (const TMove& m : ListLegalMoves(*Root)) {
            if (LongAlgebraic(m) != move) continue;
            Child = Root->PlyStack->ChildSlot(Root->PliesLeft);
            EXPECT_TRUE(MakeMoveAsChess(*Root, *Child, m));
        }
        EXPECT_NE(Child, nullptr) << move;
        std::vector<u8> squares;
        for (const char* name : listed) squares.push_back(Sq(name));
        ListState(*Child).UnblockCandidateCount = 0;
        Child->Pass = 1;
        SetDontLetFigureUnblockFields(*Child, (u8)squares.size(), squares.data());
    }
};

// The test needs White's move beside a listed bishop, rook or queen on its line, and every listed figure
// hemmed in by black men: a white figure standing on such a square leaves that figure's side open, so the
// two can never hold together and the test answers false. What it does observe is where the figures are.
TEST(UnblockList, StillBlockedTest)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        std::initializer_list<const char*> Listed;
        const char* Why;
    };
    const TCase cases[] = {
        {"2b4k/1p1p4/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", {"c8"}, "the rook lands away from the bishop"},
        {"2b4k/1p1p4/8/8/8/8/8/4K1B1 w - - 0 1", "g1d4", {"c8"}, "far from the bishop, which is hemmed in"},
        {"2b4k/1p6/8/8/8/8/8/4K1B1 w - - 0 1", "g1d4", {"c8"}, "the bishop has d7 free"},
        {"n6k/2p5/1p6/8/8/8/8/4K1R1 w - - 0 1", "g1g2", {"a8"}, "a knight never counts as a target of the move"},
        {"r6k/p7/8/8/8/8/8/1R2K3 w - - 0 1", "b1b8", {"a8"}, "the rook lands beside the listed rook"},
        {"2b4k/1p1p4/8/8/5B2/8/8/4K3 w - - 0 1", "f4d6", {"c8"}, "the bishop lands off the listed bishop's squares"},
    };
    for (const TCase& c : cases) {
        TAfterWhiteMove a(c.Fen, c.Move, c.Listed);
        ASSERT_NE(a.Child, nullptr);
        EXPECT_FALSE(AreDontLetFigureUnblockFiguresStillBlocked(*a.Child)) << c.Why;
    }
    // No list: false.
    TAfterWhiteMove none("2b4k/1p1p4/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", {});
    EXPECT_FALSE(AreDontLetFigureUnblockFiguresStillBlocked(*none.Child));

    // The trace runs once the move lands beside a listed slider: the board's list gets the traced squares.
    TAfterWhiteMove beside("1r5k/q7/1p6/8/8/8/Q7/4K3 w - - 0 1", "a2a6", {"a7"});
    // The queen a6 stands beside the listed queen a7: the trace runs and keeps a7 where it is.
    EXPECT_FALSE(AreDontLetFigureUnblockFiguresStillBlocked(*beside.Child));
    EXPECT_EQ(beside.Child->DontLetFigureUnblock[0], Sq("a7"));

    // An empty slot in the list names no figure: it is passed over and the figures after it are traced.
    TAfterWhiteMove gap("1r5k/q7/1p6/8/8/8/Q7/4K3 w - - 0 1", "a2a6", {});
    const u8 withGap[] = {NoSquare, Sq("a7")};
    SetDontLetFigureUnblockFields(*gap.Child, 2, withGap);
    gap.Child->DontLetFigureUnblock[1] = Sq("h1");
    EXPECT_FALSE(AreDontLetFigureUnblockFiguresStillBlocked(*gap.Child));
    EXPECT_EQ(gap.Child->DontLetFigureUnblock[0], NoSquare);
    EXPECT_EQ(gap.Child->DontLetFigureUnblock[1], Sq("a7"));
}

TEST(UnblockList, ValuesNearField)
{
    TFenBoard b("rnb4k/8/8/8/8/8/8/4K3 w - - 0 1");
    const u8 listed[] = {Sq("a8"), Sq("b8"), Sq("c8")};
    b->Pass = 1;
    ListState(*b).UnblockCandidateCount = 0;
    SetDontLetFigureUnblockFields(*b, 3, listed);
    // b7: the rook does not reach it (not on its lines), the knight neither, the bishop c8 does: 3.
    EXPECT_EQ(SumDontLetFigureUnblockValuesNearField(*b, Sq("b7")), 3);
    // a7: the rook (5) reaches it, the knight b8 does not, the bishop c8 is two files away.
    EXPECT_EQ(SumDontLetFigureUnblockValuesNearField(*b, Sq("a7")), 5);
    // d7: the bishop c8 (3), nothing else within a king step.
    EXPECT_EQ(SumDontLetFigureUnblockValuesNearField(*b, Sq("d7")), 3);
    b->Heur &= ~(u32)SH_DONTLETFIGUREUNBLOCK;
    EXPECT_EQ(SumDontLetFigureUnblockValuesNearField(*b, Sq("b7")), 0);
}

TEST(UnblockList, BlackPawnMoves)
{
    struct TCase {
        const char* Fen;
        const char* Pawn;
        bool CanMove;
        const char* Why;
    };
    const TCase cases[] = {
        {"4k3/4p3/8/8/8/8/8/K3R3 b - - 0 1", "e7", true, "pinned on the king's file, it pushes along the pin"},
        {"4k3/3p4/3BN3/1B6/8/8/8/K7 b - - 0 1", "d7", false, "pinned, its only move a capture off the pin line"},
        {"4k3/3p4/3BN3/8/8/8/8/K7 b - - 0 1", "d7", true, "not pinned, the capture is free"},
        {"4k3/8/8/8/8/8/p7/K7 b - - 0 1", "a2", false, "blocked by the white king, nothing to take"},
        {"7k/8/8/8/8/8/1p6/1B1K4 b - - 0 1", "b2", false, "blocked, and takes nothing of White's"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 10);
        EXPECT_EQ(CanBlackPawnMove(*b, Sq(c.Pawn)), c.CanMove) << c.Why;
    }

    // En passant after White's double step: the only move of the d4 pawn; not when it would bare the king.
    for (const auto& [fen, expected] : {std::pair{"7k/8/8/8/3p4/3N4/4P3/K7 w - - 0 1", true},
                                        std::pair{"8/8/8/8/k2p3R/3N4/4P3/K7 w - - 0 1", false}}) {
        TAfterWhiteMove a(fen, "e2e4", {});
        ASSERT_NE(a.Child, nullptr);
        EXPECT_EQ(CanBlackPawnMove(*a.Child, Sq("d4")), expected) << fen;
    }

    const struct {
        const char* Fen;
        bool Captures;
    } captures[] = {
        {"4k3/8/8/8/8/8/1p6/2N4K b - - 0 1", true},
        {"4k3/8/8/8/8/8/1p6/7K b - - 0 1", false},
        {"4k3/3p4/4N3/1B6/8/8/8/K7 b - - 0 1", false},  // pinned: e6 lies off the pin line
        {"4k3/3p4/2B1N3/8/8/8/8/K7 b - - 0 1", true},   // pinned, but it takes the pinning bishop
    };
    for (const auto& c : captures) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CanBlackPawnCapture(*b), c.Captures) << c.Fen;
    }
}

TEST(UnblockList, PawnReleasingAFixedFigure)
{
    TFenBoard b("2b4k/3p4/8/8/8/8/8/4K3 w - - 0 1");
    TSearchStateData& s = ListState(*b);
    const u8 listed[] = {Sq("c8")};
    b->Pass = 1;
    s.UnblockCandidateCount = 0;
    SetDontLetFigureUnblockFields(*b, 1, listed);
    s.FixedBlackFigureCount = 0;
    EXPECT_FALSE(CanBlackPawnReleaseListedFigure(*b));   // no fixed figures known
    s.FixedBlackFigureFields[0] = Sq("c8");
    s.FixedBlackFigureCount = 1;
    EXPECT_TRUE(CanBlackPawnReleaseListedFigure(*b));    // d7 on the bishop's diagonal can push

    TFenBoard blocked("2b4k/3p4/3N4/8/8/8/8/4K3 w - - 0 1");   // d7 blocked, nothing to take
    TSearchStateData& t = ListState(*blocked);
    blocked->Pass = 1;
    t.UnblockCandidateCount = 0;
    SetDontLetFigureUnblockFields(*blocked, 1, listed);
    t.FixedBlackFigureFields[0] = Sq("c8");
    t.FixedBlackFigureCount = 1;
    EXPECT_FALSE(CanBlackPawnReleaseListedFigure(*blocked));

    TFenBoard knight("n6k/8/1p6/8/8/8/8/4K3 w - - 0 1");   // b6 a knight's jump from a8
    TSearchStateData& k = ListState(*knight);
    const u8 a8[] = {Sq("a8")};
    knight->Pass = 1;
    k.UnblockCandidateCount = 0;
    SetDontLetFigureUnblockFields(*knight, 1, a8);
    k.FixedBlackFigureFields[0] = Sq("a8");
    k.FixedBlackFigureCount = 1;
    EXPECT_TRUE(CanBlackPawnReleaseListedFigure(*knight));
}

} // namespace
