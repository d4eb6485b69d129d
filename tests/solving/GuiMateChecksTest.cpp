// The short mate checks of the analyses and the details panel, against exhaustive play: mates in one and
// two, the thin-material classes, Black's replies answered from a register that knows them, and the White
// moves that keep a known mate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchPosition.h"
#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/GlobalRegisterReplyProbes.h"
#include "solving/analysis/GuiMateChecks.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/PositionIndex.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/registers/RegisterTestSupport.h"
#include "tests/support/CorpusMates.h"

namespace {

// Exhaustive play: White to move mates within `moves` moves.
bool WhiteMatesWithin(TChessboard& board, int moves);

// Black to move: every legal reply is mated within `moves` further White moves (a mate on the board
// counts; stalemate does not).
bool EveryReplyMatedWithin(TChessboard& board, int moves)
{
    const std::vector<TMove> replies = ListLegalMoves(board);
    if (replies.empty()) return board.BlackKingChecker >= 0;
    if (moves < 1) return false;
    for (const TMove& reply : replies) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        if (!MakeMoveAsChess(board, child, reply)) continue;
        if (!WhiteMatesWithin(child, moves)) return false;
    }
    return true;
}

bool WhiteMatesWithin(TChessboard& board, int moves)
{
    for (const TMove& move : ListLegalMoves(board)) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        if (!MakeMoveAsChess(board, child, move)) continue;
        if (EveryReplyMatedWithin(child, moves - 1)) return true;
    }
    return false;
}

// The White moves after which every reply is mated within moves - 1 further moves, as long text.
std::set<std::string> MatingFirstMoves(TChessboard& board, int moves)
{
    std::set<std::string> keys;
    for (const TMove& move : ListLegalMoves(board)) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        if (!MakeMoveAsChess(board, child, move)) continue;
        if (EveryReplyMatedWithin(child, moves - 1)) keys.insert(LongAlgebraic(move));
    }
    return keys;
}

std::set<std::string> SplitKeys(const std::string& text)
{
    std::set<std::string> keys;
    size_t start = 0;
    while (start < text.size()) {
        const size_t blank = text.find(' ', start);
        const std::string key = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        if (!key.empty() && key != "-") keys.insert(key);
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return keys;
}

TEST(GuiMateInOneAndTwo, AgreeWithExhaustivePlayOnTheCorpusAndMore)
{
    std::vector<std::string> fens;
    for (const TMateCase& c : kCorpusMates)
        if (c.N <= 3) fens.push_back(c.Fen);
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "k7/2P5/1K6/8/8/8/8/8 w - - 0 1",
                            "6rk/5K1p/8/8/8/8/8/2B5 w - - 0 1", "k7/8/1K6/8/8/8/8/6Q1 w - - 0 1",
                            "7k/8/5K2/8/8/8/8/6R1 w - - 0 1", "8/8/8/8/8/2k5/8/K7 w - - 0 1"})
        fens.push_back(fen);
    int mateInTwo = 0, withoutMateInTwo = 0;
    for (const std::string& fen : fens) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(fen, 5, error)) << fen << ": " << error;
        TChessboard& board = position.Root();
        const bool one = WhiteMatesWithin(board, 1);
        const bool two = WhiteMatesWithin(board, 2);
        EXPECT_EQ(HasWhiteMateInOneForGUI(board), one) << fen;
        EXPECT_EQ(HasWhiteMateInTwoForGUI(board), two) << fen;
        (two ? mateInTwo : withoutMateInTwo) += 1;
    }
    EXPECT_GE(mateInTwo, 15);
    EXPECT_GE(withoutMateInTwo, 5);
}

