// What a black reply attacks, pins and reaches: the positions that show each question's rules, and
// the demotion of replies beside a white king on the edge.
#include <array>
#include <random>
#include <set>

#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/boardmeasures/SliderSquareCounts.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

struct TSquareCase {
    const char* Fen;
    const char* Square;
    bool Expected;
    const char* Why;
};

TEST(BlackReplyScoring, AttacksOnWhiteFigures)
{
    const TSquareCase nearKing[] = {
        {"8/8/8/4k3/8/2N5/2P5/2r3K1 w - - 0 1", "c1", true, "the rook sees past the pawn to the knight two steps from the king"},
        {"8/8/8/4k3/8/8/2P5/2r3K1 w - - 0 1", "c1", false, "the pawn and the king stand too far from the black king"},
        {"8/8/8/8/3k4/8/8/N1r1K3 w - - 0 1", "c1", false, "the knight on a1 is three steps from the king"},
    };
    for (const TSquareCase& c : nearKing) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(DoesBlackFigureAttackWhiteFigureNearBlackKing(*b, Sq(c.Square)), c.Expected) << c.Why;
    }
    const TSquareCase officers[] = {
        {"8/8/8/3k4/8/2n5/P3P3/b3K3 w - - 0 1", "c3", false, "knight jumps hold only pawns and a black bishop"},
        {"8/8/8/3k4/8/2n5/P3B3/4K3 w - - 0 1", "c3", true, "the knight attacks the bishop on e2"},
        {"8/8/8/3k4/8/8/4P3/r3KN2 w - - 0 1", "a1", true, "the rook's walk passes over the white king"},
    };
    for (const TSquareCase& c : officers) {
        TFenBoard b(c.Fen);
        EXPECT_EQ(DoesBlackFigureAttackWhiteNonPawnFigure(*b, Sq(c.Square)), c.Expected) << c.Why;
    }
}

// The attacks of a black figure the plain way: square by square along its jumps and lines.
constexpr int KnightJumpSteps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
constexpr int StraightSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int DiagonalSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// The squares the black figure on `square` bears on; line walks stop at black figures and go on
// past the figures `passOver` accepts. visit returns true to end the walk with true.
template <typename PassOver, typename Visit>
bool WalkBlackFigure(const TChessboard& b, int square, PassOver passOver, Visit visit)
{
    const u8 code = b.Fields[square];
    const int f = SquareFile(square), r = SquareRank(square);
    if (code == BPAWN) {
        if (r == 0) return false;
        if (f > 0 && visit(square - 9)) return true;
        if (f < 7 && visit(square - 7)) return true;
        return false;
    }
    if (code == BKNIGHT) {
        for (const auto& j : KnightJumpSteps)
            if (IsOnBoard(f + j[0], r + j[1]) && visit(MakeSquare(f + j[0], r + j[1]))) return true;
        return false;
    }
    auto walk = [&](const int (&steps)[4][2]) {
        for (const auto& s : steps)
            for (int x = f + s[0], y = r + s[1]; IsOnBoard(x, y); x += s[0], y += s[1]) {
                const int t = MakeSquare(x, y);
                const u8 c = b.Fields[t];
                if (IsBlackFigure(c)) break;
                if (visit(t)) return true;
                if (c != EMPTY && !passOver(c)) break;
            }
        return false;
    };
    if (IsBlackLineSlider(code) && walk(StraightSteps)) return true;
    if (IsBlackDiagonalSlider(code) && walk(DiagonalSteps)) return true;
    return false;
}

bool AttacksNearBlackKingByWalking(const TChessboard& b, int square)
{
    const int bk = b.BlackKingSquare();
    return WalkBlackFigure(
        b, square, [](u8 c) { return IsWhiteFigure(c); },
        [&](int t) { return IsWhiteFigure(b.Fields[t]) && KingDistance(t, bk) <= 2; });
}

