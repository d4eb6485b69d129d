// The stored variants along the played game, and the edits of variants, tags and comments apart from the
// window: a game is a chain of boards from the start board, each reached by one move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/model/VariantMatching.h"
#include "app/model/VariantEdits.h"
#include "core/MoveText.h"
#include "platform/TextUtils.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemFileWriter.h"
#include "problems/Variants.h"
#include "tests/support/FenPositions.h"
#include "tests/support/TestBoards.h"

namespace {

struct VariantsInEnglish : ::testing::Test {
    int saved = LanguageId;
    VariantsInEnglish() { LanguageId = 1; }
    ~VariantsInEnglish() override { LanguageId = saved; }
};

TMove M(const char* text, bool white)
{
    TMove move{};
    String2Move(move, text, white);
    return move;
}

TVariant V(const std::wstring& name, std::initializer_list<const char*> moves)
{
    TVariant variant{name, {}};
    bool white = true;
    for (const char* text : moves) {
        variant.Moves.push_back({M(text, white), text, L""});
        white = !white;
    }
    return variant;
}

// The game: the start board and one board per move, each the child of the one before.
class TGame {
public:
    explicit TGame(const TChessboard& start) { m_Boards.push_back(start); }
    TChessboard* Play(const char* text)
    {
        TChessboard next = m_Boards.back();
        const TMove move = M(text, (m_Boards.size() % 2) == 1);
        next.Fields[move.To] = next.Fields[move.From];
        next.Fields[move.From] = EMPTY;
        next.LastMove = move;
        next.Parent = &m_Boards.back();
        next.PliesLeft = (u16)(next.PliesLeft - 1);
        m_Boards.push_back(next);
        return &m_Boards.back();
    }
    TChessboard* Start() { return &m_Boards.front(); }
    TChessboard* End() { return &m_Boards.back(); }

private:
    std::deque<TChessboard> m_Boards;
};

TChessboard OpeningBoard()
{
    TChessboard board = BoardFromPlacement("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    board.PliesLeft = board.RootPliesLeft = 11;
    return board;
}

std::vector<TMove> Redo(std::initializer_list<const char*> nextFirst)
{
    // The redo list keeps the next move last.
    std::vector<TMove> moves;
    bool white = true;
    for (const char* text : nextFirst) moves.insert(moves.begin(), M(text, white)), white = !white;
    return moves;
}

TEST_F(VariantsInEnglish, VariantsCountAlongTheGameAndTheRedoList)
{
    TGame game(OpeningBoard());
    const TVariant five = V(L"five", {"e2-e4", "e7-e5", "Ng1-f3", "Nb8-c6", "Bf1-b5"});
    // No move made, redo replays the first two: 2.
    EXPECT_EQ(CountVariantMovesInGame(game.Start(), Redo({"e2-e4", "e7-e5"}), five), 2u);
    // A different first move counts 0 however long the redo list.
    TGame other(OpeningBoard());
    other.Play("d2-d4");
    EXPECT_EQ(CountVariantMovesInGame(other.End(), Redo({"e7-e5", "Ng1-f3", "Nb8-c6"}), five), 0u);
    // Game and redo list together.
    game.Play("e2-e4");
    EXPECT_EQ(CountVariantMovesInGame(game.End(), Redo({"e7-e5", "Ng1-f3", "a7-a6"}), five), 3u);
    // Promotions agree on the low five bits only.
    TMove withMark = M("e7-e8Q", true);
    withMark.Promotion |= 0x80;
    EXPECT_TRUE(DoVariantMovesAgree(withMark, M("e7-e8Q", true)));
    EXPECT_FALSE(DoVariantMovesAgree(M("e7-e8N", true), M("e7-e8Q", true)));
}

TEST_F(VariantsInEnglish, WholeMainVariantAndLongestMatch)
{
    TProblemContext problem;
    const TChessboard opening = OpeningBoard();
    std::memcpy(problem.StartBoard->Fields, opening.Fields, 64);  // the start board keeps its own ply stack
    problem.StartBoard->PliesLeft = problem.StartBoard->RootPliesLeft = opening.PliesLeft;
    problem.Variants[L"Main variant"] = V(L"Main variant", {"e2-e4", "e7-e5", "Ng1-f3"});
    problem.Variants[L"b"] = V(L"b", {"e2-e4", "c7-c5"});
    TGame game(*problem.StartBoard);
    game.Start()->PliesLeft = problem.StartBoard->PliesLeft;
    game.Play("e2-e4");
    game.Play("e7-e5");
    // Walking back up the chain ends at the game's own start board, standing in for the problem's.
    problem.DisplayedBoard = game.End();
    const TChessboard* savedStart = problem.StartBoard;
    problem.StartBoard = game.Start();
    EXPECT_FALSE(IsGameWholeMainVariant(problem));  // two of three moves
    problem.DisplayedBoard = game.Play("Ng1-f3");
    EXPECT_TRUE(IsGameWholeMainVariant(problem));
    const TVariant* best = nullptr;
    EXPECT_EQ(FindLongestMatchingVariant(problem, game.End(), {}, &best), 3u);
    EXPECT_EQ(best->Name, L"Main variant");
    EXPECT_EQ(CountMainVariantMovesInGame(problem, game.End(), {}), 3u);
    problem.StartBoard = const_cast<TChessboard*>(savedStart);
    problem.DisplayedBoard = problem.StartBoard;
}

TEST_F(VariantsInEnglish, CommentsOfGameMovesComeFromTheMainVariantThenTheLongestMatch)
{
    TVariant main = V(L"Main", {"e2-e4", "e7-e5", "g1-f3"});
    TVariant best = V(L"Other", {"e2-e4", "e7-e5", "d2-d4", "e5xd4"});
    main.Moves[0].Comment = L"main first";
    best.Moves[0].Comment = L"other first";
    best.Moves[1].Comment = L"other second";
    best.Moves[3].Comment = L"beyond the match";
    // The main variant agrees with two moves, the other with three.
    const struct {
        size_t index;
        const wchar_t* comment;
    } cases[] = {{0, L"main first"}, {1, L"other second"}, {2, L""}, {3, L""}, {99, L""}};
    for (const auto& c : cases) EXPECT_EQ(CommentOfGameMove(&main, 2, &best, 3, c.index), c.comment) << c.index;
    EXPECT_EQ(CommentOfGameMove(nullptr, 0, &best, 4, 3), L"beyond the match");
    // Counts longer than the variant (the redo list went on) never read past its moves.
    EXPECT_EQ(CommentOfGameMove(&main, 10, nullptr, 0, 5), L"");
}

TEST_F(VariantsInEnglish, GroupingShowsWhereVariantsLeaveAndHowTheyContinue)
{
    TProblemContext problem;
    problem.Variants[L"a"] = V(L"a", {"e2-e4", "e7-e5", "Ng1-f3"});
    problem.Variants[L"b"] = V(L"b", {"e2-e4", "e7-e5", "Bf1-c4"});
    problem.Variants[L"c"] = V(L"c", {"e2-e4", "c7-c5"});
    TGame game(OpeningBoard());
    TChessboard* afterFirst = game.Play("e2-e4");
    game.Play("e7-e5");
    std::map<const TChessboard*, TVariantSet> leaving, following;
    std::map<std::string, TVariantSet> next;
    GroupVariantsAlongGame(problem, game.End(), leaving, following, next);
    ASSERT_EQ(leaving.size(), 1u);
    ASSERT_EQ(leaving[afterFirst].size(), 1u);
    EXPECT_EQ(leaving[afterFirst][0]->Name, L"c");
    EXPECT_EQ(following[afterFirst].size(), 3u);
    ASSERT_EQ(next.size(), 2u);  // two different third moves
    EXPECT_EQ(next["Ng1-f3"][0]->Name, L"a");
    EXPECT_EQ(next["Bf1-c4"][0]->Name, L"b");

    problem.Variants.erase(L"b");  // one continuation only: no next-move entries
    leaving.clear(), following.clear();
    GroupVariantsAlongGame(problem, game.End(), leaving, following, next);
    EXPECT_TRUE(next.empty());
}

struct TRecordedServices {
    int records = 0;
    std::vector<std::wstring> questions, messages;
    bool answer = true;
    TEditServices Services()
    {
        return {[this](const std::wstring& q) { questions.push_back(q); return answer; },
                [this](const std::wstring& m) { messages.push_back(m); },
                [this] { ++records; }};
    }
};

TEST_F(VariantsInEnglish, StoringVariantsAsksOnlyForARealOverwrite)
{
    TProblemContext problem;
    TRecordedServices ui;
    TVariant line = V(L"x", {"e2-e4", "e7-e5"});
    EXPECT_TRUE(StoreVariant(problem, line, ui.Services()));
    EXPECT_EQ(ui.records, 1);
    EXPECT_FALSE(StoreVariant(problem, line, ui.Services()));  // the same moves and comments: no question
    EXPECT_TRUE(ui.questions.empty());
    line.Moves[1].Comment = L"forced";
    ui.answer = false;
    EXPECT_FALSE(StoreVariant(problem, line, ui.Services()));
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], L"Variant \"x\" already exists. Do you want to overwrite it?\n");
    EXPECT_TRUE(problem.Variants[L"x"].Moves[1].Comment.empty());
    ui.answer = true;
    EXPECT_TRUE(StoreVariant(problem, line, ui.Services()));
    EXPECT_EQ(problem.Variants[L"x"].Moves[1].Comment, L"forced");
    EXPECT_EQ(ui.records, 2);
}