TEST(ScantMaterial, ClassesAnswerAsTheirShortTests)
{
    const struct {
        const char* fen;
        int plies;
        i8 expected;
        const char* what;
    } cases[] = {
        {"8/8/8/3k4/8/8/8/K7 w - - 0 1", 5, 0, "bare kings"},
        {"k7/8/1KN5/8/8/8/8/8 w - - 0 1", 5, 0, "king and knight against the lone king"},
        {"k7/8/1K6/8/8/2B5/8/8 w - - 0 1", 5, 0, "king and bishop against the lone king"},
        {"k7/8/8/8/8/8/8/K2Q4 w - - 0 1", 5, -1, "king and queen against the lone king"},
        {"k7/8/8/8/8/8/8/K2R4 w - - 0 1", 5, -1, "king and rook against the lone king"},
        {"7k/5K2/5N2/4N3/8/8/8/8 w - - 0 1", 5, 1, "two knights with a mate in one"},
        {"7k/5K2/5N2/8/8/8/8/N7 w - - 0 1", 5, 0, "two knights without a mate in one"},
        {"k7/8/8/3q4/8/8/8/K1B5 w - - 0 1", 5, 0, "bishop against a queen"},
        {"k7/8/8/3q4/8/8/8/K1N5 w - - 0 1", 5, 0, "knight against a queen"},
        {"k7/8/8/8/8/8/p7/2K1N3 w - - 0 1", 5, -1, "knight against a pawn"},
        {"k7/8/8/8/8/8/8/KR1R4 w - - 0 1", 5, -1, "two rooks against the lone king"},
        {"6rk/5K1p/8/8/8/8/8/2B5 w - - 0 1", 1, 0, "bishop against rook and pawn, one ply: a mate in one only"},
        {"6rk/5K1p/8/8/8/8/8/2B5 w - - 0 1", 3, 1, "bishop against rook and pawn, three plies: the mate in two"},
        {"6rk/5K1p/8/8/8/8/8/2B5 w - - 0 1", 5, 1, "bishop against rook and pawn, five plies: still a mate in two"},
        {"6rk/5K1p/8/8/8/8/8/2B5 w - - 0 1", 9, 1, "bishop against rook and pawn, nine plies: never deeper"},
        {"3k4/8/8/8/8/8/8/K1B2r2 w - - 0 1", 5, 0, "bishop against two men, black king off the edge"},
        {"7k/5K2/5N2/q3N3/8/8/8/8 w - - 0 1", 5, 1, "two knights against a queen, mate in one"},
        {"6qk/5K2/5N2/4N3/8/8/8/8 w - - 0 1", 5, 0, "two knights against a queen that parries"},
        {"7k/5K2/5N2/q3N3/8/8/8/7r w - - 0 1", 5, 1, "two knights against queen and rook, mate in one"},
        {"7k/5K2/5N2/q3N3/8/8/8/6b1 w - - 0 1", 5, -1, "two knights against queen and bishop"},
        {"8/8/8/8/8/8/8/K6k w - - 0 1", 5, 0, "lone white king"},
    };
    for (const auto& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.fen, c.plies, error)) << c.what << ": " << error;
        TChessboard& board = position.Root();
        const i8 answer = ScantMaterialMateTest(board);
        EXPECT_EQ(answer, c.expected) << c.what;
        // A found mate is a real one within the plies tested.
        if (answer == 1) {
            EXPECT_TRUE(WhiteMatesWithin(board, c.plies <= 1 ? 1 : 2)) << c.what;
        }
    }
}

// A class of a minor figure against one black man, on generated data of every position: a knight against a
// rook mates only at once, and the test agrees with the data.
TEST(ScantMaterial, MinorFigureAgainstOneManAgreesWithTheGeneratedData)
{
    const struct {
        const char* type;
        u8 longest;
    } classes[] = {{"Nr", 1}};
    for (const auto& c : classes) {
        TPrecalcGenerator generator;
        std::string error;
        ASSERT_TRUE(generator.Generate(c.type, error)) << error;
        EXPECT_EQ(generator.Find(c.type)->LongestMate, c.longest) << c.type;
        int checked = 0;
        for (int moves = 0; moves <= 1; ++moves)
            for (const std::string& fen : FindPositionsWithMate(generator, c.type, moves, 400, 7919)) {
                TBenchPosition position;
                if (!position.SetUp(fen, 5, error)) continue;  // Black in check: no position with White to move
                EXPECT_EQ(ScantMaterialMateTest(position.Root()), moves) << c.type << " " << fen;
                ++checked;
            }
        EXPECT_GT(checked, 300) << c.type;
    }
}

