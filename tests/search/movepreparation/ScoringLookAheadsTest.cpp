// The look-aheads of the static scoring: the pawn chase and the checking-move test against plain play on
// seeded positions, and tables of hand positions for the chase, the material and promotion look-aheads,
// the safe checks and the promotion answers.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "search/quickmates/MaterialGainLookAheads.h"
#include "search/pawnraces/PawnChaseSearch.h"
#include "search/pawnraces/PromotionAnswers.h"
#include "search/quickmates/PromotionRaceSearch.h"
#include "search/quickmates/QuietWhiteMoveLists.h"
#include "search/quickmates/SafeCheckLookAheads.h"
#include "search/quickmates/SideMoveLists.h"
#include "search/shortsearches/WhiteFigureCheckingMove.h"
#include "search/quickmates/MaterialGainSearches.h"
#include "search/shortsearches/ProbeCopies.h"
#include "tests/search/LinePlayTestSupport.h"
#include "tests/search/PredicateTestSupport.h"

namespace {

struct TWhiteCaptureSlotsCopy {
    u8 Bytes[sizeof(TSearchStateData::TWhiteCaptureSlots)];
};

std::string PlacementFen(const char* f, bool whiteToMove)
{
    std::string s;
    for (int r = 7; r >= 0; --r) {
        int gap = 0;
        for (int x = 0; x < 8; ++x) {
            const char c = f[8 * r + x];
            if (!c) {
                ++gap;
                continue;
            }
            if (gap) s += (char)('0' + gap), gap = 0;
            s += c;
        }
        if (gap) s += (char)('0' + gap);
        if (r) s += '/';
    }
    return s + (whiteToMove ? " w - -" : " b - -");
}

// The chaser on `chaser`, moving alone, takes the piece followed from `pawn` so that Black cannot take back,
// against every legal black defence, by plain play over all legal moves. `tainted` is set when a White node
// in check is met (the chase's final capture test does not look at checks on the white king).
bool PlainChase(TChessboard& b, int pawn, int chaser, int plies, bool& tainted)
{
    TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
    if (b.IsWhiteToMove()) {
        if (b.WhiteKingChecker >= 0) tainted = true;
        for (const TMove& m : ListLegalMoves(b)) {
            if (m.From != chaser || !MakeMoveAsChess(b, *child, m)) continue;
            if (m.To == pawn) {
                bool recapture = false;
                for (const TMove& r : ListLegalMoves(*child)) recapture |= r.To == pawn;
                if (!recapture) return true;
                continue;
            }
            if (plies > 1 && PlainChase(*child, pawn, m.To, plies - 1, tainted)) return true;
        }
        return false;
    }
    for (const TMove& m : ListLegalMoves(b)) {
        if (m.To == chaser) return false;
        if (!MakeMoveAsChess(b, *child, m)) continue;
        if (!PlainChase(*child, m.From == pawn ? m.To : pawn, chaser, plies - 1, tainted)) return false;
    }
    return true;
}

TEST(PawnChase, NeverClaimsAPawnThatPlainPlayKeeps)
{
    std::mt19937 random(3517);
    const char figures[] = "QRBN";
    int won = 0, agreed = 0, lost = 0;
    for (int i = 0; i < 600; ++i) {
        char f[64] = {};
        const int wk = (int)(random() % 64);
        int bk;
        do bk = (int)(random() % 64);
        while (KingDistance(wk, bk) <= 1);
        f[wk] = 'K', f[bk] = 'k';
        int figure;
        do figure = (int)(random() % 64);
        while (f[figure]);
        f[figure] = figures[random() % 4];
        const int pawns = 1 + (int)(random() % 3);
        for (int k = 0; k < pawns; ++k) {
            const int s = 8 + (int)(random() % 48);
            if (!f[s]) f[s] = 'p';
        }
        const bool whiteToMove = random() % 2 == 0;
        TBenchPosition position;
        std::string error;
        if (!position.SetUp(PlacementFen(f, whiteToMove), whiteToMove ? 9 : 8, error)) continue;
        TChessboard& b = position.Root();
        if (whiteToMove ? b.BlackKingChecker >= 0 : b.WhiteKingChecker >= 0) continue;
        const i8 plies = whiteToMove ? 3 : 2;
        for (int p = 0; p < 64; ++p) {
            if (b.Fields[p] != BPAWN) continue;
            for (int chaser : {figure, wk}) {
                const bool claimed = CanWhiteFigureWinBlackPawn(b, (u8)p, (u8)chaser, plies);
                bool tainted = false;
                const bool plain = PlainChase(b, p, chaser, plies, tainted);
                if (tainted) continue;
                won += claimed;
                agreed += claimed == plain;
                lost += !plain;
                if (claimed) {
                    EXPECT_TRUE(plain) << FieldsText(b) << " pawn " << SquareName(p) << " chaser " << SquareName(chaser);
                }
            }
        }
    }
    EXPECT_GT(won, 30);
    EXPECT_GT(lost, 30);
    EXPECT_GT(agreed, (won + lost) / 2);
}

TEST(PawnChase, TableOfChases)
{
    struct TCase {
        const char* Fen;
        const char *Pawn, *Chaser;
        bool Won;
    } cases[] = {
        {"1k6/8/8/8/R2p4/8/8/4K3 w - -", "d4", "a4", true},
        {"1k6/8/8/8/R2p4/1n6/8/4K3 w - -", "d4", "a4", false},  // the knight on b3 takes back
        {"8/8/8/8/R2pk3/8/8/6K1 w - -", "d4", "a4", false},     // the black king takes back
        {"8/8/8/8/R2pk3/2K5/8/8 w - -", "d4", "a4", true},      // ... unless the white king covers d4
        {"k7/8/8/8/3p4/8/3K4/7R w - -", "d4", "d2", true},      // Kd3 and Kxd4
        {"8/8/8/4k3/3p4/8/3K4/7R w - -", "d4", "d2", false},    // e5 covers d4
        {"k7/7p/8/8/3p4/8/4N3/4K3 w - -", "d4", "e2", true},
        {"k3r3/8/8/8/3p4/8/4N3/4K3 w - -", "d4", "e2", false},  // the knight is pinned
        {"8/7p/8/8/3p4/2B5/8/K6k w - -", "d4", "c3", true},
        {"8/8/5b2/8/3p4/2B5/8/K6k w - -", "d4", "c3", false},   // f6 takes back
        {"k7/8/8/3p4/8/8/8/K6R w - -", "d5", "h1", true},       // Rd1: the push to d4 or any king move loses the pawn
        {"k7/8/8/3p4/8/8/8/K5R1 w - -", "d5", "g1", true},      // Rg5 or Rd1 alike
        {"k7/8/2b5/3p4/8/8/8/K6R w - -", "d5", "h1", false},    // c6 guards d5, and after d4 too
        {"k7/8/8/8/3p4/8/8/3RK3 b - -", "d4", "d1", true},      // the pawn's push is followed
        {"k7/8/8/8/8/3p4/2N5/4K3 b - -", "d3", "c2", false},    // the pawn takes the chaser
        {"k7/P7/1K6/8/8/3p4/3B4/8 b - -", "d3", "d2", true},    // Black has no move
    };
    for (const TCase& c : cases) {
        const bool whiteToMove = std::string(c.Fen).find(" w ") != std::string::npos;
        TFenBoard b(c.Fen, whiteToMove ? 9 : 8);
        const TChessboard before = *b;
        EXPECT_EQ(CanWhiteFigureWinBlackPawn(*b, Sq(c.Pawn), Sq(c.Chaser), whiteToMove ? 3 : 2), c.Won) << c.Fen;
        EXPECT_EQ(std::memcmp(&before, &*b, sizeof before), 0) << c.Fen;
    }
}

TFieldList<23> ListOf(std::initializer_list<const char*> squares)
{
    TFieldList<23> list;
    for (const char* s : squares) list.AddUnique(Sq(s));
    return list;
}

TEST(PawnChase, BothPawnsAndTheChaseList)
{
    TFenBoard both("k7/8/8/8/8/3K4/2p1p2R/8 w - -");
    EXPECT_TRUE(CanWhiteWinBothBlackPawns(*both, ListOf({"c2", "e2"})));
    EXPECT_FALSE(CanWhiteWinBothBlackPawns(*both, ListOf({"c2"})));
    TFenBoard farKnight("k6N/8/8/8/8/3K4/2p1p3/8 w - -");
    EXPECT_FALSE(CanWhiteWinBothBlackPawns(*farKnight, ListOf({"c2", "e2"})));  // the king takes c2 only
    TFenBoard three("k7/8/8/7p/8/3K4/2p1p2R/8 w - -");
    EXPECT_FALSE(CanWhiteWinBothBlackPawns(*three, ListOf({"c2", "e2", "h5"})));

    TFenBoard chase("k7/p7/8/1P6/8/8/2p1p3/4K3 w - -");
    TFieldList<23> out;
    ListBlackPawnsToChase(*chase, ListOf({"e5", "c2"}), out);
    ASSERT_EQ(out.Count, 2);
    EXPECT_EQ(out.Fields[0], Sq("c2"));  // listed first; e5 holds no pawn; a7 is not passed (b5)
    EXPECT_EQ(out.Fields[1], Sq("e2"));
}

// Every legal move of the figure, made on a copy: does one of them check the black king?
bool PlainCheck(TChessboard& b, int field)
{
    TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
    for (const TMove& m : ListLegalMoves(b))
        if (m.From == field && MakeMoveAsChess(b, *child, m) && child->BlackKingChecker >= 0) return true;
    return false;
}

TEST(CheckingMove, AgainstPlainPlayOnSampledPositions)
{
    TPositionSampler sampler(7723, 14);
    int plain = 0, found = 0;
    for (int i = 0; i < 400; ++i) {
        TFenBoard board(sampler.NextFen(true, true), 9);
        TChessboard& b = *board;
        for (int sq = 0; sq < 64; ++sq) {
            if (!IsWhiteFigure(b.Fields[sq])) continue;
            const bool answer = CanWhiteFigureGiveCheck(b, (u8)sq);
            const bool exact = PlainCheck(b, sq);
            plain += exact;
            found += answer && exact;
            if (answer) {
                    EXPECT_TRUE(exact) << FieldsText(b) << " " << SquareName(sq);
                }
        }
    }
    EXPECT_GT(plain, 200);
    EXPECT_GE(found * 100, plain * 95);  // the candidate rules foresee nearly every check
}

TEST(CheckingMove, TableOfCandidateRules)
{
    struct TCase {
        const char* Fen;
        const char* Field;
        bool Check;
    } cases[] = {
        {"5k2/8/8/8/8/8/8/4K2R w K -", "e1", true},      // castling puts the rook on the f-file
        {"5k2/8/8/8/8/8/8/4K2R w - -", "e1", false},     // no castling right left
        {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7", true},      // e8=Q or e8=R checks along the rank
        {"8/2k5/8/3pP3/8/8/8/4K3 w - d6", "e5", true},   // exd6 e.p. checks c7
        {"7k/8/8/8/8/8/8/R3K3 w - -", "a1", true},       // Ra8
        {"7k/8/8/8/8/8/8/N3K3 w - -", "a1", false},      // the knight cannot reach a checking square
        {"6k1/8/8/8/8/8/6N1/4K2R w - -", "g2", false},   // no line behind it
        {"7k/8/8/8/8/8/7N/4K2R w - -", "h2", true},      // any knight move uncovers the rook
        {"k7/8/8/8/8/8/8/4K2R b - -", "h1", true},       // after a black pass: Rh8
    };
    for (const TCase& c : cases) {
        const bool whiteToMove = std::string(c.Fen).find(" w ") != std::string::npos;
        TFenBoard b(c.Fen, whiteToMove ? 9 : 8);
        EXPECT_EQ(CanWhiteFigureGiveCheck(*b, Sq(c.Field)), c.Check) << c.Fen;
    }
}

bool Contains(const TMove* moves, int count, const char* from, const char* to)
{
    for (int i = 0; i < count; ++i)
        if (moves[i].From == Sq(from) && moves[i].To == Sq(to)) return true;
    return false;
}

TEST(MaterialLookAheads, WinsCountedAndRecorded)
{
    TMove record[MaxMovesPerPosition];
    // A mate after White's move counts as won; a stalemate does not.
    TFenBoard mate("k7/8/1K6/8/8/8/8/2Q5 w - -", 9);
    const u8 n = SearchWhiteMaterialWin(*mate, 3, 1, 0, record);
    EXPECT_TRUE(Contains(record, n, "c1", "c8"));
    EXPECT_FALSE(Contains(record, n, "c1", "c7"));
    EXPECT_EQ(SearchWhiteMaterialWin(*mate, 3, 1, 0, nullptr), 1);
    TFenBoard backRank("6k1/5ppp/8/8/8/8/8/R5K1 w - -", 9);
    EXPECT_TRUE(Contains(record, SearchWhiteMaterialWin(*backRank, 3, 1, 0, record), "a1", "a8"));
    // An undefended rook is won at once; a defended one is given back.
    TFenBoard loose("k7/8/8/8/8/8/r7/R3K3 w - -", 9);
    EXPECT_TRUE(Contains(record, SearchWhiteMaterialWin(*loose, 1, 5, 0, record), "a1", "a2"));
    TFenBoard defended("k7/8/8/8/8/1b6/r7/R3K3 w - -", 9);
    EXPECT_FALSE(Contains(record, SearchWhiteMaterialWin(*defended, 1, 5, 0, record), "a1", "a2"));
    // The wrong side to move for the plies: nothing.
    EXPECT_EQ(SearchWhiteMaterialWin(*loose, 2, 5, 0, nullptr), 0);

    // An en-passant capture takes a pawn, though its destination was empty.
    TFenBoard enPassant("k7/8/8/3pP3/8/8/8/4K3 w - d6", 9);
    EXPECT_TRUE(Contains(record, SearchWhiteMaterialWin(*enPassant, 1, 1, 0, record), "e5", "d6"));

    // A queen promotion counts 6 in the second look-ahead.
    TFenBoard promotion("k7/4P3/8/8/8/8/8/4K3 w - -", 9);
    EXPECT_TRUE(CanWhiteWinMaterialWithin(*promotion, 1, 6, 0));
    EXPECT_FALSE(CanWhiteWinMaterialWithin(*promotion, 1, 7, 0));
}

// The two kings apart and 1 to `maxMen` other men on random squares (pawns off the first and last rank),
// White to move, as a FEN.
std::string RandomSparsePlacement(std::mt19937& random, int maxMen)
{
    const char figures[] = "QRBNPqrbnp";
    char f[64] = {};
    const int wk = (int)(random() % 64);
    int bk;
    do bk = (int)(random() % 64);
    while (KingDistance(wk, bk) <= 1);
    f[wk] = 'K', f[bk] = 'k';
    const int count = 1 + (int)(random() % maxMen);
    for (int k = 0; k < count; ++k) {
        const char c = figures[random() % 10];
        const int s = (c == 'P' || c == 'p') ? 8 + (int)(random() % 48) : (int)(random() % 64);
        if (!f[s]) f[s] = c;
    }
    return PlacementFen(f, true);
}

// A seeded sparse position, nine plies to go, with Black not in check; false where the draw gives none.
bool SetUpRandomSparsePosition(TBenchPosition& position, std::mt19937& random, int maxMen)
{
    std::string error;
    return position.SetUp(RandomSparsePlacement(random, maxMen), 9, error) && position.Root().BlackKingChecker < 0;
}

// The quiet-list test of the last ply against the whole list on seeded positions: when it answers, every
// listed move is quiet and the named move is the list's last.
TEST(MaterialLookAheads, QuietWhiteListAgainstTheWholeList)
{
    std::mt19937 random(2291);
    int answered = 0, declined = 0;
    for (int i = 0; i < 4000; ++i) {
        TBenchPosition position;
        if (!SetUpRandomSparsePosition(position, random, 7)) continue;
        TChessboard& b = position.Root();
        TMove moves[MaxMovesPerPosition];
        const u8 n = ListWhiteMoves(b, moves);
        TMove last{};
        if (!FindLastMoveOfQuietWhiteList(b, last)) {
            ++declined;
            continue;
        }
        ++answered;
        ASSERT_GT(n, 0) << FieldsText(b);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(b.Fields[moves[k].To], EMPTY) << FieldsText(b) << " " << SquareName(moves[k].To);
            EXPECT_EQ(moves[k].PromotionType(), 0) << FieldsText(b);
            EXPECT_FALSE(b.Fields[moves[k].From] == WPAWN && SquareFile(moves[k].From) != SquareFile(moves[k].To)) << FieldsText(b);
        }
        EXPECT_EQ(last.From, moves[n - 1].From) << FieldsText(b);
        EXPECT_EQ(last.To, moves[n - 1].To) << FieldsText(b);
        EXPECT_EQ(last.Promotion, moves[n - 1].Promotion) << FieldsText(b);
    }
    EXPECT_GT(answered, 300);
    EXPECT_GT(declined, 300);
    // An en-passant capture is no quiet move, though its destination is empty.
    TFenBoard enPassant("k7/8/8/3pP3/8/8/8/4K3 w - d6", 9);
    TMove last{};
    EXPECT_FALSE(FindLastMoveOfQuietWhiteList(*enPassant, last));
    TFenBoard quiet("k7/8/3p4/8/4P3/8/8/4K3 w - -", 9);
    EXPECT_TRUE(FindLastMoveOfQuietWhiteList(*quiet, last));
}

// The plain last White ply of the material-gain searches: every move made in list order, the first that
// reaches the goal ending the node.
bool PlainLastPly(TChessboard& b, int goal, int threshold)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = ListWhiteMoves(b, moves);
    for (int i = 0; i < n; ++i) {
        int gain = FigureValue(FigureTakenBy(b, moves[i]));
        if (moves[i].PromotionType()) gain += FigureValue(moves[i].PromotionType()) - (goal == 0 ? 1 : 3);
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        const int threat = std::max(GetBestBlackPromotionGain(child), GetValueBlackCanCapture(child));
        const bool officers = child.BlackKnights + child.BlackBishops + child.BlackRooks + child.BlackQueens > 0;
        if (gain >= threshold && gain - threat >= threshold && (goal == 0 ? !officers : gain > 1)) return true;
    }
    return false;
}