bool AttacksWhiteOfficerByWalking(const TChessboard& b, int square)
{
    return WalkBlackFigure(
        b, square, [](u8 c) { return c == WKING || c == WPAWN; },
        [&](int t) {
            const u8 c = b.Fields[t];
            return IsWhiteFigure(c) && c != WKING && c != WPAWN;
        });
}

TEST(BlackReplyScoring, AttacksOnWhiteFiguresAgreeWithTheWalk)
{
    std::mt19937 random(6151);
    int nearHits = 0, officerHits = 0;
    for (int i = 0; i < 300; ++i) {
        TBenchPosition position;
        ASSERT_TRUE(SetUpRandomPosition(position, random, i % 2 ? "QRBNPPPqrbnppp" : "QRRBNNPPPPqqrbbnpp", 3));
        TChessboard b = position.Root();
        // Every square as it stands, and every empty square with each black figure put on it.
        for (int s = 0; s < 64; ++s) {
            const u8 kept = b.Fields[s];
            for (const u8 code : {kept, (u8)BQUEEN, (u8)BROOK, (u8)BBISHOP, (u8)BKNIGHT, (u8)BPAWN}) {
                if (code != kept && kept != EMPTY) continue;
                b.Fields[s] = code;
                const bool near = AttacksNearBlackKingByWalking(b, s), officer = AttacksWhiteOfficerByWalking(b, s);
                ASSERT_EQ(DoesBlackFigureAttackWhiteFigureNearBlackKing(b, s), near) << FieldsText(b) << " " << s;
                ASSERT_EQ(DoesBlackFigureAttackWhiteNonPawnFigure(b, s), officer) << FieldsText(b) << " " << s;
                nearHits += near;
                officerHits += officer;
            }
            b.Fields[s] = kept;
        }
    }
    EXPECT_GT(nearHits, 2000);
    EXPECT_GT(officerHits, 5000);
}

TEST(BlackReplyScoring, KnightForksAndQueenOrRook)
{
    // The knight on e5 checks from d3 (White does not cover d3) and forks b2 from there.
    TFenBoard fork("4k3/8/8/4n3/8/8/1R6/4K3 w - - 0 1");
    EXPECT_TRUE(CanBlackKnightForkKingAndField(*fork, Sq("b2")));
    EXPECT_FALSE(CanBlackKnightForkKingAndField(*fork, Sq("a1"))) << "no checking square of the knight forks a1";
    EXPECT_FALSE(CanBlackKnightForkKingAndField(*fork, Sq("b1"))) << "three files away on the king's rank: an odd sum";
    TFenBoard covered("4k3/8/8/4n3/8/8/1RP5/4K3 w - - 0 1");
    EXPECT_FALSE(CanBlackKnightForkKingAndField(*covered, Sq("b2"))) << "the pawn on c2 covers d3";
    TFenBoard queen("4k3/8/8/8/8/8/R7/Q3K3 w - - 0 1");
    EXPECT_EQ(GetWhiteQueenOrRookField(*queen), Sq("a1"));
    TFenBoard rook("4k3/8/8/8/8/8/R7/4K3 w - - 0 1");
    EXPECT_EQ(GetWhiteQueenOrRookField(*rook), Sq("a2"));
}

