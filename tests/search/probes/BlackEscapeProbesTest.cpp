// Black escape probes: the census members and the escape counters against plain play on sampled
// positions, and a table of the branches the sampling rarely meets (pass mode, stalemate, mate, a
// figure White can take away).
#include <algorithm>

#include "search/probes/BlackEscapeProbes.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/SearchTestSupport.h"

namespace {

bool IsPiece(u8 code) { return IsBlackFigure(code) && FigureType(code) != FT_KING && FigureType(code) != FT_PAWN; }
bool IsKingOrPiece(u8 code) { return IsBlackFigure(code) && FigureType(code) != FT_PAWN; }

// Per black figure: has a legal move at all, and has one after which White has no mate in one.
struct TFigureEscapes {
    int Mobile = 0, MobileKingOrPiece = 0;
    int PiecesAvoiding = 0, FiguresAvoiding = 0;
};

TFigureEscapes EscapesByPlay(TChessboard& b)
{
    TFigureEscapes e;
    const std::vector<TMove> legal = ListLegalMoves(b);
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (!IsKingOrPiece(code)) continue;
        bool mobile = false, avoids = false;
        for (const TMove& m : legal) {
            if (m.From != sq) continue;
            mobile = true;
            TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
            if (MakeMoveAsChess(b, *child, m) && !HasMateInOneByPlay(*child)) avoids = true;
        }
        if (IsPiece(code) && mobile) ++e.Mobile;
        if (IsPiece(code) && avoids) ++e.PiecesAvoiding;
        if (avoids) ++e.FiguresAvoiding;
    }
    return e;
}

TEST(BlackEscapeProbes, CensusAgainstPlainPlay)
{
    std::mt19937 random(2142);
    const char* materials[] = {"QRrn", "QBbn", "RRqb", "QNrp", "RBnnp", "QRbp"};
    int counted = 0;
    for (const char* men : materials)
        for (int i = 0; i < 60; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 4));
            TChessboard& b = position.Root();
            const TChessboard before = b;
            const TFigureEscapes plain = EscapesByPlay(b);
            EXPECT_EQ(CountBlackPiecesAvoidingMateInOne(b), plain.PiecesAvoiding) << FieldsText(b);
            EXPECT_EQ(HasBlackPieceMoveAvoidingMateInOne(b), std::min(plain.PiecesAvoiding, 1)) << FieldsText(b);
            EXPECT_EQ(HasBlackFigureMoveAvoidingMateInOne(b), std::min(plain.FiguresAvoiding, 1)) << FieldsText(b);
            EXPECT_EQ(CountBlackFiguresAvoidingMateInOneUpToTwo(b), std::min(plain.FiguresAvoiding, 2)) << FieldsText(b);
            EXPECT_EQ(CountMobileBlackPiecesUpToTwo(b), std::min(plain.Mobile, 2)) << FieldsText(b);
            ASSERT_EQ(0, memcmp(&before, &b, sizeof b)) << "the board was changed: " << FieldsText(b);
            counted += plain.PiecesAvoiding;
        }
    EXPECT_GT(counted, 300);
}

