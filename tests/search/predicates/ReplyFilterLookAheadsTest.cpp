// The reply filters' look-aheads: Black's mate in two on the mirrored copy and White's moves that
// stop Black's checks against plain play over random positions, and the positions that show the
// mate threat and the uncapturable checks.
#include "search/probes/ReplyFilterLookAheads.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

// The result lives in the ply stack slot chosen by the board's PliesLeft. It stays valid only
// until the next move played from the same board, which reuses the slot. Null means that the move
// was refused.
TChessboard* Play(TChessboard& board, const TMove& move)
{
    TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
    return MakeMoveAsChess(board, *child, move) ? child : nullptr;
}

// Both halves are needed: without a checker, having no legal move is stalemate.
bool IsCheckmatedWhite(TChessboard& b) { return b.WhiteKingChecker >= 0 && ListLegalMoves(b).empty(); }

// Black, to move, mates within two moves against every legal defence.
bool DoesBlackMateInTwoByPlay(TChessboard& node)
{
    // Plain search over three plies: Black's move, each defence, Black's second move. One first
    // move that mates against all defences is enough.
    for (const TMove& m1 : ListLegalMoves(node)) {
        TChessboard* a = Play(node, m1);
        if (!a) continue;
        const std::vector<TMove> defences = ListLegalMoves(*a);
        // With no defence left the game is already over: in check it is mate in one, which counts
        // as mate within two, and otherwise it is stalemate and this first move is dropped.
        if (defences.empty()) {
            if (a->WhiteKingChecker >= 0) return true;
            continue;
        }
        bool all = true;
        for (const TMove& w : defences) {
            TChessboard* c = Play(*a, w);
            bool mated = false;
            for (const TMove& m2 : ListLegalMoves(*c)) {
                TChessboard* d = Play(*c, m2);
                if (d && IsCheckmatedWhite(*d)) {
                    mated = true;
                    break;
                }
            }
            // A single defence that escapes mate refutes the first move, so the remaining defences
            // need not be tried.
            if (!mated) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

// Tells whether a king stands on e1 or e8 with a rook of its colour in a corner of that rank. Only
// the placing is looked at, not the right to castle.
bool HasCastlingSetUp(const TChessboard& b)
{
    return (b.Fields[4] == WKING && (b.Fields[0] == WROOK || b.Fields[7] == WROOK)) ||
           (b.Fields[60] == BKING && (b.Fields[56] == BROOK || b.Fields[63] == BROOK));
}

TEST(HasBlackMateInTwoByMirror, AgreesWithPlainPlayOnRandomPositions)
{
    // The fixed seed makes the generator produce the same sequence on each run, so a failure can
    // be repeated.
    std::mt19937 random(6110);
    const char* materials[] = {"qrR", "qqP", "rrBN", "qbnRP"};
    int mates = 0, compared = 0;
    for (const char* men : materials)
        for (int i = 0; i < 150; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 12));
            TChessboard& b = position.Root();
            // Left out of the comparison, so that castling cannot be what makes the two answers
            // differ.
            if (HasCastlingSetUp(b)) continue;
            const bool byPlay = DoesBlackMateInTwoByPlay(b);
            ASSERT_EQ(HasBlackMateInTwoByMirror(b), byPlay) << FieldsText(b);
            mates += byPlay;
            ++compared;
        }
    // The loops make 4 x 150 = 600 positions, so fewer than 100 may be skipped. The next check
    // demands enough real mates, because agreement on positions without one would prove little.
    EXPECT_GT(compared, 500);
    EXPECT_GT(mates, 20);
}

TEST(HasWhiteMoveStoppingBlackChecks, AgreesWithPlainPlayOnRandomPositions)
{
    std::mt19937 random(6111);
    const char* materials[] = {"qrR", "qqBP", "rrNB", "qnRPp"};
    int refuted = 0;
    for (const char* men : materials)
        for (int i = 0; i < 300; ++i) {
            TBenchPosition position;
            ASSERT_TRUE(SetUpRandomPosition(position, random, men, 9));
            TChessboard& b = position.Root();
            bool stops = false;
            // White's move is good when no black reply breaks it. If White has no legal move the
            // loop does not run, stops remains false and the position counts as refuted.
            for (const TMove& w : ListLegalMoves(b)) {
                TChessboard* a = Play(b, w);
                bool holds = true;
                TMove replies[MaxMovesPerPosition];
                const int n = a->GenerateBlackMovesWithCastling(replies);
                for (int k = 0; k < n && holds; ++k) {
                    TChessboard* c = a->PlyStack->ChildSlot(a->PliesLeft);
                    *c = *a;
                    // Copying the board brings along its Parent, so the link is set again for each
                    // reply before the move is made.
                    c->Parent = a;
                    const i8 made = c->MakeBlackMove(&replies[k], false);
                    // A result below zero fails White's move at once, one above zero fails it only
                    // if White is then checkmated, and zero leaves it standing.
                    if (made < 0 || (made > 0 && IsCheckmatedWhite(*c))) holds = false;
                }
                if (holds) {
                    stops = true;
                    break;
                }
            }
            refuted += !stops;
            ASSERT_EQ(HasWhiteMoveStoppingBlackChecks(b), stops) << FieldsText(b);
        }
    // Agreement would be easily had if White could nearly always stop the checks, so a minimum of
    // refuted positions is required.
    EXPECT_GT(refuted, 10);
}

TEST(HasWhiteMateInTwoOrMateThreat, NeedsRoomAndSeesThreats)
{
    TFenBoard oneMove("k7/8/1K6/8/8/8/8/7R w - - 0 1", 1);
    EXPECT_FALSE(HasWhiteMateInTwoOrMateThreat(*oneMove)) << "one ply leaves no room, though Rh8 mates";
    TFenBoard mate("k7/8/1K6/8/8/8/8/7R w - - 0 1", 3);
    EXPECT_TRUE(HasWhiteMateInTwoOrMateThreat(*mate));
    // After Kb6 Black's only move is Kb8, since a7 and b7 are covered, and Rh8 then mates there
    // too.
    TFenBoard threat("k7/8/2K5/8/8/8/8/7R w - - 0 1", 3);
    EXPECT_TRUE(HasWhiteMateInTwoOrMateThreat(*threat)) << "Kb6 threatens Rh8";
    TFenBoard nothing("k7/8/8/8/8/8/8/K6N w - - 0 1", 3);
    EXPECT_FALSE(HasWhiteMateInTwoOrMateThreat(*nothing));
}

// The pawn's step to f2 checks the king on e1. It counts only if neither the king nor another
// white figure can take on f2, which is why the knight's protection turns 0 into 1 and the bishop
// on g3 turns it back.
TEST(CountBlackChecksNotAnsweredByCapture, Positions)
{
    struct TCase {
        const char* Fen;
        int Count;
        const char* Why;
    };
    const TCase cases[] = {
        {"4k3/8/8/8/8/5p2/8/4K3 b - - 0 1", 0, "the king takes the unprotected pawn on f2"},
        {"4k3/8/8/8/8/5p1n/8/4K3 b - - 0 1", 1, "the knight on h3 protects the pawn on f2"},
        {"4k3/8/8/8/8/5pBn/8/4K3 b - - 0 1", 0, "the bishop on g3 takes the pawn"},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 1, "White in check counts at once"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 8);
        EXPECT_EQ(CountBlackChecksNotAnsweredByCapture(*b, true), c.Count) << c.Why;
        // With false as the second argument the answer is expected to be no more than 1, whatever
        // the full count.
        EXPECT_EQ(CountBlackChecksNotAnsweredByCapture(*b, false), c.Count > 0 ? 1 : 0) << c.Why;
    }
}

