// Moves typed or pasted as text, played on the shown game: short forms expanded on the board, promotions,
// castling, en passant, refusals, whole move lists that either play completely or leave nothing made, and
// the mate kinds of the moves list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/model/MoveEntry.h"
#include "app/program/GuiMoveTexts.h"
#include "app/model/MoveRedoLists.h"
#include "core/Fen.h"
#include "tests/support/FenPositions.h"
#include "tests/support/TestBoards.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string Placement(const TChessboard& b) { return GetFENString(b, true); }

// The result of MakeMove as text: the new placement, "nothing", or the thrown text.
std::string Play(const char* fen, const char* move, int plies = 9)
{
    auto position = Position(fen, plies);
    try {
        TChessboard* next = MakeMove(position->Root(), move, nullptr);
        return next ? Placement(*next) : "nothing";
    } catch (const std::string& error) {
        return "throws " + error;
    }
}

TEST(MoveEntry, ShortAndLongTextsPlayOrRefuseAsAUserExpects)
{
    struct Case {
        const char* fen;
        const char* move;
        const char* expected;
    };
    const Case cases[] = {
        {kStart, "e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"},
        {kStart, "e2-e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"},
        {kStart, "Nf3", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R"},
        // A letter after a long move's to square is its promotion letter, read as a figure letter first: an
        // unknown letter is named also where no promotion is allowed; the characters after a promotion letter
        // are not read. A check or mate mark there is no letter: the long move pastes back as it was copied,
        // and a promotion still needs its letter. The short form skips its marks.
        {kStart, "Ng1-f3+", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R"},
        {kStart, "e2-e4#", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"},
        {kStart, "e2-e4Z", "throws Unknown figure letter: Z"},
        {kStart, "Nf3+", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7-e8Q+", "4Q2k/8/8/8/8/8/8/K7"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7-e8+", "nothing"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "0-0+", "nothing"},
        {"4k3/8/8/8/8/8/8/4RK2 b - - 0 1", "Ke8-e7+", "throws Invalid move in MakeMove() : Ke8-e7+"},
        {"4k3/8/8/8/8/8/8/4RK2 b - - 0 1", "Ke8-e7", "throws Invalid move in MakeMove() : Ke8-e7"},
        // Black's castling and the letter O, which is no castling.
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "0-0", "r4rk1/8/8/8/8/8/8/4K3"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "0-0-0", "2kr3r/8/8/8/8/8/8/4K3"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "O-O", "nothing"},
        // Castling without the king on its square, and a promotion to a king or a pawn, are illegal moves.
        {"4k3/8/8/8/8/8/8/3K3R w - - 0 1", "0-0", "throws Invalid move in MakeMove() : 0-0"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7-e8K", "throws Invalid move in MakeMove() : e7-e8K"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7-e8P", "throws Invalid move in MakeMove() : e7-e8P"},
        // Promotion needs its letter, and only in the short or long form.
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e8", "nothing"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e8Q", "4Q2k/8/8/8/8/8/8/K7"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7-e8N", "4N2k/8/8/8/8/8/8/K7"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e8=Q", "nothing"},
        {"7k/8/8/8/8/8/4P3/K7 w - - 0 1", "e2-e4Q", "nothing"},
        // Two knights reach d2: the file or the rank must tell them apart, right before the square.
        {"7k/8/8/8/8/5N2/8/KN6 w - - 0 1", "Nd2", "throws Error in FindPosFrom()"},
        {"7k/8/8/8/8/5N2/8/KN6 w - - 0 1", "Nbd2", "7k/8/8/8/8/5N2/3N4/K7"},
        {"7k/8/8/8/8/5N2/8/KN6 w - - 0 1", "N1d2", "7k/8/8/8/8/5N2/3N4/K7"},
        {"7k/8/8/8/8/5N2/8/KN6 w - - 0 1", "Nbxd2", "throws Error in FindPosFrom()"},
        // Two pawns can take on d5: only the long form names the one meant.
        {"7k/8/8/3n4/2P1P3/8/8/K7 w - - 0 1", "exd5", "throws Error in FindPosFrom()"},
        {"7k/8/8/3n4/2P1P3/8/8/K7 w - - 0 1", "ed5", "throws Error in FindPosFrom()"},
        {"7k/8/8/3n4/2P1P3/8/8/K7 w - - 0 1", "e4:d5", "7k/8/8/3P4/2P5/8/8/K7"},
        {"7k/8/8/3n4/4P3/8/8/K7 w - - 0 1", "exd5", "7k/8/8/3P4/8/8/8/K7"},
        // Black's double step, and a figure in its way.
        {"4k3/3p4/8/8/8/8/8/4K3 b - - 0 1", "d5", "4k3/8/8/3p4/8/8/8/4K3"},
        {"4k3/3p4/3n4/8/8/8/8/4K3 b - - 0 1", "d5", "throws Error in FindPosFrom()"},
        // Illegal moves: a pinned rook, a king into check.
        {"4k3/4r3/8/8/8/8/8/4RK2 b - - 0 1", "Re7-a7", "throws Invalid move in MakeMove() : Re7-a7"},
        {"4k3/8/8/8/8/8/8/3RK3 b - - 0 1", "Ke8-d8", "throws Invalid move in MakeMove() : Ke8-d8"},
        // Texts that name no move.
        {kStart, "", "nothing"},
        {kStart, "e2", "throws Error in FindPosFrom()"},
        {kStart, "\xff\xfe\x01\x80\x7f", "throws Unknown figure letter: \xff"},
        {kStart, "Ng1-h9", "nothing"},
        {kStart, "Bf1-c4", "nothing"},
        {kStart, "e2-e5", "throws Invalid move in MakeMove() : e2-e5"},
    };
    for (const Case& c : cases) EXPECT_EQ(Play(c.fen, c.move), c.expected) << c.fen << " / " << c.move;
}

TEST(MoveEntry, EnPassantByTwoLetterCapture)
{
    auto position = Position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 9);
    TChessboard* next = MakeMove(position->Root(), "ed", nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Placement(*next), "4k3/8/3P4/8/8/8/8/4K3");
    // The record for the redo list keeps the four bytes of the last move, the en-passant flag included.
    const TRedoMove redo = GetLastMoveString(*next);
    EXPECT_EQ(MoveToU32(redo.Move), MoveToU32(next->LastMove));
    EXPECT_EQ(redo.Move.SortKey, 1);
    EXPECT_EQ(redo.Text, "e5:d6");
}

