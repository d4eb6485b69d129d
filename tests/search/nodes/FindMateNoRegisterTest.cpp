// The register-free node: the answers of the core node, its own position never looked up, and the mating
// move left behind.
#include "problems/ProblemRegisters.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardfacts/RefusedSquaresMate.h"
#include "tests/search/nodes/LookAheadTestSupport.h"

namespace {

const TMove NoMove{63, 63, 31, 0};

TMove& LastMatingMove(TSearchProblem& p) { return p.State().LastMatingMove; }

// On seeded mates in one to three: the result of FindMate, and after a mate a recorded move that is a key.
TEST(FindMateNoRegister, AnswersAsTheCoreNodeAndRecordsAKey)
{
    std::mt19937 random(4150u);
    int mates = 0;
    for (int n : {1, 2, 3}) {
        for (const char* men : LookAheadMaterials) {
            for (int i = 0; i < (n == 3 ? 6 : 20); ++i) {
                TSearchProblem p;
                ASSERT_TRUE(SetUpRandomProblem(p, random, men, n));
                const std::string what = FieldsText(p.Root()) + " #" + std::to_string(n);
                TChessboard copy = p.Root();
                const TSearchResult plain = FindMate<SM_SOLVE, false>(copy, true);
                LastMatingMove(p) = NoMove;
                const TSearchResult free = FindMateNoRegister<SM_SOLVE>(p.Root(), true);
                EXPECT_EQ(plain, free) << what;
                if (free != SR_MATE) {
                    EXPECT_EQ(LastMatingMove(p).From, NoMove.From) << what << ": a move recorded without a mate";
                    continue;
                }
                ++mates;
                const TMove m = LastMatingMove(p);
                ASSERT_NE(m.From, NoMove.From) << what << ": mate without a recorded move";
                EXPECT_TRUE(p.MatesByExhaustivePlay(m)) << what << ": " << MoveName(m) << " is no key";
            }
        }
    }
    EXPECT_GT(mates, 20);
}

// A root the register already holds as a mate: FindMate answers from the entry, the register-free node
// searches it and names its mating move.
TEST(FindMateNoRegister, SearchesAPositionTheRegisterKnows)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k3N3/P7/K6p/8/8/8/8/8 w - - 0 1", 6, error)) << error;
    p.Root().Pass = 2;
    SetTemporaryRegisterBucketCount(p.Problem, 1u << 16);
    p.Problem.TemporaryRegister->SetMemoryBudget(64ull << 20);
    ASSERT_TRUE(p.Problem.TemporaryRegister->InsertEntry(p.Root().PliesLeft, p.Root(), true));
    LastMatingMove(p) = NoMove;
    TChessboard copy = p.Root();
    EXPECT_EQ((FindMate<SM_SOLVE, false>(copy, true)), SR_MATE);
    EXPECT_EQ(LastMatingMove(p).From, NoMove.From) << "the core node answered from the register";
    EXPECT_EQ(FindMateNoRegister<SM_SOLVE>(p.Root(), true), SR_MATE);
    // Its children may answer from the register (only the node itself is register-free), so what shows
    // that it searched is the mating move it found itself.
    EXPECT_NE(LastMatingMove(p).From, NoMove.From) << "the register-free node searched nothing";
    const std::vector<std::string> keys = SplitWords("a6b6 e8c7 e8d6 e8f6 e8g7");
    EXPECT_TRUE(std::find(keys.begin(), keys.end(), MoveName(LastMatingMove(p))) != keys.end())
        << MoveName(LastMatingMove(p)) << " is no key";
}

} // namespace
