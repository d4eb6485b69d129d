// Pasted text taken as a move list, a FEN, a position id or a problem text, in that order; text that no
// reader takes, or a position that cannot be played, leaves the problem and its boards as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "app/model/PastedText.h"
#include "app/model/MoveRedoLists.h"
#include "core/ChessException.h"
#include "core/ChessboardId.h"
#include "core/Fen.h"
#include "problems/FenReader.h"
#include "problems/ProblemClipboardText.h"
#include "platform/TextUtils.h"

namespace {

std::unique_ptr<TProblemContext> ProblemFromFen(const char* fen, int moves = 3)
{
    auto problem = std::make_unique<TProblemContext>();
    problem->Id = 5;
    problem->SetStipulation((i16)moves);
    TChessboard& board = *problem->StartBoard;
    board.PliesLeft = board.RootPliesLeft = problem->Plies;
    bool restricted = false, enPassant = false;
    EXPECT_TRUE(ParseFEN(board, fen, restricted, enPassant)) << fen;
    problem->DisplayedBoard = problem->StartBoard;
    return problem;
}

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The outcome as text: "moves <placement>", "position <placement>" or "refused <message>".
std::string Paste(TProblemContext& p, const std::string& text)
{
    try {
        const TPasteOutcome outcome = InterpretPastedText(p, text, false, L"");
        return std::string(outcome.bMoves ? "moves " : "position ") + GetFENString(*outcome.Board, true);
    } catch (const std::string& error) {
        return "refused " + error;
    } catch (const ChessException& error) {
        return "refused " + error.Message;
    } catch (const std::wstring&) {
        return "refused (wide)";
    }
}

TEST(PastedText, MoveNumbersAreLeftOutOfTheMoveReadersCopy)
{
    struct Case {
        const char* text;
        const char* filtered;
    };
    const Case cases[] = {
        {"1. e4 e5 2. Nf3", " e4 e5  Nf3"},
        {"1.e4 e5 12 Nf3", "e4 e5 Nf3"},
        {"0-0 0-0-0", "0-0 0-0-0"},
        {"8/8/8/8/8/8/8/K1k5 w - - 0 1", "w - - 0 "},  // the placement is swallowed
        {"Nf3 1", "Nf3 "},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FilterMoveNumbers(c.text), c.filtered) << c.text;
    EXPECT_EQ(DropLeadingProblemNumber("12 #2 x"), "#2 x");
    EXPECT_EQ(DropLeadingProblemNumber("1a #2"), "1a #2");
}

TEST(PastedText, EachFormReachesItsReader)
{
    RedoMoveLists.clear();
    auto p = ProblemFromFen(kStart);
    EXPECT_EQ(Paste(*p, "1. e4 e5 2. Nf3"), "moves rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
    EXPECT_EQ(GetFENString(*p->StartBoard, true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR")
        << "a move list leaves the start position alone";
    EXPECT_EQ(Paste(*p, "8/8/8/8/8/8/8/K1k5 w - - 0 1"), "position 8/8/8/8/8/8/8/K1k5");

    auto q = ProblemFromFen(kStart);
    u8 fields[64] = {};
    fields[4] = FC_WHITE | FT_KING, fields[60] = FC_BLACK | FT_KING, fields[0] = FC_WHITE | FT_ROOK;
    TChessboardId chessboardId;
    chessboardId.FromChessboard(fields);
    const std::string id = ToAlphanum6(chessboardId);
    EXPECT_EQ(Paste(*q, id), "position 4k3/8/8/8/8/8/8/R3K3");

    auto r = ProblemFromFen(kStart);
    const std::string problemText = WideToUtf8(WriteProblemText(*ProblemFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1")->StartBoard,
                                                                false, -1, false));
    EXPECT_EQ(Paste(*r, "17 " + problemText), "position 4k3/8/8/8/8/8/8/R3K3");
}

// What answers a position goes with it: a pasted other position keeps no expected key and no found key of the
// old one; a move list, or the same position again, keeps them. The variants and the description stay, but a
// problem text brings its own.
TEST(PastedText, AReplacedPositionTakesItsAnswersAlong)
{
    struct Case {
        const char* text;
        bool bKept;          // the old answers stay
        bool bVariantsKept;  // the old variants stay
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/3K4/3R4/8 w - - 0 1", false, true},
        {"1. Rh1-h8", true, true},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", true, true},
        {"#2\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K3\n}\n", false, false},
    };
    for (const Case& c : cases) {
        RedoMoveLists.clear();
        auto p = ProblemFromFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 2);
        p->Description = L"mate in 2";
        p->ExpectedKeyMoves = {TMove{7, 63, 0, 0}};
        p->ExpectedSortWhiteMoves = {TMove{7, 63, 0, 0}};
        p->FoundKeyMoves = {TMove{7, 63, 0, 0}};
        p->OptionFlags = PO_ANSWER | PO_EXPECTEDSORTWHITEMOVES | PO_NOMIRROR;
        p->Variants[L"Main variant"].Moves.resize(1);
        const std::string outcome = Paste(*p, c.text);
        ASSERT_EQ(outcome.rfind("refused", 0), std::string::npos) << c.text << ": " << outcome;
        EXPECT_EQ(p->ExpectedKeyMoves.size(), c.bKept ? 1u : 0u) << c.text;
        EXPECT_EQ(p->ExpectedSortWhiteMoves.size(), c.bKept ? 1u : 0u) << c.text;
        EXPECT_EQ(p->FoundKeyMoves.size(), c.bKept ? 1u : 0u) << c.text;
        EXPECT_EQ(p->OptionFlags, c.bKept ? PO_ANSWER | PO_EXPECTEDSORTWHITEMOVES | PO_NOMIRROR : PO_NOMIRROR) << c.text;
        EXPECT_EQ(p->Variants.size(), c.bVariantsKept ? 1u : 0u) << c.text;
        if (c.text[0] != '#') EXPECT_EQ(p->Description, L"mate in 2") << c.text;
    }
}

TEST(PastedText, RefusedTextChangesNothing)
{
    const std::string garbage[] = {
        "hello world", "", "\x01\x02\xff\xfe", std::string(100000, 'x'), std::string(5000, '/'),
        "1. e4 e5 2. Ke1-e3",                      // a well-formed but illegal move
        "KK6/8/8/8/8/8/8/k7 w - - 0 1",            // two White kings
        "4k3/8/8/8/8/8/8/P3K3 w - - 0 1",          // a pawn on the first rank
        "4k3/8/8/8/8/8/8/R3K3 w - - 0 1 trailing", // read as a FEN all the same? either way nothing breaks
    };
    for (const std::string& text : garbage) {
        auto p = ProblemFromFen(kStart);
        p->Description = L"keep";
        RedoMoveLists.clear();
        RedoMoveLists[5] = {TRedoMove{TMove{12, 28, 0, 0}, "e2-e4"}};
        TChessboard before = *p->StartBoard;
        const std::string outcome = Paste(*p, text);
        if (outcome.rfind("refused", 0) != 0) continue;  // a reader took it
        EXPECT_EQ(std::memcmp(before.Fields, p->StartBoard->Fields, 64), 0) << text.substr(0, 40);
        EXPECT_EQ(before.PliesLeft, p->StartBoard->PliesLeft);
        EXPECT_EQ(p->Description, L"keep");
        EXPECT_EQ(RedoMoveLists[5].size(), 1u) << text.substr(0, 40);
    }
    auto p = ProblemFromFen(kStart);
    const std::string illegal = Paste(*p, "KK6/8/8/8/8/8/8/k7 w - - 0 1");
    EXPECT_EQ(illegal.rfind("refused", 0), 0u) << illegal;
    EXPECT_EQ(illegal.find("Illegal number of kings"), std::string::npos)
        << "a FEN of an illegal position is no FEN: the problem-text reader answers it";
    EXPECT_EQ(Paste(*p, "1. e4 e5 2. Ke1-e3"), "refused Invalid move in MakeMove() : Ke1-e3");
}

// A FEN whose position the check refuses goes on to the other readers; an award note that holds a FEN line is
// taken (its source line and prize tag added) even when that position is refused, and then the board stays.
TEST(PastedText, AnAwardNoteWithARefusedPositionFailsAndChangesNothing)
{
    const std::string note = "Schmidt, Hans\nDie Schwalbe 1987\n2. Preis\n#2\n4k3/8/8/8/8/8/8/P3K3 w - - 0 1\n";
    auto p = ProblemFromFen(kStart, 3);
    p->Description = L"old";
    EXPECT_ANY_THROW(InterpretPastedText(*p, note, true, Utf8ToWide(note)));
    EXPECT_EQ(p->Description, L"old");
    EXPECT_EQ(p->Tags.count(L"2nd prize"), 0u);
    EXPECT_EQ(GetFENString(*p->StartBoard, true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");

    // The same note with a position that can be played is taken whole.
    const std::string good = "Schmidt, Hans\nDie Schwalbe 1987\n2. Preis\n#2\n4k3/8/8/8/8/8/8/R3K3 w - - 0 1\n";
    auto g = ProblemFromFen(kStart, 3);
    const TPasteOutcome outcome = InterpretPastedText(*g, good, true, Utf8ToWide(good));
    EXPECT_FALSE(outcome.bMoves);
    EXPECT_EQ(g->Description, L"Hans Schmidt, 1987");
    EXPECT_EQ(g->Tags.count(L"2nd prize"), 1u);
    EXPECT_EQ(GetFENString(*g->StartBoard, true), "4k3/8/8/8/8/8/8/R3K3");

    // Without Unicode text the award reader is not asked: the problem-text reader's error ends the paste.
    auto q = ProblemFromFen(kStart, 3);
    q->Description = L"old";
    EXPECT_ANY_THROW(InterpretPastedText(*q, note, false, L""));
    EXPECT_EQ(q->Description, L"old");
}

// A position id is taken as it stands, a position that cannot be played too (its derived fields follow).
TEST(PastedText, APositionIdIsTakenWithoutThePositionCheck)
{
    u8 fields[64] = {};
    fields[4] = FC_WHITE | FT_KING;
    TChessboardId chessboardId;
    chessboardId.FromChessboard(fields);
    auto p = ProblemFromFen(kStart);
    EXPECT_EQ(Paste(*p, ToAlphanum6(chessboardId)), "position 8/8/8/8/8/8/8/4K3");
    EXPECT_EQ(p->StartBoard->WhiteKingFile, 4);
}

// The window's steps: the start board is shown once the text is no move list, before the position readers
// run; the status line is cleared only when an award note holds no position either.
TEST(PastedText, TheStartBoardIsShownBeforeThePositionReaders)
{
    struct Case {
        const char* text;
        bool bUnicode;
        int shown, awardNotFound;
        bool bRefused;
    };
    const Case cases[] = {
        {"1. e4 e5", true, 0, 0, false},
        {"1. e4 e5 2. Ke1-e3", true, 0, 0, true},
        {"8/8/8/8/8/8/8/K1k5 w - - 0 1", true, 1, 0, false},
        {"hello world", true, 1, 1, true},
        {"hello world", false, 1, 0, true},
    };
    for (const Case& c : cases) {
        RedoMoveLists.clear();
        auto p = ProblemFromFen(kStart);
        int shown = 0, awardNotFound = 0;
        TPasteWindowSteps steps;
        steps.ShowStartBoard = [&] {
            ++shown;
            EXPECT_EQ(GetFENString(*p->StartBoard, true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR")
                << "shown before any reader wrote it";
        };
        steps.AwardNotFound = [&] { ++awardNotFound; };
        bool bRefused = false;
        try {
            InterpretPastedText(*p, c.text, c.bUnicode, Utf8ToWide(c.text), steps);
        } catch (...) {
            bRefused = true;
        }
        EXPECT_EQ(shown, c.shown) << c.text;
        EXPECT_EQ(awardNotFound, c.awardNotFound) << c.text << " unicode " << c.bUnicode;
        EXPECT_EQ(bRefused, c.bRefused) << c.text;
    }
}

// The words after the six fields of a full FEN are the user's note about the position: the position is set and
// the note comes back as the comment (the window's description); the stipulation and variants stay. Dropped,
// the note was lost. A FEN without all six fields gives no note.
// A FEN gives the position alone: a note after its six fields is not read, and the description stays.
TEST(PastedText, ANoteAfterAFullFenLeavesTheDescription)
{
    const char* const texts[] = {
        "5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1 White mates in 4 with castling",
        "5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1",
        "5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1   \t",
    };
    for (const char* text : texts) {
        auto p = ProblemFromFen(kStart, 2);
        p->Description = L"mine";
        p->Variants[L"Main variant"].Moves.resize(1);
        const TPasteOutcome outcome = InterpretPastedText(*p, text, true, Utf8ToWide(text));
        EXPECT_FALSE(outcome.bMoves) << text;
        EXPECT_EQ(outcome.Comment, L"") << text;
        EXPECT_EQ(p->Description, L"mine") << text;
        EXPECT_FALSE(outcome.bFenFlags) << "the queen-side castling the position allows is granted";
        EXPECT_EQ(GetFENString(*p->StartBoard, true), "5k2/7R/8/Pn6/8/8/8/R3K3") << text;
        EXPECT_EQ(p->Plies, 3);
        EXPECT_EQ(p->Variants.size(), 1u);
    }
}

// Only a first word with an unknown figure letter sends the text on to the other readers (an award note's
// heading, which the award reader takes); an unknown letter later in a move list is a fault of the list and ends
// the paste with its text.
TEST(PastedText, OnlyAnUnknownLetterInTheFirstWordLeavesTheMoveReader)
{
    struct Case {
        const char* text;
        const char* outcome;
    };
    const Case cases[] = {
        {"1. e4 e5 2. Zf3", "refused Unknown figure letter: Z"},
        {"e4 Zf6", "refused Unknown figure letter: Z"},
        {"Zf3 e4", "refused (wide)"},  // no move list: the problem-text reader's "Invalid chessboard definition"
        {"1. Zf3", "refused (wide)"},
    };
    for (const Case& c : cases) {
        RedoMoveLists.clear();
        auto p = ProblemFromFen(kStart);
        EXPECT_EQ(Paste(*p, c.text), c.outcome) << c.text;
        EXPECT_EQ(GetFENString(*p->StartBoard, true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR") << c.text;
    }
}

TEST(PastedText, AnAwardNoteWithoutAPlayablePositionChangesNothing)
{
    // The note names its authors, year, prize and stipulation, but its FEN stands in parentheses, where the
    // award reader does not take it: the paste is refused, and the problem keeps its stipulation, description
    // and tags (a fault the award-note fuzz target found). So is a FEN of an illegal position, whose last number
    // the reader takes for a database reference: refused, not taken as a note that sets the description to it.
    const std::string meson = "Meson: 12345 (4k3/8/8/8/8/8/8/R3K2R w - - 0 1)\nSchmidt, Hans\nDie Schwalbe 1987\n2. Preis\n#2\n";
    for (const std::string& note : {meson, std::string("KK6/8/8/8/8/8/8/k7 w - - 0 1")}) {
        auto p = ProblemFromFen(kStart, 3);
        p->Description = L"keep";
        p->Tags = {L"kept"};
        EXPECT_ANY_THROW(InterpretPastedText(*p, note, true, Utf8ToWide(note))) << note;
        EXPECT_EQ(p->Description, L"keep") << note;
        EXPECT_EQ(p->Tags, (std::set<std::wstring>{L"kept"})) << note;
        EXPECT_EQ(p->Plies, 5) << note;
        EXPECT_EQ(p->StipulationPlies, 5) << note;
        EXPECT_EQ(p->StartBoard->PliesLeft, 5) << note;
        EXPECT_EQ(GetFENString(*p->StartBoard, true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR") << note;
    }
    const std::string note = meson;

    // The same note with a FEN line of its own is taken whole.
    const std::string withFen = note + "4k3/8/8/8/8/8/8/R3K2R w - - 0 1\n";
    auto q = ProblemFromFen(kStart, 3);
    InterpretPastedText(*q, withFen, true, Utf8ToWide(withFen));
    EXPECT_EQ(q->Description, L"Hans Schmidt, 1987, M12345");
    EXPECT_EQ(q->Plies, 3);
    EXPECT_EQ(GetFENString(*q->StartBoard, true), "4k3/8/8/8/8/8/8/R3K2R");
}

TEST(PastedText, RandomBytesNeverChangeAPositionTheyDoNotName)
{
    std::mt19937 random(15);
    auto p = ProblemFromFen(kStart);
    const TChessboard before = *p->StartBoard;
    for (int i = 0; i < 300; ++i) {
        std::string text(random() % 200, '\0');
        for (char& c : text) c = (char)(random() % 256);
        const std::string outcome = Paste(*p, text);
        if (outcome.rfind("refused", 0) == 0) {
            ASSERT_EQ(std::memcmp(before.Fields, p->StartBoard->Fields, 64), 0) << i;
        }
        *p->StartBoard = before;
        p->DisplayedBoard = p->StartBoard;
    }
}

TEST(PastedText, MirroredVariantsAndDescriptions)
{
    TVariant variant;
    variant.Name = L"v";
    variant.Moves = {TVariantMove{TMove{12, 28, 0, 0}, "e2-e4", L""}, TVariantMove{TMove{51, 35, 0, 0}, "d7-d5", L""},
                     TVariantMove{TMove{4, 6, 0, 0}, "0-0", L""}, TVariantMove{TMove{1, 18, 0, 0}, "Nb1-c3", L""}};
    EXPECT_FALSE(MirrorSolutionList(variant));
    ASSERT_EQ(variant.Moves.size(), 2u) << "cut before the castling";
    EXPECT_EQ(variant.Moves[0].Text, "d2-d4");
    EXPECT_EQ(variant.Moves[0].Move.From, 11);
    EXPECT_EQ(variant.Moves[1].Text, "e7-e5");
    TVariantMap map;
    map[L"a"].Moves = {TVariantMove{TMove{6, 21, 0, 0}, "Ng1-f3", L""}};
    EXPECT_TRUE(MirrorAllVariants(map));
    EXPECT_EQ(map[L"a"].Moves[0].Text, "Nb1-c3");
    EXPECT_EQ(PastedDescription(L"Mirror: xyz", true), L"xyz");
    EXPECT_EQ(PastedDescription(L"xyz", true), L"Mirror: xyz");
    EXPECT_EQ(PastedDescription(L"Mirror: xyz", false), L"Mirror: xyz");
}

TEST(PastedText, RecognisedSquaresReplaceTheStartPositionLegalOrNot)
{
    auto p = ProblemFromFen(kStart);
    u8 squares[64] = {};
    squares[4] = FC_WHITE | FT_KING;
    ApplyRecognisedSquares(*p, squares);
    EXPECT_EQ(GetFENString(*p->StartBoard, true), "8/8/8/8/8/8/8/4K3") << "the recogniser does not judge legality";
    squares[60] = FC_BLACK | FT_KING;
    ApplyRecognisedSquares(*p, squares);
    EXPECT_EQ(GetFENString(*p->StartBoard, true), "4k3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(p->StartBoard->BlackKingFile, 4) << "derived fields follow";
}

}  // namespace