// The last ply, shortened where quiet moves cannot reach the goal, against the plain one on seeded
// positions: the same answer, and the same child slot, repetition word and capture slots left behind.
TEST(MaterialLookAheads, LastPlyLeavesWhatThePlainPlyLeaves)
{
    std::mt19937 random(7741);
    int positions = 0, reached = 0;
    for (int i = 0; i < 3000; ++i) {
        TBenchPosition position;
        if (!SetUpRandomSparsePosition(position, random, 6)) continue;
        TChessboard& b = position.Root();
        ++positions;
        TSearchStateData& d = b.PlyStack->SearchState.Data;
        TChessboard* slot = b.PlyStack->ChildSlot(b.PliesLeft);
        for (int goal = 0; goal < 2; ++goal)
            for (int threshold : {0, 1, 2, 4}) {
                auto run = [&](bool plain, TChessboard& left, u16& word, TWhiteCaptureSlotsCopy& captures) {
                    d.PerPlyWord[b.PliesLeft - 1] = 0x5a5a;
                    std::memset(slot, 0x33, sizeof *slot);
                    bool answer;
                    if (plain) answer = PlainLastPly(b, goal, threshold);
                    else if (goal == 0) answer = CanWinMaterialLeavingBlackWithoutOfficers(b, 1, (i16)threshold, 0);
                    else answer = CanWinMaterialByCaptureWithinDepth(b, 1, (i16)threshold, 0);
                    left = *slot;
                    word = d.PerPlyWord[b.PliesLeft - 1];
                    std::memcpy(captures.Bytes, &d.WhiteCaptureSlots, sizeof captures.Bytes);
                    return answer;
                };
                TChessboard plainSlot, slotLeft;
                u16 plainWord = 0, wordLeft = 0;
                TWhiteCaptureSlotsCopy plainCaptures{}, capturesLeft{};
                const bool plain = run(true, plainSlot, plainWord, plainCaptures);
                const bool shortened = run(false, slotLeft, wordLeft, capturesLeft);
                reached += plain;
                EXPECT_EQ(plain, shortened) << FieldsText(b) << " goal " << goal << " threshold " << threshold;
                EXPECT_EQ(std::memcmp(&plainSlot, &slotLeft, sizeof plainSlot), 0) << FieldsText(b) << " goal " << goal << " threshold " << threshold;
                EXPECT_EQ(plainWord, wordLeft) << FieldsText(b);
                EXPECT_EQ(std::memcmp(plainCaptures.Bytes, capturesLeft.Bytes, sizeof plainCaptures.Bytes), 0) << FieldsText(b);
            }
    }
    EXPECT_GT(positions, 2000);
    EXPECT_GT(reached, 200);
}

