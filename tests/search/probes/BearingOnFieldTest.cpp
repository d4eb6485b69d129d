// Figures coming to bear on a square with one move, against every legal move played on a copy:
// a move qualifies when, after it, the moved figure or another figure of its side attacks the square.
#include "search/boardtests/FiguresBearingOnField.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

bool SideAttacks(const u8* f, int target, bool white)
{
    for (int s = 0; s < 64; ++s)
        if (f[s] != EMPTY && IsWhiteFigure(f[s]) == white && GeometricallyAttacks(f, s, target)) return true;
    return false;
}

// A pawn pinned to its king that the scans treat as unable to move: every pinned pawn except one on
// its king's file with the square ahead empty and one diagonally in front of the king whose next
// square on that diagonal holds an enemy figure or lies off the board.
bool IsPawnTreatedAsStuck(const TChessboard& b, int sq, bool white)
{
    const u8 code = b.Fields[sq];
    if (FigureType(code) != FT_PAWN) return false;
    const int king = white ? b.WhiteKingSquare() : b.BlackKingSquare();
    const int f = SquareFile(sq), r = SquareRank(sq), kf = SquareFile(king), kr = SquareRank(king);
    if (!AreOnOneLine(f, r, kf, kr) || !IsLineBetweenEmpty(b.Fields, f, r, kf, kr)) return false;
    const int sf = Sign(f - kf), sr = Sign(r - kr);
    const bool straight = sf == 0 || sr == 0;
    u8 beyond = EMPTY;
    for (int x = f + sf, y = r + sr; IsOnBoard(x, y); x += sf, y += sr)
        if ((beyond = b.Fields[MakeSquare(x, y)]) != EMPTY) break;
    const bool pinned = straight ? (white ? IsBlackLineSlider(beyond) : IsWhiteLineSlider(beyond))
                                 : (white ? IsBlackDiagonalSlider(beyond) : IsWhiteDiagonalSlider(beyond));
    if (!pinned) return false;
    const int up = white ? 1 : -1;
    if (f == kf && b.Fields[MakeSquare(f, r + up)] == EMPTY) return false;
    if (r == kr + up && AbsInt(f - kf) == 1) {
        const int nf = f + (f - kf), nr = r + up;
        if (!IsOnBoard(nf, nr)) return false;
        const u8 next = b.Fields[MakeSquare(nf, nr)];
        if (white ? IsBlackFigure(next) : IsWhiteFigure(next)) return false;
    }
    return true;
}

struct TSlowAnswer {
    std::vector<TMove> Qualifying;
    std::vector<TMove> OnTarget;  // moves onto the square itself, judged by the line rules only
};

TSlowAnswer QualifyingMoves(TChessboard& b, int target, bool white, int onlyFrom = -1, bool prefilter = true)
{
    TSlowAnswer answer;
    ForEachLegalMove(b, [&](const TMove& m, TChessboard& child) {
        if (m.From == target || (onlyFrom >= 0 && m.From != onlyFrom)) return;
        if (prefilter && IsPawnTreatedAsStuck(b, m.From, white)) return;
        if (m.To == target) {
            answer.OnTarget.push_back(m);
            return;
        }
        if (SideAttacks(child.Fields, target, white)) answer.Qualifying.push_back(m);
    });
    return answer;
}

bool Contains(const std::vector<TMove>& moves, const TMove& m)
{
    for (const TMove& x : moves)
        if (x.From == m.From && x.To == m.To && x.PromotionType() == m.PromotionType()) return true;
    return false;
}

void CheckList(const std::vector<TMove>& listed, const TSlowAnswer& slow, const std::string& where)
{
    for (const TMove& m : listed)
        EXPECT_TRUE(Contains(slow.Qualifying, m) || Contains(slow.OnTarget, m)) << where << " listed " << LongAlgebraic(m);
    for (const TMove& m : slow.Qualifying) EXPECT_TRUE(Contains(listed, m)) << where << " missing " << LongAlgebraic(m);
}

