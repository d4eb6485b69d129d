// The queen-against-rook look-aheads and Black's counterplay after a white move: the move keys
// against exhaustive play on sampled positions, reported wins checked by play, the rest by tables.
#include "search/shortsearches/BlackCounterplay.h"
#include "search/probes/QueenRookWinSearches.h"
#include "search/probes/QueenRookLookAheads.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/WhiteMoveListThreats.h"
#include "tests/search/BoardPredicateTestSupport.h"
#include "tests/search/PlainBoards.h"
#include "tests/support/PlayAnswers.h"

namespace {

bool IsMateByPlay(TChessboard& parent, const TMove& m)
{
    TChessboard* child = parent.PlyStack->ChildSlot(parent.PliesLeft);
    if (!MakeMoveAsChess(parent, *child, m)) return false;
    return child->BlackKingChecker >= 0 && ListLegalMoves(*child).empty();
}

TEST(QueenRookMoveKeys, MatesFirstRefusedLast)
{
    std::mt19937 random(6152);
    int mates = 0, lists = 0;
    for (int i = 0; i < 400; ++i) {
        TBenchPosition position;
        ASSERT_TRUE(SetUpRandomPosition(position, random, i % 2 ? "QRr" : "QBrp", 5));
        TChessboard& b = position.Root();
        TMove moves[MaxMovesPerPosition]{};
        const u8 n = GenerateFullWhiteMoveList(b, moves);
        const size_t legal = ListLegalMoves(b).size();
        const u8 counted = KeyWhiteMovesByMateCheckAndRookCapture(b, moves, n);
        EXPECT_EQ(counted, legal) << FieldsText(b);
        for (int k = 0; k < n; ++k) {
            if (k > 0) {
                EXPECT_LE((i8)moves[k - 1].SortKey, (i8)moves[k].SortKey) << FieldsText(b);
            }
            if (k >= counted) {
                EXPECT_EQ(moves[k].SortKey, PrunedSortKey) << FieldsText(b);
                continue;
            }
            const bool mate = IsMateByPlay(b, moves[k]);
            EXPECT_EQ(mate, moves[k].SortKey == 128) << FieldsText(b) << " " << LongAlgebraic(moves[k]);
            mates += mate;
            // A key for a rook capture only on a black rook's square.
            if (moves[k].SortKey == 192) {
                EXPECT_EQ(b.Fields[moves[k].To], BROOK);
            }
        }
        ++lists;
    }
    EXPECT_GT(mates, 20);
    TFenBoard any("k7/8/8/8/8/8/8/K7 w - -", 5);
    EXPECT_EQ(KeyWhiteMovesByMateCheckAndRookCapture(*any, nullptr, 0), 0);
}

// After the white move, no legal black reply takes a white queen.
bool QueenSurvivesEveryReply(TChessboard& b, const TMove& m)
{
    TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
    if (!MakeMoveAsChess(b, *child, m)) return false;
    for (const TMove& reply : ListLegalMoves(*child))
        if (child->Fields[reply.To] == WQUEEN) return false;
    return true;
}

bool HasBlackRook(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == BROOK) return true;
    return false;
}