TEST(MoveEntry, NoMoveWhenTheStipulationIsUsedUp)
{
    auto position = Position(kStart, 1);
    TChessboard* first = MakeMove(position->Root(), "e4", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->PliesLeft, 0);
    EXPECT_EQ(MakeMove(*first, "e5", nullptr), nullptr);
}

TEST(MoveEntry, MoveListPlaysWholeOrLeavesNothingMade)
{
    RedoMoveLists.clear();
    SetCurrentRedoProblemQuery([] { return (int32_t)7; });
    auto position = Position(kStart, 9);
    TChessboard& root = position->Root();
    TChessboard* last = MakeMovesFromText(root, "1. e4 e5 2. Nf3");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Placement(*last), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
    EXPECT_EQ(MakeMovesFromText(root, "   "), &root) << "blanks only give the board itself";
    // A solution's long moves with their check and mate marks, as the program copies them, paste back.
    last = MakeMovesFromText(root, "1. e2-e4 f7-f6 2. d2-d4 g7-g5 3. Qd1-h5#");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Placement(*last), "rnbqkbnr/ppppp2p/5p2/6pQ/3PP3/8/PPP2PPP/RNB1KBNR");

    // A move that cannot be read, a token of 15 characters, a move number at the very end (followed by no
    // move): the list fails.
    for (const char* text : {"1. e4 e5 2. Nf9", "1... e5", "1. e4 e5 2. Ng1-f3---------", "1. e4 e5 2.", "1. e4 e5 2.  "}) {
        RedoMoveLists[7] = {TRedoMove{TMove{12, 28, 0, 0}, "e2-e4"}};
        EXPECT_EQ(MakeMovesFromText(root, text), nullptr) << text;
        ASSERT_EQ(RedoMoveLists[7].size(), 1u) << text << ": the redo list is put back";
    }
    // An illegal move passes its message on as it is: the redo list is as the moves before it left it (the
    // paste puts it back), here without the replayed e2-e4.
    RedoMoveLists[7] = {TRedoMove{TMove{12, 28, 0, 0}, "e2-e4"}};
    EXPECT_THROW(MakeMovesFromText(root, "1. e4 e5 2. Ke1-e3"), std::string);
    EXPECT_TRUE(RedoMoveLists[7].empty());
    SetCurrentRedoProblemQuery(nullptr);
    RedoMoveLists.clear();
}

