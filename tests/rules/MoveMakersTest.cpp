// The move makers: every derived field stays equal to a recomputation from the squares along
// random games, and the edge cases of castling, en passant, promotion and capture bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/rules/RulesTestSupport.h"

namespace {

// Squares of the white figures of one code, sorted, from a tracked pair.
std::vector<int> Tracked(const i8* pair, int count)
{
    std::vector<int> squares(pair, pair + std::min(count, 2));
    std::sort(squares.begin(), squares.end());
    return squares;
}

std::vector<int> Scan(const TChessboard& b, u8 code)
{
    std::vector<int> squares;
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == code) squares.push_back(sq);
    return squares;
}

void ExpectDerivedFieldsMatchSquares(const TChessboard& b)
{
    TChessboard fresh = b;
    ASSERT_TRUE(fresh.RecomputeFromSquares(false)) << FieldsText(b);
    const std::string where = FieldsText(b) + " after " + MoveText(b.LastMove);
    EXPECT_EQ(std::memcmp(b.FigureCounts(), fresh.FigureCounts(), 10), 0) << where;
    EXPECT_EQ(b.WhiteKingSquare(), fresh.WhiteKingSquare()) << where;
    EXPECT_EQ(b.BlackKingSquare(), fresh.BlackKingSquare()) << where;
    EXPECT_EQ(b.BlackKingEdgeDistance(), fresh.BlackKingEdgeDistance()) << where;
    // The side that just moved cannot be in check; the other side's checker is exact.
    if (b.IsWhiteToMove()) {
        EXPECT_EQ(b.WhiteKingChecker, fresh.WhiteKingChecker) << where;
        EXPECT_EQ(b.BlackKingChecker, -1) << where;
        EXPECT_EQ(fresh.BlackKingChecker, -1) << where;
    } else {
        EXPECT_EQ(b.BlackKingChecker, fresh.BlackKingChecker) << where;
        EXPECT_EQ(b.WhiteKingChecker, -1) << where;
        EXPECT_EQ(fresh.WhiteKingChecker, -1) << where;
    }
    if (b.FigureFieldsValid) {
        EXPECT_EQ(Tracked(b.WhiteRookFields, b.WhiteRooks), Scan(b, WROOK)) << where;
        EXPECT_EQ(Tracked(b.WhiteBishopFields, b.WhiteBishops), Scan(b, WBISHOP)) << where;
        EXPECT_EQ(Tracked(b.WhiteKnightFields, b.WhiteKnights), Scan(b, WKNIGHT)) << where;
        if (b.WhiteQueens == 1) {
            EXPECT_EQ(b.WhiteQueenField, Scan(b, WQUEEN)[0]) << where;
        }
    }
}

constexpr const char* GameSeeds[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
};