TEST(MaterialLookAheads, RegainAfterEachReply)
{
    TFenBoard mated("R6k/6pp/8/8/8/8/8/6K1 b - -", 8);
    EXPECT_TRUE(CanWhiteRegainMaterialAfterEachReply(*mated, 1));
    TFenBoard quiet("k7/8/8/8/8/8/8/4K2R b - -", 8);
    EXPECT_FALSE(CanWhiteRegainMaterialAfterEachReply(*quiet, 1));
    TFenBoard retaken("k7/8/8/8/8/8/1r6/RN2K3 b - -", 8);  // Rxb1 comes back, the quiet rook moves do not
    EXPECT_FALSE(CanWhiteRegainMaterialAfterEachReply(*retaken, 1));
}

TEST(PromotionRace, TopLevelAndBelow)
{
    TMove record[MaxMovesPerPosition];
    TFenBoard ready("k7/4P3/8/8/8/8/8/4K3 w - -", 15);
    EXPECT_EQ(SearchPawnPromotionWin(*ready, 9, record, 0), 0);   // promoting at once is not this search's find
    EXPECT_EQ(SearchPawnPromotionWin(*ready, 1, nullptr, 0), 1);
    EXPECT_EQ(SearchPawnPromotionWin(*ready, 3, nullptr, 0), 1);
    EXPECT_EQ(SearchPawnPromotionWin(*ready, 2, nullptr, 0), 0);  // the plies name the wrong side
    TFenBoard stalemated("k7/P7/1K6/8/8/8/8/8 b - -", 14);
    EXPECT_EQ(SearchPawnPromotionWin(*stalemated, 2, nullptr, 0), 1);
    // Nothing to promote: the first quiet black reply already holds.
    TFenBoard lost("7k/8/8/8/8/8/8/r3RK2 b - -", 14);
    EXPECT_EQ(SearchPawnPromotionWin(*lost, 2, nullptr, 0), 0);
}