// The short search over White's checking moves (three plies, White to move): a check that no capture
// answers and after which Black has no safe move fails Black; a check the black king or another black
// figure answers by taking the checker is set aside, and so is a discovered check whose moved figure
// the black king can take.
TEST(IsBlackSafeFromShortMate, Positions)
{
    struct TCase {
        const char* Fen;
        // True means only that the three-ply search finds no mate. In the first row Ra8 covers f8
        // and h8 while Black's own pawns fill f7, g7 and h7, so it is false. In the third the rook
        // lands unprotected beside the king and is taken.
        bool Safe;
        const char* Why;
    };
    const TCase cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", false, "Ra8 mates on the back rank"},
        {"6k1/5ppp/8/8/8/8/r7/R5K1 w - - 0 1", true, "the rook on a2 takes the checker on a8"},
        {"6k1/5pp1/8/8/8/8/8/6KR w - - 0 1", true, "the king takes the unprotected rook on h8"},
        {"6k1/5ppp/8/8/8/8/8/6K1 w - - 0 1", true, "White has no check at all"},
        {"k7/8/8/8/8/8/8/K6N w - - 0 1", true, "no knight check reaches the king in time"},
        {"8/8/8/1p6/1K6/R1Bk4/3N1p2/8 w - - 0 1", true,
         "Bd4+ uncovers the rook, but the king can take the bishop on d4, which White leaves uncovered"},
    };
    for (const TCase& c : cases) {
        TFenBoard b(c.Fen, 9);
        EXPECT_EQ(IsBlackSafeFromShortMate(*b, 3), c.Safe) << c.Why << ": " << c.Fen;
    }
}

} // namespace