TEST(ScantMaterial, AMateFoundIsNeverDeeperThanTwoAndTheBoardIsKept)
{
    TBenchPosition position;
    std::string error;
    ASSERT_TRUE(position.SetUp("6rk/5K1p/8/8/8/8/8/2B5 w - - 0 1", 9, error)) << error;
    TChessboard& board = position.Root();
    const TChessboard before = board;
    EXPECT_EQ(ScantMaterialMateTest(board), 1);
    EXPECT_EQ(0, std::memcmp(&before, &board, sizeof board));
}

class KnownReplies : public ::testing::Test {
protected:
    void SetUp() override { PrepareRegister(Reg); }

    // Black to move with `plies` plies left in a long problem, answering from this test's register.
    TChessboard& SetUpBlack(const char* fen, int plies)
    {
        std::string error;
        EXPECT_TRUE(Position.SetUp(fen, plies, error)) << error;
        TChessboard& board = Position.Root();
        board.RootPliesLeft = 20;
        board.PlyStack->SearchState.Data.PrivateRegister = &Reg;
        return board;
    }

    // The positions after each legal reply.
    std::vector<TPosition> ReplyPositions(TChessboard& board)
    {
        std::vector<TPosition> out;
        for (const TMove& reply : ListLegalMoves(board)) {
            TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
            child = board;
            child.Parent = &board;
            if (!MakeMoveAsChess(board, child, reply)) continue;
            TPosition p{};
            std::copy(child.Fields, child.Fields + 64, p.begin());
            out.push_back(p);
        }
        return out;
    }

    TAggregatedTemporaryChessboardRegister Reg;
    TBenchPosition Position;
};

TEST_F(KnownReplies, EveryReplyKnownMatedGivesOneAndOneEscapeGivesZero)
{
    TChessboard& board = SetUpBlack("4k3/8/8/8/8/8/R7/4K3 b - - 0 1", 6);
    const std::vector<TPosition> replies = ReplyPositions(board);
    ASSERT_EQ(replies.size(), 5u);
    // Nothing known and no mate in one after any reply: undecided.
    EXPECT_EQ(ProbeBlackRepliesForGUI(board, 0), -1);
    for (size_t i = 0; i < replies.size(); ++i)
        if (i != 2) Reg.InsertEntryInMode(5, replies[i].data(), true, true);
    EXPECT_EQ(ProbeBlackRepliesForGUI(board, 0), -1);
    // One reply known not to be mated within the plies: 0.
    Reg.InsertEntryInMode(7, replies[2].data(), false, true);
    EXPECT_EQ(ProbeBlackRepliesForGUI(board, 5), 0);

    Reg.Clear(0, true);
    PrepareRegister(Reg);
    for (const TPosition& p : replies) Reg.InsertEntryInMode(5, p.data(), true, true);
    EXPECT_EQ(ProbeBlackRepliesForGUI(board, 0), 1);
    EXPECT_EQ(ProbeBlackRepliesForGUI(board, 5), 1);
    // A mate known only in 5 plies proves nothing within 3.
    EXPECT_EQ(ProbeBlackRepliesForGUI(board, 3), -1);
}

// A reply recorded as not mated under the board's special heuristics (doubtful) is not known to be mated:
// the probe answers 0 at once, even where a mate in one or the other replies would have said more. The
// answer claims no mate, so the analyses that call it keep searching that move themselves.
TEST_F(KnownReplies, ANoMateUnderSpecialHeuristicsIsNotKnownMated)
{
    TChessboard& board = SetUpBlack("4k3/8/8/8/8/8/R7/4K3 b - - 0 1", 6);
    const std::vector<TPosition> replies = ReplyPositions(board);
    ASSERT_FALSE(replies.empty());
    for (size_t i = 1; i < replies.size(); ++i) Reg.InsertEntryInMode(5, replies[i].data(), true, true);
    EXPECT_EQ(ProbeBlackRepliesForGUI(board, 5), -1) << "the first reply is still undecided";
    // The first reply is recorded as not mated only under the board's heuristics: doubtful.
    Reg.Add(5, replies[0].data(), board.Heur, board.HeurParams);
    ASSERT_EQ(Reg.Find(5, replies[0].data(), board.Heur, board.HeurParams), TR_DOUBTFUL);
    EXPECT_EQ(ProbeBlackRepliesForGUI(board, 5), 0);
}

