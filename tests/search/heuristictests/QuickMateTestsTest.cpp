// The quick mate tests of the position test (the mate in three with candidate second moves, its forcing
// mate in two, the restricted probes of the king-edge tests, the probes against an unblocking move and
// the checking mate in three) against the exact search on seeded positions: every mate they report is
// one the exact search finds, every failure they store as "no mate within 3 plies" is confirmed, and
// every fact they wrote to the register is re-checked by a fresh search. A failure that rests on
// make-move's judgement that White can no longer mate is stored only as doubtful. Then the edges of the
// smaller tests by tables.
#include <cstdio>
#include <set>
#include <vector>

#include "core/SpecialHeuristicNames.h"
#include "search/quickmates/ForcingMateInTwo.h"
#include "search/quickmates/QuickMateTests.h"
#include "search/shortsearches/HeuristicParams.h"
#include "tests/search/SeededMatePositions.h"
#include "tests/support/TestBoards.h"

namespace {

// Entry -1: no watched figure; the guard counts every escape as a defence, so the probes against an
// unblocking move answer as their plain counterparts (1 or 0, never 2).
constexpr int kNoEntry = -1;

bool UnblockTwo(TChessboard& b) { return HasWhiteMateInTwoAgainstUnblock(b, kNoEntry) == 1; }
bool UnblockThree(TChessboard& b) { return HasWhiteMateInThreeAgainstUnblock(b, kNoEntry) == 1; }
bool UnblockForcingCheck(TChessboard& b) { return HasWhiteMateInTwoByForcingCheckAgainstUnblock(b, kNoEntry) == 1; }

struct TQuickTest {
    const char* Name;
    u16 Plies;                  // the plies of the copy it is asked on
    bool (*Run)(TChessboard&);
    bool FailureMeansNoMateInTwo;  // a false answer is a claim (and stored as one)
    bool Extends;                  // a reply without mate in one gets a further White move, so the search
                                   // goes on to the replies after it
};

const TQuickTest kQuickTests[] = {
    {"candidates", 7, HasWhiteMateInThreeWithCandidates, true, true},
    {"candidates without look-up", 7, HasWhiteMateInThreeWithCandidatesNoLookup, true, true},
    {"restricted", 5, HasWhiteMateInThreeRestricted, true, true},
    {"forcing check", 3, HasWhiteMateInTwoByForcingCheck, false, false},
    {"forcing mate in two", 3, HasWhiteForcingMateInTwo, false, false},
    {"checking mate in three", 5, HasWhiteCheckingMateInThree, true, true},
    {"against unblock, two", 3, UnblockTwo, true, false},
    {"against unblock, three", 5, UnblockThree, true, true},
    {"against unblock, forcing check", 3, UnblockForcingCheck, false, false},
};

int Key(const TMove& m) { return m.From * 4096 + m.To * 32 + m.PromotionType(); }

// White's checking-move list against the full move list filtered by "the move is legal and gives check".
void ExpectChecksListedExactly(TChessboard& board, const std::string& fen)
{
    TMove list[MaxMovesPerPosition];
    const u8 n = board.GenerateWhiteMovesWithCastling(list);
    std::set<int> listed;
    for (int i = 0; i < n; ++i) listed.insert(Key(list[i]));
    std::set<int> checks, legalListed;
    TMove all[MaxMovesPerPosition];
    const u8 k = GenerateFullWhiteMoveList(board, all);
    for (int i = 0; i < k; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = all[i];
        if (!child.MakeWhiteMoveForGUI(&m)) continue;
        if (child.BlackKingChecker >= 0) checks.insert(Key(all[i]));
        if (listed.count(Key(all[i]))) legalListed.insert(Key(all[i]));
    }
    // The list may hold moves that are not legal (the move maker refuses them); the legal ones are
    // exactly the checks.
    EXPECT_EQ(legalListed, checks) << fen;
}

TEST(QuickMateTests, AgreeWithTheExactSearchOnSeededPositions)
{
    std::string error;
    int mates[std::size(kQuickTests)] = {}, failures[std::size(kQuickTests)] = {};
    size_t factsChecked = 0;
    int longerMates = 0;  // mates the candidate search found that are no mates in two
    for (const std::string& fen : SeededPositions(4127, 400)) {
        TSearchProblem p;
        ASSERT_TRUE(p.SetUp(fen, kProblemMoves, error)) << error;
        EnableRegister(p);
        ExpectChecksListedExactly(p.Root(), fen);
        const bool exactTwo = ExactSearchMates(fen, 3);
        int exactDeeper[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // by plies, asked when needed
        for (size_t t = 0; t < std::size(kQuickTests); ++t) {
            const TQuickTest& q = kQuickTests[t];
            const bool mate = q.Run(ShortCopy(p, q.Plies));
            if (mate) {
                ++mates[t];
                if (t == 0 && !exactTwo) ++longerMates;
                if (exactDeeper[q.Plies] < 0) exactDeeper[q.Plies] = ExactSearchMates(fen, q.Plies) ? 1 : 0;
                EXPECT_EQ(exactDeeper[q.Plies], 1) << fen << ": " << q.Name << " reports a mate";
            } else {
                ++failures[t];
                if (q.FailureMeansNoMateInTwo) EXPECT_FALSE(exactTwo) << fen << ": " << q.Name << " missed a mate in two";
            }
            if (q.Run == HasWhiteCheckingMateInThree && mate) {
                // The mating first move is left in the mating move field: a legal move of the position.
                TChessboard& copy = ShortCopy(p, 5);
                TMove first = copy.PlyStack->SearchState.Data.LastMatingMove;
                TChessboard& child = CopyIntoChildSlot(copy);
                EXPECT_TRUE(child.MakeWhiteMoveForGUI(&first)) << fen;
            }
        }
        // Every fact written, the mates within 9 plies of the candidate search included.
        const TRegisterAuditReport audit = AuditTemporaryRegister(*p.Problem.TemporaryRegister, 9);
        factsChecked += audit.Checked;
        EXPECT_TRUE(audit.Wrong.empty()) << fen << "\n" << DescribeFindings(audit);
        if (HasFailure()) return;
    }
    EXPECT_GT(factsChecked, 300u);
    EXPECT_GT(longerMates, 5);
    std::printf("register facts re-checked: %zu, longer mates of the candidate search: %d\n", factsChecked, longerMates);
    // The set is a test of both answers of each search.
    for (size_t t = 0; t < std::size(kQuickTests); ++t) {
        std::printf("%-32s mates %3d, failures %3d\n", kQuickTests[t].Name, mates[t], failures[t]);
        EXPECT_GT(mates[t], 5) << kQuickTests[t].Name;
        EXPECT_GT(failures[t], 5) << kQuickTests[t].Name;
    }
}

u32 OwnEntries(TSearchProblem& p) { return p.Problem.TemporaryRegister->TableCount.load(); }

// The searches that store a failure: a failure resting on make-move's -1 is doubtful, an exact one a fact.
TEST(QuickMateTests, FailureIsAFactOnlyWhenExact)
{
    struct TCase {
        const char* Fen;
        bool Exact;
    };
    // Rxd2 is Black's first reply to every White move that leaves the queen on d2, answered with -1 (a lone
    // bishop cannot mate); the searches that look past the replies without mate in one reach it (a search
    // that stops at the first such reply refutes the move by proof). The lone rook cannot mate in two.
    const TCase cases[] = {
        {"8/8/8/4k3/8/K7/3Q4/3r1B2 w - - 0 1", false},
        // The rook off its corner: king and rook at home without the castling right keep a position out of
        // the register.
        {"8/8/8/4k3/8/8/R7/4K3 w - - 0 1", true},
    };
    for (const TCase& c : cases) {
        for (const TQuickTest& q : kQuickTests) {
            if (!q.FailureMeansNoMateInTwo) continue;
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
            EnableRegister(p);
            ASSERT_FALSE(ExactSearchMates(c.Fen, 3)) << c.Fen;
            EXPECT_FALSE(q.Run(ShortCopy(p, q.Plies))) << c.Fen << ": " << q.Name;
            const i8 stored = p.Problem.TemporaryRegister->Find(3, ShortCopy(p, q.Plies), 0, 0);
            if (c.Exact) {
                EXPECT_EQ(stored, TR_NO_MATE) << c.Fen << ": " << q.Name;
            } else if (q.Extends) {
                EXPECT_EQ(OwnEntries(p), 0u) << c.Fen << ": " << q.Name;
                EXPECT_EQ(stored, TR_DOUBTFUL) << c.Fen << ": " << q.Name;
            }
        }
    }
}

// Under special heuristics nothing goes to the register's own table.
TEST(QuickMateTests, HeuristicResultsStayInTheirSubRegister)
{
    for (const TQuickTest& q : kQuickTests) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/8/8/4k3/8/8/8/R3K3 w - - 0 1", kProblemMoves, error)) << error;
        EnableRegister(p);
        TChessboard& copy = ShortCopy(p, q.Plies);
        copy.Heur = 0x200000;
        copy.HeurParams = 7;
        EXPECT_FALSE(q.Run(copy)) << q.Name;
        EXPECT_EQ(OwnEntries(p), 0u) << q.Name;
    }
}

// Mates in one and in two that the quick tests must find, each with the searches that find it.
TEST(QuickMateTests, FindTheMatesOfTheirShape)
{
    struct TCase {
        const char* Fen;
        const char* Why;
    };
    const TCase cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "Rh8 mates at once"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "back-rank mate at once"},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", "Kf7 and Rh1 (quiet first move)"},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
        ASSERT_TRUE(ExactSearchMates(c.Fen, 3)) << c.Why;
        EXPECT_TRUE(HasWhiteMateInThreeWithCandidatesNoLookup(ShortCopy(p, 3))) << c.Why;
        EXPECT_TRUE(HasWhiteMateInThreeRestricted(ShortCopy(p, 3))) << c.Why;
        EXPECT_TRUE(HasWhiteCheckingMateInThree(ShortCopy(p, 3))) << c.Why;
        EXPECT_EQ(HasWhiteMateInTwoAgainstUnblock(ShortCopy(p, 3), kNoEntry), 1) << c.Why;
    }
}