// White to move wins the rook (or mates) within `moves` moves by plain play: no rook left, a mate, a
// capture of the rook after which no reply takes the queen, or a move after which every legal reply
// leads to such a win one move less deep.
bool WinsRookByPlay(TChessboard& b, int moves)
{
    if (!HasBlackRook(b)) return true;
    for (const TMove& m : ListLegalMoves(b)) {
        if (IsMateByPlay(b, m)) return true;
        if (b.Fields[m.To] == BROOK && QueenSurvivesEveryReply(b, m)) return true;
    }
    if (moves <= 1) return false;
    for (const TMove& m : ListLegalMoves(b)) {
        TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
        if (!MakeMoveAsChess(b, *child, m)) continue;
        const std::vector<TMove> replies = ListLegalMoves(*child);
        if (replies.empty()) continue;
        bool all = true;
        for (const TMove& r : replies) {
            TChessboard* grandchild = child->PlyStack->ChildSlot(child->PliesLeft);
            if (!MakeMoveAsChess(*child, *grandchild, r) || !WinsRookByPlay(*grandchild, moves - 1)) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

// The reported move, followed by any legal reply, leaves a win within one White move less.
bool ReportedMoveWinsByPlay(TChessboard& b, const TMove& m, int moves)
{
    TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
    if (!MakeMoveAsChess(b, *child, m)) return false;
    if (b.Fields[m.To] == BROOK && QueenSurvivesEveryReply(b, m)) return true;
    const std::vector<TMove> replies = ListLegalMoves(*child);
    if (replies.empty()) return child->BlackKingChecker >= 0;
    for (const TMove& r : replies) {
        TChessboard* grandchild = child->PlyStack->ChildSlot(child->PliesLeft);
        if (!MakeMoveAsChess(*child, *grandchild, r) || !WinsRookByPlay(*grandchild, moves - 1)) return false;
    }
    return true;
}

TEST(QueenAgainstRook, ReportedWinsHoldInPlay)
{
    std::mt19937 random(61521);
    int wins = 0, captures = 0;
    for (int i = 0; i < 400 && wins < 40; ++i) {
        TBenchPosition position;
        ASSERT_TRUE(SetUpRandomPosition(position, random, "Qr", 11));
        TChessboard& b = position.Root();
        b.PlyStack->SearchState.Data.ShortWinMove = TMove{};
        if (!FindWhiteMoveWinningBlackRookWithinDepth(b, 3)) continue;
        const TMove move = b.PlyStack->SearchState.Data.ShortWinMove;
        if (move.From == move.To) continue;
        ++wins;
        captures += b.Fields[move.To] == BROOK;
        EXPECT_TRUE(ReportedMoveWinsByPlay(b, move, 3)) << FieldsText(b) << " " << LongAlgebraic(move);
        u32 packed = 0;
        const u16 depth = FindQueenAgainstRookWinDepth(b, packed, 3);
        EXPECT_GE(depth, 1);
        EXPECT_LE(depth, 3);
        if (depth == 1) {
            EXPECT_TRUE(WinsRookByPlay(b, 1)) << FieldsText(b);
        }
    }
    EXPECT_GT(wins, 10);
    EXPECT_GT(wins, captures);
}

TEST(QueenAgainstRook, ImmediateAnswers)
{
    // Depth 1: no black rook: won; a lone rook White can go to safely: won; a rook and a queen: not.
    TFenBoard bare("6k1/8/8/8/8/8/8/Q1K5 w - -", 5);
    EXPECT_TRUE(CanWhiteWinBlackRookWithinDepth(*bare, 1));
    TFenBoard hanging("6k1/8/8/3r4/8/8/Q7/2K5 w - -", 5);
    EXPECT_TRUE(CanWhiteWinBlackRookWithinDepth(*hanging, 1));
    TFenBoard guarded("6k1/8/2p5/3r4/8/8/Q7/2K5 w - -", 5);
    EXPECT_FALSE(CanWhiteWinBlackRookWithinDepth(*guarded, 1));
    TFenBoard queen("6k1/7q/8/3r4/8/8/Q7/2K5 w - -", 5);
    EXPECT_FALSE(CanWhiteWinBlackRookWithinDepth(*queen, 1));
    // No white queen: never.
    TFenBoard noQueen("6k1/8/8/3r4/8/8/R7/2K5 w - -", 5);
    EXPECT_FALSE(CanWhiteWinBlackRookWithinDepth(*noQueen, 1));
    // The depth search reports depth 1 here, and its move is cleared.
    u32 packed = 12345;
    EXPECT_EQ(FindQueenAgainstRookWinDepth(*hanging, packed, 4), 1);
    EXPECT_EQ(packed, 0u);
    EXPECT_EQ(FindQueenAgainstRookWinDepth(*guarded, packed, 0), 0);
    // Without a white queen nothing is searched at any depth and the move is left alone.
    for (const u16 maxDepth : {(u16)0, (u16)1, (u16)9}) {
        packed = 12345;
        EXPECT_EQ(FindQueenAgainstRookWinDepth(*noQueen, packed, maxDepth), 0) << "up to depth " << maxDepth;
        EXPECT_EQ(packed, 12345u);
    }
    // A fork: depth 1 finds nothing, depth 2 the queen check that also attacks the rook, a move that
    // wins by play.
    TFenBoard fork("r5k1/8/8/8/8/8/8/3QK3 w - -", 7);
    packed = 0;
    EXPECT_EQ(FindQueenAgainstRookWinDepth(*fork, packed, 4), 2);
    const TMove forking{(u8)(packed & 0xFF), (u8)((packed >> 8) & 0xFF), (u8)((packed >> 16) & 0xFF), 0};
    EXPECT_TRUE(ReportedMoveWinsByPlay(*fork, forking, 2)) << LongAlgebraic(forking);
}

// A single check by the white queen is a strong check whether the queen moved or another figure uncovered
// its line; a check by another figure keeps the move's key.
TEST(QueenRookMoveKeys, EveryQueenCheckIsStrong)
{
    const struct {
        const char* Fen;
        const char* Move;
        u8 Key;
    } cases[] = {
        {"7k/8/8/8/8/8/Q7/4K3 w - -", "a2a8", 224},   // the queen checks on the back rank
        {"4k3/8/8/8/4N3/8/8/K3Q3 w - -", "e4c3", 224},  // the knight uncovers the queen's file
        {"4k3/8/8/8/4N3/8/8/KQ6 w - -", "e4d6", 0},     // the knight checks, the queen does not
        {"7k/8/1n6/8/8/8/Q7/4K3 w - -", "a2a8", 0},    // the knight takes the checking queen
    };
    for (const auto& c : cases) {
        TFenBoard b(c.Fen);
        TMove list[1]{};
        for (const TMove& m : ListLegalMoves(*b))
            if (LongAlgebraic(m) == c.Move) list[0] = m;
        ASSERT_EQ(LongAlgebraic(list[0]), c.Move) << c.Fen;
        list[0].SortKey = 0;
        EXPECT_EQ(KeyWhiteMovesByMateCheckAndRookCapture(*b, list, 1), 1) << c.Fen;
        EXPECT_EQ(list[0].SortKey, c.Key) << c.Fen << " " << c.Move;
    }
}

TEST(QueenAgainstRook, BlackNodeEnds)
{
    // Mated: every reply (none) loses, also on the last two plies; stalemated: not. A black node with
    // moves to try (the king's steps into check among them) but no ply left to make them proves nothing,
    // and does not fail on the way.
    const struct { const char* Fen; int Plies; bool Loses; } kEnds[] = {
        {"k7/1Q6/1K6/8/8/8/8/7r b - -", 6, true}, {"k7/1Q6/1K6/8/8/8/8/7r b - -", 2, true},
        {"k7/1Q6/1K6/8/8/8/8/8 b - -", 0, false}, {"k7/2Q5/1K6/8/8/8/8/8 b - -", 6, false},
        {"k7/2Q5/1K6/8/8/8/8/8 b - -", 0, false}, {"k7/8/1K6/8/8/8/8/1Q5r b - -", 0, false},
    };
    for (const auto& c : kEnds) {
        TFenBoard b(c.Fen, 6);
        b->PliesLeft = (u16)c.Plies;
        EXPECT_EQ(DoAllBlackRepliesLoseWithinDepth(*b, 2), c.Loses) << c.Fen << " plies " << c.Plies;
    }

    // The noted target: a mate does not count when the last white move ended elsewhere.
    TFenBoard parent("k7/8/1K6/8/8/8/8/2Q5 w - -", 7);
    TChessboard* child = parent->PlyStack->ChildSlot(parent->PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(*parent, *child, TMove{Sq("c1"), Sq("c7"), 0, 0}));
    child->PlyStack->SearchState.Data.TargetField = (i8)Sq("c8");
    EXPECT_FALSE(DoAllRepliesToTargetMoveAllowShortMate(*child));
    child->PlyStack->SearchState.Data.TargetField = -1;
    EXPECT_FALSE(DoAllRepliesToTargetMoveAllowShortMate(*child));
    // Ending on the noted square: Black's only king moves (a8-b8? b8 is covered; a8 has none) - the
    // king is stalemated after Qc7, no move: true.
    child->PlyStack->SearchState.Data.TargetField = (i8)Sq("c7");
    EXPECT_TRUE(DoAllRepliesToTargetMoveAllowShortMate(*child));
    // After Qc1-c5 the king's only reply Kb8 allows Qf8 mate.
    TChessboard* second = parent->PlyStack->ChildSlot(parent->PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(*parent, *second, TMove{Sq("c1"), Sq("c5"), 0, 0}));
    second->PlyStack->SearchState.Data.TargetField = (i8)Sq("c5");
    EXPECT_TRUE(DoAllRepliesToTargetMoveAllowShortMate(*second));
    // A black rook that can go anywhere: some reply escapes.
    TFenBoard rookParent("k7/8/1K6/8/8/8/8/2Q4r w - -", 7);
    TChessboard* third = rookParent->PlyStack->ChildSlot(rookParent->PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(*rookParent, *third, TMove{Sq("c1"), Sq("c5"), 0, 0}));
    third->PlyStack->SearchState.Data.TargetField = (i8)Sq("c5");
    EXPECT_FALSE(DoAllRepliesToTargetMoveAllowShortMate(*third));

    // The queen came to g2: Black's only reply Kb1 leaves White a mate in two, but only after a quiet first
    // move (Kc3 or the like). The look-ahead asks for a mate in two that starts with a check, so the reply
    // is not answered and the noted move does not count as forcing a short mate.
    TFenBoard quiet("8/8/8/8/3K4/8/6Q1/k7 b - -", 6);
    quiet->LastMove = TMove{Sq("g3"), Sq("g2"), 0, 0};
    quiet->PlyStack->SearchState.Data.TargetField = (i8)Sq("g2");
    TChessboard* reply = quiet->PlyStack->ChildSlot(quiet->PliesLeft);
    ASSERT_TRUE(MakeMoveAsChess(*quiet, *reply, TMove{Sq("a1"), Sq("b1"), 0, 0}));
    EXPECT_FALSE(reply->HasWhiteMateInOne());
    EXPECT_TRUE(HasMateWithinByPlay(*reply, 2)) << "a quiet mate in two";
    EXPECT_FALSE(DoAllRepliesToTargetMoveAllowShortMate(*quiet));
}

TEST(BlackCounterplay, StoppedOrNot)
{
    // No rook, no pawn on the 2nd rank, the queen not hanging: stopped, in check or not.
    TFenBoard quiet("k7/8/8/8/8/8/8/1Q2K3 b - -", 6);
    EXPECT_TRUE(IsBlackCounterplayStopped(*quiet));
    TFenBoard checked("k7/8/8/8/Q7/8/8/4K3 b - -", 6);
    EXPECT_TRUE(IsBlackCounterplayStopped(*checked));
    // The b2 pawn takes the rook on a1 and promotes: Black not in check keeps its counterplay.
    TFenBoard pawn("k7/8/8/8/8/8/1p6/R3K1Q1 b - -", 6);
    EXPECT_FALSE(IsBlackCounterplayStopped(*pawn));
    // A queen next to the king without cover: counterplay, and no check: not stopped.
    TFenBoard loose("k7/1Q6/8/8/8/8/8/4K3 b - -", 6);
    EXPECT_FALSE(IsBlackCounterplayStopped(*loose));
    // Mate is the end of all counterplay.
    TFenBoard mated("k6r/1Q6/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_TRUE(IsBlackCounterplayStopped(*mated));
    // A rook and no check: not stopped.
    TFenBoard rook("k6r/8/8/8/8/8/8/1Q2K3 b - -", 6);
    EXPECT_FALSE(IsBlackCounterplayStopped(*rook));

    // The rook on h2 can run: not every reply loses it.
    TFenBoard run("k7/8/8/8/8/8/7r/1Q2K3 b - -", 6);
    EXPECT_FALSE(CanWhiteWinBlackRookAfterAnyReply(*run, Sq("h2")));
    // Black in check along the a-file: the only reply Kb7 defends the rook on b8, so it is not won.
    TFenBoard defended("kr6/8/8/8/8/8/8/Q3K3 b - -", 6);
    EXPECT_FALSE(CanWhiteWinBlackRookAfterAnyReply(*defended, Sq("b8")));
    // No legal reply: true only in check.
    TFenBoard stale("k7/2Q5/1K6/8/8/8/8/8 b - -", 6);
    EXPECT_FALSE(CanWhiteWinBlackRookAfterAnyReply(*stale, Sq("h1")));
}

TEST(BlackCounterplay, PawnsComingToAttackASquare)
{
    struct Case {
        const char* fen;
        const char* field;
        bool comes;
    };
    const Case cases[] = {
        {"4k3/8/8/2p5/8/8/8/4K3 b - -", "d3", true},   // c5-c4 attacks d3
        {"4k3/8/8/2p5/2P5/8/8/4K3 b - -", "d3", false}, // blocked
        {"4k3/2p5/8/8/8/8/8/4K3 b - -", "d4", true},    // c7-c5 from the first rank, rank index 3
        {"4k3/2p5/2P5/8/8/8/8/4K3 b - -", "d4", false}, // the double step blocked
        {"4k3/2p5/8/8/8/8/8/4K3 b - -", "d3", false},   // too far
        {"4k3/8/8/8/8/8/8/4K3 b - -", "d6", false},     // rank 5 or more: never
        // Pinned on the diagonal by the bishop on a3 to the king on e7: cannot step.
        {"8/4k3/8/2p5/8/B7/8/4K3 b - -", "d3", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.comes, CanBlackPawnComeToAttackField(PlainBoard(c.fen), Sq(c.field))) << c.fen;
}

} // namespace