TEST_F(VariantsInEnglish, DeleteAndRenameByEnteredName)
{
    TProblemContext problem;
    TRecordedServices ui;
    problem.Variants[L"x"] = V(L"x", {"e2-e4"});
    problem.Variants[L"{y}"] = V(L"{y}", {"d2-d4"});
    EXPECT_TRUE(DeleteVariantByEnteredName(problem, L" {x} ", ui.Services()));   // braces dropped first
    EXPECT_FALSE(problem.Variants.count(L"x"));
    EXPECT_TRUE(DeleteVariantByEnteredName(problem, L"{y}", ui.Services()));     // kept on the second pass
    EXPECT_TRUE(problem.Variants.empty());
    EXPECT_FALSE(DeleteVariantByEnteredName(problem, L"z", ui.Services()));
    EXPECT_EQ(ui.records, 2);

    problem.Variants[L"a"] = V(L"a", {"e2-e4"});
    problem.Variants[L"b"] = V(L"b", {"d2-d4"});
    EXPECT_EQ(RenameStoredVariant(problem, L"a", L"a", ui.Services()), TRenameOutcome::Unchanged);
    EXPECT_EQ(RenameStoredVariant(problem, L"a", L"b", ui.Services()), TRenameOutcome::NameTaken);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], L"Cannot rename variant \"a\" to \"b\" (such variant already exists)");
    EXPECT_EQ(RenameStoredVariant(problem, L"a", L"c", ui.Services()), TRenameOutcome::Renamed);
    EXPECT_EQ(problem.Variants.count(L"a"), 0u);
    EXPECT_EQ(problem.Variants[L"c"].Name, L"c");
    EXPECT_EQ(problem.Variants[L"c"].Moves.size(), 1u);
}

