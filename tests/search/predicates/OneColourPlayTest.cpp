// The proof that a black bishop of the other colour may leave the board: the knight approach geometry,
// the knights' approach and guard tests, the fixed pawns, the separation from the king and the bishop's
// mobility, each on the positions that show its rules.
#include "search/shortsearches/OneColourPlay.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

std::string ApproachText(const TKnightApproachFields& a)
{
    std::string text;
    for (int i = 0; i < a.Count; ++i) {
        if (i) text += ' ';
        text += SquareName(MakeSquare(a.Squares[i][0], a.Squares[i][1]));
    }
    return text;
}

TEST(OneColourPlay, KnightApproachFields)
{
    const struct { const char* Knight; const char* Target; const char* Expected; } kCases[] = {
        {"e3", "e5", "d5 f5"},   // two ranks below: beside the king on its rank
        {"c5", "e5", "e4 e6"},   // two files beside: above and below the king on its file
        {"c3", "e5", "e4 d5"},   // two files and two ranks: next to the king on its file and rank, knight's side
        {"g7", "e5", "e6 f5"},
        {"e6", "e5", "d4 f4"},   // directly above: the squares diagonally below the king
        {"e4", "e5", "d6 f6"},
        {"f5", "e5", "d4 d6"},
        {"e2", "e5", "d4 f4"},   // three ranks below
        {"g4", "e5", "f4 f6"},   // d = 3 off the file
        {"f2", "e5", "e4"},      // d = 4 with one file: three ranks below, one file off
        {"h4", "e5", "f5"},      // d = 4 with three files
        {"g2", "e5", "f4"},      // d = 5
        {"h3", "e5", "f4"},      // d = 5 the other way round
        {"f1", "e5", ""},        // four ranks and one file: out of reach
        {"a1", "e5", ""},        // four files: out of reach
        {"e5", "e5", ""},
        {"b1", "a1", ""},        // both squares off the board
        {"a5", "a4", "b3"},      // one dropped: the second takes the first place
        {"d4", "e5", "e7 g5"},   // diagonal neighbour, below left
        {"f6", "e5", "e5 e5"},   // diagonal neighbour, above right: the king's own square, closed by the king
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ApproachText(GetKnightApproachFields(Sq(c.Knight), Sq(c.Target))), c.Expected) << c.Knight << " " << c.Target;
}

TEST(OneColourPlay, KnightsHaveFreeApproach)
{
    const struct { const char* Fen; bool Expected; } kCases[] = {
        {"8/8/8/4k3/8/8/8/K7 w - -", true},                  // no knight
        {"8/8/8/4k3/8/4N3/8/K7 w - -", true},                // d5 and f5 open
        {"8/8/8/3pkp2/8/4N3/8/K7 w - -", false},             // both held by black pawns
        {"8/8/8/3bkp2/8/4N3/8/K7 w - -", true},              // a black bishop leaves its square open
        {"8/8/8/4kp2/8/4N3/8/K2R4 w - -", false},            // d5 attacked by the knight and the rook, f5 black
        {"8/8/8/4kp2/8/4N3/8/K7 w - -", true},               // d5 attacked by the knight alone
        {"8/8/8/4k3/8/8/8/K4N2 w - -", false},               // four ranks and one file: no approach
        {"8/8/8/4k3/8/4N3/8/K5N1 w - -", false},             // the second knight has no approach
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(DoWhiteKnightsHaveFreeApproachToBlackKing(*b), c.Expected) << c.Fen;
    }
    TFenBoard untracked("8/8/8/4k3/8/8/8/K7 w - -");
    untracked->FigureFieldsValid = 0;
    EXPECT_FALSE(DoWhiteKnightsHaveFreeApproachToBlackKing(*untracked));
}

TEST(OneColourPlay, KnightsGuardFieldsNearBlackKing)
{
    const struct { const char* Fen; bool Expected; } kCases[] = {
        {"8/8/8/4k3/8/8/8/K7 w - -", true},                  // no knight
        {"8/8/8/2N1k3/8/8/8/K7 w - -", true},                // on the king's rank: e4 guarded by the knight alone
        {"8/8/8/2N1k3/8/8/6B1/K7 w - -", true},              // e4 twice (the bishop too), e6 alone
        {"8/8/7R/2N1k3/8/8/6B1/K7 w - -", false},            // e4 and e6 both twice
        {"8/8/8/4k3/8/1N6/8/K7 w - -", true},                // three files and two ranks: d4
        {"8/8/8/4k3/8/8/8/K5N1 w - -", false},               // four ranks away
        {"8/8/8/4k3/8/4N3/8/K7 w - -", true},                // on the king's file: d5
        {"8/8/8/4k3/8/8/3N4/K7 w - -", true},                // distance 3, one file off: e4
        {"4k3/8/8/8/4N3/8/8/K7 w - -", false},               // distance 4 on the file
        {"8/8/8/4k3/8/8/1N6/K7 w - -", false},               // three files and three ranks: never, d4 or not
        {"8/8/8/4k3/8/2N5/8/K7 w - -", true},                // distance 2 diagonal: d5 guarded alone
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(DoWhiteKnightsGuardFieldsNearBlackKing(*b), c.Expected) << c.Fen;
    }
}