TEST(MoveMakers, DerivedFieldsFollowTheSquaresThroughRandomGames)
{
    std::mt19937 random(2024);
    int boards = 0;
    for (const char* fen : GameSeeds) {
        for (int game = 0; game < 40; ++game) {
            TBenchPosition position;
            std::string error;
            ASSERT_TRUE(position.SetUp(fen, 200, error)) << error;
            RandomWalk(position.Root(), 150, random, [&](TChessboard& b) {
                ++boards;
                if (b.Parent) ExpectDerivedFieldsMatchSquares(b);
            });
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(boards, 10000);
}

// Sets up the FEN and returns a child of the root with `move` made by the given maker.
struct TMadeMove {
    TBenchPosition Position;
    TChessboard* Child = nullptr;
    TMove Move{};
    int Result = 0;
};

enum class EMaker { White, WhiteChecked, WhiteGui, Black, BlackGui, BlackGuiVariant };

void Make(TMadeMove& made, const char* fen, const char* from, const char* to, u8 promotion = 0, EMaker maker = EMaker::White,
          int plies = 9)
{
    std::string error;
    ASSERT_TRUE(made.Position.SetUp(fen, plies, error)) << fen << ": " << error;
    TChessboard& root = made.Position.Root();
    made.Child = root.PlyStack->ChildSlot(root.PliesLeft);
    *made.Child = root;
    made.Child->Parent = &root;
    made.Move = TMove{Sq(from), Sq(to), promotion, 99};
    switch (maker) {
    case EMaker::White: made.Result = made.Child->MakeWhiteMove(&made.Move); break;
    case EMaker::WhiteChecked: made.Result = made.Child->MakeWhiteMoveChecked(&made.Move); break;
    case EMaker::WhiteGui: made.Result = made.Child->MakeWhiteMoveForGUI(&made.Move); break;
    case EMaker::Black: made.Result = made.Child->MakeBlackMove(&made.Move, false); break;
    case EMaker::BlackGui: made.Result = made.Child->MakeBlackMoveForGUI(&made.Move); break;
    case EMaker::BlackGuiVariant: made.Result = made.Child->MakeBlackMoveForGUIVariant(&made.Move); break;
    }
}

TEST(MoveMakers, LegalityOfWhiteMoves)
{
    const struct {
        const char* Fen;
        const char* From;
        const char* To;
        bool Legal;
    } cases[] = {
        {"4k3/8/8/8/8/8/3r3P/4K3 w - - 0 1", "e1", "e2", false},      // into the rook's rank
        {"4k3/8/8/8/8/8/3r3P/4K3 w - - 0 1", "e1", "d2", true},       // taking the rook
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2", "d3", false},     // pinned bishop leaves the file
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2", "e7", true},      // pinned rook along the pin
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "b5", "c6", false},       // both pawns leave the rank
        {"8/8/8/1Pp5/8/8/8/K6k w - c6 0 1", "b5", "c6", true},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1", "g1", false},        // no castling right
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", true},
    };
    for (const auto& c : cases) {
        TMadeMove made;
        Make(made, c.Fen, c.From, c.To);
        EXPECT_EQ(made.Result != 0, c.Legal) << c.Fen << " " << c.From << c.To;
    }
}

TEST(MoveMakers, WhiteMoveRecordsFlagsAndChecks)
{
    TMadeMove ep;
    Make(ep, "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5", "e6");
    ASSERT_TRUE(ep.Result);
    EXPECT_EQ(ep.Move.SortKey, 1);
    EXPECT_EQ(ep.Child->LastMove.SortKey, 1);
    EXPECT_EQ(ep.Child->Fields[Sq("e5")], EMPTY);
    EXPECT_EQ(ep.Child->BlackPawns, 0);

    TMadeMove quiet;
    Make(quiet, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", "e4");
    EXPECT_EQ(quiet.Move.SortKey, 0);
    EXPECT_EQ(quiet.Child->WhiteKingChecker, -1);
    EXPECT_EQ(quiet.Child->PliesLeft, quiet.Position.Root().PliesLeft - 1);
    EXPECT_FALSE(quiet.Child->PositionFlags & PF_FRESH_BOARD);

    // A move carrying the keep mark leaves the fresh-board flag.
    TMadeMove kept;
    Make(kept, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", "e3", KeepMark);
    EXPECT_TRUE(kept.Child->PositionFlags & PF_FRESH_BOARD);

    // Direct and discovered check together: a double check.
    TMadeMove twice;
    Make(twice, "4k3/8/8/8/8/8/4N3/4R2K w - - 0 1", "e2", "d4");
    ASSERT_TRUE(twice.Result);
    EXPECT_EQ(twice.Child->BlackKingChecker, (i8)Sq("e1"));
    TMadeMove both;
    Make(both, "4k3/8/8/8/8/8/4N3/4R2K w - - 0 1", "e2", "d6");
    EXPECT_EQ(both.Child->BlackKingChecker, DoubleCheck);

    // A second bishop on the same colour gives up figure tracking.
    TMadeMove promotion;
    Make(promotion, "4k3/1P6/8/8/8/8/8/B3K3 w - - 0 1", "b7", "b8", FT_BISHOP);
    EXPECT_EQ(promotion.Child->FigureFieldsValid, 0);
    EXPECT_EQ(promotion.Child->WhiteBishops, 2);
    TMadeMove other;
    Make(other, "4k3/1P6/8/8/8/8/8/1B2K3 w - - 0 1", "b7", "b8", FT_BISHOP);
    EXPECT_EQ(other.Child->FigureFieldsValid, 1);

    // The checked maker stops after the check state.
    TMadeMove checked;
    Make(checked, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", "e4", 0, EMaker::WhiteChecked);
    EXPECT_TRUE(checked.Child->PositionFlags & PF_FRESH_BOARD);
}

TEST(MoveMakers, OneColourModes)
{
    for (u8 mode : {1, 2}) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp("4k3/8/8/8/8/8/3P4/R3K3 w - - 0 1", 5, error));
        TChessboard& root = position.Root();
        root.ModeFlags |= mode;
        auto made = [&](const char* from, const char* to) {
            TChessboard* child = root.PlyStack->ChildSlot(root.PliesLeft);
            *child = root;
            child->Parent = &root;
            TMove m{Sq(from), Sq(to), 0, 0};
            return child->MakeWhiteMove(&m);
        };
        // a2 is light, a3 dark; the double step is refused in both modes.
        EXPECT_EQ(made("a1", "a2"), mode == 1);
        EXPECT_EQ(made("a1", "a3"), mode == 2);
        EXPECT_FALSE(made("d2", "d4"));
    }
}

TEST(MoveMakers, BlackMoveEdgeCases)
{
    // A pass: nothing but the ply and the white checker change.
    TMadeMove pass;
    Make(pass, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", "e8", "e8", 0, EMaker::Black);
    EXPECT_EQ(pass.Result, 1);
    EXPECT_EQ(pass.Child->PliesLeft, pass.Position.Root().PliesLeft - 1);
    EXPECT_EQ(std::memcmp(pass.Child->Fields, pass.Position.Root().Fields, 64), 0);
    EXPECT_EQ(pass.Child->WhiteKingChecker, -1);

    // A blocked pawn (0xA2) may take but not advance.
    for (bool capture : {false, true}) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp("4k3/8/8/3p4/4N3/8/8/R3K3 b - - 0 1", 5, error));
        TChessboard& root = position.Root();
        root.Fields[Sq("d5")] = 0xA2;
        TChessboard* child = root.PlyStack->ChildSlot(root.PliesLeft);
        *child = root;
        child->Parent = &root;
        TMove m{Sq("d5"), Sq(capture ? "e4" : "d4"), 0, 0};
        EXPECT_EQ(child->MakeBlackMove(&m, false), capture ? 1 : 0);
    }

    // En passant: the flag, and a check opened along a diagonal through the taken pawn.
    TMadeMove ep;
    Make(ep, "4k3/8/8/8/3Pp3/8/8/6KR b - d3 0 1", "e4", "d3", 0, EMaker::Black);
    ASSERT_EQ(ep.Result, 1);
    EXPECT_EQ(ep.Move.SortKey, 1);
    EXPECT_EQ(ep.Child->Fields[Sq("d4")], EMPTY);
    EXPECT_EQ(ep.Child->WhitePawns, 0);
    TMadeMove opens;
    Make(opens, "4k3/b7/8/8/2pP4/8/8/6KR b - d3 0 1", "c4", "d3", 0, EMaker::Black);
    ASSERT_EQ(opens.Result, 1);
    EXPECT_EQ(opens.Child->WhiteKingChecker, (i8)Sq("a7"));
    // En passant that empties the king's rank of both pawns is refused.
    TMadeMove exposed;
    Make(exposed, "8/8/8/8/k1pP3R/8/8/6K1 b - d3 0 1", "c4", "d3", 0, EMaker::Black);
    EXPECT_EQ(exposed.Result, 0);

    // Promotions: counters and the promotion count, which stops at 3.
    TMadeMove promotion;
    Make(promotion, "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2", "a1", FT_QUEEN, EMaker::Black);
    ASSERT_EQ(promotion.Result, 1);
    EXPECT_EQ(promotion.Child->BlackPawns, 0);
    EXPECT_EQ(promotion.Child->BlackQueens, 1);
    EXPECT_EQ(promotion.Child->PositionFlags & PF_BLACK_PROMOTIONS_MASK, 1);
    TMadeMove saturated;
    {
        std::string error;
        ASSERT_TRUE(saturated.Position.SetUp("4k3/8/8/8/8/8/p7/4K3 b - - 0 1", 9, error));
        TChessboard& root = saturated.Position.Root();
        root.PositionFlags |= 3;
        TChessboard* child = root.PlyStack->ChildSlot(root.PliesLeft);
        *child = root;
        child->Parent = &root;
        TMove m{Sq("a2"), Sq("a1"), FT_KNIGHT, 0};
        ASSERT_EQ(child->MakeBlackMove(&m, false), 1);
        EXPECT_EQ(child->PositionFlags & PF_BLACK_PROMOTIONS_MASK, 3);
    }

    // Taking the bishop on the first tracked square moves the second into the first.
    TMadeMove capture;
    Make(capture, "4k3/8/8/8/8/1b6/B6P/4K2B b - - 0 1", "b3", "a2", 0, EMaker::Black);
    ASSERT_EQ(capture.Result, 1);
    EXPECT_EQ(capture.Child->WhiteBishops, 1);
    EXPECT_EQ(capture.Child->WhiteBishopFields[0], (i8)Sq("h1"));
    EXPECT_EQ(capture.Child->ModeFlags & MF_BLACK_CAPTURES_MASK, 1 << MF_BLACK_CAPTURES_SHIFT);

    // A castling whose corner is occupied differently at the root is refused.
    TMadeMove castle;
    Make(castle, "4k2r/8/8/8/8/8/8/4K3 b k - 0 1", "e8", "g8", 0, EMaker::Black);
    EXPECT_EQ(castle.Result, 1);
    EXPECT_EQ(castle.Child->Fields[Sq("f8")], BROOK);
    EXPECT_EQ(castle.Child->Fields[Sq("h8")], EMPTY);
    TMadeMove denied;
    Make(denied, "4k2r/8/8/8/8/8/8/4K3 b - - 0 1", "e8", "g8", 0, EMaker::Black);
    EXPECT_EQ(denied.Result, 0);
}

// A rook that left its corner and came back has lost its castling: a move of the line ended there.
TEST(MoveMakers, CastlingLostAfterTheRookWentAndCameBack)
{
    TBenchPosition position;
    std::string error;
    ASSERT_TRUE(position.SetUp("4k2r/8/8/8/8/8/8/R3K3 b k - 0 1", 9, error));
    TChessboard* board = &position.Root();
    const char* line[][2] = {{"h8", "h7"}, {"a1", "a2"}, {"h7", "h8"}, {"a2", "a1"}};
    for (const auto& step : line) {
        TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
        ASSERT_TRUE(MakeMoveAsChess(*board, *child, TMove{Sq(step[0]), Sq(step[1]), 0, 0}));
        board = child;
    }
    for (const TMove& m : ListLegalMoves(*board)) EXPECT_FALSE(m.From == Sq("e8") && m.To == Sq("g8"));
    TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
    *child = *board;
    child->Parent = board;
    TMove castle{Sq("e8"), Sq("g8"), 0, 0};
    EXPECT_EQ(child->MakeBlackMove(&castle, false), 0);
    EXPECT_FALSE(board->HasBlackCastlingRight(true));
    EXPECT_FALSE(board->HasWhiteCastlingRight(false));
}

} // namespace