TEST_F(VariantsInEnglish, VariantBuiltFromTheGameTakesCommentsOfTheFollowedVariant)
{
    TProblemContext problem;
    TVariant main = V(L"Main variant", {"e2-e4", "e7-e5"});
    main.Moves[0].Comment = L"best";
    TVariant side = V(L"side", {"e2-e4", "d7-d5", "e4:d5"});
    side.Moves[1].Comment = L"Scandinavian";
    problem.Variants[main.Name] = main;
    problem.Variants[side.Name] = side;
    TGame game(OpeningBoard());
    game.Play("e2-e4");
    game.Play("d7-d5");
    game.Play("e4-d5");
    TVariant built{L"new", {}};
    BuildVariantFromMovesMade(problem, game.End(), {}, built);
    ASSERT_EQ(built.Moves.size(), 3u);
    EXPECT_EQ(built.Moves[0].Text, "e2-e4");
    EXPECT_EQ(built.Moves[2].Text, "e4:d5");  // a capture is written with ':'
    EXPECT_EQ(built.Moves[0].Comment, L"best");
    EXPECT_EQ(built.Moves[1].Comment, L"Scandinavian");
    EXPECT_TRUE(built.Moves[2].Comment.empty());
    EXPECT_EQ(FindCommentTarget(problem, game.End(), {}, 2), &problem.Variants[L"side"].Moves[2]);
    TGame elsewhere(OpeningBoard());
    elsewhere.Play("a2-a3");
    EXPECT_EQ(FindCommentTarget(problem, elsewhere.End(), {}, 0), nullptr);
}

