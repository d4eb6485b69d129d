// The tablebase shortcut of White's move preparation, fed from the answer cache: the distances it reads,
// the moves it drops and keeps, the mates it reports, and its gate.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/PlyStack.h"
#include "platform/EngineSettings.h"
#include "platform/System.h"
#include "search/boardfacts/TablebaseShortcut.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tablebase/TablebaseCache.h"
#include "tests/search/PlainBoards.h"
#include "tests/search/PredicateTestSupport.h"
#include "tests/support/PlayAnswers.h"

namespace {

struct TAnswerMove {
    const char* Move;  // long algebraic
    i8 Category;
    u16 Dtm;
};

TLiChessMove MakeAnswerMove(const TAnswerMove& a)
{
    TLiChessMove m;
    m.From = Sq(a.Move);
    m.To = Sq(a.Move + 2);
    m.Promotion = a.Move[4] == 'q' ? FT_QUEEN : 0;
    m.Category = a.Category;
    m.SetDtm(a.Dtm);
    m.Dtz = 7;
    return m;
}

TLiChessResult MakeAnswer(std::initializer_list<TAnswerMove> moves)
{
    TLiChessResult r;
    r.Result = kLiChessWin;
    for (const TAnswerMove& a : moves) r.Moves.push_back(MakeAnswerMove(a));
    r.MoveCount = (i16)r.Moves.size();
    return r;
}

constexpr u16 Dtm(int plies) { return (u16)(i16)plies; }

std::multiset<std::string> Names(const TMove* moves, int count)
{
    std::multiset<std::string> s;
    for (int i = 0; i < count; ++i) s.insert(LongAlgebraic(moves[i]));
    return s;
}

// Each test starts with an empty cache and the service pointed at a closed loopback port, so that nothing
// ever leaves the machine; the levels setting is restored afterwards.
class TablebaseShortcut : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Settings = EngineSettings.Tablebase;
        m_Levels = EngineSettings.LichessLevels.load();
        EngineSettings.Tablebase.Service = THttpTarget{"http", "127.0.0.1", 9};
        EngineSettings.LichessLevels = 1;
        ClearTablebaseCache();
    }
    void TearDown() override
    {
        ClearTablebaseCache();
        EngineSettings.Tablebase = m_Settings;
        EngineSettings.LichessLevels = m_Levels;
    }
    static void Store(const TChessboard& board, const TLiChessResult& answer)
    {
        GetTablebaseCache().StoreAnswer(MakeTablebaseKey(board), answer);
    }

    TTablebaseSettings m_Settings;
    i16 m_Levels = 1;
};

TEST_F(TablebaseShortcut, DistancesSeenFromWhite)
{
    struct TCase {
        bool WhiteToMove;
        i8 Category;
        u16 Dtm;
        u16 Expected;
        const char* Why;
    } cases[] = {
        {true, kLiChessNoValue, kLiChessNoDtm, kTablebaseUndecided, "no value"},
        {true, kLiChessDraw, kLiChessNoDtm, kTablebaseDraw, "a draw"},
        {true, kLiChessLoss, kLiChessNoDtm, kTablebaseWinNoDistance, "Black loses, no distance"},
        {true, kLiChessWin, kLiChessNoDtm, kTablebaseNoWin, "Black wins"},
        {true, kLiChessLoss, 0, kTablebaseWinNoDistance, "Black is mated on the board: a win without a usable distance"},
        {true, kLiChessWin, 0, kTablebaseNoWin, "White is mated on the board"},
        {true, kLiChessLoss, Dtm(-12), 13, "Black mated in 12 plies: 13 from the node"},
        {true, kLiChessLoss, Dtm(-2), 3, "a mate in two moves"},
        {true, kLiChessWin, Dtm(14), (u16)-14, "Black mates"},
        {false, kLiChessNoValue, kLiChessNoDtm, kTablebaseUndecided, "Black to move: no value"},
        {false, kLiChessWin, kLiChessNoDtm, kTablebaseWinNoDistance, "Black to move: White wins, no distance"},
        {false, kLiChessLoss, kLiChessNoDtm, kTablebaseNoWin, "Black to move: White loses"},
        {false, kLiChessWin, 0, kTablebaseWinNoDistance, "Black to move: Black is mated on the board"},
        {false, kLiChessWin, 5, 5, "Black to move: a plain distance"},
    };
    for (const TCase& c : cases) {
        TChessboard b = PlainBoard(c.WhiteToMove ? "4k3/8/8/8/8/8/8/3QK3 w - - 0 1" : "4k3/8/8/8/8/8/8/3QK3 b - - 0 1");
        TLiChessResult answer;
        TLiChessMove m;
        m.From = Sq("d1");
        m.To = Sq("d7");
        m.Category = c.Category;
        m.SetDtm(c.Dtm);
        answer.Moves.push_back(m);
        answer.MoveCount = 1;
        TTablebaseMoveMap map;
        ASSERT_TRUE(BuildTablebaseMoveMap(&answer, map, b));
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(map.begin()->first, c.Expected) << c.Why;
    }
}