// Black's only answer to the knight's check, hxg6, takes a white officer and leaves Rh1 mate, but the line
// still has to hold deeper: with no white pawn left to promote and no black officer to win, White's next
// turn finds nothing, so the black node fails.
TEST(PromotionRace, MateInOneAfterAnOfficerIsTakenIsLookedAtDeeper)
{
    TFenBoard taken("7k/6pp/6N1/8/8/8/Q7/K1R5 b - -", 14);
    EXPECT_EQ(SearchPawnPromotionWin(*taken, 2, nullptr, 0), 0);
    EXPECT_EQ(SearchPawnPromotionWin(*taken, 4, nullptr, 0), 0);
}

TEST(PromotionRace, RecordKeepsEverySuccess)
{
    // Rxa8 is a candidate twice: as a move onto the only guard of e8, and as a capture Black cannot
    // answer by retaking. It wins the rook (Black is left without officers), and each listing is kept.
    TMove record[256];
    TFenBoard guard("r7/4P3/8/7k/8/8/8/R3K3 w - -", 15);
    ASSERT_EQ(SearchPawnPromotionWin(*guard, 9, record, 0), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(record[i].From, Sq("a1"));
        EXPECT_EQ(record[i].To, Sq("a8"));
    }
}

TEST(SafeChecks, HandedOverMovesAndSingleReplies)
{
    auto handOver = [](TChessboard& b, std::vector<TMove>& moves) {
        TSearchStateData& s = b.PlyStack->SearchState.Data;
        s.HandedOverCount = (u8)moves.size();
        s.HandedOverMoves = moves.data();
    };
    std::vector<TMove> none, queenCheck{{Sq("d1"), Sq("d7"), 0, 0}};
    TFenBoard bare("4k3/8/8/8/8/8/8/3QK3 w - -");
    handOver(*bare, none);
    EXPECT_FALSE(HasWhiteSafeCheckingMove(*bare));
    handOver(*bare, queenCheck);
    EXPECT_FALSE(HasWhiteSafeCheckingMove(*bare));  // the king takes the queen on d7
    TFenBoard covered("4k3/8/1N6/8/8/8/8/3QK3 w - -");
    handOver(*covered, queenCheck);
    EXPECT_TRUE(HasWhiteSafeCheckingMove(*covered));  // b6 covers d7
    std::vector<TMove> aside{{Sq("e2"), Sq("d2"), 0, 0}}, along{{Sq("e2"), Sq("e3"), 0, 0}};
    TFenBoard battery("4k3/8/8/8/8/8/4K3/4R3 w - -");
    handOver(*battery, aside);
    EXPECT_TRUE(HasWhiteSafeCheckingMove(*battery));  // the king step uncovers the rook
    handOver(*battery, along);
    EXPECT_FALSE(HasWhiteSafeCheckingMove(*battery));

    TFenBoard taken("3rk3/8/8/8/8/8/8/3Q2K1 b - -", 8);
    EXPECT_FALSE(CanWhiteFigureGiveSafeCheckAfterBlackMove(*taken, Sq("d1"), TMove{Sq("d8"), Sq("d1"), 0, 0}));
    TFenBoard backRank("6k1/1p3ppp/8/8/8/8/8/R5K1 b - -", 8);
    EXPECT_TRUE(HasWhiteMateInTwoAfterBlackMove(*backRank, TMove{Sq("b7"), Sq("b6"), 0, 0}));
    EXPECT_FALSE(HasWhiteMateInTwoAfterBlackMove(*backRank, TMove{Sq("g7"), Sq("g6"), 0, 0}));
}

