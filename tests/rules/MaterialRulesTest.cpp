// Thin material: the White captures the search's move maker refuses because White could no longer
// mate, the Black moves it answers with -1 for the same reason, and the near misses where mate
// stays possible. A wrong verdict here hides real keys from the solver, so the cases that must
// stay open get as much attention as the cases that must close. Every move in the tables is legal;
// the user-interface makers, which keep none of these refusals, confirm it.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "core/SpecialHeuristicNames.h"
#include "tests/rules/RulesTestSupport.h"

namespace {

// "e5g6", "a7a8q": squares and an optional promotion letter.
TMove ParseMove(const char* text)
{
    TMove move{Sq(text), Sq(text + 2), 0, 0};
    switch (text[4]) {
    case 'q': move.Promotion = FT_QUEEN; break;
    case 'r': move.Promotion = FT_ROOK; break;
    case 'b': move.Promotion = FT_BISHOP; break;
    case 'n': move.Promotion = FT_KNIGHT; break;
    default: break;
    }
    return move;
}

// A line of play from a FEN, each move made with the search's makers on the ply-stack slot of
// the board before it, as the search does.
class TLine {
public:
    TLine(const char* fen, int plies)
    {
        std::string error;
        Ready = Position.SetUp(fen, plies, error);
        EXPECT_TRUE(Ready) << fen << ": " << error;
        Last = &Position.Root();
    }

    TChessboard& Root() { return Position.Root(); }
    TChessboard& Board() { return *Last; }
    bool Ready = false;

    // The move made with the user-interface maker on a copy: the plain chess result, with the
    // flags those makers keep.
    TChessboard PlayedAsChess(const char* text)
    {
        TChessboard copy = *Last;
        copy.Parent = Last;
        TMove move = ParseMove(text);
        const bool made = Last->IsWhiteToMove() ? copy.MakeWhiteMoveForGUI(&move) : copy.MakeBlackMoveForGUIVariant(&move) == 1;
        EXPECT_TRUE(made) << text << " is not legal in " << FieldsText(*Last);
        return copy;
    }

    // White's move with the search's maker; on success the line goes on from the child.
    bool White(const char* text)
    {
        TChessboard* child = NextSlot();
        TMove move = ParseMove(text);
        if (!child->MakeWhiteMove(&move)) return false;
        Last = child;
        return true;
    }

    // Black's move with the search's maker; on 1 the line goes on from the child.
    int Black(const char* text)
    {
        TChessboard* child = NextSlot();
        TMove move = ParseMove(text);
        const int result = child->MakeBlackMove(&move, false);
        if (result == 1) Last = child;
        return result;
    }

private:
    TChessboard* NextSlot()
    {
        TChessboard* child = Last->PlyStack->ChildSlot(Last->PliesLeft);
        *child = *Last;
        child->Parent = Last;
        return child;
    }