TEST_F(VariantsInEnglish, TagsAddedAndRemoved)
{
    TProblemContext problem;
    TRecordedServices ui;
    std::set<std::wstring> known{L"known"};
    EXPECT_TRUE(AddEnteredTag(problem, known, L"known", ui.Services()));
    EXPECT_TRUE(ui.questions.empty());
    ui.answer = false;  // Cancel on the creation question changes nothing
    EXPECT_FALSE(AddEnteredTag(problem, known, L"new ", ui.Services()));
    EXPECT_EQ(known.size(), 1u);
    ui.answer = true;
    EXPECT_TRUE(AddEnteredTag(problem, known, L"new ", ui.Services()));  // a trailing blank makes another tag
    EXPECT_TRUE(known.count(L"new "));
    EXPECT_EQ(ListTagChoices(problem, known, true).size(), 2u);
    EXPECT_TRUE(ListTagChoices(problem, known, false).empty());

    EXPECT_FALSE(RemoveEnteredTag(problem, known, L"unknown", [](const std::wstring&) { return false; }, ui.Services()));
    EXPECT_EQ(ui.messages.back(), L"Select the tag to delete from the list");
    EXPECT_TRUE(RemoveEnteredTag(problem, known, L"new ", [](const std::wstring&) { return false; }, ui.Services()));
    EXPECT_FALSE(known.count(L"new "));  // its last use is gone
    EXPECT_TRUE(RemoveEnteredTag(problem, known, L"known", [](const std::wstring&) { return true; }, ui.Services()));
    EXPECT_TRUE(known.count(L"known"));  // another problem still has it
    EXPECT_TRUE(problem.Tags.empty());
    EXPECT_EQ(ui.records, 4);
}

// Any text is a tag name, the tag box's hint too: adding it asks whether to create that tag, removing it (no
// known tag) says to choose one from the list. Written into a problem file it reads back as one tag like any other.
TEST_F(VariantsInEnglish, TheTagBoxHintIsATagNameLikeAnyOther)
{
    auto problem = std::make_unique<TProblemContext>();
    problem->Id = 1;
    TRecordedServices ui;
    std::set<std::wstring> known{L"known"};
    EXPECT_FALSE(RemoveEnteredTag(*problem, known, TagComboHint(true), [](const std::wstring&) { return false; }, ui.Services()));
    EXPECT_EQ(ui.messages, std::vector<std::wstring>{L"Select the tag to delete from the list"});
    EXPECT_TRUE(AddEnteredTag(*problem, known, TagComboHint(false), ui.Services()));
    EXPECT_EQ(ui.questions, std::vector<std::wstring>{L"Are you sure you want to create a new tag:\nSelect or enter tag/label"});
    EXPECT_EQ(ui.records, 1);
    EXPECT_EQ(problem->Tags, std::set<std::wstring>{L"Select or enter tag/label"});

    TProblemMap written, read;
    written[1] = std::move(problem);
    ReadProblemText(FormatProblemFileText(written, false), read);
    ASSERT_EQ(read.count(1), 1u);
    EXPECT_EQ(read.at(1)->Tags, std::set<std::wstring>{L"Select or enter tag/label"});
}

TEST(VariantEdits, CommentsDropClosingBrackets)
{
    std::wstring comment = L"a]b]";
    EXPECT_TRUE(RemoveCommentBrackets(comment));
    EXPECT_EQ(comment, L"ab");
    EXPECT_FALSE(RemoveCommentBrackets(comment));
    EXPECT_EQ(CleanEnteredVariantName(L"  {x y}  ", true), L"x y");
    EXPECT_EQ(CleanEnteredVariantName(L"  {x y}  ", false), L"{x y}");
    EXPECT_EQ(CleanEnteredVariantName(L"   ", true), L"");
}

}  // namespace