TEST(BlackReplyScoring, WonFiguresAndSliderLinesIntoTheZone)
{
    TFenBoard both("4k3/8/3q1r2/8/4N3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(FindBestBlackFigureWonByWhiteFigure(*both, Sq("e4")), Sq("d6")) << "the queen before the rook";
    TFenBoard held("4k3/8/1p6/2p5/4N3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(FindBestBlackFigureWonByWhiteFigure(*held, Sq("e4")), NoSquare) << "a protected pawn is not won";

    TFenBoard rook("8/8/8/8/r3k3/8/8/K7 w - - 0 1");
    EXPECT_EQ(CollectKingZoneFieldsAttackedBySlider(*rook, Sq("e4"), Sq("a4")), 2) << "d4, then e4 ends the walk";
    TFenBoard bishop("8/8/8/8/4k3/8/8/b6K w - - 0 1");
    EXPECT_EQ(CollectKingZoneFieldsAttackedBySlider(*bishop, Sq("e4"), Sq("a1")), 2) << "d4 and e5 on the long diagonal";
}

// The zone count the plain way: every ray the slider looks along, square by square, stopping at the
// first figure and where the king distance rises past the zone.
int CountZoneFieldsByWalking(const TChessboard& b, int centre, int s)
{
    const u8 code = b.Fields[s];
    const int cf = SquareFile(centre), cr = SquareRank(centre), sf = SquareFile(s), sr = SquareRank(s);
    std::set<int> seen;
    auto walk = [&](int df, int dr) {
        int last = KingDistance(sf, sr, cf, cr);
        for (int x = sf + df, y = sr + dr; IsOnBoard(x, y); x += df, y += dr) {
            const int distance = KingDistance(x, y, cf, cr);
            if (distance > 1 && distance > last) break;
            last = distance;
            if (distance <= 1) seen.insert(MakeSquare(x, y));
            if (b.Fields[MakeSquare(x, y)] != EMPTY) break;
        }
    };
    if (code & 0x8) {
        if (AbsInt(sf - cf) <= 1 && sr != cr) walk(0, Sign(cr - sr));
        if (AbsInt(sr - cr) <= 1 && sf != cf) walk(Sign(cf - sf), 0);
    }
    if (code & 0x4)
        for (int df : {-1, 1})
            for (int dr : {-1, 1}) walk(df, dr);
    return (int)seen.size();
}

TEST(BlackReplyScoring, ZoneFieldsOfSlidersAgreeWithTheWalk)
{
    std::mt19937 random(4417);
    int nonzero = 0;
    for (int i = 0; i < 200; ++i) {
        TBenchPosition position;
        ASSERT_TRUE(SetUpRandomPosition(position, random, "QRBNPPqrbnpp", 3));
        TChessboard b = position.Root();
        for (const u8 slider : {BQUEEN, BROOK, BBISHOP})
            for (int s = 0; s < 64; ++s) {
                if (b.Fields[s] != EMPTY) continue;
                b.Fields[s] = slider;
                for (const int centre : {(int)b.WhiteKingSquare(), (int)b.BlackKingSquare(), (s * 7 + i) % 64}) {
                    const int walked = CountZoneFieldsByWalking(b, centre, s);
                    ASSERT_EQ(CollectKingZoneFieldsAttackedBySlider(b, centre, s), walked) << FieldsText(b) << " " << s << " " << centre;
                    nonzero += walked != 0;
                }
                b.Fields[s] = EMPTY;
            }
    }
    EXPECT_GT(nonzero, 5000);
}

// The rook-line test the plain way: the first figure along each file and rank direction.
bool HitsUnprotectedWhiteMinorByWalking(const TChessboard& b, int square)
{
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : steps)
        for (int x = SquareFile(square) + s[0], y = SquareRank(square) + s[1]; IsOnBoard(x, y); x += s[0], y += s[1]) {
            const u8 c = b.Fields[MakeSquare(x, y)];
            if (c == EMPTY) continue;
            if ((c == WKNIGHT || c == WBISHOP) && !IsAttackedByWhiteByGenerators(b, MakeSquare(x, y))) return true;
            break;
        }
    return false;
}

// A black bishop's, knight's, rook's or queen's move, made: its board's occupied and white squares are the
// position's with the from-square emptied and the destination taken, so the counts asked of those sets (as
// the reply filter asks them) agree with the counts asked of the made board, captures included.
TEST(BlackReplyScoring, FigureReplyCountsOnDerivedSquaresAgreeWithTheMadeBoard)
{
    std::mt19937 random(2291);
    int compared = 0, zoneSquares = 0, lineHits = 0;
    for (int i = 0; i < 300; ++i) {
        TBenchPosition position;
        ASSERT_TRUE(SetUpRandomPosition(position, random, "QRBNPPqrrbnp", 4));
        TChessboard& b = position.Root();
        ASSERT_FALSE(b.IsWhiteToMove());
        const u64 occupied = OccupiedSquares(b.Fields), white = WhiteFigureSquares(b.Fields);
        const u64 minors = SquaresWithCode(b.Fields, WKNIGHT) | SquaresWithCode(b.Fields, WBISHOP);
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullBlackMoveList(b, moves);
        for (int k = 0; k < n; ++k) {
            const u8 moved = b.Fields[moves[k].From];
            if (moved != BBISHOP && moved != BKNIGHT && moved != BROOK && moved != BQUEEN) continue;
            TChessboard child = b;
            child.Parent = &b;
            TMove m = moves[k];
            if (child.MakeBlackMove(&m, false) <= 0) continue;
            const int to = m.To;
            const u64 childOccupied = (occupied & ~(1ull << m.From)) | 1ull << to, childWhite = white & ~(1ull << to);
            ASSERT_EQ(childOccupied, OccupiedSquares(child.Fields)) << FieldsText(b) << " " << (int)m.From << "-" << to;
            ASSERT_EQ(childWhite, WhiteFigureSquares(child.Fields)) << FieldsText(b) << " " << (int)m.From << "-" << to;
            const TBlackSliderReach straight = MakeBlackSliderReach<false>(childOccupied, to);
            const TBlackSliderReach both = MakeBlackSliderReach<true>(childOccupied, to);
            EXPECT_EQ(CountBlackSliderMoves(straight, childWhite), CountRookMovesFromFieldForBlack(child, to));
            EXPECT_EQ(CountBlackSliderMoves(both, childWhite),
                      CountBishopMovesFromFieldForBlack(child, to) + CountRookMovesFromFieldForBlack(child, to));
            // The rook line test from the derived reach and the position's minors against the walk of the made
            // board (the minor a reply takes stands on its destination, where no ray of the reach ends).
            const bool lineHit = DoesRookReachHitUnprotectedWhiteMinor(child, straight, minors);
            EXPECT_EQ(lineHit, HitsUnprotectedWhiteMinorByWalking(child, to)) << FieldsText(b) << " " << (int)m.From << "-" << to;
            lineHits += lineHit;
            // The zone counts of the rays against the walk of the made board: for the moved figure, and for a
            // rook and a queen on its destination (a rook's count from the reach without diagonals too).
            for (const int centre : {(int)child.WhiteKingSquare(), (int)child.BlackKingSquare(), (to * 7 + k) % 64}) {
                EXPECT_EQ(CountKingZoneSquaresOfReach(both, moved, centre), CollectKingZoneFieldsAttackedBySlider(child, centre, to));
                for (const u8 slider : {BROOK, BQUEEN}) {
                    child.Fields[to] = slider;
                    const u8 walked = CollectKingZoneFieldsAttackedBySlider(child, centre, to);
                    EXPECT_EQ(CountKingZoneSquaresOfReach(both, slider, centre), walked);
                    if (slider == BROOK) EXPECT_EQ(CountKingZoneSquaresOfReach(straight, slider, centre), walked);
                    zoneSquares += walked;
                }
                child.Fields[to] = moved;
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 2000);
    EXPECT_GT(zoneSquares, 5000);
    EXPECT_GT(lineHits, 100);
}

TEST(BlackReplyScoring, RookLinesToUnprotectedMinorsAgreeWithTheWalk)
{
    std::mt19937 random(9203);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        TBenchPosition position;
        ASSERT_TRUE(SetUpRandomPosition(position, random, "QRBBNNPPqrbnpp", 3));
        const TChessboard& b = position.Root();
        const u64 minors = SquaresWithCode(b.Fields, WKNIGHT) | SquaresWithCode(b.Fields, WBISHOP);
        for (int s = 0; s < 64; ++s) {
            const bool walked = HitsUnprotectedWhiteMinorByWalking(b, s);
            const TBlackSliderReach reach = MakeBlackSliderReach<false>(OccupiedSquares(b.Fields), s);
            ASSERT_EQ(DoesRookReachHitUnprotectedWhiteMinor(b, reach, minors), walked) << FieldsText(b) << " " << s;
            hits += walked;
        }
    }
    EXPECT_GT(hits, 500);
}

// The pin by the last move the plain way: from the moved black slider towards the white king, the first
// figure is a white officer that does not move along the line, and every square after it up to the king is
// empty.
bool PinsByWalking(const TChessboard& b, int t)
{
    const int wk = b.WhiteKingSquare();
    const int tf = SquareFile(t), tr = SquareRank(t), kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    if (!AreOnOneLine(tf, tr, kf, kr) || KingDistance(t, wk) <= 1) return false;
    const bool diagonal = tf != kf && tr != kr;
    const u8 code = b.Fields[t];
    if (diagonal ? !IsBlackDiagonalSlider(code) : !IsBlackLineSlider(code)) return false;
    const int sf = Sign(kf - tf), sr = Sign(kr - tr);
    int x = tf + sf, y = tr + sr;
    while (b.Fields[MakeSquare(x, y)] == EMPTY) x += sf, y += sr;
    const u8 p = b.Fields[MakeSquare(x, y)];
    if (p == WKING || !IsWhiteFigure(p) || p == WPAWN || (diagonal ? IsWhiteDiagonalSlider(p) : IsWhiteLineSlider(p))) return false;
    for (x += sf, y += sr; x != kf || y != kr; x += sf, y += sr)
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    return true;
}

TEST(BlackReplyScoring, PinByTheLastMoveAgreesWithAWalkOnRandomPositions)
{
    std::mt19937 random(3373);
    int pins = 0;
    for (int i = 0; i < 3000; ++i) {
        TBenchPosition position;
        ASSERT_TRUE(SetUpRandomPosition(position, random, i % 2 ? "QRBNNPqrbb" : "RBNPPqrrbp", 3));
        TChessboard b = position.Root();
        for (int t = 0; t < 64; ++t) {
            if (!IsBlackFigure(b.Fields[t])) continue;
            b.LastMove = TMove{(u8)((t + 8) & 63), (u8)t, 0, 0};
            const bool walked = PinsByWalking(b, t);
            ASSERT_EQ(DoesLastBlackMovePinWhiteFigure(b), walked) << FieldsText(b) << " " << t;
            pins += walked;
        }
    }
    EXPECT_GT(pins, 50);
}

TEST(BlackReplyScoring, PinByTheLastMove)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        bool Pins;
    };
    const TCase cases[] = {
        {"4k3/8/8/b7/8/8/3N4/4K3 b - - 0 1", "a5b4", true},   // the bishop pins the knight
        {"4k3/8/8/b7/8/8/3B4/4K3 b - - 0 1", "a5b4", false},  // a bishop on the line is not pinned by it
        {"4k3/8/8/r7/8/8/8/4K2N b - - 0 1", "a5a1", false},   // nothing between the rook and the king
        {"4k3/8/8/r7/8/8/8/N3K3 b - - 0 1", "a5a2", false},   // not on the king's line
    };
    for (const TCase& c : cases) {
        TBenchPosition position;
        ExpectSetUp(position, c.Fen, 10);
        TChessboard& root = position.Root();
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        const std::string m = c.Move;
        ASSERT_TRUE(MakeMoveAsChess(root, child, TMove{Sq(m.substr(0, 2).c_str()), Sq(m.substr(2, 2).c_str()), 0, 0}));
        EXPECT_EQ(DoesLastBlackMovePinWhiteFigure(child), c.Pins) << c.Fen << " " << c.Move;
    }
}