    TBenchPosition Position;
    TChessboard* Last = nullptr;
};

// Exhaustive play (independent of the material rules): White, to move, mates within `moves` moves.
bool HasMateByPlay(TChessboard& board, int moves) { return HasMateWithinByPlay(board, moves); }

// A table row shows as its position and move.
template <typename TCase>
void PrintCase(const TCase& c, std::ostream* os)
{
    *os << '"' << c.Fen << "\" " << c.Move;
}

// A table row's name as a test name: letters and digits kept, everything else an underscore.
template <typename TCase>
std::string CaseName(const testing::TestParamInfo<TCase>& info)
{
    std::string name;
    for (const char* p = info.param.Name; *p; ++p) name += std::isalnum((unsigned char)*p) ? *p : '_';
    return name;
}

// ---------------------------------------------------------------------------------------------
// White captures: the last black man, and the knights-only endings.

struct TWhiteCaptureCase {
    const char* Name;
    const char* Fen;
    int Plies;
    const char* Move;
    bool Kept;       // the search's maker makes the move
    bool BareKing;   // NodeFlags: Black has only the king left
};
void PrintTo(const TWhiteCaptureCase& c, std::ostream* os) { PrintCase(c, os); }

const TWhiteCaptureCase WhiteCaptureCases[] = {
    // The last black man taken: bishops of one colour (or nothing) cannot mate a bare king.
    {"one bishop takes the last man", "6k1/8/8/8/8/2p5/1B6/K7 w - -", 5, "b2c3", false, true},
    {"two dark bishops take the last man", "6k1/8/8/8/8/2p5/1B6/K1B5 w - -", 5, "b2c3", false, true},
    {"the bare white king takes the last man", "6k1/8/8/8/8/8/1p6/K7 w - -", 5, "a1b2", false, true},
    {"bishops of both colours", "6k1/8/8/8/8/2p5/1B6/K2B4 w - -", 5, "b2c3", true, true},
    {"three bishops, the first two in square order dark", "6k1/8/8/8/4B3/2p5/1B6/K1B5 w - -", 5, "b2c3", true, true},
    {"a bishop and a pawn", "6k1/8/8/8/8/2p5/1B1P4/K7 w - -", 5, "b2c3", true, true},
    {"a capture that leaves Black a man", "6k1/7p/8/8/8/2p5/1B6/K7 w - -", 5, "b2c3", true, false},
    // Knights alone against the bare king: only a capture that mates is kept.
    {"two knights, the capture mates", "7k/5K2/5Nn1/4N3/8/8/8/8 w - -", 5, "e5g6", true, true},
    {"two knights, the capture checks without mate", "7k/8/5Nn1/4N3/8/8/2K5/8 w - -", 5, "e5g6", false, true},
    {"one knight", "7k/5K2/6n1/4N3/8/8/8/8 w - -", 5, "e5g6", false, true},
    {"one knight with a single ply left", "7k/5K2/6n1/4N3/8/8/8/8 w - -", 1, "e5g6", true, true},
    // Knights against black queens and rooks: a quiet capture is refused, a mating one kept.
    {"two knights take a rook, leaving a queen", "7k/8/8/8/3r4/8/2N5/K3N2q w - -", 5, "c2d4", false, false},
    {"two knights against a queen, the capture mates", "7k/5K2/5Nn1/4N3/8/8/8/q7 w - -", 5, "e5g6", true, false},
    {"two knights against a queen, check in the corner", "7k/8/5Nn1/4N3/8/8/2K5/q7 w - -", 5, "e5g6", true, false},
    {"a black bishop among Black's figures", "7k/8/8/8/3r4/8/2N5/K3N1bq w - -", 5, "c2d4", true, false},
    {"a black pawn on the board", "7k/p7/8/8/3r4/8/2N5/K3N2q w - -", 5, "c2d4", true, false},
};

class WhiteCaptureMaterial : public testing::TestWithParam<TWhiteCaptureCase> {};

TEST_P(WhiteCaptureMaterial, RefusesOnlyCapturesThatLeaveNoMate)
{
    const TWhiteCaptureCase& c = GetParam();
    TLine line(c.Fen, c.Plies);
    ASSERT_TRUE(line.Ready);
    const TChessboard asChess = line.PlayedAsChess(c.Move);
    EXPECT_EQ((asChess.NodeFlags & NF_BLACK_KING_ALONE) != 0, c.BareKing);
    ASSERT_EQ(line.White(c.Move), c.Kept);
    if (c.Kept) {
        EXPECT_EQ((line.Board().NodeFlags & NF_BLACK_KING_ALONE) != 0, c.BareKing);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WhiteCaptureMaterial, testing::ValuesIn(WhiteCaptureCases),
                         CaseName<TWhiteCaptureCase>);

TEST(WhiteCaptureMaterial, TheCheckedMakerRefusesTooButTheUserInterfaceMakersDoNot)
{
    TLine line("6k1/8/8/8/8/2p5/1B6/K7 w - -", 5);
    ASSERT_TRUE(line.Ready);
    for (bool (TChessboard::*maker)(TMove*) : {&TChessboard::MakeWhiteMove, &TChessboard::MakeWhiteMoveChecked,
                                               &TChessboard::MakeWhiteMoveForGUI, &TChessboard::MakeWhiteMoveCheckedForGUI}) {
        TChessboard child = line.Board();
        child.Parent = &line.Board();
        TMove move = ParseMove("b2c3");
        const bool search = maker == &TChessboard::MakeWhiteMove || maker == &TChessboard::MakeWhiteMoveChecked;
        EXPECT_EQ((child.*maker)(&move), !search);
    }
    // The knights-only rule belongs to the search alone.
    TLine knight("7k/5K2/6n1/4N3/8/8/8/8 w - -", 5);
    ASSERT_TRUE(knight.Ready);
    TChessboard child = knight.Board();
    child.Parent = &knight.Board();
    TMove move = ParseMove("e5g6");
    EXPECT_TRUE(child.MakeWhiteMoveForGUI(&move));
}

// ---------------------------------------------------------------------------------------------
// The wrong-bishop mark of White's captures and promotions.

struct TWrongBishopMarkCase {
    const char* Name;
    const char* Fen;
    const char* Move;
    bool MarkedBefore;   // the line already carries the mark
    bool MarkedAfter;
};
void PrintTo(const TWrongBishopMarkCase& c, std::ostream* os) { PrintCase(c, os); }

const TWrongBishopMarkCase WrongBishopMarkCases[] = {
    {"bxa6, dark bishop, pawns only on the a-file", "7k/8/p7/1P6/8/8/P7/2B1K3 w - -", "b5a6", false, true},
    {"bxa6 with a light bishop", "7k/8/p7/1P6/8/8/P7/3BK3 w - -", "b5a6", false, false},
    {"bxa6 with a c-pawn left", "7k/8/p7/1P6/8/8/P1P5/2B1K3 w - -", "b5a6", false, false},
    {"bxa6 with a knight beside the bishop", "7k/8/p7/1P6/8/8/P7/2B1K2N w - -", "b5a6", false, false},
    {"the bishop captures, a-pawns", "7k/8/7p/8/8/8/P7/2B1K3 w - -", "c1h6", false, true},
    {"the bishop captures, h-pawns and the right bishop", "7k/8/7p/8/8/8/7P/2B1K3 w - -", "c1h6", false, false},
    {"a marked line, a pawn capture off the edge file", "7k/8/1p6/P7/8/8/8/2B1K3 w - -", "a5b6", true, false},
    {"a marked line, a pawn capture onto the edge file", "7k/8/p7/1P6/8/8/P7/2B1K3 w - -", "b5a6", true, true},
    // After a promotion the mark stays only with exactly one bishop and a pawn.
    {"a marked line, a8=Q with a2 left", "8/P7/8/8/8/8/P7/2B1K2k w - -", "a7a8q", true, true},
    {"a marked line, a8=Q with no pawn left", "8/P7/8/8/8/8/8/2B1K2k w - -", "a7a8q", true, false},
    {"a marked line, a8=B", "8/P7/8/8/8/8/P7/2B1K2k w - -", "a7a8b", true, false},
};

class WrongBishopMark : public testing::TestWithParam<TWrongBishopMarkCase> {};

TEST_P(WrongBishopMark, FollowsWhitesMaterial)
{
    const TWrongBishopMarkCase& c = GetParam();
    TLine line(c.Fen, 9);
    ASSERT_TRUE(line.Ready);
    if (c.MarkedBefore) line.Root().PositionFlags |= PF_WRONG_BISHOP_ENDING;
    line.PlayedAsChess(c.Move);
    ASSERT_TRUE(line.White(c.Move));
    EXPECT_EQ((line.Board().PositionFlags & PF_WRONG_BISHOP_ENDING) != 0, c.MarkedAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, WrongBishopMark, testing::ValuesIn(WrongBishopMarkCases),
                         CaseName<TWrongBishopMarkCase>);

// ---------------------------------------------------------------------------------------------
// Black moves: -1 where White can no longer force mate, 1 (with the ending noticed) elsewhere.

struct TBlackMoveCase {
    const char* Name;
    const char* Fen;
    int Plies;
    const char* Move;
    int Result;
    u16 Endings;      // PositionFlags light-material and wrong-bishop bits after a result of 1
    int ProofMoves;   // > 0: the verdict must agree with exhaustive play to that many White moves
};
void PrintTo(const TBlackMoveCase& c, std::ostream* os) { PrintCase(c, os); }

constexpr u16 Light = PF_LIGHT_MATERIAL_ENDING;
constexpr u16 Wrong = PF_WRONG_BISHOP_ENDING;

const TBlackMoveCase BlackMoveCases[] = {
    // Two knights.
    {"2N: the king takes the last pawn, off the edge", "8/8/8/8/3kP3/8/8/KN5N b - -", 8, "d4e4", -1, 0, 0},
    {"2N: the king takes the last pawn, on the edge", "8/8/8/8/6kP/8/8/KN5N b - -", 8, "g4h4", 1, Light, 0},
    {"2N and a white pawn: nothing judged", "8/8/8/8/3kB3/8/P7/KN5N b - -", 8, "d4e4", 1, 0, 0},
    {"2N against a black pawn: never -1", "8/8/8/p7/3kP3/8/8/KN5N b - -", 8, "d4e4", 1, Light, 0},
    {"2N against a queen, mate in one", "7k/5K2/5N2/4N3/q7/P7/8/8 b - -", 8, "a4a3", 1, Light, 1},
    {"2N against a queen, no mate in one", "7k/8/5N2/4NK2/q7/P7/8/8 b - -", 8, "a4a3", -1, 0, 1},
    {"2N against a queen, the king off the edge", "8/8/4k3/8/q7/P7/6K1/1N5N b - -", 8, "a4a3", -1, 0, 0},
    {"2N against a rook, mate in one", "7k/5K2/5N2/4N3/r7/P7/8/8 b - -", 8, "a4a3", 1, Light, 1},
    {"2N against a rook, mate in two (probe on a copy)", "8/r7/P3N3/8/8/2N5/8/k1K5 b - -", 8, "a7a6", 1, Light, 2},
    {"2N against a rook, mate in two (probe on the board)", "8/r7/P3N3/8/8/2N5/8/k1K5 b - -", 4, "a7a6", 1, Light, 2},
    {"2N against a rook, no mate in two", "7k/8/5N2/4NK2/r7/P7/8/8 b - -", 8, "a4a3", -1, 0, 2},
    {"2N against a bishop", "8/8/4k3/8/1b6/P7/8/KN5N b - -", 8, "b4a3", 1, Light, 0},
    // King and pawns only.
    {"the bare white king", "8/8/8/8/3kP3/8/8/K7 b - -", 8, "d4e4", -1, 0, 0},
    {"the bare white king, two plies left", "8/8/8/8/3kP3/8/8/K7 b - -", 2, "d4e4", 1, 0, 0},
    {"a white pawn left to promote", "8/8/8/8/3kP3/8/P7/K7 b - -", 8, "d4e4", 1, 0, 0},
    {"a quiet move changes nothing and is not judged", "8/8/8/p7/3k4/8/8/K7 b - -", 8, "a5a4", 1, 0, 0},
    // One bishop.
    {"B: no black man next to the king", "8/8/8/1n2k3/8/2P4B/8/K7 b - -", 8, "b5c3", -1, 0, 0},
    {"B: one black man next to the king", "8/8/4p3/1n2k3/8/2P4B/8/K7 b - -", 8, "b5c3", -1, 0, 0},
    {"B: two black men next to the king", "8/8/3pp3/1n2k3/8/2P4B/8/K7 b - -", 8, "b5c3", 1, Light, 0},
    {"B: the king on g8 with one man", "6k1/7p/8/1n6/8/2P4B/8/K7 b - -", 8, "b5c3", 1, Light, 0},
    {"B: the king on b8 with one man", "1k6/p7/8/1n6/8/2P4B/8/K7 b - -", 8, "b5c3", 1, Light, 0},
    {"B: the king in the corner with one man", "7k/7p/8/1n6/8/2P4B/8/K7 b - -", 8, "b5c3", 1, Light, 0},
    {"B: the king on g1 with one man", "8/8/8/1n6/8/2P4B/7p/K5k1 b - -", 8, "b5c3", -1, 0, 0},
    {"B: the king in the corner alone", "k7/8/8/1n6/8/2P4B/8/K7 b - -", 8, "b5c3", -1, 0, 0},
    {"B and a white pawn: nothing judged", "8/8/8/1n2k3/8/2P4B/4P3/K7 b - -", 8, "b5c3", 1, 0, 0},
    // One knight.
    {"N against one knight", "8/8/8/1n2k3/8/2P5/8/K6N b - -", 8, "b5c3", -1, 0, 0},
    {"N against a rook pawn on the king's edge file", "8/8/8/8/Pk6/p7/8/4K2N b - -", 8, "b4a4", 1, Light, 0},
    {"N against a pawn on another file", "8/8/8/8/Pk6/1p6/8/4K2N b - -", 8, "b4a4", -1, 0, 0},
    {"N against a bishop walling in its king: Nb6#", "kB6/2b5/K7/3N4/8/8/8/8 b - -", 8, "c7b8", 1, Light, 1},
    {"N against a rook walling in its king: Nf7#", "6Bk/8/7K/4N3/8/8/8/6r1 b - -", 8, "g1g8", 1, Light, 1},
    {"N against a bishop, no mate in one", "kB6/2b5/8/3N4/K7/8/8/8 b - -", 8, "c7b8", -1, 0, 1},
    {"N: the king in the corner, two men away", "7k/8/8/bn6/8/2P5/8/K6N b - -", 8, "b5c3", 1, Light, 0},
    {"N: the king in the middle, two men away", "8/8/8/bn2k3/8/2P5/8/K6N b - -", 8, "b5c3", -1, 0, 0},
    {"N: the king on the edge, one man beside, kings close", "3rk3/8/4K3/1n6/8/2P5/8/7N b - -", 8, "b5c3", 1, Light, 0},
    {"N: the king on the edge, one man beside, kings three apart", "3rk3/8/8/1n5K/8/2P5/8/7N b - -", 8, "b5c3", -1, 0, 0},
    // Two minor figures that mate the bare king.
    {"B+N against the bare king", "8/8/8/8/3kP3/7B/8/K6N b - -", 8, "d4e4", 1, 0, 0},
    {"B+B of both colours against the bare king", "8/8/8/8/3kP3/7B/8/K1B5 b - -", 8, "d4e4", 1, 0, 0},
    // Wrong bishop with rook pawns.
    {"a-pawns, dark bishop, the king takes into the corner", "N7/1k6/8/8/P7/8/P7/2B1K3 b - -", 8, "b7a8", -1, 0, 0},
    {"a-pawns, light bishop", "N7/1k6/8/8/P7/8/P7/3BK3 b - -", 8, "b7a8", 1, 0, 0},
    {"a-pawns, dark bishop, the king two files away", "8/1kN5/8/8/P7/8/P7/2B1K3 b - -", 8, "b7c7", 1, Wrong, 0},
    {"a-pawns, dark bishop, a black man beside the king", "Nb6/1k6/8/8/P7/8/P7/2B1K3 b - -", 8, "b7a8", 1, Wrong, 0},
    {"a-pawns, dark bishop, a white pawn can capture", "N7/1k6/8/1p6/P7/8/P7/2B1K3 b - -", 8, "b7a8", 1, Wrong, 0},
    {"h-pawns, dark bishop (the right one)", "7N/6k1/8/8/7P/8/7P/2B1K3 b - -", 8, "g7h8", 1, 0, 0},
    {"h-pawns, light bishop", "7N/6k1/8/8/7P/8/7P/3BK3 b - -", 8, "g7h8", -1, 0, 0},
    {"pawns on the a- and b-files", "N7/1k6/8/8/P7/8/1P6/2B1K3 b - -", 8, "b7a8", 1, 0, 0},
};

class BlackMoveDraws : public testing::TestWithParam<TBlackMoveCase> {};

TEST_P(BlackMoveDraws, AnswerMinusOneOnlyWhereWhiteCannotMate)
{
    const TBlackMoveCase& c = GetParam();
    TLine line(c.Fen, c.Plies);
    ASSERT_TRUE(line.Ready);
    TChessboard asChess = line.PlayedAsChess(c.Move);
    ASSERT_EQ(line.Black(c.Move), c.Result);
    if (c.Result == 1) {
        EXPECT_EQ(line.Board().PositionFlags & (Light | Wrong), c.Endings);
        // A probe on a copy leaves the board itself as the plain move made it.
        EXPECT_EQ(FieldsText(line.Board()), FieldsText(asChess));
        EXPECT_EQ(line.Board().PliesLeft, asChess.PliesLeft);
    }
    if (c.ProofMoves > 0) {
        // Played out on a copy with room below it in the ply stack (the parity, White to move, kept).
        TChessboard proof = asChess;
        proof.PliesLeft = (u16)(proof.PliesLeft + 8);
        EXPECT_EQ(HasMateByPlay(proof, c.ProofMoves), c.Result == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BlackMoveDraws, testing::ValuesIn(BlackMoveCases),
                         CaseName<TBlackMoveCase>);

TEST(BlackMoveDraws, TwoKnightsAgainstTheKingOnTheEdgeLastOneMoreBlackMove)
{
    TLine line("8/8/8/8/6kP/8/8/KN5N b - -", 10);
    ASSERT_TRUE(line.Ready);
    ASSERT_EQ(line.Black("g4h4"), 1);
    EXPECT_TRUE(line.Board().PositionFlags & PF_LIGHT_MATERIAL_ENDING);
    ASSERT_TRUE(line.White("b1c3"));
    line.PlayedAsChess("h4h5");
    EXPECT_EQ(line.Black("h4h5"), -1);
}

TEST(BlackMoveDraws, WhitesPromotionToAMinorFigureIsJudgedAfterBlacksQuietReply)
{
    {
        TLine line("8/1P6/8/7p/4k3/8/8/K7 w - -", 9);
        ASSERT_TRUE(line.Ready);
        ASSERT_TRUE(line.White("b7b8n"));
        line.PlayedAsChess("h5h4");
        EXPECT_EQ(line.Black("h5h4"), -1);
    }
    {
        TLine line("8/1P6/8/7p/4k3/8/8/K7 w - -", 9);
        ASSERT_TRUE(line.Ready);
        ASSERT_TRUE(line.White("b7b8q"));
        EXPECT_EQ(line.Black("h5h4"), 1);
    }
}

// A wrong-bishop line in which White gains a second figure by promotion is no longer drawn:
// king, bishop, knight and pawn against the bare king in the corner must stay open.
TEST(BlackMoveDraws, AWrongBishopLineEndsWhenWhitePromotesAPawnToAFigure)
{
    TLine line("3k4/P7/7n/8/8/P7/8/2B1K3 w - -", 11);
    ASSERT_TRUE(line.Ready);
    ASSERT_TRUE(line.White("c1h6"));
    EXPECT_TRUE(line.Board().PositionFlags & PF_WRONG_BISHOP_ENDING);
    ASSERT_EQ(line.Black("d8c7"), 1);
    ASSERT_TRUE(line.White("a7a8n"));
    EXPECT_TRUE(line.Board().PositionFlags & PF_WRONG_BISHOP_ENDING);
    line.PlayedAsChess("c7b8");
    ASSERT_EQ(line.Black("c7b8"), 1);
    EXPECT_FALSE(line.Board().PositionFlags & PF_WRONG_BISHOP_ENDING);
}

// Lines in which the light-material ending was noticed earlier (by a capture), so that every later
// Black move is judged: -1 only where exhaustive play finds no mate within two moves.
TEST(BlackMoveDraws, ANoticedTwoKnightsEndingKeepsShortMates)
{
    struct {
        const char* Fen;
        const char* Move;
        int Result;
    } cases[] = {
        {"2N5/kN6/8/8/1K6/8/8/8 b - -", "a7a6", 1},          // the bare king walks onto the edge into a mate
        {"8/8/8/7K/8/6k1/4N3/5N2 b - -", "g3h3", 1},         // ... and along the edge into one
        {"8/8/8/8/7k/8/8/KN5N b - -", "h4g5", -1},           // the bare king off the edge
        {"8/8/8/8/7k/8/8/KN5N b - -", "h4h5", -1},           // on the edge, no mate
        {"8/8/8/4N3/5N2/8/1K1k4/3q3q b - -", "h1e1", 1},     // two queens wall in their king off the edge: Nc4#
        {"8/8/8/5N2/8/8/2k1K3/r1rN4 b - -", "a1b1", 1},      // two rooks do the same: Nd4#
        {"8/8/8/4N3/5N2/8/1K1k4/3q3q b - -", "h1h2", -1},    // two queens, no mate
        {"8/8/4k3/8/q7/P7/6K1/1N5N b - -", "a4a3", -1},      // one queen, the king off the edge
    };
    for (const auto& c : cases) {
        TLine line(c.Fen, 8);
        ASSERT_TRUE(line.Ready);
        line.Root().PositionFlags |= PF_LIGHT_MATERIAL_ENDING;
        TChessboard asChess = line.PlayedAsChess(c.Move);
        EXPECT_EQ(line.Black(c.Move), c.Result) << c.Fen << " " << c.Move;
        TChessboard proof = asChess;
        proof.PliesLeft = (u16)(proof.PliesLeft + 8);
        EXPECT_EQ(HasMateByPlay(proof, 2), c.Result == 1) << c.Fen << " " << c.Move;
    }
}

// A board outside any search (no ply stack) has no room to play the mate probe: the probe proves
// nothing then, and the move is kept.
TEST(BlackMoveDraws, AnUnplayableMateProbeCutsNothing)
{
    TLine line("7k/8/5N2/4NK2/r7/P7/8/8 b - -", 8);
    ASSERT_TRUE(line.Ready);
    TChessboard child = line.Board();
    child.Parent = &line.Board();
    child.PlyStack = nullptr;
    TMove move = ParseMove("a4a3");
    EXPECT_EQ(child.MakeBlackMove(&move, false), 1);
    EXPECT_EQ(line.Black("a4a3"), -1);
}

TEST(BlackMoveDraws, TheUserInterfaceMakersKeepOnlyTheWrongBishopTest)
{
    // Light material: the search's maker answers -1, the user-interface makers make the move.
    TLine light("8/8/8/8/3kP3/8/8/KN5N b - -", 8);
    ASSERT_TRUE(light.Ready);
    for (auto maker : {&TChessboard::MakeBlackMoveForGUI, &TChessboard::MakeBlackMoveForGUIVariant}) {
        TChessboard child = light.Board();
        child.Parent = &light.Board();
        TMove move = ParseMove("d4e4");
        EXPECT_EQ((child.*maker)(&move, false), 1);
    }
    // Wrong bishop: the first user-interface maker answers -1 as well, the variant maker does not.
    TLine wrong("N7/1k6/8/8/P7/8/P7/2B1K3 b - -", 8);
    ASSERT_TRUE(wrong.Ready);
    TChessboard child = wrong.Board();
    child.Parent = &wrong.Board();
    TMove move = ParseMove("b7a8");
    EXPECT_EQ(child.MakeBlackMoveForGUI(&move), -1);
    child = wrong.Board();
    child.Parent = &wrong.Board();
    move = ParseMove("b7a8");
    EXPECT_EQ(child.MakeBlackMoveForGUIVariant(&move), 1);
}

// ---------------------------------------------------------------------------------------------
// Heuristic hooks of White's captures and promotions.

struct TEdgeRelaxCase {
    const char* Name;
    const char* Fen;
    int Plies;
    const char* Move;
    u8 Strict;
    u32 HeurAfter;
};
void PrintTo(const TEdgeRelaxCase& c, std::ostream* os) { PrintCase(c, os); }

constexpr u32 Edge = SH_KEEPKINGONTHEEDGE;
constexpr u32 NextEdge = SH_KEEPKINGWITHINEXTEDGE;

const TEdgeRelaxCase EdgeRelaxCases[] = {
    {"the queen takes the last officer", "7k/8/8/3n4/8/8/8/3QK3 w - -", 13, "d1d5", 0, NextEdge | SH_SAVEQUEENROOK},
    {"a rook beside the queen", "7k/8/8/3n4/8/8/8/R2QK3 w - -", 13, "d1d5", 0, NextEdge},
    {"nine plies left after the capture", "7k/8/8/3n4/8/8/8/3QK3 w - -", 9, "d1d5", 0, Edge},
    {"the strict form", "7k/8/8/3n4/8/8/8/3QK3 w - -", 13, "d1d5", 1, Edge},
    {"a black pawn on its second rank", "7k/8/8/3n4/8/8/1p6/3QK3 w - -", 13, "d1d5", 0, Edge},
    {"the queen en prise after the capture", "7k/8/4p3/3n4/8/8/8/3QK3 w - -", 13, "d1d5", 0, Edge},
    {"a pawn captured", "7k/8/8/3p4/8/8/8/3QK3 w - -", 13, "d1d5", 0, Edge},
    {"a black rook left", "7k/r7/8/3n4/8/8/8/3QK3 w - -", 13, "d1d5", 0, Edge},
};

class EdgeRelaxation : public testing::TestWithParam<TEdgeRelaxCase> {};

TEST_P(EdgeRelaxation, FollowsTheCaptureOfTheLastOfficer)
{
    const TEdgeRelaxCase& c = GetParam();
    TLine line(c.Fen, c.Plies);
    ASSERT_TRUE(line.Ready);
    TSearchStateData& d = line.Root().PlyStack->SearchState.Data;
    d.EdgeRelaxEnabled = d.EdgeRelaxStepOne = 1;
    d.EdgeRelaxStepTwo = 0;
    d.KeepKingOnTheEdgeStrict = c.Strict;
    line.Root().Heur = SH_KEEPKINGONTHEEDGE;
    ASSERT_TRUE(line.White(c.Move));
    EXPECT_EQ(line.Board().Heur, c.HeurAfter);
    EXPECT_EQ(line.Root().Heur, SH_KEEPKINGONTHEEDGE);
}

INSTANTIATE_TEST_SUITE_P(Table, EdgeRelaxation, testing::ValuesIn(EdgeRelaxCases),
                         CaseName<TEdgeRelaxCase>);

TEST(EdgeRelaxation, OnlyWhenSwitchedOn)
{
    TLine line("7k/8/8/3n4/8/8/8/3QK3 w - -", 13);
    ASSERT_TRUE(line.Ready);
    line.Root().Heur = SH_KEEPKINGONTHEEDGE;
    ASSERT_TRUE(line.White("d1d5"));
    EXPECT_EQ(line.Board().Heur, SH_KEEPKINGONTHEEDGE);
}

struct TQueenPromotionCase {
    const char* Name;
    const char* Fen;
    const char* Move;
    bool KeepAfterPromotion;
    bool Dropped;
};
void PrintTo(const TQueenPromotionCase& c, std::ostream* os) { PrintCase(c, os); }

const TQueenPromotionCase QueenPromotionCases[] = {
    {"a queen checking along the rank", "2k5/6P1/8/8/8/8/8/R3K3 w - -", "g7g8q", false, true},
    {"a rook checking along the rank", "2k5/6P1/8/8/8/8/8/R3K3 w - -", "g7g8r", false, false},
    {"a queen checking along a diagonal", "8/6P1/4k3/8/8/8/8/R3K3 w - -", "g7g8q", false, false},
    {"the queen is White's only officer", "2k5/6P1/8/8/8/8/8/4K3 w - -", "g7g8q", false, false},
    {"the queen can be taken", "2k5/6P1/8/8/8/8/b7/R3K3 w - -", "g7g8q", false, false},
    {"the edge kept after a queen promotion", "2k5/6P1/8/8/8/8/8/R3K3 w - -", "g7g8q", true, false},
};

class QueenPromotionEdge : public testing::TestWithParam<TQueenPromotionCase> {};

TEST_P(QueenPromotionEdge, DropsTheEdgeHeuristicsOnlyForASafeLineCheck)
{
    const TQueenPromotionCase& c = GetParam();
    TLine line(c.Fen, 9);
    ASSERT_TRUE(line.Ready);
    line.Root().PlyStack->SearchState.Data.KeepEdgeAfterQueenPromotion = c.KeepAfterPromotion;
    line.Root().Heur = SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK;
    ASSERT_TRUE(line.White(c.Move));
    EXPECT_EQ(line.Board().Heur, c.Dropped ? SH_SAVEQUEENROOK : (SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK));
}

INSTANTIATE_TEST_SUITE_P(Table, QueenPromotionEdge, testing::ValuesIn(QueenPromotionCases),
                         CaseName<TQueenPromotionCase>);

TEST(WatchedSquares, ACapturedGuardOfTheKeySquareDropsIt)
{
    struct {
        const char* Fen;
        bool KeyFieldKept;
    } cases[] = {
        {"7k/8/8/8/8/8/2r5/2R1K3 w - -", false},  // a rook taken next to the key square
        {"7k/8/8/8/8/8/2b5/2R1K3 w - -", true},   // a bishop: the key square stays
    };
    for (const auto& c : cases) {
        TLine line(c.Fen, 9);
        ASSERT_TRUE(line.Ready);
        TChessboard& root = line.Root();
        root.Heur = SH_DONTLETFIGUREUNBLOCK | SH_KEYFIELD;
        root.PlyStack->SearchState.Data.KeyField = (i8)Sq("d3");
        root.DontLetFigureUnblock[0] = 40;
        root.DontLetFigureUnblock[1] = Sq("c2");
        ASSERT_TRUE(line.White("c1c2"));
        EXPECT_EQ(line.Board().DontLetFigureUnblock[1], 255);
        EXPECT_EQ(line.Board().DontLetFigureUnblock[0], 40);
        EXPECT_EQ((line.Board().Heur & SH_KEYFIELD) != 0, c.KeyFieldKept) << c.Fen;
    }
}

} // namespace