// The escape counters and the all-mated test against plain play. A reply the counters see mated is mated
// within three moves (the extended mate in two runs on the 5 plies after the reply), and one mated within
// two moves is always seen: the counters' escapes lie between the replies that avoid mate within three
// moves and those that avoid mate within two. Where the two sets agree the answer is exact.
TEST(BlackEscapeProbes, EscapeCountersAgainstPlainPlay)
{
    std::mt19937 random(21421);
    const char* materials[] = {"QR", "RR", "QB", "QRp", "RBr"};
    int single = 0, mated = 0, between = 0, seenDeeper = 0;
    auto contains = [](const std::vector<TMove>& list, const TMove& m) {
        for (const TMove& x : list)
            if (LongAlgebraic(x) == LongAlgebraic(m)) return true;
        return false;
    };
    for (const char* men : materials)
        for (int i = 0; i < 40; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 6));
            TChessboard& b = position.Root();
            const std::vector<TMove> escapes = RepliesAvoidingMateByPlay(b, 2);
            const std::vector<TMove> deepEscapes = RepliesAvoidingMateByPlay(b, 3);
            const bool inCheck = b.BlackKingChecker >= 0;
            TMove out{0, 0, 0, 0};
            const u8 code = CountBlackEscapesFromMateThreat(b, out);
            if (escapes.size() != deepEscapes.size()) {
                // Some reply is mated in three but not in two: only the bounds hold.
                ++between;
                // Fewer escapes than against mate in two: a mate in three was seen.
                seenDeeper += (code == EC_ONE && escapes.size() >= 2) || (code == EC_MATED && !escapes.empty());
                if (code == EC_ONE) {
                    EXPECT_TRUE(contains(escapes, out)) << FieldsText(b);
                    EXPECT_LE(deepEscapes.size(), 1u) << FieldsText(b);
                    if (deepEscapes.size() == 1) EXPECT_EQ(LongAlgebraic(out), LongAlgebraic(deepEscapes[0])) << FieldsText(b);
                } else if (code == EC_MATED) {
                    EXPECT_TRUE(inCheck && deepEscapes.empty()) << FieldsText(b);
                } else {
                    EXPECT_TRUE(escapes.size() >= 2 || (!inCheck && deepEscapes.empty())) << FieldsText(b);
                }
            } else if (escapes.size() == 1) {
                ++single;
                EXPECT_EQ(code, EC_ONE) << FieldsText(b);
                EXPECT_EQ(LongAlgebraic(out), LongAlgebraic(escapes[0])) << FieldsText(b);
            } else if (escapes.empty()) {
                EXPECT_EQ(code, inCheck ? EC_MATED : EC_NONE_OR_MANY) << FieldsText(b);
            } else {
                EXPECT_EQ(code, EC_NONE_OR_MANY) << FieldsText(b);
            }
            const bool allMated = escapes.empty() && (inCheck || !ListLegalMoves(b).empty());
            mated += allMated;
            EXPECT_EQ(DoAllBlackRepliesAllowMate(b), allMated) << FieldsText(b);
        }
    EXPECT_GT(single, 5);
    EXPECT_GT(mated, 3);
    EXPECT_GT(seenDeeper, 0) << between << " positions with mates in three only";
}

// A winning capture the search reports forces mate: with three plies, the mate after each reply is a mate
// in one, so the whole line is a mate in two by plain play.
TEST(BlackEscapeProbes, CaptureForcingMateIsConfirmedByPlay)
{
    std::mt19937 random(21422);
    const char* materials[] = {"QRn", "RRb", "QBp", "QRrp", "RNbp"};
    int found = 0;
    for (const char* men : materials)
        for (int i = 0; i < 150; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 3));
            TChessboard& b = position.Root();
            TMove& record = b.PlyStack->SearchState.Data.FoundWhiteMove;
            record = TMove{77, 77, 0, 0};
            if (!FindWinningWhiteCapture(b)) {
                EXPECT_EQ(record.From, 77) << "a failed search wrote its record: " << FieldsText(b);
                continue;
            }
            ++found;
            EXPECT_TRUE(IsBlackFigure(b.Fields[record.To])) << FieldsText(b);
            auto roomy = WithPlies(b, 5);
            EXPECT_TRUE(HasMateWithinByPlay(roomy->Root(), 2)) << FieldsText(b);
        }
    EXPECT_GT(found, 3);
}

