// Profitable captures of one white figure: the parts with a plain chess meaning against legal play
// on sampled positions, and a table of the exchange judgements.
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/ProfitableCaptures.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

bool IsOfficerOfBlack(u8 code) { return code == BBISHOP || code == BROOK || code == BQUEEN || code == BKNIGHT; }

TEST(ProfitableCapture, AgainstLegalCaptures)
{
    std::mt19937 random(2113);
    const char* materials[] = {"QRbn", "RBNrq", "PPPnb", "QNPrb", "BBrnq", "RNPPbbr"};
    int profitable = 0, checked = 0;
    for (const char* men : materials)
        for (int i = 0; i < 150; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 3));
            TChessboard& b = position.Root();
            if (b.WhiteKingChecker >= 0) continue;  // the pin rule alone decides legality out of check
            const std::vector<TMove> legal = ListLegalMoves(b);
            for (int sq = 0; sq < 64; ++sq) {
                const u8 taker = b.Fields[sq];
                if (!IsWhiteFigure(taker)) continue;
                bool anyCapture = false, valuable = false;
                for (const TMove& m : legal) {
                    if (m.From != sq || !IsOfficerOfBlack(b.Fields[m.To])) continue;
                    anyCapture = true;
                    if (FigureValueByType[b.Fields[m.To] & 31] > FigureValueByType[taker & 31]) valuable = true;
                }
                const bool answer = HasWhiteFigureProfitableCapture(b, sq);
                profitable += answer;
                ++checked;
                if (answer) {
                    EXPECT_TRUE(anyCapture) << FieldsText(b) << " " << SquareName(sq);
                }
                if (valuable || ((taker == WPAWN || taker == WKING) && anyCapture)) {
                    EXPECT_TRUE(answer) << FieldsText(b) << " " << SquareName(sq);
                }
            }
        }
    EXPECT_GT(profitable, 100);
    EXPECT_GT(checked, 1000);
}

TEST(ProfitableCaptureTable, ExchangeJudgements)
{
    struct TCase {
        const char* Fen;
        const char* Square;
        bool Sweeping;
        bool Expected;
    } cases[] = {
        // A rook takes a queen defended by a rook: worth more.
        {"k2r4/8/8/3q4/8/8/8/K2R4 w - -", "d1", false, true},
        // A queen takes a defended rook: no; the same rook undefended and away from the king: yes.
        {"k2r4/8/8/3r4/8/8/8/K2Q4 w - -", "d1", false, false},
        {"k7/8/8/3r4/8/8/8/K2Q4 w - -", "d1", false, true},
        // A bishop takes an undefended knight next to the black king: no.
        {"8/8/8/8/4k3/3n4/8/K1B5 w - -", "c1", false, false},
        // A knight that can take only a pawn: no.
        {"k7/8/8/8/8/2p5/8/K2N4 w - -", "d1", false, false},
        // Sweeping rook: a bishop winning a queen does not count; a pawn taking a knight does.
        {"k7/8/8/8/8/2q5/8/K2B4 w - -", "d1", true, false},
        {"k7/8/8/8/2n5/3P4/8/K7 w - -", "d3", true, true},
        // A knight pinned by a bishop cannot take the undefended rook.
        {"k7/8/8/8/8/2b5/1r1N4/4K3 w - -", "d2", false, false},
        // A pawn pinned on a diagonal takes the pinning bishop along it.
        {"k7/8/8/8/8/5b2/4P3/3K4 w - -", "e2", false, true},
        // The king takes an undefended knight next to it; a defended one it leaves.
        {"k7/8/8/8/8/8/1n6/K7 w - -", "a1", false, true},
        {"kr6/8/8/8/8/8/1n6/K7 w - -", "a1", false, false},
        // An empty square, a black figure.
        {"k7/8/8/8/8/8/1n6/K7 w - -", "d4", false, false},
        {"k7/8/8/8/8/8/1n6/K7 w - -", "b2", false, false},
    };
    for (const TCase& c : cases) {
        TFenBoard board(c.Fen, 3);
        if (c.Sweeping) board->Heur |= SH_SWEEPINGWHITEROOK;
        const TChessboard before = *board;
        EXPECT_EQ(HasWhiteFigureProfitableCapture(*board, Sq(c.Square)), c.Expected) << c.Fen;
        EXPECT_EQ(0, memcmp(&before, &*board, sizeof before)) << c.Fen;
    }
}

} // namespace
