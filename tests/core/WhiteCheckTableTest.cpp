// The check test of a White move reads how a figure reaches the black king's square from tables: for every
// figure code, every square and every king square, on an open board and with a figure on each square in
// between, it must answer as the figure's own rule does.
#include <gtest/gtest.h>

#include "core/MakeMoveCommon.h"

namespace {

using namespace MakeMoveCommon;

TEST(WhiteCheckTable, SameAnswerAsTheFigureRules)
{
    const u8 codes[] = {WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN, WKING, BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN, EMPTY};
    int checks = 0, blocked = 0;
    for (const u8 code : codes)
        for (int square = 0; square < 64; ++square)
            for (int king = 0; king < 64; ++king) {
                if (king == square) continue;
                TChessboard b;
                b.InitEmpty(false);
                b.Fields[square] = code;
                b.Fields[king] = BKING;
                b.BlackKingFile = (i8)SquareFile(king);
                b.BlackKingRank = (i8)SquareRank(king);
                const bool rule = GivesWhiteDirectCheckByRule(b, square);
                ASSERT_EQ(GivesWhiteDirectCheck(b, square), rule) << "code " << (int)code << " on " << square << ", king on " << king;
                checks += rule;
                // A figure on any square between the two, where they share a line.
                const u64 line = RayTables.Direction[square][king] == 255 ? 0 : SquaresBetween(square, king);
                for (int between = 0; between < 64; ++between) {
                    if (!(line >> between & 1)) continue;
                    b.Fields[between] = BPAWN;
                    const bool ruleBlocked = GivesWhiteDirectCheckByRule(b, square);
                    ASSERT_EQ(GivesWhiteDirectCheck(b, square), ruleBlocked)
                        << "code " << (int)code << " on " << square << ", king on " << king << ", blocker on " << between;
                    blocked += rule && !ruleBlocked;
                    b.Fields[between] = EMPTY;
                }
            }
    EXPECT_GT(checks, 1000);
    EXPECT_GT(blocked, 1000);
}

// Without its black king a board has no king square to look up: the figure rules answer.
TEST(WhiteCheckTable, BoardWithoutBlackKing)
{
    for (const u8 code : {WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN})
        for (int square = 0; square < 64; ++square) {
            TChessboard b;
            b.InitEmpty(false);
            b.Fields[square] = code;
            ASSERT_LT(b.BlackKingFile, 0);
            EXPECT_EQ(GivesWhiteDirectCheck(b, square), GivesWhiteDirectCheckByRule(b, square)) << (int)code << " on " << square;
        }
}

} // namespace