TEST_F(TablebaseShortcut, UnusableAnswersBuildNoMap)
{
    const TChessboard b = PlainBoard("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    TLiChessResult partial = MakeAnswer({{"d1d7", kLiChessLoss, Dtm(-2)}, {"d1d8", kLiChessLoss, Dtm(-4)}});
    partial.MoveCount = 3;
    TTablebaseMoveMap map;
    map[0].insert(TTablebaseMoveEntry{TMove{1, 2, 0, 0}, 0});
    const TTablebaseMoveMap before = map;
    EXPECT_FALSE(BuildTablebaseMoveMap(nullptr, map, b));
    EXPECT_FALSE(BuildTablebaseMoveMap(&partial, map, b)) << "counts two moves but says three";
    const TLiChessResult failed = TLiChessResult::Failed();
    EXPECT_FALSE(BuildTablebaseMoveMap(&failed, map, b));
    EXPECT_EQ(map, before);
}

// The node's list after the shortcut, from answers in the cache.
TEST_F(TablebaseShortcut, DropsOnlyWhatTheAnswerRatesAsTooSlow)
{
    struct TCase {
        int Plies;
        std::vector<TAnswerMove> Answer;
        int ExpectedMates;
        std::vector<const char*> Front;    // the first moves, in order
        std::vector<const char*> Dropped;  // moves no longer in the list
        const char* Why;
    } cases[] = {
        {13, {{"h1h7", kLiChessLoss, Dtm(-12)}, {"h1h8", kLiChessDraw, kLiChessNoDtm}, {"e1d1", kLiChessLoss, kLiChessNoDtm}},
         1, {"h1h7"}, {"h1h8"}, "a mate in time: reported, in front; the unlisted castling and the undistanced win stay"},
        {13, {{"h1h7", kLiChessLoss, Dtm(-14)}, {"h1h8", kLiChessDraw, kLiChessNoDtm}},
         0, {}, {"h1h7", "h1h8"}, "a mate one move too late and a draw are dropped, nothing is reported"},
        {15, {{"h1h7", kLiChessLoss, Dtm(-14)}}, 1, {"h1h7"}, {}, "15 plies fit into 15"},
        {13, {{"h1h8", kLiChessDraw, kLiChessNoDtm}, {"h1h7", kLiChessDraw, kLiChessNoDtm}}, 0, {}, {},
         "all listed moves drawn: no distance, the list stays whole"},
        {13, {{"h1h7", kLiChessNoValue, kLiChessNoDtm}, {"h1h6", kLiChessLoss, Dtm(-2)}, {"h1h8", kLiChessDraw, kLiChessNoDtm}},
         1, {"h1h6"}, {"h1h8"}, "an undecided move stays beside a mate in time"},
        {13, {{"h1h7", kLiChessLoss, Dtm(-14)}, {"h1h6", kLiChessWin, Dtm(10)}, {"h1h8", kLiChessDraw, kLiChessNoDtm}},
         0, {}, {"h1h7", "h1h8"}, "no win in sight: only the late mate and the draw go, the lost move stays"},
        {13, {{"h1h7", kLiChessLoss, Dtm(-12)}, {"h1h6", kLiChessWin, Dtm(10)}}, 1, {"h1h7"}, {"h1h6"},
         "a mate in time: the lost move goes"},
        {13, {{"h1h7", kLiChessLoss, kLiChessNoDtm}, {"h1h6", kLiChessNoValue, kLiChessNoDtm}, {"h1h5", kLiChessLoss, Dtm(-14)}},
         0, {}, {"h1h5"}, "beside a win without a distance the undecided move stays (it may be the only mate in time)"},
        {13, {{"h1h7", kLiChessLoss, 0}, {"h1h6", kLiChessLoss, Dtm(-14)}}, 0, {}, {"h1h6"},
         "a move said to mate on the board is kept as a win without a distance, never reported as proved"},
    };
    for (const TCase& c : cases) {
        TFenBoard b("4k3/8/8/8/8/8/8/4K2R w K - 0 1", c.Plies);
        ASSERT_EQ(b->PliesLeft, c.Plies);
        b->Heur = 0;
        std::vector<TAnswerMove> answer = c.Answer;
        TLiChessResult r;
        for (const TAnswerMove& a : answer) r.Moves.push_back(MakeAnswerMove(a));
        r.MoveCount = (i16)r.Moves.size();
        Store(*b, r);
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(*b, moves);
        const std::multiset<std::string> all = Names(moves, n);
        ASSERT_EQ(all.count("e1g1"), 1u);
        i32 proved = 0;
        const u8 kept = PrepareWhiteMoveList(*b, n, moves, &proved, nullptr, false, nullptr);
        EXPECT_EQ(proved, c.ExpectedMates) << c.Why;
        const std::multiset<std::string> prefix = Names(moves, kept);
        for (size_t i = 0; i < c.Front.size(); ++i) EXPECT_EQ(LongAlgebraic(moves[i]), c.Front[i]) << c.Why;
        for (const std::string& name : all) {
            const bool dropped = std::find_if(c.Dropped.begin(), c.Dropped.end(), [&](const char* d) { return name == d; }) != c.Dropped.end();
            EXPECT_EQ(prefix.count(name), dropped ? 0u : 1u) << name << ": " << c.Why;
        }
        ClearTablebaseCache();
    }
}

// The root's cut by an answer: under 5 plies, moves under 3, 32768 (undecided) and 32767 (a win without a
// distance) stay in their order with their sort keys; a move under 7 or 0 goes; an unlisted move stays; an
// answer that rates no move as winning in time, or keeps none of the list, leaves the list whole.
TEST_F(TablebaseShortcut, RootCutKeepsWhatWinsInTime)
{
    TFenBoard b("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 5);
    ASSERT_EQ(b->PliesLeft, 5);
    TMove all[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(*b, all);
    auto find = [&](const char* name) {
        for (int i = 0; i < n; ++i)
            if (LongAlgebraic(all[i]) == name) return all[i];
        ADD_FAILURE() << name;
        return all[0];
    };
    struct TCase {
        std::vector<std::pair<u16, const char*>> Map;
        std::vector<const char*> Gone;
        const char* Why;
    } cases[] = {
        {{{3, "h1h7"}, {7, "h1h6"}, {32768, "h1h5"}, {0, "h1h4"}, {32767, "h1h3"}}, {"h1h6", "h1h4"}, "mates in time and undecided stay"},
        {{{0, "h1h7"}, {7, "h1h6"}}, {}, "nothing wins in time: the list stays whole"},
        {{{3, "e1g1"}, {0, "h1h7"}}, {"h1h7"}, "castling listed as a mate"},
        {{{5, "h1h7"}, {32769, "h1h6"}, {65535, "h1h5"}}, {"h1h6", "h1h5"}, "no win, the other side mates: gone"},
    };
    for (const TCase& c : cases) {
        TTablebaseMoveMap map;
        for (const auto& [key, name] : c.Map) map[key].insert(TTablebaseMoveEntry{find(name), 7});
        TMove moves[MaxMovesPerPosition];
        std::copy(all, all + n, moves);
        for (int i = 0; i < n; ++i) moves[i].SortKey = (u8)(100 + i);
        const int kept = FilterMovesByTablebaseMap(*b, moves, n, map);
        EXPECT_EQ(kept, n - (int)c.Gone.size()) << c.Why;
        int last = -1;
        for (int i = 0; i < kept; ++i) {
            const std::string name = LongAlgebraic(moves[i]);
            for (const char* g : c.Gone) EXPECT_NE(name, g) << c.Why;
            EXPECT_GT((int)moves[i].SortKey, last) << "order and keys kept: " << c.Why;
            last = moves[i].SortKey;
        }
    }
    // The answer's only winning move is not in the given list: nothing of the list is cut. Cutting it would
    // leave no first move at all, and every key of the list would be lost.
    TTablebaseMoveMap foreign;
    foreign[3].insert(TTablebaseMoveEntry{find("h1h7"), 7});
    foreign[0].insert(TTablebaseMoveEntry{find("h1h6"), 7});
    TMove one[1] = {find("h1h6")};
    EXPECT_EQ(FilterMovesByTablebaseMap(*b, one, 1, foreign), 1);
}

// The service judges a position without castling rights, so its answer never lists O-O. The root's cut keeps
// what the answer rates as winning in time and the moves it did not judge: cut plainly, O-O would go with the
// rest, and every key that castles with it. A list that holds none of the answer's winners is left whole:
// cut plainly, the root would have no first move left, and no key would be found at all.
TEST_F(TablebaseShortcut, RootCutKeepsCastlingAndNeverEmptiesTheList)
{
    TFenBoard b("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 5);
    TMove all[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(*b, all);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(LongAlgebraic(all[i]));
    TLiChessResult answer;
    answer.Result = kLiChessWin;
    for (const std::string& name : names)
        if (name != "e1g1")
            answer.Moves.push_back(name == "h1h7" ? MakeAnswerMove({name.c_str(), kLiChessLoss, Dtm(-2)})
                                                  : MakeAnswerMove({name.c_str(), kLiChessDraw, kLiChessNoDtm}));
    answer.MoveCount = (i16)answer.Moves.size();
    ASSERT_EQ(answer.MoveCount + 1, n) << "every move but O-O judged";
    TTablebaseMoveMap map;
    ASSERT_TRUE(BuildTablebaseMoveMap(&answer, map, *b));

    TMove moves[MaxMovesPerPosition];
    std::copy(all, all + n, moves);
    const int kept = FilterMovesByTablebaseMap(*b, moves, n, map);
    EXPECT_EQ(Names(moves, kept), (std::multiset<std::string>{"e1g1", "h1h7"}));

    TMove narrowed[2];
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (names[i] == "h1h6" || names[i] == "e1d1") narrowed[count++] = all[i];
    ASSERT_EQ(count, 2);
    EXPECT_EQ(FilterMovesByTablebaseMap(*b, narrowed, count, map), 2) << "neither wins in time, and both stay";
}

// A move the answer does not list (castling here) was never judged by it: the ordering keeps it without a
// key from the answer, beside moves it rates as undecided, and the selection keeps it and the undecided
// moves beside a mate that comes too late. Dropping either could lose the key.
TEST_F(TablebaseShortcut, MovesTheAnswerDidNotJudgeStay)
{
    TFenBoard b("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 13);
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(*b, moves);
    TTablebaseMoveMap map;
    for (int i = 0; i < n; ++i) {
        const std::string name = LongAlgebraic(moves[i]);
        if (name == "e1g1") continue;
        map[name == "h1h7" ? (u16)15 : kTablebaseUndecided].insert(TTablebaseMoveEntry{moves[i], 7});
    }
    const int ordered = OrderMovesByTablebaseMap(*b, moves, n, map);
    ASSERT_EQ(ordered, n - 1) << "only the mate that comes too late goes";
    EXPECT_EQ(Names(moves, ordered).count("h1h7"), 0u);
    for (int i = 0; i < ordered; ++i) {
        const std::string name = LongAlgebraic(moves[i]);
        EXPECT_EQ(moves[i].SortKey, name == "e1g1" ? 255 : 7) << name;
    }
    ASSERT_TRUE(HasDecisiveTablebaseEntry(map)) << "the late mate has a distance";
    const auto [left, mates] = SelectTablebaseMovesAndMateValue(*b, moves, ordered, map);
    EXPECT_EQ(mates, 0);
    EXPECT_EQ(left, ordered) << "the undecided and the unlisted moves stay";
    EXPECT_EQ(Names(moves, left).count("e1g1"), 1u);
}

// An answer whose every move is a draw gives no move a key: the shortcut counts as used, every saved key is
// none (255), and the list comes out of the preparation exactly as without any answer, not rescaled by the
// key bytes the moves happened to carry.
TEST_F(TablebaseShortcut, AnswerWithoutAWinInTimeKeysNothing)
{
    std::map<std::string, u8> plain;
    {
        TFenBoard b("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 13);
        b->Heur = 0;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(*b, moves);
        const u8 kept = PrepareWhiteMoveList(*b, n, moves, nullptr, nullptr, false, nullptr);
        ASSERT_EQ(kept, n);
        for (int i = 0; i < n; ++i) plain[LongAlgebraic(moves[i])] = moves[i].SortKey;
    }
    ClearTablebaseCache();
    TFenBoard b("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 13);
    b->Heur = 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(*b, moves);
    TLiChessResult drawn;
    for (int i = 0; i < n; ++i) {
        const std::string name = LongAlgebraic(moves[i]);
        if (name != "e1g1") drawn.Moves.push_back(MakeAnswerMove({name.c_str(), kLiChessDraw, kLiChessNoDtm}));
    }
    drawn.MoveCount = (i16)drawn.Moves.size();
    Store(*b, drawn);
    TMove copy[MaxMovesPerPosition];
    std::copy(moves, moves + n, copy);
    TTablebaseShortcutResult result;
    EXPECT_EQ(ApplyTablebaseShortcut(*b, n, copy, result), n);
    EXPECT_TRUE(result.Used);
    EXPECT_EQ(result.Mates, 0);
    for (int i = 0; i < n; ++i) EXPECT_EQ(result.SavedKeys[i], 255) << i;
    const u8 kept = PrepareWhiteMoveList(*b, n, moves, nullptr, nullptr, false, nullptr);
    ASSERT_EQ(kept, n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(moves[i].SortKey, plain[LongAlgebraic(moves[i])]) << LongAlgebraic(moves[i]);
}

TEST_F(TablebaseShortcut, FailedPendingAndPartialAnswersChangeNothing)
{
    // A failed look-up leaves its position pending: one state for both.
    enum class TState { Pending, Partial, None };
    for (TState state : {TState::Pending, TState::Partial, TState::None}) {
        TFenBoard b("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 13);
        b->Heur = 0;
        const std::string key = MakeTablebaseKey(*b);
        if (state == TState::Pending) ASSERT_TRUE(GetTablebaseCache().ClaimForRequest(key));
        if (state == TState::Partial) {
            TLiChessResult r = MakeAnswer({{"h1h7", kLiChessLoss, Dtm(-12)}, {"h1h8", kLiChessDraw, kLiChessNoDtm}});
            r.MoveCount = 5;
            Store(*b, r);
        }
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(*b, moves);
        const std::multiset<std::string> all = Names(moves, n);
        i32 proved = 0;
        const u8 kept = PrepareWhiteMoveList(*b, n, moves, &proved, nullptr, false, nullptr);
        EXPECT_EQ(proved, 0);
        EXPECT_EQ(Names(moves, kept), all) << "state " << (int)state;
        EXPECT_EQ(b->Heur, 0u);
        ClearTablebaseCache();
    }
}

TEST_F(TablebaseShortcut, GateKeepsTheListAsItWas)
{
    const TLiChessResult dropAll = MakeAnswer({{"h1h7", kLiChessDraw, kLiChessNoDtm}, {"h1h6", kLiChessLoss, Dtm(-20)}});
    struct TCase {
        const char* Fen;
        int Plies;
        int RootExtra;  // plies between the search root and the node
        int Levels;
        const char* Why;
    } cases[] = {
        {"4k3/ppppp3/8/8/8/8/8/4K2R w K - 0 1", 13, 0, 1, "eight men"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 13, 2, 1, "one White move below the root with one level"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 11, 0, 1, "fewer than 13 plies"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 15, 2, 2, "two levels: one move below the root, with the 15 plies it needs"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 13, 0, -1, "switched off"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, c.Plies);
        b->Heur = 0;
        b->RootPliesLeft = (u16)(b->PliesLeft + c.RootExtra);
        EngineSettings.LichessLevels = (i16)c.Levels;
        Store(*b, dropAll);
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(*b, moves);
        const std::multiset<std::string> all = Names(moves, n);
        TTablebaseShortcutResult result;
        const u8 kept = ApplyTablebaseShortcut(*b, n, moves, result);
        const bool open = c.Levels == 2;
        EXPECT_EQ(kept < n, open) << c.Why;
        if (!open) {
            EXPECT_EQ(Names(moves, kept), all) << c.Why;
        }
        ClearTablebaseCache();
    }
}

// Answers made from exhaustive play (a mate in one: Black mated on the board; a mate in two: Black to move,
// mated in two plies; anything else undecided): the moves reported as mates are exactly those with a
// distance, the mates in two, in front; a mate on the board gives no distance and is left to the search
// (no mate is taken from an answer without one); no legal move leaves the list.
TEST_F(TablebaseShortcut, ReportedMatesAgreeWithExhaustivePlay)
{
    const char* fens[] = {
        "7k/8/6K1/8/8/8/Q7/8 w - - 0 1",
        "7k/5K2/8/8/8/8/8/1R6 w - - 0 1",
        "k7/2K5/8/8/8/8/5P2/1R6 w - - 0 1",
        "7k/6pp/8/8/8/8/8/3R2K1 w - - 0 1",
        "k7/p7/2K5/8/8/8/8/3R1B2 w - - 0 1",
    };
    for (const char* fen : fens) {
        TFenBoard b(fen, 13);
        ASSERT_EQ(b->PliesLeft, 13) << fen;
        b->Heur = 0;
        TLiChessResult answer;
        std::set<std::string> mating, distanced;
        for (const TMove& m : ListLegalMoves(*b)) {
            TChessboard* child = b->PlyStack->ChildSlot(b->PliesLeft);
            ASSERT_TRUE(MakeMoveAsChess(*b, *child, m));
            TAnswerMove a{nullptr, kLiChessNoValue, kLiChessNoDtm};
            const std::vector<TMove> replies = ListLegalMoves(*child);
            if (replies.empty() && child->BlackKingChecker >= 0) {
                a.Category = kLiChessLoss;
                a.Dtm = 0;
            } else if (!replies.empty()) {
                bool all = true;
                for (const TMove& reply : replies) {
                    TChessboard* g = child->PlyStack->ChildSlot(child->PliesLeft);
                    all = all && MakeMoveAsChess(*child, *g, reply) && HasMateWithinByPlay(*g, 1);
                }
                if (all) {
                    a.Category = kLiChessLoss;
                    a.Dtm = Dtm(-2);
                    distanced.insert(LongAlgebraic(m));
                }
            }
            if (a.Category == kLiChessLoss) mating.insert(LongAlgebraic(m));
            const std::string name = LongAlgebraic(m);
            a.Move = name.c_str();
            answer.Moves.push_back(MakeAnswerMove(a));
        }
        answer.MoveCount = (i16)answer.Moves.size();
        Store(*b, answer);
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(*b, moves);
        const std::multiset<std::string> all = Names(moves, n);
        i32 proved = 0;
        const u8 kept = PrepareWhiteMoveList(*b, n, moves, &proved, nullptr, false, nullptr);
        EXPECT_EQ(proved, (i32)distanced.size()) << fen;
        std::set<std::string> front;
        for (int i = 0; i < proved && i < kept; ++i) front.insert(LongAlgebraic(moves[i]));
        EXPECT_EQ(front, distanced) << fen;
        EXPECT_FALSE(mating.empty()) << fen << ": each position mates within two moves";
        for (const std::string& name : all) EXPECT_EQ(Names(moves, kept).count(name), 1u) << fen << " " << name;
        ClearTablebaseCache();
    }
}

}  // namespace

// The saved distances belong to the moves, not to the places in the list: after a new order each key is
// found beside its own move, and a move the old list lacked has none.
TEST(TablebaseSavedKeys, FollowTheirMovesIntoANewOrder)
{
    TTablebaseShortcutResult result;
    result.Used = true;
    const TMove before[3] = {TMove{1, 2, 0, 0}, TMove{3, 4, 0, 0}, TMove{5, 6, 0, 0}};
    result.SavedKeys[0] = 10, result.SavedKeys[1] = 20, result.SavedKeys[2] = 30;
    const TMove after[3] = {TMove{5, 6, 0, 0}, TMove{1, 2, 0, 0}, TMove{7, 8, 0, 0}};
    ReorderSavedTablebaseKeys(result, before, after, 3);
    EXPECT_EQ(result.SavedKeys[0], 30);
    EXPECT_EQ(result.SavedKeys[1], 10);
    EXPECT_EQ(result.SavedKeys[2], 255);
}