TEST_F(KnownReplies, RepliesRefusedByTheBoardsHeuristicsStillCount)
{
    // Black's only replies are pawn moves, and the board's heuristics refuse pawn moves at this ply: the
    // replies are legal all the same, so Black is neither stalemated nor known to be mated.
    TChessboard& board = SetUpBlack("k7/7p/K7/8/8/8/8/1R6 b - - 0 1", 6);
    const std::vector<TPosition> replies = ReplyPositions(board);
    ASSERT_EQ(replies.size(), 2u);
    board.Heur |= SH_USEBLOCKBLACKPAWNSLEVEL;
    board.PlyStack->SearchState.Data.BlockBlackPawnsPly = (i16)board.PliesLeft;
    EXPECT_EQ(ProbeBlackRepliesForGUI(board, 0), -1);
    for (const TPosition& p : replies) Reg.InsertEntryInMode(5, p.data(), true, true);
    EXPECT_EQ(ProbeBlackRepliesForGUI(board, 0), 1);
}

TEST_F(KnownReplies, MateStalemateAndLostMaterialWithoutReplies)
{
    const struct {
        const char* fen;
        i8 expected;
        const char* what;
    } cases[] = {
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 1, "Black is mated: no reply, in check"},
        {"k7/8/1Q6/8/8/8/8/K7 b - - 0 1", 0, "Black is stalemated"},
        {"k7/1R6/8/8/8/8/8/K7 b - - 0 1", 0, "a reply takes White's last man"},
        {"k7/2K5/8/8/8/8/8/1R6 b - - 0 1", 1, "the one reply runs into a mate in one"},
    };
    for (const auto& c : cases) {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.fen, 6, error)) << error;
        position.Root().RootPliesLeft = 20;
        position.Root().PlyStack->SearchState.Data.PrivateRegister = &Reg;
        EXPECT_EQ(ProbeBlackRepliesForGUI(position.Root(), 0), c.expected) << c.what;
    }
}

std::set<std::string> Texts(const std::vector<TMove>& moves)
{
    std::set<std::string> out;
    for (const TMove& m : moves) out.insert(LongAlgebraic(m));
    return out;
}

TEST_F(KnownReplies, KnownMateMovesAreTheKeysOfTheMatesInTwo)
{
    int listed = 0, refused = 0;
    for (const TMateCase& c : kCorpusMates) {
        if (c.N != 2) continue;
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(c.Fen, 3, error)) << error;
        TChessboard& board = position.Root();
        board.RootPliesLeft = 20;
        board.PlyStack->SearchState.Data.PrivateRegister = &Reg;
        const std::set<std::string> keys = SplitKeys(c.Keys);
        ASSERT_EQ(MatingFirstMoves(board, 2), keys) << c.Fen;

        std::vector<TMove> list;
        u8 count = 77;
        // The register does not know the position yet: nothing is listed.
        TMove first = ListWhiteMovesWithKnownMate(board, &list, &count);
        EXPECT_EQ(count, 0) << c.Fen;
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(first.From | first.To, 0);

        Reg.InsertEntryInMode(3, board.Fields, true, true);
        first = ListWhiteMovesWithKnownMate(board, &list, &count);
        const TMove found = FindWhiteMoveWithKnownMate(board, 0);
        if (!MayUseTemporaryRegister(board)) {
            // An en-passant capture open or castling rights the squares do not show: no register answer.
            EXPECT_EQ(count, 0) << c.Fen;
            EXPECT_EQ(found.From | found.To, 0) << c.Fen;
            ++refused;
            continue;
        }
        EXPECT_EQ(Texts(list), keys) << c.Fen;
        EXPECT_EQ(count, list.size());
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(LongAlgebraic(first), LongAlgebraic(list.front()));
        EXPECT_EQ(LongAlgebraic(found), LongAlgebraic(list.front()));
        // Without a list the first one is returned and counted.
        EXPECT_EQ(LongAlgebraic(ListWhiteMovesWithKnownMate(board, nullptr, &count)), LongAlgebraic(list.front()));
        EXPECT_EQ(count, 1);
        ++listed;
    }
    EXPECT_GE(listed, 10);
    EXPECT_GE(refused, 2);
}