// A check whose single reply is a capture is never followed by the mate-in-two probe; a check that
// mates at once is found without a store.
TEST(QuickMateTests, ForcingCheckFollowsOnlyQuietSingleReplies)
{
    struct TCase {
        const char* Fen;
        bool Mate;
        const char* Why;
    };
    const TCase cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", true, "Rh8 mates at once"},
        // Qb7+ leaves Kxb7 only (a capture): not searched, though Black is lost anyway.
        {"k7/8/2K5/8/8/8/8/1Q6 w - - 0 1", true, "Qb7 mates (protected by the king)"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false, "a lone rook has no forcing check"},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
        EnableRegister(p);
        EXPECT_EQ(HasWhiteMateInTwoByForcingCheck(ShortCopy(p, 3)), c.Mate) << c.Why;
        if (c.Mate) EXPECT_TRUE(ExactSearchMates(c.Fen, 3)) << c.Why;
        // A check that mates at once is not stored; a failure neither.
        EXPECT_EQ(OwnEntries(p), 0u) << c.Why;
    }
}

// What a register entry of the position answers before any search: a known mate within the search's
// depth, or a known "no mate" at least as deep as it (the probes against an unblocking move take only
// mates from the register, since their answer 2 needs the search). Rh8 mates at once, so an answer of
// false can come only from the entry.
TEST(QuickMateTests, RegisterEntriesAnswerByDepth)
{
    struct TCase {
        u16 NoMatePlies;
        const char* Name;
        u16 Plies;
        bool (*Run)(TChessboard&);
        bool Expected;
    };
    const TCase cases[] = {
        {9, "candidates", 7, HasWhiteMateInThreeWithCandidates, false},
        {7, "candidates", 7, HasWhiteMateInThreeWithCandidates, true},
        {9, "candidates without look-up", 7, HasWhiteMateInThreeWithCandidatesNoLookup, true},
        {5, "restricted", 5, HasWhiteMateInThreeRestricted, false},
        {3, "restricted", 5, HasWhiteMateInThreeRestricted, true},
        {3, "forcing check", 3, HasWhiteMateInTwoByForcingCheck, false},
        {5, "against unblock, two", 3, UnblockTwo, true},
        {5, "against unblock, three", 5, UnblockThree, true},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("k7/8/1K6/8/8/8/8/7R w - - 0 1", kProblemMoves, error)) << error;
        EnableRegister(p);
        TChessboard& copy = ShortCopy(p, c.Plies);
        // A wrong entry on purpose: it shows whether the look-up or the search answered.
        ASSERT_TRUE(p.Problem.TemporaryRegister->InsertEntry(c.NoMatePlies, copy, false));
        EXPECT_EQ(c.Run(ShortCopy(p, c.Plies)), c.Expected) << c.Name << ", no mate within " << c.NoMatePlies;
    }
}