TEST(BearingOnFieldTest, MatchesPlayOnRandomPositions)
{
    TPositionSampler sampler(303, 10);
    int compared = 0;
    for (int n = 0; n < 500; ++n) {
        const bool white = n & 1;
        auto position = Position(sampler.NextFen(white, false));
        TChessboard& b = position->Root();
        for (int t = 0; t < 64; ++t) {
            const u8 code = b.Fields[t];
            // Squares the side does not attack yet, empty or holding an enemy figure other than the king.
            if ((code != EMPTY && (IsWhiteFigure(code) == white || FigureType(code) == FT_KING)) || SideAttacks(b.Fields, t, white))
                continue;
            const std::string where = FieldsText(b) + " target " + SquareName(t);
            const TSlowAnswer slow = QualifyingMoves(b, t, white);
            TMove listed[MaxMovesPerPosition];
            const int f = SquareFile(t), r = SquareRank(t);
            if (white) {
                ASSERT_EQ(CanOtherWhiteFigureBearOnField(b, f, r), !slow.Qualifying.empty()) << where;
                const u8 count = GenerateOtherWhiteMovesBearingOnField(b, f, r, listed);
                CheckList(std::vector<TMove>(listed, listed + count), slow, where);
            } else {
                ASSERT_EQ(CanOtherBlackFigureBearOnField(b, f, r), !slow.Qualifying.empty()) << where;
                const u8 count = GenerateOtherBlackMovesBearingOnField(b, f, r, listed);
                CheckList(std::vector<TMove>(listed, listed + count), slow, where);
                // The per-figure test has no pin pre-filter: it follows the legal moves exactly.
                for (int s = 0; s < 64; ++s) {
                    if (!IsBlackFigure(b.Fields[s]) || s == t) continue;
                    const TSlowAnswer own = QualifyingMoves(b, t, false, s, false);
                    ASSERT_EQ(CanBlackFigureBearOnField(b, s, t), !own.Qualifying.empty()) << where << " from " << SquareName(s);
                }
            }
            ++compared;
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(compared, 5000);
}

TEST(BearingOnFieldTest, HandPositions)
{
    TMove moves[MaxMovesPerPosition];
    // A pinned knight yields nothing, not even by discovery.
    auto knight = Position("4k3/8/8/8/8/4r3/4N3/4K1B1 w - - 0 1");
    EXPECT_EQ(GenerateOtherWhiteMovesBearingOnField(knight->Root(), 2, 3, moves), 0);  // c4 from e2: the knight is pinned
    // King e1, black bishop h4, white pawn g3, T g5: the pawn counts as stuck; with the bishop on g3
    // and the pawn on f2, the capture on g3 qualifies for f4 and h4.
    auto stuck = Position("4k3/8/8/8/7b/6P1/8/4K3 w - - 0 1");
    EXPECT_FALSE(CanOtherWhiteFigureBearOnField(stuck->Root(), 6, 4));
    auto capture = Position("4k3/8/8/8/8/6b1/5P2/4K3 w - - 0 1");
    EXPECT_TRUE(CanOtherWhiteFigureBearOnField(capture->Root(), 5, 3));
    EXPECT_TRUE(CanOtherWhiteFigureBearOnField(capture->Root(), 7, 3));
    // A rook on T's file with one black figure between: exactly the capture; a white one: nothing.
    auto rook = Position("4k3/8/3p4/8/8/8/8/3RK3 w - - 0 1");
    u8 n = GenerateOtherWhiteMovesBearingOnField(rook->Root(), 3, 7, moves);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(moves[0].To, Sq("d6"));
    // Short castling brings the rook to f1 and on to f5 along an empty file.
    auto castle = Position("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    n = GenerateOtherWhiteMovesBearingOnField(castle->Root(), 5, 4, moves);
    bool castles = false;
    for (int i = 0; i < n; ++i) castles |= moves[i].From == Sq("e1") && moves[i].To == Sq("g1");
    EXPECT_TRUE(castles);
    auto castleE4 = Position("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    n = GenerateOtherWhiteMovesBearingOnField(castleE4->Root(), 4, 3, moves);
    for (int i = 0; i < n; ++i) EXPECT_FALSE(moves[i].From == Sq("e1") && moves[i].To == Sq("g1"));
    // A pawn on the seventh rank: a knight promotion a jump from T, a queen and a rook onto T's file.
    auto promo = Position("7k/1P6/8/8/8/8/8/K7 w - - 0 1");
    n = GenerateOtherWhiteMovesBearingOnField(promo->Root(), 3, 6, moves);  // d7: b8 is a knight jump away
    ASSERT_EQ(n, 1);
    EXPECT_EQ(moves[0].PromotionType(), FT_KNIGHT);
    n = GenerateOtherWhiteMovesBearingOnField(promo->Root(), 1, 3, moves);  // b4 on the b-file
    ASSERT_EQ(n, 2);
    EXPECT_EQ(moves[0].PromotionType(), FT_QUEEN);
    EXPECT_EQ(moves[1].PromotionType(), FT_ROOK);
    // Black: the g7 pawn's double push for f4, the single push for f5; b2-b1 knight promotion for d2.
    auto pawn = Position("k7/6p1/8/8/8/8/8/K7 b - - 0 1");
    EXPECT_TRUE(CanBlackFigureBearOnField(pawn->Root(), Sq("g7"), Sq("f4")));
    EXPECT_TRUE(CanBlackFigureBearOnField(pawn->Root(), Sq("g7"), Sq("f5")));
    auto promotion = Position("k7/8/8/8/8/8/1p6/7K b - - 0 1");
    n = GenerateBlackFigureMovesBearingOnField(promotion->Root(), Sq("b2"), Sq("d2"), moves);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(moves[0].PromotionType(), FT_KNIGHT);
    // A black bishop on T's file with a black rook behind it qualifies by discovery.
    auto discovered = Position("3rk3/8/3b4/8/8/8/8/K7 b - - 0 1");
    EXPECT_TRUE(CanBlackFigureBearOnField(discovered->Root(), Sq("d6"), Sq("d2")));
    // A black knight pinned to its king is skipped by the scan.
    auto pinnedKnight = Position("4k3/4n3/8/8/8/8/8/K3R3 b - - 0 1");
    EXPECT_FALSE(CanOtherBlackFigureBearOnField(pinnedKnight->Root(), 3, 3));  // d4: only the knight could (c6/f5)
    // A list never writes past the capacity it is given.
    auto many = Position("4k3/8/8/8/8/8/8/QQQ1K3 w - - 0 1");
    TMove two[2];
    EXPECT_EQ(GenerateOtherWhiteMovesBearingOnField(many->Root(), 4, 4, two, 2), 2);
    EXPECT_GT(GenerateOtherWhiteMovesBearingOnField(many->Root(), 4, 4, moves), 2);
    // The line helpers.
    EXPECT_TRUE(IsMoveAlongDirection(TMove{Sq("a1"), Sq("c3"), 0, 0}, -1, -1));
    EXPECT_FALSE(IsMoveAlongDirection(TMove{Sq("b1"), Sq("c3"), 0, 0}, 1, 1));
    auto empty = Position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(IsLineOrKnightPathClear(empty->Root().Fields, 0, 0, 0, 0, 0, 7));  // a1 treated as empty
}

// Reaching a field is getting onto it with a legal move (or, for the unit on it, moving at all); a unit
// that would only attack it from elsewhere does not reach it.
TEST(BearingOnFieldTest, BlackUnitReachesField)
{
    const struct {
        const char* Fen;
        const char* Field;
        bool Expected;
        const char* Why;
    } cases[] = {
        {"r6k/8/8/8/8/8/8/7K b - - 0 1", "d4", false, "the rook could attack d4 from a4 or d8 but cannot go there"},
        {"r6k/8/8/8/8/8/8/7K b - - 0 1", "a4", true, "the rook goes to a4"},
        {"r6k/8/8/8/8/8/8/7K b - - 0 1", "a8", true, "the rook on the field has a move"},
        {"4k3/4n3/8/8/8/8/8/K3R3 b - - 0 1", "c6", false, "the knight is pinned to its king"},
        {"4k3/4n3/8/8/8/8/8/K3R3 b - - 0 1", "e7", false, "the pinned knight on the field has no move"},
        {"4k3/4n3/8/8/8/8/8/K3R3 b - - 0 1", "d7", true, "the king steps there"},
        {"7k/4p3/8/8/8/8/8/K7 b - - 0 1", "e5", true, "the pawn's double step"},
        {"7k/4p3/8/8/8/8/8/K7 b - - 0 1", "d6", false, "a pawn goes sideways only by taking"},
        {"4k3/8/8/8/8/8/7r/K3R3 b - - 0 1", "e2", true, "in check the rook blocks on e2"},
        {"4k3/8/8/8/8/8/7r/K3R3 b - - 0 1", "b2", false, "in check the rook may not go elsewhere"},
    };
    for (const auto& c : cases) {
        auto b = Position(c.Fen);
        const int sq = Sq(c.Field);
        EXPECT_EQ(CanBlackFigureReachField(b->Root(), SquareFile(sq), SquareRank(sq)), c.Expected) << c.Why;
    }
}

// The figure's own legal moves onto a square from which it reaches the target: a move that only uncovers
// another figure's line is not one of them, nor is a move the figure's pin forbids.
TEST(BearingOnFieldTest, BlackFigureLegalMovesArriveThemselves)
{
    const struct {
        const char* Fen;
        const char* Figure;
        const char* Target;
        int Expected;
        const char* Why;
    } cases[] = {
        {"3rk3/8/3b4/8/8/8/8/K7 b - - 0 1", "d6", "d2", 2, "Bb4 and Bf4 only; stepping off the rook's file is no arrival"},
        {"4k3/4r3/8/8/8/8/8/K3R3 b - - 0 1", "e7", "a5", 1, "Re5 only: Ra7 would leave the pin"},
        {"7k/8/8/8/3n4/8/8/K7 b - - 0 1", "d4", "d8", 2, "Nc6 and Ne6"},
        {"8/8/8/3k4/8/8/8/K7 b - - 0 1", "d5", "d3", 3, "the king steps to c4, d4 and e4"},
        {"3rk3/8/3b4/8/8/8/8/K7 b - - 0 1", "d6", "d6", 0, "the figure's own square is no target"},
    };
    for (const auto& c : cases) {
        auto b = Position(c.Fen);
        TMove moves[MaxMovesPerPosition];
        EXPECT_EQ(GenerateBlackFigureLegalMoves(b->Root(), Sq(c.Figure), Sq(c.Target), moves), c.Expected) << c.Why;
    }
    // The bearing list of the same bishop also takes the moves that open the rook's file.
    auto discovered = Position("3rk3/8/3b4/8/8/8/8/K7 b - - 0 1");
    TMove moves[MaxMovesPerPosition];
    EXPECT_GT(GenerateBlackFigureMovesBearingOnField(discovered->Root(), Sq("d6"), Sq("d2"), moves), 2);
}

} // namespace