TEST(SafeChecks, CheckDrivingTheKingToTheEdge)
{
    struct TCase {
        const char* Fen;
        bool Drives;
    } cases[] = {
        {"R6k/6pp/8/8/8/8/8/6K1 b - -", true},        // mate
        {"R6k/6pp/4n3/8/8/8/8/6K1 b - -", false},     // the knight interposes
        {"8/R3k3/8/4K3/8/8/8/8 b - -", true},         // every flight square is on the edge
        {"8/8/8/8/8/8/8/K3k2R b - -", false},         // the king leaves the edge and no mate in four follows
        {"4k3/8/8/8/8/8/8/4K3 b - -", false},         // no check
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 8);
        EXPECT_EQ(DoesCheckDriveBlackKingToEdge(*b), c.Drives) << c.Fen;
    }
}

TEST(PromotionAnswers, RepliesAndPawnCaptures)
{
    TFenBoard mated("R6k/6pp/8/8/8/8/8/6K1 b - -", 8);
    EXPECT_TRUE(AreBlackRepliesAnsweredByPawnPlay(*mated));
    EXPECT_TRUE(IsPawnCaptureAnsweredByPromotion(*mated, (i8)Sq("e4")));
    TFenBoard stalemated("k7/P7/1K6/8/8/8/8/8 b - -", 8);
    EXPECT_FALSE(AreBlackRepliesAnsweredByPawnPlay(*stalemated));
    EXPECT_TRUE(IsPawnCaptureAnsweredByPromotion(*stalemated, (i8)Sq("e4")));
    TFenBoard officer("k7/8/8/8/8/8/r7/R3K3 b - -", 8);
    EXPECT_FALSE(AreBlackRepliesAnsweredByPawnPlay(*officer));
    TFenBoard runner("k7/6P1/4p3/3P4/8/8/8/4K3 b - -", 8);
    EXPECT_TRUE(IsPawnCaptureAnsweredByPromotion(*runner, (i8)Sq("d5")));  // g8 comes after exd5
    TFenBoard alone("k7/8/4p3/3P4/8/8/8/4K3 b - -", 8);
    EXPECT_FALSE(IsPawnCaptureAnsweredByPromotion(*alone, (i8)Sq("d5")));
}