// The guard of a watched figure: with one watched figure, or the others out of reach, no other figure
// stands in for it, and a figure back at its root field without a check on the white king is no defence.
TEST(QuickMateTests, UnblockGuardWithoutNeighbours)
{
    struct TCase {
        const char* Fen;
        u8 Squares[2];  // the watched figures' squares (255: taken), also their root fields
        u8 Count;
    };
    const TCase cases[] = {
        {"k7/8/8/3r4/8/8/8/K7 w - - 0 1", {35, 255}, 1},   // one rook on d5
        {"k7/8/8/3r4/8/8/8/K7 w - - 0 1", {255, 255}, 1},  // the rook taken
        {"k7/8/8/3r4/8/8/7q/K7 w - - 0 1", {35, 15}, 2},   // a queen on h2, far from d5
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
        TChessboard& b = p.Root();
        TSearchStateData& d = b.PlyStack->SearchState.Data;
        std::fill(std::begin(b.DontLetFigureUnblock), std::end(b.DontLetFigureUnblock), (u8)255);
        d.UnblockCount = c.Count;
        for (int i = 0; i < 2; ++i) {
            b.DontLetFigureUnblock[i] = c.Squares[i];
            d.UnblockRootFields[i] = c.Squares[i] == 255 ? 35 : c.Squares[i];
        }
        EXPECT_FALSE(HasHigherUnblockListFigureNear(b, 0)) << c.Fen;
        EXPECT_FALSE(HasEqualOrHigherUnblockListFigureNear(b, 0)) << c.Fen;
        EXPECT_FALSE(CheckUnblockListEntry(b, 0)) << c.Fen;
    }
}