// The winning capture: the first capture, figure by figure, after which Black is mated or every reply allows a
// mate in four within the plies left. A capture that a black figure other than the king can take back is passed
// over even when the mate follows, as is one that leaves the capturing figure unguarded beside the black king.
// Nothing is written when no capture is found, and a stop finds none.
TEST(BlackEscapeProbes, WinningWhiteCapture)
{
    const struct {
        const char* Fen;
        int Moves;
        bool Stopped;
        const char* Found;  // null: none found
        const char* Why;
    } cases[] = {
        {"k6n/8/1K6/8/8/8/7Q/8 w - -", 1, false, "h2h8", "Qxh8 mates at once, also with one ply left"},
        {"k6n/8/1K6/8/8/8/7Q/8 w - -", 1, true, nullptr, "stopped: the mating capture is not reported"},
        {"3qr1k1/5ppp/8/8/8/8/4R3/K3R3 w - -", 3, false, nullptr, "the queen can take back on e8: Rxe8 is passed over"},
        {"4r1k1/5ppp/8/8/8/8/4R3/K3R3 w - -", 3, false, "e2e8", "no black figure takes back on e8: Rxe8 mates"},
        {"3qr1k1/5ppp/8/8/8/8/4R3/K3R3 w - -", 1, false, nullptr, "one ply: the capture gives check but no mate"},
        {"kn6/8/8/8/8/8/8/1Q2K1RR w - -", 4, false, nullptr, "Qxb8+ Kxb8 is mated in two, but the queen stood unguarded"},
        {"kn6/3N4/8/8/8/8/8/1Q2K1RR w - -", 4, false, "b1b8", "guarded by the knight, Qxb8 mates"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, c.Moves, error)) << error;
        TChessboard& b = p.Root();
        const TChessboard before = b;
        TMove& record = p.State().FoundWhiteMove;
        record = TMove{77, 77, 0, 0};
        if (c.Stopped) p.Problem.SolveState.RequestStop();
        const bool found = FindWinningWhiteCapture(b);
        EXPECT_EQ(found, c.Found != nullptr) << c.Fen << ": " << c.Why;
        if (c.Found) {
            EXPECT_EQ(record.From, Sq(c.Found)) << c.Why;
            EXPECT_EQ(record.To, Sq(c.Found + 2)) << c.Why;
        } else {
            EXPECT_EQ(record.From, 77) << "nothing found, nothing written: " << c.Why;
        }
        EXPECT_EQ(0, memcmp(&before, &b, sizeof b)) << "the board was changed: " << c.Why;
    }
}