TEST(MoveEntry, MateKinds)
{
    struct Case {
        const char* fen;
        int plain, classified;
    };
    const Case cases[] = {
        {"7k/5K2/8/8/8/8/8/7R b - - 0 1", 1, 3},           // every White figure guards the king's field once
        {"7k/5K2/8/8/8/8/P7/7R b - - 0 1", 1, 2},          // pure, but the pawn takes no part
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 1, 1},          // h7 guarded by queen and king
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, 0},          // stalemate is no mate
        {"6rk/6pp/8/8/8/8/8/K6R b - - 0 1", 0, 0},         // no check
        {"R5k1/5ppp/8/8/8/8/8/K7 b - - 0 1", 1, 2},        // back rank: pure, the White king takes no part
        {"R6k/8/5NK1/8/8/8/8/8 b - - 0 1", 1, 1},          // g8 guarded twice
        {"4k3/8/8/8/8/8/5PPP/3r2K1 w - - 0 1", 1, 1},      // White mated
        {"4k3/8/8/8/8/8/5PP1/3r2K1 w - - 0 1", 0, 0},      // White escapes to h2
        // The rook on the h-file holds the pawn that would take the knight: on h6 the pawn cannot move at all,
        // from h1 it could still step down the file, and the rook takes no part.
        {"7k/5K1p/6NR/8/8/8/8/8 b - - 0 1", 1, 3},
        {"7k/5K1p/6N1/8/8/8/8/7R b - - 0 1", 1, 2},
        // With the king lifted the queen on h2 pins the queen on h6 to its king: that queen guards h5 and h3
        // along the pin's file and g5 off it, and still counts as one figure. The White king takes no part, so
        // the mate is pure, not ideal.
        {"7K/8/3B3Q/8/2Q4k/8/7q/8 b - - 0 1", 1, 2},
    };
    for (const Case& c : cases) {
        auto position = Position(c.fen, 2);
        EXPECT_EQ(GetMateKind(position->Root(), false), c.plain) << c.fen;
        EXPECT_EQ(GetMateKind(position->Root(), true), c.classified) << c.fen;
    }
}

// A pin of the mate's figures: the only figure between a White slider and the Black king, Black, and unable to
// move along the line.
TEST(MoveEntry, BlackFiguresPinnedAgainstTheKing)
{
    struct Case {
        const char* fen;
        const char* slider;
        const char* pinned;  // "" for none
    };
    const Case cases[] = {
        {"7k/7n/8/8/8/8/8/K6R b - - 0 1", "h1", "h7"},    // a knight moves along no line
        {"7k/7r/8/8/8/8/8/K6R b - - 0 1", "h1", ""},      // a rook moves along the file
        {"7k/7b/8/8/8/8/8/K6R b - - 0 1", "h1", "h7"},    // a bishop does not
        {"7k/7p/8/8/8/8/8/K6R b - - 0 1", "h1", ""},      // a pawn steps down the file
        {"7k/7p/7R/8/8/8/8/K7 b - - 0 1", "h6", "h7"},    // ... not with the rook right below it
        {"7k/6p1/5B2/8/8/8/8/K7 b - - 0 1", "f6", ""},    // a pawn takes the bishop next to it
        {"7k/6p1/8/4B3/8/8/8/K7 b - - 0 1", "e5", "g7"},  // ... not one further off
        {"8/R2p3k/8/8/8/8/8/K7 b - - 0 1", "a7", "d7"},   // a pawn never moves along a rank
        {"7k/7n/7n/8/8/8/8/K6R b - - 0 1", "h1", ""},     // two figures between
        {"7k/7N/8/8/8/8/8/K6R b - - 0 1", "h1", ""},      // a White figure between
        {"7k/7n/8/8/8/8/8/K6B b - - 0 1", "h1", ""},      // a bishop does not pin along a file
        {"7k/8/8/8/8/8/8/K6R b - - 0 1", "h1", ""},       // nothing between
    };
    for (const Case& c : cases) {
        auto position = Position(c.fen, 2);
        const int slider = (c.slider[0] - 'a') + 8 * (c.slider[1] - '1');
        const int pinned = *c.pinned ? (c.pinned[0] - 'a') + 8 * (c.pinned[1] - '1') : 0;
        EXPECT_EQ(FindBlackFigurePinnedBy(position->Root(), slider), pinned) << c.fen;
    }
}

// The check of the side to move, the mark a made move gets ("+", "++").
TEST(MoveEntry, CheckKinds)
{
    const std::pair<const char*, int> cases[] = {
        {"6rk/6pp/8/8/8/8/8/K6R b - - 0 1", 0},
        {"7k/8/8/8/8/8/8/K6R b - - 0 1", 1},
        {"7k/8/6N1/8/8/8/8/K6R b - - 0 1", 2},   // rook and knight
        {"4k3/8/8/8/8/8/8/3rK3 w - - 0 1", 1},   // White in check
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    };
    for (const auto& [fen, kind] : cases) EXPECT_EQ(GetCheckKind(Position(fen, 2)->Root()), kind) << fen;
}