// The mate in three with candidates answers from as many plies as the board has: with three, a mate in
// two; with one, only a mate in one (a first move and a reply leave no ply for White's mate).
TEST(QuickMateTests, CandidatesWithinThePliesLeft)
{
    struct TCase {
        const char* Fen;
        u16 Plies;
        bool Mate;
        const char* Why;
    };
    const TCase cases[] = {
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1, true, "Ra8 mates at once"},
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 1, false, "Kf7 Kh7 Rh1 needs three plies"},
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 3, true, "Kf7 Kh7 Rh1"},
    };
    for (const auto search : {HasWhiteMateInThreeWithCandidates, HasWhiteMateInThreeWithCandidatesNoLookup})
        for (const TCase& c : cases) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
            EXPECT_EQ(search(ShortCopy(p, c.Plies)), c.Mate) << c.Why;
            if (c.Mate) EXPECT_TRUE(ExactSearchMates(c.Fen, c.Plies)) << c.Why;
        }
}

// The forcing mate in two: a direct check counts when it mates at once (with one ply left too); White
// with king and pawns only, against a black king off the edge with a free square, gives up at once.
TEST(QuickMateTests, ForcingMateInTwoEdges)
{
    struct TCase {
        const char* Fen;
        u16 Plies;
        bool Mate;
        const char* Why;
    };
    const TCase cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, true, "Rh8 mates at once"},
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 1, true, "Rh8 mates at once, one ply left"},
        {"8/8/3k4/8/3P4/3K4/8/8 w - - 0 1", 3, false, "king and pawn against a free king"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 3, false, "a lone rook has no forcing mate"},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
        EXPECT_EQ(HasWhiteForcingMateInTwo(ShortCopy(p, c.Plies)), c.Mate) << c.Why;
        if (c.Mate) EXPECT_TRUE(ExactSearchMates(c.Fen, c.Plies)) << c.Why;
    }
}