TEST(BlackEscapeProbes, EdgeCases)
{
    TMove out{0, 0, 0, 0};
    // Stalemate: no escape and no check, and not all replies mated.
    TFenBoard stalemate("k7/2Q5/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_EQ(CountBlackEscapesFromMateThreat(*stalemate, out), EC_NONE_OR_MANY);
    EXPECT_FALSE(DoAllBlackRepliesAllowMate(*stalemate));
    // Checkmate.
    TFenBoard mate("k7/1Q6/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_EQ(CountBlackEscapesFromMateThreat(*mate, out), EC_MATED);
    EXPECT_EQ(CountBlackEscapesFromMateThreatDeep(*mate, out), EC_MATED);
    EXPECT_TRUE(DoAllBlackRepliesAllowMate(*mate));
    // Not in check, the only reply Kg8 runs into Ra8 mate: 0, not 2.
    TFenBoard squeezed("7k/8/6K1/8/8/8/8/R7 b - -", 6);
    EXPECT_EQ(CountBlackEscapesFromMateThreat(*squeezed, out), EC_NONE_OR_MANY);
    EXPECT_EQ(CountBlackEscapesFromMateThreatWithChecksSearch(*squeezed, out), EC_NONE_OR_MANY);
    EXPECT_TRUE(DoAllBlackRepliesAllowMate(*squeezed));
}

TEST(BlackEscapeProbes, CensusInPassModeAndFigureKinds)
{
    // White in check passes: the black rook giving the check counts without its moves.
    TFenBoard checked("4r2k/6pp/8/8/8/8/8/Q3K3 w - -", 5);
    EXPECT_EQ(HasBlackPieceMoveAvoidingMateInOne(*checked), 1);
    EXPECT_EQ(CountMobileBlackPiecesUpToTwo(*checked), 1);
    // Only king and pawns: pieces never count, the king does.
    TFenBoard bare("7k/6p1/8/8/8/8/8/K7 b - -", 4);
    EXPECT_EQ(CountBlackPiecesAvoidingMateInOne(*bare), 0);
    EXPECT_EQ(CountMobileBlackPiecesUpToTwo(*bare), 0);
    EXPECT_EQ(HasBlackFigureMoveAvoidingMate(*bare), 1);
}

// At the last ply: a White pass still leaves Black's figures to be counted, and with Black to move and no
// ply left only what needs a reply played (a mate test after it) is given up; checkmate and stalemate keep
// their answers.
TEST(BlackEscapeProbes, TheLastPlyLeavesOnlyTheRepliesUnplayed)
{
    enum TProbe { PieceAvoidsMateInOne, MobilePieces, FigureAvoidsMate, AllRepliesMated };
    const struct {
        const char* Fen;
        int Plies;
        TProbe Probe;
        int Expected;
        const char* Why;
    } cases[] = {
        {"4r2k/6pp/8/8/8/8/8/Q3K3 w - -", 1, PieceAvoidsMateInOne, 1, "White passes in check: the checking rook counts"},
        {"4r2k/6pp/8/8/8/8/8/Q3K3 w - -", 1, MobilePieces, 1, "and is mobile"},
        {"7k/8/8/8/8/Q7/r7/7K w - -", 1, MobilePieces, 1, "White passes out of check: the rook's legal moves count"},
        {"7k/8/8/8/8/8/r7/7K b - -", 0, MobilePieces, 1, "no ply left: a legal move is enough"},
        {"7k/8/8/8/8/8/r7/7K b - -", 0, PieceAvoidsMateInOne, 0, "no ply left: no reply is played for the mate test"},
        {"7k/8/8/8/8/8/r7/7K b - -", 0, FigureAvoidsMate, 0, "nor for the test within three plies"},
        {"k7/1Q6/1K6/8/8/8/8/8 b - -", 0, AllRepliesMated, 1, "checkmated with no ply left"},
        {"k7/2Q5/1K6/8/8/8/8/8 b - -", 0, AllRepliesMated, 0, "stalemated with no ply left"},
        {"7k/8/8/8/8/8/r7/7K b - -", 0, AllRepliesMated, 0, "replies to play with no ply left: not proved mated"},
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen, c.Plies == 0 ? 2 : c.Plies);
        b->PliesLeft = b->RootPliesLeft = (u16)c.Plies;
        const TChessboard before = *b;
        int got = -1;
        switch (c.Probe) {
        case PieceAvoidsMateInOne: got = HasBlackPieceMoveAvoidingMateInOne(*b); break;
        case MobilePieces: got = CountMobileBlackPiecesUpToTwo(*b); break;
        case FigureAvoidsMate: got = HasBlackFigureMoveAvoidingMate(*b); break;
        case AllRepliesMated: got = DoAllBlackRepliesAllowMate(*b) ? 1 : 0; break;
        }
        EXPECT_EQ(got, c.Expected) << c.Why;
        EXPECT_EQ(0, memcmp(&before, &*b, sizeof before)) << "the board was changed: " << c.Why;
    }
}

TEST(BlackEscapeProbes, FigureKeepsEscape)
{
    // White in check by the rook next to the king: the evasion Kxe2 takes the figure away.
    TFenBoard takes("7k/8/8/8/8/Q7/4r3/4K3 w - -", 5);
    EXPECT_EQ(DoesBlackFigureKeepEscape(*takes, Sq("e2")), 0);
    // White checkmated: nothing can take the escape away.
    TFenBoard mated("8/8/8/8/8/7k/6q1/7K w - -", 5);
    EXPECT_EQ(DoesBlackFigureKeepEscape(*mated, Sq("g2")), 1);
    // Also at the last ply: checkmated is checkmated, and a legal evasion there ends the escape.
    TFenBoard matedLast("8/8/8/8/8/7k/6q1/7K w - -", 1);
    EXPECT_EQ(DoesBlackFigureKeepEscape(*matedLast, Sq("g2")), 1);
    TFenBoard takesLast("7k/8/8/8/8/Q7/4r3/4K3 w - -", 1);
    EXPECT_EQ(DoesBlackFigureKeepEscape(*takesLast, Sq("e2")), 0);
    // White not in check: after a pass the black knight has moves that avoid mate in one.
    TFenBoard quiet("7k/8/8/8/3n4/8/8/K5R1 w - -", 5);
    EXPECT_EQ(DoesBlackFigureKeepEscape(*quiet, Sq("d4")), 1);
    // Black to move in check from the rook: none of the knight's captures parries it.
    TFenBoard stuck("7k/8/8/8/8/1P6/2P5/n1K4R b - -", 4);
    EXPECT_EQ(DoesBlackFigureKeepEscape(*stuck, Sq("a1")), 0);
}

} // namespace