TEST_F(KnownReplies, ShortProblemsAndShortDepthsListNothing)
{
    TBenchPosition position;
    std::string error;
    ASSERT_TRUE(position.SetUp("k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 3, error)) << error;
    TChessboard& board = position.Root();
    board.PlyStack->SearchState.Data.PrivateRegister = &Reg;
    Reg.InsertEntryInMode(3, board.Fields, true, true);
    // Nine plies at the root: the register is not asked, so nothing is known.
    board.RootPliesLeft = 9;
    u8 count = 5;
    std::vector<TMove> list;
    EXPECT_EQ(ListWhiteMovesWithKnownMate(board, &list, &count).From, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FindWhiteMoveWithKnownMate(board, 0).From, 0);
    // A depth of one ply leaves no time for a mate after a reply: only a move that mates at once counts.
    board.RootPliesLeft = 20;
    const TMove atOnce = FindWhiteMoveWithKnownMate(board, 1);
    ASSERT_NE(atOnce.From | atOnce.To, 0);
    TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
    child = board;
    child.Parent = &board;
    TMove played = atOnce;
    ASSERT_TRUE(MakeMoveAsChess(board, child, played));
    EXPECT_TRUE(ListLegalMoves(child).empty());
    EXPECT_GE(child.BlackKingChecker, 0);
}

// --- Black's replies against the precalculated data ---

class RepliesAgainstTables : public TPrecalcFixture {
protected:
    // The search's own get loads a type only deep in a long search; these tests find it loaded.
    void Preload(const char* type, const char* fen)
    {
        WriteGenerated(type);
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(fen, 1, error)) << error;
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(position.Root());
        ASSERT_NE(sub, nullptr);
        ReleaseGlobalSubregister(sub);
    }
};

// The tables' answer for Black to move: 0 when a reply escapes, mates too late or takes White's figure (a
// bare king cannot mate), 1 when every reply is mated within `depth` plies, and for no reply: mate or
// stalemate.
i8 TableAnswer(const std::string& type, TChessboard& board, int depth)
{
    const TGeneratedTable& table = *SharedGenerator().Find(type);
    const TGlobalSubregister shape(PosTypeToMaterialKey(type));
    const std::vector<TMove> replies = ListLegalMoves(board);
    if (replies.empty()) return board.BlackKingChecker >= 0 ? 1 : 0;
    for (const TMove& reply : replies) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        if (!MakeMoveAsChess(board, child, reply)) continue;
        if (GetMaterialKey(child) != shape.m_uKey) return 0;
        const int moves = table.White[GetPositionIndex(shape, child)];
        if (moves == 0 || 2 * moves - 1 > depth) return 0;
    }
    return 1;
}