// The move probes of the forcing mate in two, each on one given move: the castling, the promotions by
// figure, and a check Black parries; the caged king's castling mate is found by the whole search too.
TEST(QuickMateTests, ForcingMateInTwoMoveProbes)
{
    struct TCase {
        const char* Fen;
        const char* Probe;
        int From, To;
        u8 Promotion;
        bool Mate;
    };
    const TCase cases[] = {
        {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", "castling", 4, 6, 0, true},
        {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", "coordinates", 4, 6, 0, true},
        {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", "move", 7, 5, 0, true},   // Rf1 mates as well
        {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", "move", 7, 15, 0, false}, // Rh2 gives no check
        {"k7/7P/1K6/8/8/8/8/8 w - - 0 1", "promotion", 55, 63, FT_QUEEN, true},
        {"k7/7P/1K6/8/8/8/8/8 w - - 0 1", "promotion", 55, 63, FT_ROOK, true},
        {"k7/7P/1K6/8/8/8/8/8 w - - 0 1", "promotion", 55, 63, FT_BISHOP, false},  // no check
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "coordinates", 7, 63, 0, true},
        {"k7/8/8/1K6/8/8/8/7R w - - 0 1", "coordinates", 7, 63, 0, false},  // Ka7
        {"k7/8/8/1K6/8/8/8/7R w - - 0 1", "move", 7, 63, 0, false},         // Ka7 and no mate in one
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
        TChessboard& b = ShortCopy(p, 3);
        const std::string probe = c.Probe;
        bool mate = false;
        if (probe == "castling") mate = DoesWhiteMoveFromE1ForceMateInTwo(b, c.To);
        else if (probe == "coordinates") mate = DoesWhiteMoveMateByCoordinates(b, c.From % 8, c.From / 8, c.To % 8, c.To / 8);
        else if (probe == "move") mate = DoesWhiteMoveForceMateInTwo(b, c.From, c.To);
        else mate = DoesWhitePromotionForceMateInTwo(b, c.From, c.To, c.Promotion);
        EXPECT_EQ(mate, c.Mate) << c.Fen << " " << c.Probe << " " << c.From << "-" << c.To;
    }
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", kProblemMoves, error)) << error;
    EXPECT_TRUE(HasWhiteForcingMateInTwo(ShortCopy(p, 3)));
    EXPECT_TRUE(ExactSearchMates("4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", 1));
}

TEST(QuickMateTests, BlackDefendersAroundTheKing)
{
    struct TCase {
        const char* Fen;
        int Count;
        const char* Why;
    };
    const TCase cases[] = {
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", 0, "no defender"},
        {"k7/p7/8/8/8/8/8/K7 w - - 0 1", 0, "pawns never count"},
        // Nc6 covers b8 and a7 (two neighbour squares): counted twice.
        {"k7/8/2n5/8/8/8/8/K7 w - - 0 1", 2, "a knight on two neighbour squares"},
        // The rook on b1 covers b8 and b7 (the king stands on a8: b8, b7, a7 are its neighbours).
        {"k7/8/8/8/8/8/8/1r4K1 w - - 0 1", 2, "a rook along the b-file"},
        // The pinned knight (Ra1 pins it on the a-file) does not count.
        {"k7/8/n7/8/8/8/8/R5K1 w - - 0 1", 0, "a pinned knight"},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
        EXPECT_EQ(CountBlackDefendersAroundKing(p.Root()), c.Count) << c.Why;
    }
}

TEST(QuickMateTests, PromotedFigureTestIsFalseAtTheRoot)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/8/8/8/8/8/K6q w - - 0 1", kProblemMoves, error)) << error;
    EXPECT_FALSE(IsFigureFromBlackPawnBounded(p.Root(), 7));
}

// A queen promoted by Black's last move is recognised; the king beside it, which never was a pawn, not.
TEST(QuickMateTests, PromotedFigureOfTheLine)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/8/8/8/8/1p6/7K w - - 0 1", kProblemMoves, error)) << error;
    TChessboard& child = CopyIntoChildSlot(p.Root());
    TMove wait{7, 15, 0, 0};  // Kh1-h2
    ASSERT_TRUE(child.MakeWhiteMove(&wait));
    TChessboard& grandchild = CopyIntoChildSlot(child);
    TMove promotion{9, 1, 12, 0};  // b2-b1=Q
    ASSERT_EQ(grandchild.MakeBlackMove(&promotion, false), 1);
    EXPECT_TRUE(IsFigureFromBlackPawnBounded(grandchild, 1));
    EXPECT_FALSE(IsFigureFromBlackPawnBounded(grandchild, 56));
    // Two moves later the queen (moved on to b3) is still the promoted pawn.
    TChessboard& next = CopyIntoChildSlot(grandchild);
    TMove back{15, 22, 0, 0};  // Kh2-g3
    ASSERT_TRUE(next.MakeWhiteMove(&back));
    TChessboard& after = CopyIntoChildSlot(next);
    TMove queen{1, 17, 0, 0};  // Qb1-b3
    ASSERT_EQ(after.MakeBlackMove(&queen, false), 1);
    EXPECT_TRUE(IsFigureFromBlackPawnBounded(after, 17));
}

// The check that forces the last move back: a check that mates at once is accepted; a check that Black
// answers by moving anywhere else is not; without a check nothing is found. The position is reached by a
// White waiting move and Black's last move, so that the line has its last move.
TEST(QuickMateTests, CheckForcingReturn)
{
    struct TCase {
        const char* Fen;
        TMove White, Black;
        u8 Found;
        const char* Why;
    };
    // Squares: a1 = 0, h1 = 7, a8 = 56, b8 = 57.
    const TCase cases[] = {
        {"1k6/8/1K6/8/8/8/8/6R1 w - - 0 1", {6, 7, 0, 0}, {57, 56, 0, 0}, 1, "Rh8 mates after Kb8-a8"},
        {"1k6/8/8/8/8/8/8/K7 w - - 0 1", {0, 8, 0, 0}, {57, 56, 0, 0}, 0, "White has no check"},
        {"1k6/8/8/8/8/8/8/K5R1 w - - 0 1", {0, 1, 0, 0}, {57, 56, 0, 0}, 0, "Rg8+ Ka7: the king steps elsewhere"},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
        TChessboard& child = CopyIntoChildSlot(p.Root());
        TMove w = c.White;
        ASSERT_TRUE(child.MakeWhiteMove(&w)) << c.Why;
        TChessboard& grandchild = CopyIntoChildSlot(child);
        TMove b = c.Black;
        ASSERT_EQ(grandchild.MakeBlackMove(&b, false), 1) << c.Why;
        TMove out[1] = {};
        EXPECT_EQ(FindCheckForcingReturn(grandchild, out), c.Found) << c.Why;
    }
}

// The check that forces the last move back loses its point when the return repeats a position of the
// line below the root: Bf8-d6+ Kb8-a8 brings back the position before Bd6-f8 Ka8-b8. Reached without that
// history, the same check is found.
TEST(QuickMateTests, CheckForcingReturnRefusedByARepetition)
{
    struct TCase {
        const char* Fen;
        std::vector<TMove> Line;  // from the root, alternately White and Black
        u8 Found;
        const char* Why;
    };
    // Squares: a2 = 8, a3 = 16, h6 = 47, h7 = 55, d6 = 43, f8 = 61, a8 = 56, b8 = 57. Na7, Be3 and Kc6 leave
    // the king on b8 only the way back to a8.
    const TCase cases[] = {
        {"k7/N6p/2KB4/8/8/4B3/P7/8 w - - 0 1", {{8, 16, 0, 0}, {55, 47, 0, 0}, {43, 61, 0, 0}, {56, 57, 0, 0}}, 0,
         "Kb8-a8 repeats the position after h7-h6"},
        {"k4B2/N6p/2K5/8/8/4B3/P7/8 w - - 0 1", {{8, 16, 0, 0}, {56, 57, 0, 0}}, 1, "no earlier position to repeat"},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, kProblemMoves, error)) << error;
        TChessboard* board = &p.Root();
        for (size_t i = 0; i < c.Line.size(); ++i) {
            TChessboard& child = CopyIntoChildSlot(*board);
            TMove m = c.Line[i];
            if (i % 2 == 0) ASSERT_TRUE(child.MakeWhiteMove(&m)) << c.Why << " move " << i;
            else ASSERT_EQ(child.MakeBlackMove(&m, false), 1) << c.Why << " move " << i;
            board = &child;
        }
        TMove out[1] = {};
        ASSERT_EQ(FindCheckForcingReturn(*board, out), c.Found) << c.Why;
        if (c.Found) EXPECT_TRUE(out[0].From == 61 && out[0].To == 43) << c.Why;
    }
}

