/*
 * Pins down the rules of the board record and of the ply stack that hangs off it. Most board tests
 * set bare squares, let RecomputeFromSquares derive counters, tracked figure squares and checkers,
 * and then read those fields or change the board through its own methods. The ply stack tests
 * start from InitEmpty(true), which attaches a stack, and give it back with ReleasePlyStack. The
 * last two tests fill a search state with leftovers and check what ResetSearchState closes, keeps
 * and sets back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "tests/support/TestFolder.h"

namespace {

// Builds a board from (square, code) pairs and recomputes its derived fields.
struct TBoardBuilder {
    TChessboard Board;
    // InitEmpty leaves the figure counters and PliesLeft as they are, so the memory is zeroed
    // first; otherwise they would start with indeterminate values.
    TBoardBuilder()
    {
        std::memset(static_cast<void*>(&Board), 0, sizeof Board);
        Board.InitEmpty(false);
    }
    // Writes the square alone. Counters, king squares and tracked fields don't follow until
    // Recompute runs. A second Put on a square replaces the first.
    TBoardBuilder& Put(int square, u8 code)
    {
        Board.Fields[square] = code;
        return *this;
    }
    // Returns false for a rejected position. With reset false, Heur and NodeFlags keep their
    // values.
    bool Recompute(bool reset = true) { return Board.RecomputeFromSquares(reset); }
};

// Square number from a name, a1 = 0 to h8 = 63: "e4" gives 4 + 8 * 3 = 28. The name isn't checked,
// so it must be a lower-case file letter followed by a rank digit.
constexpr int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

TEST(FigureCodes, LetterTables)
{
    EXPECT_EQ(FigureCodeByLetter['K'], WKING);
    EXPECT_EQ(FigureCodeByLetter['q'], BQUEEN);
    EXPECT_EQ(FigureCodeByLetter['N'], WKNIGHT);
    EXPECT_EQ(FigureCodeByLetter['x'], 0);
    EXPECT_EQ(LetterByFigureCode[WPAWN], 'P');
    EXPECT_EQ(LetterByFigureCode[BKNIGHT], 'n');
    EXPECT_EQ(LetterByFigureCode[0x43], 'E');
    EXPECT_EQ(LetterByFigureCode[0x83], 'e');
    // The value table is indexed by type, so the colour has to be taken off the code with
    // FigureType first.
    EXPECT_EQ(FigureValueByType[FigureType(WQUEEN)], 9);
    EXPECT_EQ(FigureValueByType[FigureType(BKNIGHT)], 3);
}

TEST(FigureCodes, Validity)
{
    // 0, the empty square, counts as valid. The cast to int makes a failing code print as a number
    // instead of a character.
    for (u8 code : {0, 0x41, 0x42, 0x44, 0x48, 0x4C, 0x50, 0x81, 0x82, 0x84, 0x88, 0x8C, 0x90, 0xA2})
        EXPECT_TRUE(IsValidFigureCode(code)) << int(code);
    // 0xC1 carries the high bits of both 0x41 and 0x81, and 0x01 carries neither. 0x62 is refused
    // although 0xA2, with the same low six bits, is accepted above.
    for (u8 code : {0x62, 0xC1, 0x01, 0x4D, 0xFF}) EXPECT_FALSE(IsValidFigureCode(code)) << int(code);
}

TEST(BoardRecord, RecomputeTracksWhiteFigures)
{
    TBoardBuilder b;
    // The bishops stand on squares of different colour (c1: 2 + 0 is even, f1: 5 + 0 is odd),
    // which two tracked bishops need.
    b.Put(sq("e1"), WKING).Put(sq("e8"), BKING).Put(sq("c1"), WBISHOP).Put(sq("f1"), WBISHOP)
        .Put(sq("a1"), WROOK).Put(sq("d4"), WQUEEN).Put(sq("b7"), BPAWN);
    ASSERT_TRUE(b.Recompute());
    const TChessboard& x = b.Board;
    EXPECT_EQ(x.FigureFieldsValid, 1);
    EXPECT_EQ(x.WhiteBishops, 2);
    // The tracked squares are expected in square order: c1 (2) in slot 0, f1 (5) in slot 1.
    EXPECT_EQ(x.WhiteBishopFields[0], sq("c1"));
    EXPECT_EQ(x.WhiteBishopFields[1], sq("f1"));
    EXPECT_EQ(x.WhiteRookFields[0], sq("a1"));
    EXPECT_EQ(x.WhiteQueenField, sq("d4"));
    EXPECT_EQ(x.BlackPawns, 1);
    EXPECT_EQ(x.WhiteKingFile, 4);
    EXPECT_EQ(x.BlackKingRank, 7);
    EXPECT_EQ(x.BlackKingEdgeDistance(), 0);
    // A negative checker means that the king is not in check.
    EXPECT_LT(x.WhiteKingChecker, 0);
    EXPECT_LT(x.BlackKingChecker, 0);
}

TEST(BoardRecord, TrackingGivenUp)
{
    struct Case { const char* name; u8 code; const char* squares[3]; };
    // c1 and e3 have the same colour (2 + 0 and 4 + 2 are both even), so two bishops are enough to
    // end tracking here. Rooks and knights need a third figure, queens a second.
    const Case cases[] = {
        {"bishops on one colour", WBISHOP, {"c1", "e3", nullptr}},
        {"third rook", WROOK, {"a1", "b1", "c1"}},
        {"third knight", WKNIGHT, {"a2", "b2", "c2"}},
        {"second queen", WQUEEN, {"a3", "b3", nullptr}},
    };
    for (const Case& c : cases) {
        TBoardBuilder b;
        b.Put(sq("h1"), WKING).Put(sq("h8"), BKING);
        int n = 0;
        for (const char* s : c.squares)
            if (s) { b.Put(sq(s), c.code); ++n; }
        // Too many figures of a kind don't make a position invalid: the call succeeds and only
        // FigureFieldsValid drops to 0.
        ASSERT_TRUE(b.Recompute()) << c.name;
        EXPECT_EQ(b.Board.FigureFieldsValid, 0) << c.name;
        // The counter of the kind must still be exact, because it goes on counting after the
        // squares are no longer tracked.
        const u8 counted = c.code == WBISHOP ? b.Board.WhiteBishops : c.code == WROOK ? b.Board.WhiteRooks
                         : c.code == WKNIGHT ? b.Board.WhiteKnights : b.Board.WhiteQueens;
        EXPECT_EQ(counted, n) << c.name;

        // The same figures put one by one onto a tracked board, and the last one arriving by promotion:
        // the same rule on every path.
        TBoardBuilder put;
        put.Put(sq("h1"), WKING).Put(sq("h8"), BKING);
        ASSERT_TRUE(put.Recompute()) << c.name;
        TBoardBuilder promoted;
        promoted.Put(sq("h1"), WKING).Put(sq("h8"), BKING);
        ASSERT_TRUE(promoted.Recompute()) << c.name;
        for (int i = 0; i < n; ++i) {
            put.Board.PutFigure(sq(c.squares[i]), c.code);
            // This board stops one figure short, so the promotion below is what breaks the rule:
            // for rooks, a1 and b1 are put and c1 arrives by promotion.
            if (i + 1 < n) promoted.Board.PutFigure(sq(c.squares[i]), c.code);
        }
        EXPECT_EQ(put.Board.FigureFieldsValid, 0) << c.name << " by PutFigure";
        TMove promotion{};
        promotion.To = (u8)sq(c.squares[n - 1]);
        promotion.Promotion = FigureType(c.code);
        // No pawn stands on this board, so one is added to the counter by hand for the promotion
        // to use up.
        ++promoted.Board.WhitePawns;
        promoted.Board.RecordWhitePromotion(&promotion);
        EXPECT_EQ(promoted.Board.FigureFieldsValid, 0) << c.name << " by promotion";
    }
}

TEST(BoardRecord, RejectedPositions)
{
    // The lists stay alive as long as the array because Case is an aggregate. With a constructor
    // taking the list, its elements would be gone before the loop reads them.
    struct Case { const char* name; std::initializer_list<std::pair<const char*, u8>> figures; };
    const Case cases[] = {
        {"white pawn on rank 1", {{"e1", WKING}, {"e8", BKING}, {"a1", WPAWN}}},
        {"black pawn on rank 8", {{"e1", WKING}, {"e8", BKING}, {"a8", BPAWN}}},
        {"no black king", {{"e1", WKING}}},
        {"two white kings", {{"e1", WKING}, {"e3", WKING}, {"e8", BKING}}},
        {"both kings in check", {{"e1", WKING}, {"e8", BKING}, {"e4", WROOK}, {"a5", BBISHOP}}},
    };
    for (const Case& c : cases) {
        TBoardBuilder b;
        for (auto [s, code] : c.figures) b.Put(sq(s), code);
        // In the last case the rook on e4 checks e8 along the open file, and the bishop on a5
        // checks e1 through b4, c3 and d2.
        EXPECT_FALSE(b.Recompute()) << c.name;
    }
}

TEST(BoardRecord, CheckersAndHeuristicsReset)
{
    TBoardBuilder b;
    b.Put(sq("a1"), WKING).Put(sq("e5"), BKING).Put(sq("e1"), WROOK).Put(sq("c4"), WKNIGHT);
    b.Board.Heur = 0x1234;
    b.Board.NodeFlags = 0x20;
    ASSERT_TRUE(b.Recompute(false));
    // 64 lies one past the last square, so it can't be mistaken for a checker's square; it stands
    // for more than one checker.
    EXPECT_EQ(b.Board.BlackKingChecker, 64);  // rook and knight
    EXPECT_EQ(b.Board.Heur, 0x1234u);
    EXPECT_EQ(b.Board.NodeFlags, 0x20);
    // e5 is file 4, rank 4, and the nearest edges are 7 - 4 = 3 steps away.
    EXPECT_EQ(b.Board.BlackKingEdgeDistance(), 3);
    ASSERT_TRUE(b.Recompute(true));
    EXPECT_EQ(b.Board.Heur, 0u);
    EXPECT_EQ(b.Board.NodeFlags, 0);

    TBoardBuilder single;
    single.Put(sq("a1"), WKING).Put(sq("e5"), BKING).Put(sq("e1"), WROOK);
    ASSERT_TRUE(single.Recompute());
    EXPECT_EQ(single.Board.BlackKingChecker, sq("e1"));
}

TEST(BoardRecord, InitEmptyKeepsCountersAndResetsTheRest)
{
    TBoardBuilder b;
    b.Put(sq("e1"), WKING).Put(sq("e8"), BKING).Put(sq("a1"), WROOK);
    ASSERT_TRUE(b.Recompute());
    b.Board.Heur = 7;
    b.Board.PliesLeft = 5;
    b.Board.InitEmpty(false);
    // The rook is still counted although the squares are now empty, so counters can't be relied on
    // after InitEmpty until the board is recomputed.
    EXPECT_EQ(b.Board.WhiteRooks, 1);
    EXPECT_EQ(b.Board.PliesLeft, 5);
    EXPECT_EQ(b.Board.Heur, 0u);
    EXPECT_EQ(b.Board.PositionFlags, PF_FRESH_BOARD);
    EXPECT_EQ(b.Board.Pass, 1);
    // -1 marks a king that is not on the board.
    EXPECT_EQ(b.Board.WhiteKingFile, -1);
    EXPECT_EQ(b.Board.DontLetFigureUnblock[7], 255);
    for (u8 f : b.Board.Fields) EXPECT_EQ(f, 0);
}

TEST(BoardRecord, PutFigureAndRemovals)
{
    TBoardBuilder b;
    b.Put(sq("e1"), WKING).Put(sq("e8"), BKING);
    ASSERT_TRUE(b.Recompute());
    // PutFigure keeps counters and tracked squares up to date by itself; no Recompute is needed
    // after it.
    b.Board.PutFigure(sq("a1"), WROOK);
    b.Board.PutFigure(sq("b1"), WROOK);
    b.Board.PutFigure(sq("c1"), WROOK);
    EXPECT_EQ(b.Board.WhiteRooks, 3);
    EXPECT_EQ(b.Board.WhiteRookFields[1], sq("b1"));
    EXPECT_EQ(b.Board.FigureFieldsValid, 0) << "a third rook has no tracked square";
    b.Board.PutFigure(sq("d4"), WQUEEN);
    b.Board.PutFigure(sq("d5"), WQUEEN);
    b.Board.RebuildWhiteFigureFields();
    EXPECT_EQ(b.Board.FigureFieldsValid, 0) << "rebuilding keeps the rule: three rooks and two queens";
    // Three rooks and two queens: 3 * 5 + 2 * 9 = 33. The king adds nothing.
    EXPECT_EQ(b.Board.GetWhiteMaterialPoints(), 33);
    // With two queens the one on the lower square goes, d4 (27) before d5 (35).
    EXPECT_EQ(b.Board.RemoveWhiteQueen(), sq("d4"));
    EXPECT_EQ(b.Board.WhiteQueens, 1);

    TBoardBuilder none;
    none.Put(sq("e1"), WKING).Put(sq("e8"), BKING);
    ASSERT_TRUE(none.Recompute());
    EXPECT_EQ(none.Board.RemoveWhiteQueen(), NoSquare);

    // One queen, the tracked fields not valid and the tracked queen square stale: the queen is found on the
    // board and nothing else is taken off.
    TBoardBuilder stale;
    stale.Put(sq("a1"), WKING).Put(sq("g8"), BKING).Put(sq("d1"), WQUEEN).Put(sq("h1"), WROOK);
    ASSERT_TRUE(stale.Recompute());
    stale.Board.FigureFieldsValid = 0;
    // h1 holds the rook, so a removal that believed this field would take off the wrong figure.
    stale.Board.WhiteQueenField = (i8)sq("h1");
    EXPECT_EQ(stale.Board.RemoveWhiteQueen(), sq("d1"));
    EXPECT_EQ(stale.Board.Fields[sq("h1")], WROOK);
    EXPECT_EQ(stale.Board.Fields[sq("d1")], EMPTY);
}

TEST(BoardRecord, RemoveLoneWhiteMinorFigure)
{
    // expected is the code of the figure taken off, or 0 when the board must refuse.
    struct Case { const char* name; std::initializer_list<std::pair<const char*, u8>> extra; u8 expected; };
    const Case cases[] = {
        {"bishop shields rook check", {{"e4", WBISHOP}, {"e1", WROOK}}, 0},
        {"black rook behind", {{"e4", WBISHOP}, {"e1", BROOK}}, WBISHOP},
        {"line closed", {{"e4", WBISHOP}, {"e1", WROOK}, {"e6", BPAWN}}, WBISHOP},
        {"knight on diagonal shields bishop", {{"d5", WKNIGHT}, {"a2", WBISHOP}}, 0},
        {"knight off lines", {{"c6", WKNIGHT}}, WKNIGHT},
    };
    for (const Case& c : cases) {
        TBoardBuilder b;
        // The black king stands where the tested line ends: on e8 for the e-file, on g8 for the
        // diagonal a2-d5-g8.
        b.Put(sq("a7"), WKING).Put(c.expected == 0 && c.extra.begin()->second == WKNIGHT ? sq("g8") : sq("e8"), BKING);
        for (auto [s, code] : c.extra) b.Put(sq(s), code);
        ASSERT_TRUE(b.Recompute()) << c.name;
        // 99 is no square; from may be used as an index only after a non-zero result.
        u8 from = 99;
        const u8 minors = b.Board.WhiteBishops + b.Board.WhiteKnights;
        const u8 result = b.Board.RemoveLoneWhiteMinorFigure(from);
        // A knight on d5 with a bishop on a2 makes two minor figures, so neither is alone and the
        // answer is 0 before any line matters.
        if (minors != 1) { EXPECT_EQ(result, 0) << c.name; continue; }
        EXPECT_EQ(result, c.expected) << c.name;
        if (result) {
            EXPECT_EQ(b.Board.Fields[from], 0) << c.name;
        }
    }
}

TEST(BoardRecord, MirrorAndSwapColours)
{
    TBoardBuilder b;
    b.Put(sq("e1"), WKING).Put(sq("d7"), BPAWN);
    b.Board.MirrorAndSwapColours();
    // The file stays and the rank is mirrored, while the colour changes: the white king on e1 (4)
    // becomes a black king on e8 (60).
    EXPECT_EQ(b.Board.Fields[sq("e8")], BKING);
    EXPECT_EQ(b.Board.Fields[sq("d2")], WPAWN);
    EXPECT_EQ(b.Board.Fields[sq("e1")], 0);
}

TEST(SquareRelations, NeighboursAndListSize)
{
    for (int k = 0; k < 64; ++k)
        for (int f = 0; f < 64; ++f) {
            const int df = SquareFile(k) - SquareFile(f), dr = SquareRank(k) - SquareRank(f);
            const bool near = df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
            // 0xFFFF is kept for a figure on the king's square or next to it; these pairs have no
            // list.
            EXPECT_EQ(SquareRelationTable[k][f] == 0xFFFF, near);
            if (!near) {
                const u16 e = SquareRelationTable[k][f];
                // The low 15 bits are an offset into the shared lists. The top bit is a flag and
                // must be masked off before indexing.
                ASSERT_LT(e & 0x7FFF, (int)SquareRelationListsSize);
                EXPECT_LE(SquareRelationLists[e & 0x7FFF], 12);
            }
        }
    // Queen on a1, king on h8 (aligned): rays up and right give the squares on the king's lines.
    const u16 entry = SquareRelationTable[sq("h8")][sq("a1")];
    EXPECT_TRUE(entry & 0x8000);
    const u8* list = SquareRelationLists + (entry & 0x7FFF);
    // The first byte of a list is the number of squares that follow it.
    ASSERT_EQ(list[0], 2);  // a8 on the file walk, h1 on the rank walk
    // The flag 0x40 lies above the square numbers 0 to 63, so both fit in one byte: a8 is 56 | 64
    // = 120.
    EXPECT_EQ(list[1], sq("a8") | 0x40);
    EXPECT_EQ(list[2], sq("h1") | 0x40);
}

TEST(PlyStack, CloneRepointsSlotsAndLevelMapLookup)
{
    TChessboard root;
    std::memset(static_cast<void*>(&root), 0, sizeof root);
    root.InitEmpty(true);
    ASSERT_NE(root.PlyStack, nullptr);
    EXPECT_EQ(root.PlyStack->SearchState.Data.RootBoard, &root);
    root.PlyStack->SearchState.LevelEntries[9] = 90;
    root.PlyStack->SearchState.LevelEntries[13] = 130;
    TSearchState& s = root.PlyStack->SearchState;
    // The look-up wants the nearest entry strictly above the given ply: 9 skips its own 90 and
    // finds 130, 5 finds 90, and 13 has nothing above it and gives 0.
    EXPECT_EQ(s.FindByRootPly(9), 130u);
    EXPECT_EQ(s.FindByRootPly(10), 130u);
    EXPECT_EQ(s.FindByRootPly(5), 90u);
    EXPECT_EQ(s.FindByRootPly(13), 0u);

    TChessboard copy;
    copy.CopyWithPlyStack(root);
    ASSERT_NE(copy.PlyStack, root.PlyStack);
    // Each snapshot points to the stack it belongs to. After a plain memory copy these pointers
    // would still lead to the root's stack, which is released separately.
    for (int i = 0; i < PlyStackSlots; ++i) ASSERT_EQ(copy.PlyStack->Snapshots[i].PlyStack, copy.PlyStack);
    EXPECT_EQ(copy.PlyStack->SearchState.Data.RootBoard, &copy);
    EXPECT_EQ(copy.PlyStack->SearchState.FindByRootPly(5), 90u);
    copy.ReleasePlyStack();
    EXPECT_EQ(copy.PlyStack, nullptr);
    copy.ReleasePlyStack();  // no stack: nothing happens
    root.ReleasePlyStack();
}

TEST(PlyStack, ChildSlotHonoursSecondBlockLimit)
{
    TChessboard root;
    std::memset(static_cast<void*>(&root), 0, sizeof root);
    root.InitEmpty(true);
    TPlyStack& ps = *root.PlyStack;
    EXPECT_EQ(ps.ChildSlot(7), &ps.Snapshots[7]);
    ps.SearchState.Data.SecondBlockLimit = 5;
    // Tested plies up to the limit share the one slot at the limit, so 3 and 5 both give
    // SecondBlock[5]; ply 6 is back in Snapshots under its own number.
    EXPECT_EQ(ps.ChildSlot(3), &ps.SecondBlock[5]);
    EXPECT_EQ(ps.ChildSlot(5), &ps.SecondBlock[5]);
    EXPECT_EQ(ps.ChildSlot(6), &ps.Snapshots[6]);
    root.ReleasePlyStack();
}

// The reset before a solve closes the moves log only when the state opened it itself: a handle copied from
// another ply stack (a worker's copy of its launcher's, a scheduler worker's of its node's) stays open for
// its owner, and a file a scheduler worker opened for itself is closed.
// What was written before the reset reaches the file only through a close, so the file's contents tell
// whether the reset closed the handle without touching a closed one.
TEST(PlyStack, ResetClosesOnlyTheMovesLogTheStateOwns)
{
    // "own log" and "copied from the same context" have identical numbers and differ only in the
    // owner, so the context numbers can't decide who closes.
    const struct {
        const char* Name;
        u16 SchedulerKey;
        i32 LogContext;
        u16 Context;
        bool bOwned;
    } cases[] = {
        {"own log", 0, 2, 2, true},
        {"copied from context 1", 0, 1, 2, false},
        {"copied from the same context", 0, 2, 2, false},
        {"scheduler worker in its node's log", 5, 2, 2, false},
        {"scheduler worker's own log", 5, 2, 2, true},
    };
    TSearchState other;
    TTestFolder folder;
    for (const auto& c : cases) {
        const auto path = folder / "moves.log";
        std::FILE* log = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(log, nullptr);
        // Full buffering with 64 KiB keeps the short text in memory until a flush or close. It
        // must be set before anything is written to the stream.
        ASSERT_EQ(std::setvbuf(log, nullptr, _IOFBF, 1 << 16), 0);
        std::fputs("before\n", log);
        TSearchState state;
        state.Data.MovesLogFile = log;
        state.Data.MovesLogContext = c.LogContext;
        state.Data.ContextNumber = c.Context;
        state.Data.SchedulerKey = c.SchedulerKey;
        state.Data.MovesLogOwner = c.bOwned ? &state : &other;
        ResetSearchState(state, true);
        // The state lets go of the handle in every case, whether or not it closed the file.
        EXPECT_EQ(state.Data.MovesLogFile, nullptr) << c.Name;
        if (c.bOwned) {
            EXPECT_EQ(TTestFolder::ReadBytes(path), "before\n") << c.Name << ": the owner's log is closed";
            // The handle is closed by now, and any further use of it would be undefined.
            continue;
        }
        // An empty file proves that the text is still buffered and the handle open. The assertion
        // has to stop the test here, since the write below needs an open handle.
        ASSERT_EQ(TTestFolder::ReadBytes(path), "") << c.Name << ": the reset closed a log it does not own";
        EXPECT_GE(std::fputs("after\n", log), 0) << c.Name;
        EXPECT_EQ(std::fflush(log), 0) << c.Name;
        EXPECT_EQ(TTestFolder::ReadBytes(path), "before\nafter\n") << c.Name;
        // The log was left open for its owner, which is the test here, so it is closed before the
        // next case opens the same path again.
        EXPECT_EQ(std::fclose(log), 0) << c.Name;
    }
}

// The reset before a solve gives the search fields their start values, whatever an earlier solve left
// there: among them the three SH_KEYWHITEFIGURE squares, none (255) until a key figure is chosen.
TEST(PlyStack, ResetGivesTheSearchFieldsTheirStartValues)
{
    TSearchState state;
    TSearchStateData& d = state.Data;
    // Every value set here differs from the start value expected below, so a field that the reset
    // passes over shows up.
    d.KeyWhiteFigureField = 12;
    d.KeyBlockedFigureField = 20;
    d.KeyLineField = 28;
    d.FFMThreatLevel = 7;
    d.FinalPassFlag = 0;
    d.EdgeSearch = 0;
    d.LevelTargetMode = 0;
    d.ThreadCountRequestBlocking = 1;
    d.MoveIndex[10] = 3;
    d.InDeepeningSearch = 1;
    d.DeepeningDepth = 17;
    ResetSearchState(state, true);
    // The table copies the values when it is built, so it has to come after the reset. As int they
    // also print as numbers when a check fails.
    const struct {
        const char* Name;
        int Value, Start;
    } fields[] = {
        {"key white figure square", d.KeyWhiteFigureField, 255},
        {"blocked figure square", d.KeyBlockedFigureField, 255},
        {"key line square", d.KeyLineField, 255},
        {"FindForcedMate threat level", d.FFMThreatLevel, 2},
        {"final-pass flag", d.FinalPassFlag, 1},
        {"edge-search flag", d.EdgeSearch, 1},
        {"single-queen-mate variant", d.LevelTargetMode, 255},
        {"thread-count request blocking", d.ThreadCountRequestBlocking, 0},
        {"index of the move searched", d.MoveIndex[10], 255},
        {"unfiltered look-up of the global register", d.InDeepeningSearch, 0},
        {"plies of the unfiltered look-up's board", d.DeepeningDepth, 0},
    };
    for (const auto& f : fields) EXPECT_EQ(f.Value, f.Start) << f.Name;
}

} // namespace
