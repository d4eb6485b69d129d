// Free fields of the black king, against the generators' plain answer over random positions and on
// the positions that show the king standing on its square.
#include "search/boardfacts/BlackKingFreeFields.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

std::vector<u8> PlainFreeFields(const TChessboard& b)
{
    std::vector<u8> fields;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            if ((df || dr) && IsOnBoard(f, r) && !IsBlackFigure(b.Fields[MakeSquare(f, r)]) &&
                !IsAttackedByWhiteByGenerators(b, MakeSquare(f, r)))
                fields.push_back((u8)MakeSquare(f, r));
        }
    return fields;
}

TEST(BlackKingFreeFields, AgreeWithTheGeneratorsOnRandomPositions)
{
    std::mt19937 random(20);
    const char* materials[] = {"R", "Q", "BN", "RPp", "QBnp", "RRPPpp", "NNBbr"};
    int sampled = 0;
    for (const char* men : materials)
        for (int i = 0; i < 300; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9 + i % 2));
            TChessboard& b = position.Root();
            const std::vector<u8> plain = PlainFreeFields(b);
            ASSERT_EQ(CountBlackKingFreeFields(b), (int)plain.size()) << FieldsText(b);
            ASSERT_EQ(CollectBlackKingFreeFields(b), (int)plain.size());
            for (size_t k = 0; k < plain.size(); ++k)
                ASSERT_EQ(b.PlyStack->SearchState.Data.BlackKingFreeFields[k], plain[k]) << FieldsText(b);
            ++sampled;
        }
    EXPECT_EQ(sampled, 2100);
}

// The counts with the king standing and lifted, against the plain answer of a copy with the king's square
// emptied: with the tracked slider squares and without them, and with more sliders than the tracking holds.
TEST(BlackKingFreeFields, LiftedKingAgreesWithAnEmptiedCopyOnRandomPositions)
{
    std::mt19937 random(4242);
    const char* materials[] = {"Q", "RB", "QRBNp", "RRPp", "QQb", "RRRn", "BBBPp", "QRRBB"};
    for (const char* men : materials)
        for (int i = 0; i < 300; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9 + i % 2));
            TChessboard& b = position.Root();
            for (const bool tracked : {true, false}) {
                if (!tracked) b.FigureFieldsValid = 0;
                TChessboard emptied = b;
                emptied.Fields[b.BlackKingSquare()] = EMPTY;
                ASSERT_EQ(FreeFieldsOfLiftedBlackKing(b), (int)PlainFreeFields(emptied).size()) << FieldsText(b) << " tracked " << tracked;
                ASSERT_EQ(CountBlackKingFreeFields(b), (int)PlainFreeFields(b).size()) << FieldsText(b) << " tracked " << tracked;
            }
        }
}

struct TFreeCase {
    const char* Fen;
    int Count;
};

TEST(BlackKingFreeFields, EdgeCases)
{
    const TFreeCase cases[] = {
        {"1R6/8/8/8/8/8/8/k5K1 w - -", 1},      // a2 alone: b1 and b2 are watched by the rook
        {"8/8/8/8/8/8/1Q6/k5K1 b - -", 1},      // the queen on b2 undefended is a free field (a2 and b1 are hers)
        {"8/8/8/8/8/8/8/1k2R1K1 b - -", 4},     // in check from e1: a1 behind the king counts as free, c1 not
        {"8/8/8/8/8/8/pp6/kn4K1 w - -", 0},     // walled in by its own men
    };
    for (const TFreeCase& c : cases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(CountBlackKingFreeFields(*b), c.Count) << c.Fen;
        EXPECT_EQ(CountBlackKingFreeFields(*b), (int)PlainFreeFields(*b).size()) << c.Fen;
    }
}

} // namespace