// The probes against an unblocking move with a watched black figure: an escape that the guard tolerates
// turns a plain "no mate" into 2, never a mate into anything else nor a "no mate" into a mate, and a 2 is
// not stored (it rests on the guard, not on a search).
TEST(QuickMateTests, UnblockProbesTolerateEscapesWithoutStoringThem)
{
    struct TProbe {
        const char* Name;
        u16 Plies;
        u8 (*Run)(TChessboard&, int);
        bool StoresNoMate;
        int MinTolerated;  // a check with one quiet reply that escapes is rare among the seeded positions
    };
    const TProbe probes[] = {
        {"two", 3, HasWhiteMateInTwoAgainstUnblock, true, 50},
        {"three", 5, HasWhiteMateInThreeAgainstUnblock, true, 50},
        {"forcing check", 3, HasWhiteMateInTwoByForcingCheckAgainstUnblock, false, 0},
    };
    int tolerated[std::size(probes)] = {}, mates[std::size(probes)] = {};
    for (const std::string& fen : SeededPositions(9311, 1200)) {
        for (size_t t = 0; t < std::size(probes); ++t) {
            const TProbe& q = probes[t];
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(fen, kProblemMoves, error)) << error;
            EnableRegister(p);
            TChessboard& root = p.Root();
            int watched = -1;
            for (int sq = 0; sq < 64 && watched < 0; ++sq)
                if (IsBlackFigure(root.Fields[sq]) && root.Fields[sq] != BKING && root.Fields[sq] != BPAWN) watched = sq;
            if (watched < 0) break;
            TSearchStateData& d = root.PlyStack->SearchState.Data;
            std::fill(std::begin(root.DontLetFigureUnblock), std::end(root.DontLetFigureUnblock), (u8)255);
            root.DontLetFigureUnblock[0] = (u8)watched;
            d.UnblockCount = 1;
            d.UnblockCurrentFields[0] = d.UnblockRootFields[0] = (u8)watched;
            root.Heur = SH_DONTLETFIGUREUNBLOCK;
            root.HeurParams = ComputeHeurParams(root);
            const u8 guarded = q.Run(ShortCopy(p, q.Plies), 0);
            const i8 stored = p.Problem.TemporaryRegister->Find(3, ShortCopy(p, q.Plies), root.Heur, root.HeurParams);
            const u8 plain = q.Run(ShortCopy(p, q.Plies), kNoEntry);
            ASSERT_LE(guarded, 2) << fen << ": " << q.Name;
            ASSERT_LE(plain, 1) << fen << ": " << q.Name;
            EXPECT_EQ(guarded == 1, plain == 1) << fen << ": " << q.Name;
            if (guarded == 2) {
                ++tolerated[t];
                EXPECT_TRUE(stored != TR_NO_MATE && stored != TR_DOUBTFUL && stored != TR_MATE) << fen << ": " << q.Name;
            }
            if (guarded == 0 && q.StoresNoMate) EXPECT_TRUE(stored == TR_NO_MATE || stored == TR_DOUBTFUL) << fen << ": " << q.Name;
            mates[t] += guarded == 1;
        }
        if (HasFailure()) return;
    }
    for (size_t t = 0; t < std::size(probes); ++t) {
        std::printf("against unblock, %-14s tolerated %3d, mates %3d\n", probes[t].Name, tolerated[t], mates[t]);
        EXPECT_GE(tolerated[t], probes[t].MinTolerated) << probes[t].Name;
        EXPECT_GT(mates[t], 3) << probes[t].Name;
    }
    // Ra2-a8+ leaves only Rd5-d8, and Rxd8+ Qxd8 is no mate: with the queen on d1 watched, the rook's
    // quiet step is tolerated.
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/6pp/8/3r4/8/7K/R7/3q4 w - - 0 1", kProblemMoves, error)) << error;
    TChessboard& root = p.Root();
    std::fill(std::begin(root.DontLetFigureUnblock), std::end(root.DontLetFigureUnblock), (u8)255);
    root.DontLetFigureUnblock[0] = Sq("d1");
    TSearchStateData& d = root.PlyStack->SearchState.Data;
    d.UnblockCount = 1;
    d.UnblockCurrentFields[0] = d.UnblockRootFields[0] = Sq("d1");
    root.Heur = SH_DONTLETFIGUREUNBLOCK;
    root.HeurParams = ComputeHeurParams(root);
    EXPECT_EQ(HasWhiteMateInTwoByForcingCheckAgainstUnblock(ShortCopy(p, 3), 0), 2);
    EXPECT_EQ(HasWhiteMateInTwoByForcingCheckAgainstUnblock(ShortCopy(p, 3), kNoEntry), 0);
}

} // namespace