TEST(OneColourPlay, PawnsFixedForOneColourPlay)
{
    const struct { const char* Fen; int Colour; bool Expected; } kCases[] = {
        {"7k/8/8/8/8/8/8/K7 w - -", 0, true},                // no pawns
        {"7k/8/8/3p4/3P4/8/8/K7 w - -", 0, true},            // black pawn on light, blocked by a white pawn on dark
        {"7k/8/8/3p4/3P4/8/8/K7 w - -", 1, false},           // the black pawn on the kept colour
        {"7k/8/8/3p4/3n4/8/8/K7 w - -", 0, true},            // blocked by its own knight: fixed
        {"7k/8/4p3/3p4/3P4/8/8/K7 w - -", 0, true},          // e6 may push to e5, but White holds e5
        {"7k/8/4p3/8/8/8/8/K7 w - -", 0, false},             // e5 free for the pawn
        {"7k/8/4p3/3N4/8/8/8/K7 w - -", 0, false},           // e6 takes on d5
        {"k7/8/2p5/8/4B3/8/8/7K w - -", 0, true},            // c6 pinned on the long diagonal: fixed
        {"k7/8/2p5/8/8/8/8/7K w - -", 0, false},             // not pinned: free to push
        {"7k/8/8/8/8/8/P7/K7 w - -", 1, false},              // a white pawn on rank 2, not blocked
        {"7k/8/8/8/8/1P6/8/K7 w - -", 1, true},              // a white pawn on rank 3
        {"7k/1p6/1P6/8/8/8/8/K7 w - -", 0, true},            // a white pawn on rank 6 blocked by a black pawn
        {"7k/8/1P6/8/8/8/8/K7 w - -", 0, false},             // the same white pawn unblocked
        {"7k/8/8/8/8/8/1P6/K7 w - -", 1, false},             // a white pawn off the kept colour
        {"7k/8/8/3p4/3P4/8/4n3/K7 w - -", 0, false},         // Black attacks d4, the square below its pawn
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(ArePawnsFixedForOneColourPlay(*b, c.Colour), c.Expected) << c.Fen << " colour " << c.Colour;
    }
}

TEST(OneColourPlay, BlackBishopSeparableFromKing)
{
    const struct { const char* Fen; const char* Bishop; bool Expected; } kCases[] = {
        {"8/8/8/8/2b5/4k3/8/K7 w - -", "c4", true},          // two squares away: always separable
        {"8/8/8/8/3b4/4k3/8/K2R4 w - -", "d4", false},       // diagonally next, attacked by the rook
        {"8/8/8/8/8/3bk3/8/K2R4 w - -", "d3", true},         // orthogonally next, attacked
        {"8/8/8/8/8/3bk3/8/K7 w - -", "d3", false},          // next and not attacked
        {"8/8/8/8/3b4/4k3/8/K7 w - -", "d4", false},
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(IsBlackBishopSeparableFromKing(*b, Sq(c.Bishop)), c.Expected) << c.Fen;
    }
}

// Three plies below the root the separation test looks at the line that led to the board: a bishop that
// has just come next to its king is separable. The line is played on boards outside the ply stack's
// slots, and the slots of the parent's and the grandparent's ply counts hold boards that tell the
// opposite: the answer follows the line.
TEST(OneColourPlay, BlackBishopSeparationReadsTheLineItself)
{
    const struct {
        const char* Fen;
        int Plies;
        std::vector<const char*> Line;
        u8 Expected;
    } kCases[] = {
        {"8/8/8/2b5/8/4k3/8/3R3K w - -", 9, {"h1h2", "c5d4", "h2h1"}, 1},               // the bishop just came to d4
        {"8/7p/8/8/3b4/4k3/8/3R3K w - -", 11, {"h1h2", "h7h6", "h2h1", "h6h5"}, 0},    // it stood there all along
    };
    for (const auto& c : kCases) {
        TFenBoard root(c.Fen, c.Plies);
        TChessboard line[5];
        line[0] = *root;
        size_t ply = 0;
        for (; ply < c.Line.size(); ++ply) {
            bool made = false;
            for (const TMove& m : ListLegalMoves(line[ply]))
                if (LongAlgebraic(m) == c.Line[ply]) made = MakeMoveAsChess(line[ply], line[ply + 1], m);
            ASSERT_TRUE(made) << c.Fen << " " << c.Line[ply];
        }
        TChessboard& board = line[ply];
        const u8 bishop = Sq("d4");
        TChessboard& staleParent = root->PlyStack->Snapshots[board.PliesLeft + 2];
        TChessboard& staleGrandparent = root->PlyStack->Snapshots[board.PliesLeft + 3];
        staleParent = board;
        staleGrandparent = board;
        staleGrandparent.LastMove = TMove{Sq("h1"), Sq("h1"), 0, 0};
        if (c.Expected) {
            staleParent.LastMove = TMove{Sq("h2"), Sq("h1"), 0, 0};
        } else {
            staleParent.LastMove = TMove{Sq("c5"), bishop, 0, 0};
            staleGrandparent.Fields[bishop] = EMPTY;
        }
        EXPECT_EQ(IsBlackBishopSeparableFromKing(board, bishop), c.Expected) << c.Fen;
    }
}

TEST(OneColourPlay, BlackBishopHasEnoughMoves)
{
    const struct { const char* Fen; const char* Bishop; bool Expected; } kCases[] = {
        {"7k/8/8/8/8/8/8/b1K5 w - -", "a1", true},           // no black pawns: always enough
        {"7k/p7/8/8/8/8/8/b1K5 w - -", "a1", true},          // six moves up to the king
        {"7k/p7/5P2/8/8/8/8/b1K5 w - -", "a1", true},        // five: b2 to e5 and the capture on f6
        {"7k/p7/8/4P3/8/8/8/b1K5 w - -", "a1", false},       // four: b2 to d4 and the capture on e5
        {"7k/8/8/8/8/8/1p6/b6K w - -", "a1", false},         // no move, the pawn b2 is its own
    };
    for (const auto& c : kCases) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(HasBlackBishopEnoughMoves(*b, Sq(c.Bishop)), c.Expected) << c.Fen;
    }
}

} // namespace