// After White took a black pawn on c6 (no white rook or queen to cut the king off), each king reply with a
// white pawn below its to field is answered only while the black king stands two files or more from the c-file
// after it: the file is the king's after the reply, not before it.
TEST(PromotionAnswers, KingReplyNextToTheCaptureFileIsNotAnswered)
{
    struct TCase {
        const char* Fen;
        bool Answered;
        const char* Why;
    } cases[] = {
        {"4k3/8/2p5/N7/8/8/3PPP2/7K w - -", false, "Ke8-d7 ends one file from c6 (from e8 it was two)"},
        {"5k2/8/2p5/N7/8/8/3PPPP1/7K w - -", true, "every king reply ends two files or more from c6"},
    };
    for (const TCase& c : cases) {
        TFenBoard parent(c.Fen, 9);
        TChessboard* b = PlayLine(*parent, {"a5c6"});
        ASSERT_NE(b, nullptr) << c.Fen;
        EXPECT_EQ(AreBlackRepliesAnsweredByPawnPlay(*b), c.Answered) << c.Why;
    }
}

// A pawn that promotes is no figure move: that White would win its new queen back (Rxb1) does not answer the
// reply. White's move into the board took nothing and White has no pawn left to promote, so b1=Q stays
// unanswered; the black king has no move at all.
TEST(PromotionAnswers, PromotionReplyIsNotAnsweredByWinningTheNewFigure)
{
    TFenBoard parent("k7/8/1K1B4/8/8/8/1p5R/8 w - -", 9);
    TChessboard* b = PlayLine(*parent, {"h2h1"});
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(AreBlackRepliesAnsweredByPawnPlay(*b));
}

