// The draw verdicts of the lone-king endings against a retrograde solution of every position of
// those endings with White to move (the position the move maker judges after Black's move): a
// verdict "draw" must never meet a position White wins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/LoneKingRetrograde.h"
#include "tests/support/TestBoards.h"
#include "search/boardtests/EndgameDrawPredicates.h"

namespace {

TChessboard EndgameBoard(int wk, int bk, int bishop, int pawn, bool mirror)
{
    auto at = [&](int sq) { return mirror ? MakeSquare(7 - SquareFile(sq), SquareRank(sq)) : sq; };
    TChessboard board;
    std::memset(static_cast<void*>(&board), 0, sizeof board);
    board.InitEmpty(false);
    board.Fields[at(wk)] = WKING;
    board.Fields[at(bk)] = BKING;
    board.Fields[at(pawn)] = WPAWN;
    if (bishop >= 0) board.Fields[at(bishop)] = WBISHOP;
    board.RecomputeFromSquares(false);
    board.PliesLeft = 63;
    board.RootPliesLeft = 63;
    board.NodeFlags |= NF_BLACK_KING_ALONE;
    return board;
}

std::string Placement(const TChessboard& b)
{
    std::string text;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            const u8 code = b.Fields[MakeSquare(f, r)];
            if (!code) { ++empty; continue; }
            if (empty) text += (char)('0' + empty), empty = 0;
            text += (char)LetterByFigureCode[code];
        }
        if (empty) text += (char)('0' + empty);
        if (r) text += '/';
    }
    return text + " w";
}

template <typename TVerdict>
void ExpectNoDrawVerdictOnAWin(const TLoneKingRetrograde& retro, TVerdict verdict, int& draws)
{
    int wrong = 0;
    const std::vector<int> bishops = retro.HasBishop() ? retro.BishopSquares() : std::vector<int>{-1};
    for (int pawn : retro.PawnSquares())
        for (int bishop : bishops)
            for (int wk = 0; wk < 64; ++wk)
                for (int bk = 0; bk < 64; ++bk) {
                    if (!retro.IsLegalWhiteToMove(wk, bk, bishop, pawn)) continue;
                    const bool wins = retro.WhiteWins(wk, bk, bishop, pawn);
                    for (bool mirror : {false, true}) {
                        const TChessboard board = EndgameBoard(wk, bk, bishop, pawn, mirror);
                        if (!verdict(board)) continue;
                        ++draws;
                        if (wins && ++wrong <= 10) ADD_FAILURE() << "a draw verdict on a win: " << Placement(board);
                    }
                }
    EXPECT_EQ(wrong, 0);
}

} // namespace

// The retrograde itself against positions every endgame book gives.
TEST(EndgameVerdictsExhaustive, TheRetrogradeKnowsTheTextbookPositions)
{
    std::vector<int> pawns, aPawns, dark;
    for (int sq = 8; sq < 56; ++sq) pawns.push_back(sq);
    for (int sq = 8; sq < 56; sq += 8) aPawns.push_back(sq);
    for (int sq = 0; sq < 64; ++sq)
        if (SquareColour(sq) == 0) dark.push_back(sq);
    const TLoneKingRetrograde kpk(pawns, {}, nullptr);
    EXPECT_TRUE(kpk.WhiteWins(Sq("e6"), Sq("e8"), -1, Sq("e5")));   // the king in front on the sixth
    EXPECT_FALSE(kpk.WhiteWins(Sq("e3"), Sq("e5"), -1, Sq("e4")));  // Black keeps the opposition
    EXPECT_TRUE(kpk.WhiteWins(Sq("d5"), Sq("e7"), -1, Sq("e4")));   // White takes the opposition: Ke5
    EXPECT_FALSE(kpk.WhiteWins(Sq("b6"), Sq("a8"), -1, Sq("a5")));  // the rook pawn
    EXPECT_TRUE(kpk.WhiteWins(Sq("b7"), Sq("h1"), -1, Sq("a5")));
    const TLoneKingRetrograde kbpk(aPawns, dark, &kpk);
    EXPECT_FALSE(kbpk.WhiteWins(Sq("c7"), Sq("a8"), Sq("d2"), Sq("a6")));  // the wrong corner
    EXPECT_TRUE(kbpk.WhiteWins(Sq("b6"), Sq("h1"), Sq("d2"), Sq("a5")));
    EXPECT_TRUE(kbpk.WhiteWins(Sq("b7"), Sq("d7"), Sq("e3"), Sq("a4")));   // the king shut out of the corner
}

TEST(EndgameVerdictsExhaustive, KingAndPawnDrawsAreRealDraws)
{
    std::vector<int> pawns;
    for (int sq = 8; sq < 56; ++sq) pawns.push_back(sq);
    const TLoneKingRetrograde kpk(pawns, {}, nullptr);
    int draws = 0;
    ExpectNoDrawVerdictOnAWin(kpk, [](const TChessboard& b) { return IsKingAndPawnVersusKingDraw(b); }, draws);
    // The verdict must also still see most of the draws it is meant for.
    EXPECT_GT(draws, 15000);
}

TEST(EndgameVerdictsExhaustive, WrongBishopDrawsAreRealDraws)
{
    // a-file pawns with the dark (wrong) bishop, and mirrored, h-file pawns with the light bishop;
    // the right bishop is never judged a draw, checked on the same positions with the other colour.
    std::vector<int> kpkPawns, pawns, dark, light;
    for (int sq = 8; sq < 56; sq += 8) kpkPawns.push_back(sq), pawns.push_back(sq);
    for (int sq = 0; sq < 64; ++sq) (SquareColour(sq) == 0 ? dark : light).push_back(sq);
    const TLoneKingRetrograde kpk(kpkPawns, {}, nullptr);
    const TLoneKingRetrograde wrong(pawns, dark, &kpk);
    int draws = 0;
    ExpectNoDrawVerdictOnAWin(wrong, [](const TChessboard& b) { return IsWrongBishopRookPawnDraw(b); }, draws);
    EXPECT_GT(draws, 20000);
    const TLoneKingRetrograde right(pawns, light, &kpk);
    int rightDraws = 0;
    ExpectNoDrawVerdictOnAWin(right, [](const TChessboard& b) { return IsWrongBishopRookPawnDraw(b); }, rightDraws);
    EXPECT_EQ(rightDraws, 0);
}
