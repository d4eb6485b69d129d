// Moves typed into dialogs: only the long form is taken, and only a move that the side to move can make.
#include <gtest/gtest.h>

#include "core/DialogMoveText.h"
#include "core/ChessException.h"
#include "tests/support/FenPositions.h"

namespace {

std::string Read(const char* fen, const char* text)
{
    auto position = Position(fen, 9);
    TMove move{};
    try {
        ParseDialogMoveText(position->Root(), move, text);
    } catch (const ChessException& error) {
        return error.Message;
    }
    return std::to_string(move.From) + "-" + std::to_string(move.To) + (move.PromotionType() ? "=" + std::to_string(move.PromotionType()) : "");
}

TEST(DialogMoveText, LongFormsOnlyAndOnlyPlayableMoves)
{
    constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    struct Case {
        const char* fen;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {kStart, "Ng1-f3", "6-21"},
        {kStart, "e2-e4", "12-28"},
        {kStart, " e2-e3 ", "12-20"},
        {kStart, "Nf3", "Short notation not supported."},
        {kStart, "Nxf3", "Short notation not supported."},
        // The text is trimmed before its separator and castling zero are read; the length that makes a short
        // notation is that of the text as typed.
        {kStart, "   ", "Short notation not supported."},
        {kStart, "      ", "Empty string"},  // the square reader's error for an empty move
        {kStart, " e4 ", "Short notation not supported."},
        {kStart, "   e4   ", "Improper string length"},
        {kStart, "  Ng1-f3", "6-21"},
        {kStart, " 0-0", "Improper move description"},  // read as a castling, which no pawn makes
        {kStart, "", "Empty string"},
        {kStart, ":e2-e4", "Improper move description"},
        {kStart, "Bg1-f3", "Improper move description"},  // the figure on g1 is no bishop
        {kStart, "e2-e5", "Illegal move"},
        {kStart, "Ng1-e2", "Improper move description"},  // own figure on e2
        {kStart, "Nb1-b3", "Illegal move"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5:d6", "36-43"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5:d6", "Illegal move"},
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "Re2-a2", "Illegal move"},  // pinned
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7-e8Q", "52-60=12"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7-e8n", "52-60=16"},
        // A promotion letter belongs to a pawn reaching the last rank, and such a pawn needs one.
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7-e8", "Illegal move"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7-e8K", "Illegal move"},
        {kStart, "e2-e4Q", "Illegal move"},
        {"7k/R7/8/8/8/8/8/K7 w - - 0 1", "Ra7-a8Q", "Illegal move"},
        {"k7/8/8/8/8/8/4p3/7K b - - 0 1", "e2-e1R", "12-4=8"},
        {"k7/8/8/8/8/8/4p3/7K b - - 0 1", "e2-e1", "Illegal move"},
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", "Ke8-d8", "60-59"},
        // Black's king takes White's last figure: White can no longer mate, but the move can be made.
        {"8/8/8/8/8/8/3kR3/7K b - - 0 1", "Kd2:e2", "11-12"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.fen, c.text), c.expected) << c.fen << " / '" << c.text << "'";
}

// The long form of a move goes into the buffer given, or to the standard output without one.
TEST(DialogMoveText, TheLongFormGoesToTheBufferOrTheStandardOutput)
{
    auto position = Position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 9);
    std::string buffer = "old";
    FormatMoveWithBoard(TMove{6, 21, 0, 0}, &buffer, &position->Root());
    EXPECT_EQ(buffer, "Ng1-f3");
    testing::internal::CaptureStdout();
    FormatMoveWithBoard(TMove{52, 60, 12, 0}, nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "e7-e8Q");
}

}  // namespace