// Bc6+ can take the b7 pawn but bears on no promotion square (b8 is dark, the bishop light): a check that took
// nothing, against a king with room and without a black rook or queen, is answered as it stands, and so are
// the quiet replies, after which b8=Q comes.
TEST(PromotionRace, CheckThatOnlyEyesTheSeventhRankPawnIsAnswered)
{
    TFenBoard b("7k/1P6/8/8/b3K3/8/8/8 b - -", 14);
    EXPECT_EQ(SearchPawnPromotionWin(*b, 2, nullptr, 0), 1);
}

// White to move mates in one (plies 1) or two (plies 3), by plain play over all legal moves.
bool PlainMate(TChessboard& b, int plies)
{
    TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
    for (const TMove& w : ListLegalMoves(b)) {
        if (!MakeMoveAsChess(b, *child, w)) continue;
        const std::vector<TMove> replies = ListLegalMoves(*child);
        if (replies.empty()) {
            if (child->BlackKingChecker >= 0) return true;
            continue;
        }
        if (plies < 3) continue;
        bool all = true;
        TChessboard* grandchild = child->PlyStack->ChildSlot(child->PliesLeft);
        for (const TMove& r : replies) {
            if (!MakeMoveAsChess(*child, *grandchild, r) || !PlainMate(*grandchild, 1)) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

TEST(SafeChecks, MateInTwoAfterBlackMoveAgainstPlainPlay)
{
    TPositionSampler sampler(9151, 16);
    int mates = 0, asked = 0;
    for (int i = 0; i < 400; ++i) {
        TFenBoard board(sampler.NextFen(false, false), 8);
        TChessboard& b = *board;
        const std::vector<TMove> moves = ListLegalMoves(b);
        if (moves.empty()) continue;
        const TMove m = moves[(size_t)i % moves.size()];
        TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
        const bool answer = HasWhiteMateInTwoAfterBlackMove(b, m);
        if (!MakeMoveAsChess(b, *child, m)) continue;
        const bool plain = PlainMate(*child, 3);
        ++asked;
        mates += plain;
        EXPECT_EQ(answer, plain) << FieldsText(b) << " " << LongAlgebraic(m);
    }
    EXPECT_GT(asked, 300);
    EXPECT_GT(mates, 5);
}

// Some legal White move checks, and no legal black reply takes the moved figure.
bool PlainSafeCheck(TChessboard& b)
{
    TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
    for (const TMove& m : ListLegalMoves(b)) {
        if (!MakeMoveAsChess(b, *child, m) || child->BlackKingChecker < 0) continue;
        bool taken = false;
        for (const TMove& r : ListLegalMoves(*child)) taken |= r.To == m.To;
        if (!taken) return true;
    }
    return false;
}

TEST(SafeChecks, SafeCheckingMoveAgainstPlainPlay)
{
    TPositionSampler sampler(4409, 14);
    int safe = 0, asked = 0;
    for (int i = 0; i < 300; ++i) {
        TFenBoard board(sampler.NextFen(true, true), 9);
        TChessboard& b = *board;
        std::vector<TMove> moves = ListLegalMoves(b);
        TSearchStateData& s = b.PlyStack->SearchState.Data;
        s.HandedOverCount = (u8)moves.size();
        s.HandedOverMoves = moves.data();
        const bool answer = HasWhiteSafeCheckingMove(b);
        const bool plain = PlainSafeCheck(b);
        ++asked;
        safe += plain;
        EXPECT_EQ(answer, plain) << FieldsText(b);
    }
    EXPECT_GT(safe, 30);
    EXPECT_LT(safe, asked - 30);
}

// White wins `target` within `plies` by plain play over all legal moves, with the same count of material and
// of Black's immediate recovery as the look-ahead.
bool PlainMaterialWin(TChessboard& b, int plies, int target, int gained)
{
    TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
    auto value = [](u8 code) { return FigureValue(code); };
    auto officers = [](const TChessboard& c) { return c.BlackKnights + c.BlackBishops + c.BlackRooks + c.BlackQueens; };
    if (b.IsWhiteToMove()) {
        for (const TMove& m : ListLegalMoves(b)) {
            const int total = gained + value(b.Fields[m.To]) + (m.PromotionType() ? value(m.PromotionType()) - 1 : 0);
            if (!MakeMoveAsChess(b, *child, m)) continue;
            if (total >= target) {
                const int net = total - std::max<int>(GetBestBlackPromotionGain(*child), GetValueBlackCanCapture(*child));
                if (net >= target && (officers(*child) == 0 || net >= 11)) return true;
            }
            if (plies > 1 && PlainMaterialWin(*child, plies - 1, target, total)) return true;
        }
        return false;
    }
    const std::vector<TMove> replies = ListLegalMoves(b);
    if (replies.empty()) return b.BlackKingChecker >= 0;
    for (const TMove& m : replies) {
        const int loss = value(b.Fields[m.To]) + (m.PromotionType() ? value(m.PromotionType()) - 1 : 0);
        if (!MakeMoveAsChess(b, *child, m) || !PlainMaterialWin(*child, plies - 1, target, gained - loss)) return false;
    }
    return true;
}

TEST(MaterialLookAheads, MaterialWinAgainstPlainPlay)
{
    TPositionSampler sampler(6271, 10);
    int won = 0, plainWon = 0, asked = 0;
    TMove record[MaxMovesPerPosition];
    for (int i = 0; i < 80; ++i) {
        TFenBoard board(sampler.NextFen(true, false), 9);
        TChessboard& b = *board;
        for (int target : {1, 3}) {
            const bool answer = SearchWhiteMaterialWin(b, 3, (i16)target, 0, nullptr) == 1;
            const bool plain = PlainMaterialWin(b, 3, target, 0);
            ++asked;
            won += answer;
            plainWon += plain;
            if (answer) {
                EXPECT_TRUE(plain) << FieldsText(b) << " target " << target;
            }
            // Every recorded first move wins on its own.
            const u8 n = SearchWhiteMaterialWin(b, 3, (i16)target, 0, record);
            EXPECT_EQ(n > 0, answer);
            TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
            for (int k = 0; k < n; ++k) {
                const int gain = FigureValue(b.Fields[record[k].To]) + (record[k].PromotionType() ? FigureValue(record[k].PromotionType()) - 1 : 0);
                ASSERT_TRUE(MakeMoveAsChess(b, *child, record[k]));
                const int net = gain - std::max<int>(GetBestBlackPromotionGain(*child), GetValueBlackCanCapture(*child));
                const bool atOnce = gain >= target && net >= target &&
                                    (child->BlackKnights + child->BlackBishops + child->BlackRooks + child->BlackQueens == 0 || net >= 11);
                EXPECT_TRUE(atOnce || PlainMaterialWin(*child, 2, target, gain)) << FieldsText(b) << " " << LongAlgebraic(record[k]);
            }
        }
    }
    EXPECT_GT(won, 15);
    EXPECT_GE(won * 10, plainWon * 8);  // refusals of the move makers cost the look-ahead few wins
}

// At its last ply the look-ahead leaves the child slot and the child ply's repetition word as making every
// White move in turn does, though it need not make the quiet moves that cannot reach the target.
TEST(MaterialLookAheads, LastPlyLeavesThePlyStackAsMakingEveryMove)
{
    std::vector<std::string> fens = {"2K5/8/R7/4k3/8/8/8/8 w - - 0 1", "5K2/8/8/8/8/B7/2k3B1/8 w - - 0 1",
                                     "8/P7/8/8/3k4/8/8/K7 w - - 0 1", "8/8/8/3k4/8/8/1q6/K1R5 w - - 0 1"};
    TPositionSampler sampler(8117, 10);
    for (int i = 0; i < 60; ++i) fens.push_back(sampler.NextFen(true, true));
    TMove record[MaxMovesPerPosition];
    unsigned char searched[sizeof(TChessboard)];
    for (const std::string& fen : fens) {
        TFenBoard board(fen, 9);
        TChessboard& b = *board;
        TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
        u16& word = b.PlyStack->SearchState.Data.PerPlyWord[b.PliesLeft - 1];
        for (int target : {1, 3, 10}) {
            for (int gained : {0, -4}) {
                *child = b;
                word = 777;
                SearchWhiteMaterialWin(b, 1, (i16)target, (i16)gained, record);
                std::memcpy(searched, child, sizeof searched);
                const u16 searchedWord = word;
                *child = b;
                word = 777;
                TMove moves[MaxMovesPerPosition];
                const u8 count = GenerateWhiteReplies(b, moves);
                for (int k = 0; k < count; ++k) CopyIntoChildSlot(b).MakeWhiteMove(&moves[k]);
                EXPECT_EQ(std::memcmp(searched, child, sizeof searched), 0) << fen << " target " << target;
                EXPECT_EQ(searchedWord, word) << fen << " target " << target;
            }
        }
    }
}

} // namespace