TEST(MoveEntry, ShortNotationOfTheLastMove)
{
    struct Case {
        const char* fen;
        const char* move;
        const char* expected;
    };
    const Case cases[] = {
        {"7k/8/8/8/8/8/3N4/K5N1 w - - 0 1", "Ng1-f3", "Ngf3"},
        {"7k/8/8/8/8/8/3N4/K3N1N1 w - - 0 1", "Ng1-f3", "Ng1-f3"},
        {"7k/6r1/8/8/8/5p2/3N4/KQ4N1 w - - 0 1", "Ng1:f3", "Ng:f3"},
        {"7k/8/8/3p4/4P3/8/8/K7 w - - 0 1", "e4:d5", "ed5"},
        {"7k/8/8/3p4/2P1P3/8/8/K7 w - - 0 1", "e4:d5", "e:d5"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7-e8Q", "e8Q"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "0-0", "0-0"},
        {"4k3/8/8/8/8/8/8/R6K w - - 0 1", "Ra1-a8", "Ra8"},
        // Before the move the queen on e3 shields the one on e2 from the rook, which could reach f2 as well:
        // the rank tells them apart, though the queen left on e2 is pinned once e3 is empty.
        {"4r2k/8/8/8/8/4Q3/4Q3/4K3 w - - 0 1", "Qe3-f2", "Q3f2"},
        // A queen pinned before the move could not have made it.
        {"4r2k/8/8/8/8/8/4Q3/4KQ2 w - - 0 1", "Qf1-f2", "Qf2"},
    };
    for (const Case& c : cases) {
        auto position = Position(c.fen, 9);
        TChessboard* next = nullptr;
        try {
            next = MakeMove(position->Root(), c.move, nullptr);
        } catch (const std::string& error) {
            ADD_FAILURE() << c.fen << ": " << error;
        }
        ASSERT_NE(next, nullptr) << c.fen;
        EXPECT_EQ(GetLastMoveShortNotation(*next), c.expected) << c.fen;
        const TRedoMove redo = GetLastMoveString(*next);
        EXPECT_EQ(redo.Move.From, next->LastMove.From);
        EXPECT_EQ(GetLastMoveShortNotation(position->Root()), "") << "a board without a parent";
    }
}

TEST(MoveEntry, TokensAndMaterial)
{
    const std::string text = "  e2-e4   e7-e5";
    size_t cursor = std::string::npos;
    EXPECT_EQ(GetNextToken(text, cursor), "e2-e4");
    EXPECT_EQ(GetNextToken(text, cursor), "e7-e5");
    EXPECT_EQ(GetNextToken(text, cursor), "");
    auto position = Position(kStart, 9);
    EXPECT_EQ(GetMaterialText(position->Root()), "QRRBBNNPPPPPPPPqrrbbnnpppppppp");
}

TEST(MoveEntry, RedoListFollowsTheMovesMade)
{
    RedoMoveLists.clear();
    const TMove e4{12, 28, 0, 0}, d4{11, 27, 0, 0}, e5{52, 36, 0, 0};
    RedoMoveLists[3] = {TRedoMove{e5, "e7-e5"}, TRedoMove{e4, "e2-e4"}};
    UpdateRedoMovesAfterMove(MoveToU32(e4), 3);
    ASSERT_EQ(RedoMoveLists[3].size(), 1u) << "the same move consumes its entry";
    UpdateRedoMovesAfterMove(MoveToU32(d4), 3);
    EXPECT_TRUE(RedoMoveLists[3].empty()) << "another move forgets the list";
    UpdateRedoMovesAfterMove(MoveToU32(d4), 3);  // an empty list stays empty
    EXPECT_TRUE(RedoMoveLists[3].empty());
    RedoMoveLists.clear();
}

TEST(MoveEntry, VariantMovePlausibility)
{
    auto position = Position("4k3/4r3/8/8/8/8/8/4RK2 b - - 0 1", 9);
    struct Case {
        TMove move;
        const char* text;
        bool plausible;
    };
    const Case cases[] = {
        {TMove{52, 48, 0, 0}, "Re7-a7", false},  // pinned, leaves the line
        {TMove{52, 44, 0, 0}, "Re7-e6", true},   // pinned, stays on the line
        {TMove{60, 59, 0, 0}, "Ke8-d8", true},
        {TMove{52, 12, 0, 0}, "Re7-e2", true},
        {TMove{52, 4, 0, 0}, "Re7-e1", true},
        {TMove{60, 61, 0, 0}, "Be8-f8", false},  // the figure is no bishop
        {TMove{70, 1, 0, 0}, "Re7-e6", false},
    };
    for (const Case& c : cases) {
        TVariantMove vm;
        vm.Move = c.move;
        vm.Text = c.text;
        EXPECT_EQ(IsVariantMovePlausible(position->Root(), vm), c.plausible) << c.text;
    }
}

}  // namespace