TEST_F(RepliesAgainstTables, EveryAnswerAgreesWithTheGeneratedData)
{
    int mated = 0, escaped = 0;
    for (const auto& [type, fen] : {std::pair<const char*, const char*>{"Q", "k7/8/2K5/8/8/8/8/3Q4 w - - 0 1"},
                                    std::pair<const char*, const char*>{"R", "k7/8/2K5/8/8/8/8/3R4 w - - 0 1"}}) {
        Preload(type, fen);
        for (int moves = 1; moves <= 6; ++moves)
            for (const std::string& white : FindPositionsWithMate(SharedGenerator(), type, moves, 3, 7919)) {
                TBenchPosition start;
                std::string error;
                ASSERT_TRUE(start.SetUp(white, 3, error)) << error;
                for (const TMove& move : ListLegalMoves(start.Root())) {
                    TChessboard& child = *start.Root().PlyStack->ChildSlot(start.Root().PliesLeft);
                    child = start.Root();
                    child.Parent = &start.Root();
                    if (!MakeMoveAsChess(start.Root(), child, move)) continue;
                    if (GetMaterialKey(child) != PosTypeToMaterialKey(type)) continue;
                    char text[TChessboard::FenBufferSize];
                    child.WriteFENChars(text, true, 1);
                    TBenchPosition black;
                    ASSERT_TRUE(black.SetUp(std::string(text) + " b - - 0 1", 12, error)) << error;
                    TChessboard& board = black.Root();
                    board.RootPliesLeft = 20;
                    board.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
                    for (const int depth : {1, 3, 5, 7, 9}) {
                        const i8 expected = TableAnswer(type, board, depth);
                        ASSERT_EQ(ProbeBlackRepliesForGUI(board, (u16)depth), expected) << text << " depth " << depth;
                        (expected == 1 ? mated : escaped) += 1;
                    }
                }
            }
    }
    EXPECT_GT(mated, 50);
    EXPECT_GT(escaped, 50);
}

// A reply position without the coverage flag is looked up only inside a running defender reply filter whose
// outermost board still has 16 plies or more to search; the probed board's own plies do not decide it.
TEST_F(RepliesAgainstTables, AnUncoveredReplyIsLoadedOnlyInsideADeepReplyFilter)
{
    WriteGenerated("Q");
    std::string found;
    TBenchPosition black;
    std::string error;
    // A position with Black to move whose replies the data know as mated within 5 plies, without a mate in
    // one after every reply (so that the data decide).
    for (const std::string& white : FindPositionsWithMate(SharedGenerator(), "Q", 3, 40, 7919)) {
        TBenchPosition start;
        ASSERT_TRUE(start.SetUp(white, 5, error)) << error;
        for (const TMove& move : ListLegalMoves(start.Root())) {
            TChessboard& child = *start.Root().PlyStack->ChildSlot(start.Root().PliesLeft);
            child = start.Root();
            child.Parent = &start.Root();
            if (!MakeMoveAsChess(start.Root(), child, move) || GetMaterialKey(child) != PosTypeToMaterialKey("Q")) continue;
            char text[TChessboard::FenBufferSize];
            child.WriteFENChars(text, true, 1);
            ASSERT_TRUE(black.SetUp(std::string(text) + " b - - 0 1", 12, error)) << error;
            TChessboard& board = black.Root();
            board.RootPliesLeft = 20;
            board.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
            if (TableAnswer("Q", board, 5) == 1 && ProbeBlackRepliesForGUI(board, 5) == -1) {
                found = text;
                break;
            }
        }
        if (!found.empty()) break;
    }
    ASSERT_FALSE(found.empty()) << "no position whose replies only the data decide";
    TBenchPosition probe;
    ASSERT_TRUE(probe.SetUp(found + " b - - 0 1", 12, error)) << error;
    TChessboard& board = probe.Root();
    board.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
    TChessboard filterBoard = board;
    TSearchStateData& state = board.PlyStack->SearchState.Data;
    const struct {
        bool bFilterRunning;
        u16 filterPlies;
        u16 rootPlies;  // of the probed board
        i8 expected;
    } cases[] = {
        {false, 20, 20, -1},  // no filter running
        {true, 16, 12, 1},    // the filter's board is deep enough, the probed board's root is not
        {true, 15, 20, -1},   // the probed board's root is deep, the filter's board is not
        {true, 30, 30, 1},
    };
    for (const auto& c : cases) {
        filterBoard.PliesLeft = c.filterPlies;
        state.ReplyFilterRunning = c.bFilterRunning ? 1 : 0;
        state.ReplyFilterBoard = &filterBoard;
        board.RootPliesLeft = c.rootPlies;
        EXPECT_EQ(ProbeBlackRepliesForGUI(board, 5), c.expected)
            << found << " filter " << c.bFilterRunning << " plies " << c.filterPlies << " root " << c.rootPlies;
    }
    state.ReplyFilterRunning = 0;
}

} // namespace
