// Safe checks of one white figure against plain play on sampled positions, and the table of the
// discovered checks, castling and the black pass.
#include "search/probes/WhiteSafeChecks.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

// Plain answer for White to move: a legal move of the figure on `square` that checks, with its
// to-square unattacked by Black once the figure has left `square`. `queenDiscovered` is set when
// only a queen's discovered checks would answer (the generators list no such queen move).
bool PlainFigureSafeCheck(TChessboard& board, int square, bool& queenDiscovered)
{
    queenDiscovered = false;
    bool safe = false;
    for (const TMove& m : ListLegalMoves(board)) {
        if (m.From != square) continue;
        TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
        if (!MakeMoveAsChess(board, *child, m) || child->BlackKingChecker < 0) continue;
        TChessboard lifted = board;
        lifted.Fields[square] = EMPTY;
        if (IsAttackedByBlackByGenerators(lifted, m.To)) continue;
        const bool discoveredOnly = child->BlackKingChecker != m.To && child->BlackKingChecker != 64;
        if (board.Fields[square] == WQUEEN && discoveredOnly) {
            queenDiscovered = true;
            continue;
        }
        safe = true;
    }
    return safe;
}

TEST(FigureSafeCheck, AgainstPlainPlay)
{
    std::mt19937 random(2155);
    const char* materials[] = {"QR", "RBN", "QNp", "RRpp", "BNpb", "QRbn", "RBnp", "QBr"};
    int safe = 0, none = 0;
    for (const char* men : materials)
        for (int i = 0; i < 100; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 3));
            TChessboard& b = position.Root();
            for (int sq = 0; sq < 64; ++sq) {
                if (!IsWhiteFigure(b.Fields[sq])) continue;
                bool queenDiscovered = false;
                const bool plain = PlainFigureSafeCheck(b, sq, queenDiscovered);
                const u8 answer = HasWhiteFigureSafeCheck(b, (u8)sq);
                (answer ? safe : none)++;
                if (queenDiscovered && !plain) continue;
                EXPECT_EQ(answer != 0, plain) << FieldsText(b) << " " << SquareName(sq);
            }
        }
    EXPECT_GT(safe, 100);
    EXPECT_GT(none, 100);
}

TEST(FigureSafeCheckTable, Branches)
{
    struct TCase {
        const char* Fen;
        const char* Square;
        u8 Expected;
    } cases[] = {
        // The knight between the rook and the king on the e-file: any safe knight move uncovers a check.
        {"4k3/8/8/8/4N3/8/8/K3R3 w - -", "e4", 1},
        // The knight's checks land on d6 and f6, both held by the black queen, d6 guarded by the rook.
        {"3qk3/8/8/8/4N3/8/8/K2R4 w - -", "e4", 0},
        // The rook checks from squares the king cannot reach: safe.
        {"4k3/8/8/8/8/8/8/K6R w - -", "h1", 1},
        // A king step that uncovers nothing is no check.
        {"4k3/8/8/8/8/8/8/K6R w - -", "a1", 0},
        // An empty square and a black figure give 0.
        {"4k3/8/8/8/8/8/8/K6R w - -", "d4", 0},
        // Castling that checks on the f-file from f1.
        {"5k2/8/8/8/8/8/8/4K2R w K -", "e1", 1},
        {"5k2/8/8/8/8/8/8/4K2R w - -", "e1", 0},
        // With Black to move: the answer after a black pass.
        {"4k3/8/8/8/8/8/8/K6R b - -", "h1", 1},
    };
    for (const TCase& c : cases) {
        TFenBoard board(c.Fen, 3);
        EXPECT_EQ(HasWhiteFigureSafeCheck(*board, Sq(c.Square)), c.Expected) << c.Fen;
    }
    // The collector: officers only, appended once after what the list held.
    TFenBoard two("4k3/8/8/1N6/8/8/8/K6R w - -", 3);
    TFieldList<23> list;
    list.AddUnique(Sq("a1"));
    EXPECT_EQ(CollectWhiteFiguresWithSafeCheck(*two, list), 3);
    EXPECT_TRUE(list.Contains(Sq("b5")) && list.Contains(Sq("h1")));
    EXPECT_EQ(CollectWhiteFiguresWithSafeCheck(*two, list), 3);
}

} // namespace