#include "app/model/CopyTexts.h"

namespace {

// Plays a list of long move texts from the FEN and returns the texts of the copy commands.
struct TLine {
    std::unique_ptr<TBenchPosition> Position;
    TChessboard* Last;
    TLine(const char* fen, std::initializer_list<const char*> moves, int plies = 19)
        : Position(::Position(fen, plies)), Last(&Position->Root())
    {
        for (const char* move : moves) {
            Last = MakeMove(*Last, move, nullptr);
            EXPECT_NE(Last, nullptr) << move;
            if (!Last) break;
        }
    }
};

TEST(CopyTexts, MovesWithNumbersChecksAndMate)
{
    TLine none(kStart, {});
    EXPECT_EQ(BuildMovesText(*none.Last, false), "");
    TLine mate(kStart, {"f2-f3", "e7-e5", "g2-g4", "Qd8-h4"});
    EXPECT_EQ(BuildMovesText(*mate.Last, false), "1. f2-f3 e7-e5 2. g2-g4 Qd8-h4x ");
    EXPECT_EQ(BuildMovesText(*mate.Last, true), "1. f3 e5 2. g4 Qh4x ");
    TLine check(kStart, {"e2-e4", "f7-f6", "Qd1-h5"});
    EXPECT_EQ(BuildMovesText(*check.Last, true), "1. e4 f6 2. Qh5+ ");
}

TEST(CopyTexts, PositionReadAloneDiffersFromTheGame)
{
    TLine enPassant("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e2-e4"});
    EXPECT_TRUE(IsPositionAmbiguousAlone(*enPassant.Last)) << "the Black pawn on d4 could take en passant";
    TLine plain("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", {"e2-e4"});
    EXPECT_FALSE(IsPositionAmbiguousAlone(*plain.Last));
    TLine kingWalk("4k3/p7/8/8/8/8/8/R3K2R w KQ - 0 1", {"Ke1-e2", "a7-a6", "Ke2-e1", "a6-a5"});
    EXPECT_TRUE(IsPositionAmbiguousAlone(*kingWalk.Last)) << "the board alone would allow castling";
    TLine quiet("4k3/p7/8/8/8/8/8/R3K2R w KQ - 0 1", {"Ra1-b1", "a7-a6"});
    EXPECT_FALSE(IsPositionAmbiguousAlone(*quiet.Last)) << "h1 keeps its right in both readings";
}

}  // namespace

// A made move carries its check, its mate at the end of the line and its stalemate; the same move still to
// replay shows its move text alone.
TEST(MoveEntry, OnlyMadeMovesCarryCheckMateAndStalemateMarks)
{
    struct Case {
        const char* fen;
        const char* move;
        bool bLast;
        const char* expected;
    };
    const Case cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "Rh1-h8", true, "Rh1-h8x"},
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "Rh1-h8", false, "Rh1-h8+"},  // a mate before the line's end
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "Rh1-h8", true, "Rh1-h8+"},
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "Rh1-h2", true, "Rh1-h2"},
        {"k7/8/8/8/8/8/8/KQ6 w - - 0 1", "Qb1-b6", true, "Qb1-b6="},
        {"k7/8/8/8/8/8/8/KQ6 w - - 0 1", "Qb1-b6", false, "Qb1-b6"},  // a stalemate before the line's end
        {"4k3/8/8/8/8/8/3R4/4KB2 w - - 0 1", "Bf1-b5", true, "Bf1-b5+"},
        {"4k3/8/4N3/8/8/8/4R3/4K3 w - - 0 1", "Ne6-c7", true, "Ne6-c7++"},
    };
    for (const Case& c : cases) {
        auto position = Position(c.fen, 9);
        TChessboard* next = nullptr;
        try {
            next = MakeMove(position->Root(), c.move, nullptr);
        } catch (const std::string& error) {
            ADD_FAILURE() << c.fen << ": " << error;
        }
        ASSERT_NE(next, nullptr) << c.fen << " " << c.move;
        EXPECT_EQ(MadeMoveCellText(*next, c.bLast, false), c.expected) << c.fen << " " << c.move;
        const TRedoMove redo = GetLastMoveString(*next);
        EXPECT_EQ(RedoMoveCellText(redo), std::string(c.move)) << "to replay: " << c.fen << " " << c.move;
    }
}