TEST(BlackReplyScoring, PawnsAndTheWhiteKingZone)
{
    TFenBoard pawns("4k3/8/8/8/p7/8/7p/4K3 w - - 0 1");
    EXPECT_EQ(CountAdvancedBlackPawns(*pawns, false), 1) << "h2 counts, a4 lies beyond";
    TFenBoard third("4k3/8/8/8/8/p7/7p/4K3 w - - 0 1");
    EXPECT_EQ(CountAdvancedBlackPawns(*third, false), 1);
    EXPECT_EQ(CountAdvancedBlackPawns(*third, true), 2);

    struct TZoneCase {
        const char* Fen;
        const char* Square;
        bool Reaches;
    };
    const TZoneCase cases[] = {
        {"4k3/8/8/8/8/4K3/8/8 w - - 0 1", "g5", true},        // empty square two ranks above, two files aside
        {"4k3/8/8/8/8/4K3/8/8 w - - 0 1", "e2", false},       // below the king's rank
        {"8/8/8/6k1/8/4K3/8/8 w - - 0 1", "g5", true},        // the black king two steps away
        {"8/8/8/8/6n1/4K3/8/7k w - - 0 1", "g4", true},       // a knight two files aside
        {"7r/8/8/8/8/4K3/8/7k w - - 0 1", "h8", false},       // a rook three files and five ranks away
        {"8/8/8/8/8/4K2r/8/7k w - - 0 1", "h3", true},        // along its rank up to the king's file
        {"k7/8/8/8/8/4K1Nr/8/8 w - - 0 1", "h3", false},      // the knight on g3 blocks that walk
        {"8/8/8/b7/8/4K3/8/7k w - - 0 1", "a5", true},        // the diagonal a5-d2 ends next to the king
        {"8/8/8/b7/1P6/4K3/8/7k w - - 0 1", "a5", false},     // the pawn on b4 blocks it
    };
    for (const TZoneCase& c : cases) {
        TFenBoard b(c.Fen);
        const int s = Sq(c.Square);
        EXPECT_EQ(DoesBlackFigureReachWhiteKingZone(*b, SquareFile(s), SquareRank(s)), c.Reaches) << c.Fen << " " << c.Square;
    }
}