namespace {

TEST_F(VariantsInEnglish, CopiedVariantsListTheMainVariantFirstAndGroupByWhatTheyShare)
{
    TProblemContext problem;
    problem.Variants[L"Main variant"] = V(L"Main variant", {"e2-e4", "e7-e5", "Ng1-f3"});
    problem.Variants[L"b"] = V(L"b", {"d2-d4"});
    problem.Variants[L"a"] = V(L"a", {"e2-e4", "c7-c5"});
    problem.Variants[L"c"] = V(L"c", {"e2-e4", "e7-e5", "Bf1-c4"});
    const TVariant* main = FindMainVariant(problem);
    std::vector<std::wstring> names;
    for (const TVariant* v : OrderVariantsForCopy(problem.Variants, main)) names.push_back(v->Name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Main variant", L"c", L"a", L"b"}));
    names.clear();
    for (const TVariant* v : OrderVariantsForCopy(problem.Variants, nullptr)) names.push_back(v->Name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Main variant", L"a", L"b", L"c"}));

    const std::wstring text = FormatAllVariantsText(problem.Variants, main, true, nullptr, false);
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 4);
    EXPECT_EQ(text.find(L"{"), std::wstring::npos);  // names are left out
    EXPECT_EQ(text.substr(0, text.find(L'\n')), FormatVariantText(*main, true, -1, true, nullptr, nullptr, nullptr, false));
}

}  // namespace

namespace {

// The copied variants with the start board: each move is played on it, so that the marks of mate, check,
// double check and stalemate follow the moves, and the short notation replaces the stored texts on demand.
TEST_F(VariantsInEnglish, CopiedVariantsPlayedOnTheStartBoardCarryMarksAndShortNotation)
{
    struct Case {
        const char* fen;
        std::initializer_list<const char*> moves;
        const wchar_t* longText;
        const wchar_t* shortText;
    };
    const Case cases[] = {
        // Black has no move and is not in check: a stalemate, marked after White's move only.
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", {"Qc1-c7"}, L"Qc1-c7=", L"Qc7="},
        // b7 is guarded twice: a plain mate, with no kind text.
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", {"Qc1-c8"}, L"Qc1-c8x", L"Qc8x"},
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", {"Qc1-h1"}, L"Qc1-h1+", L"Qh1+"},
        // The knight checks and opens the rook's file: a double check, with f7 left to the king.
        {"4k3/8/8/8/4N3/8/8/2K1R3 w - - 0 1", {"Ne4-f6"}, L"Ne4-f6++", L"Nf6++"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"e2-e4", "d7-d6", "Bf1-b5"},
         L"e2-e4 d7-d6 Bf1-b5+", L"e4 d6 Bb5+"},
        // A move that cannot be made ends the use of the board: the stored texts follow, without marks.
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", {"Qc1-c2", "a8-a7", "Qc2-h7"}, L"Qc1-c2 a8-a7 Qc2-h7", L"Qc2 a8-a7 Qc2-h7"},
    };
    for (const Case& c : cases) {
        auto position = Position(c.fen, 7);
        TVariant variant{L"v", {}};
        bool white = true;
        for (const char* text : c.moves) {
            variant.Moves.push_back({M(text, white), text, L""});
            white = !white;
        }
        const TChessboard& start = position->Root();
        EXPECT_EQ(FormatVariantText(variant, false, -1, false, nullptr, nullptr, &start, false), c.longText) << c.fen;
        EXPECT_EQ(FormatVariantText(variant, false, -1, false, nullptr, nullptr, &start, true), c.shortText) << c.fen;
        // Without a board the stored texts stand alone.
        std::wstring stored;
        for (const char* text : c.moves) stored += (stored.empty() ? L"" : L" ") + AnsiToWide(text);
        EXPECT_EQ(FormatVariantText(variant, false, -1, false, nullptr, nullptr, nullptr, true), stored) << c.fen;
    }

    // The copy of all variants, as the window's command makes it from the problem's start board.
    auto position = Position("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 7);
    TVariantMap variants;
    variants[L"Main variant"] = V(L"Main variant", {"Qc1-c7"});
    variants[L"a"] = V(L"a", {"Qc1-c8"});
    variants[L"b"] = V(L"b", {"Qc1-h1"});
    EXPECT_EQ(FormatAllVariantsText(variants, &variants[L"Main variant"], false, &position->Root(), true),
              L"1.Qc7=\n1.Qc8x\n1.Qh1+\n");
    EXPECT_EQ(FormatAllVariantsText(variants, &variants[L"Main variant"], false, nullptr, true),
              L"1.Qc1-c7\n1.Qc1-c8\n1.Qc1-h1\n");
}

}  // namespace