TEST(BlackReplyScoring, DemotionBesideTheWhiteKingOnTheEdge)
{
    TFenBoard b("4k3/8/8/8/8/8/2r5/K7 w - - 0 1");
    // Replies of the rook on c2 and one of another figure, as the filter leaves them sorted.
    TMove moves[4] = {{Sq("c2"), Sq("c3"), 0, 0}, {Sq("c2"), Sq("b1"), 0, 0}, {Sq("e8"), Sq("e7"), 0, 1}, {Sq("c2"), Sq("c1"), 0, 2}};
    ASSERT_TRUE(DoAllRemainingMovesUseOneNonPawnFigure(*b, moves, 2));
    ASSERT_FALSE(DoAllRemainingMovesUseOneNonPawnFigure(*b, moves, 3));
    DemoteMovesBesideWhiteKingOnEdge(*b, moves, 4);
    EXPECT_EQ(moves[0].To, Sq("b1"));
    EXPECT_EQ((i8)moves[0].SortKey, -18) << "b1 lies beside the king on the a-file ring";
    EXPECT_EQ(moves[1].To, Sq("c3")) << "equal keys keep their order";
}

TEST(BlackReplyScoring, ConfinedMovedFigure)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        bool Safe;
    };
    const TCase cases[] = {
        {"4k3/8/8/8/8/8/r7/4K3 b - - 0 1", "a2a5", false},          // two open lines: not confined
        {"1rk5/pp6/8/8/8/8/8/4K3 b - - 0 1", "b8a8", true},         // shut in, but b8 stays a safe square
    };
    for (const TCase& c : cases) {
        TBenchPosition position;
        ExpectSetUp(position, c.Fen, 10);
        TChessboard& root = position.Root();
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        const std::string m = c.Move;
        const TMove move{Sq(m.substr(0, 2).c_str()), Sq(m.substr(2, 2).c_str()), 0, 0};
        ASSERT_TRUE(MakeMoveAsChess(root, child, move)) << c.Fen;
        EXPECT_EQ(IsConfinedMovedBlackFigureSafe(child, move), c.Safe) << c.Fen << " " << c.Move;
    }
}

TEST(BlackReplyScoring, KingDistancesAndWalks)
{
    TFenBoard b("8/8/8/8/3k4/8/8/K7 w - - 0 1");
    struct TCase {
        const char* Square;
        int Rating;
    };
    const TCase cases[] = {
        {"d4", -1},  // on the square
        {"d2", 0},   // same file, below
        {"d6", 24},  // two ranks above the king
        {"f3", 6},   // max(|7 - 3|, 2) + 2
        {"a1", 7},   // max(4, 3) + 3
    };
    for (const TCase& c : cases) {
        const int s = Sq(c.Square);
        EXPECT_EQ(RateBlackKingDistanceToField(*b, SquareFile(s), SquareRank(s)), c.Rating) << c.Square;
    }
    TFenBoard high("8/3k4/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(RateBlackKingDistanceToField(*high, 4, 5), 0) << "a king on the seventh rank one file aside";

    TFenBoard boxed("7k/5Q2/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(CanBlackKingWalkToRoomyField(*boxed, 2, 7, 7)) << "the queen shuts the corner";
    TFenBoard open("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(CanBlackKingWalkToRoomyField(*open, 1, 7, 7));
    EXPECT_EQ(CountBlackKingFreeFieldsAfterMove(*boxed, std::array<TMove, 1>{TMove{Sq("f7"), Sq("g6"), 0, 0}}.data()), 0)
        << "Qg6 leaves the king no square";
}

} // namespace

namespace {

// Black's move played on the root's child slot.
TChessboard& PlayBlackMove(TBenchPosition& position, const char* fen, const char* move)
{
    ExpectSetUp(position, fen, 10);
    TChessboard& root = position.Root();
    TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
    const std::string m = move;
    EXPECT_TRUE(MakeMoveAsChess(root, child, TMove{Sq(m.substr(0, 2).c_str()), Sq(m.substr(2, 2).c_str()), 0, 0})) << move;
    return child;
}

} // namespace

TEST(BlackReplyScoring, ReplyOfAListedFigure)
{
    // The rook on a5 is on the list; the list travels with it on the board, the ply stack keeps a5.
    struct TCase {
        const char* Move;
        bool Expected;
        const char* Why;
    };
    const TCase cases[] = {
        {"a5b5", true, "the listed rook itself moved"},
        {"h7h6", false, "an unlisted pawn moved"},
    };
    for (const TCase& c : cases) {
        TBenchPosition position;
        ExpectSetUp(position, "4k3/7p/8/r7/8/8/8/4K2R b - - 0 1", 10);
        TChessboard& root = position.Root();
        root.Heur |= SH_DONTLETFIGUREUNBLOCK;
        TSearchStateData& s = root.PlyStack->SearchState.Data;
        s.UnblockCount = 1;
        s.UnblockCurrentFields[0] = root.DontLetFigureUnblock[0] = (u8)Sq("a5");
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        const std::string m = c.Move;
        ASSERT_TRUE(MakeMoveAsChess(root, child, TMove{Sq(m.substr(0, 2).c_str()), Sq(m.substr(2, 2).c_str()), 0, 0}));
        EXPECT_EQ(IsLastMoveToDontLetFigureUnblockField(child), c.Expected) << c.Why;
    }
}

TEST(BlackReplyScoring, HangingMovedFigureAttackedByTheWhiteKingAlone)
{
    // The knight on e3 is attacked by the white king only (the rook behind the king is an X-ray
    // attacker): it hangs unless a black figure, the black king included, takes back.
    struct TCase {
        const char* Fen;
        bool Hanging;
        const char* Why;
    };
    const TCase cases[] = {
        {"8/8/8/3n4/5k2/8/4K3/4R3 b - - 0 1", false, "the black king on f4 guards e3"},
        {"8/8/8/3n4/8/6k1/4K3/4R3 b - - 0 1", true, "nothing guards e3"},
        {"8/8/8/3n4/5k2/8/4K3/8 b - - 0 1", false, "the black king guards e3, no X-ray behind the white king"},
    };
    for (const TCase& c : cases) {
        TBenchPosition position;
        TChessboard& child = PlayBlackMove(position, c.Fen, "d5e3");
        EXPECT_EQ(IsLastMovedFigureHanging(child), c.Hanging) << c.Why;
    }
}
