// The legality filters against brute force: every pseudo-legal move of the reference generator
// is made on a copy and kept when the mover's king is not attacked afterwards.
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardfacts/LegalityFilters.h"
#include "tests/rules/AttacksTestBoards.h"

namespace {

std::vector<TMove> Filter(const TChessboard& b, std::vector<TMove> moves, bool white)
{
    const u8 n = white ? KeepLegalWhiteMoves(b, moves.data(), (int)moves.size())
                       : KeepLegalBlackMoves(b, moves.data(), (int)moves.size());
    moves.resize(n);
    return moves;
}

std::vector<TMove> BruteForce(const Ref::TPosition& p, const std::vector<TMove>& moves, bool white)
{
    std::vector<TMove> legal;
    for (const TMove& m : moves)
        if (Ref::IsLegal(p, m, white)) legal.push_back(m);
    return legal;
}

// Kings at home, rooks in some corners, a few other men: castling in every state.
std::string RandomCastlingPlacement(std::mt19937& rng, bool whiteToMove)
{
    for (;;) {
        u8 f[64] = {};
        f[Sq("e1")] = WKING;
        f[Sq("e8")] = BKING;
        for (const char* corner : {"a1", "h1"})
            if (rng() % 4) f[Sq(corner)] = WROOK;
        for (const char* corner : {"a8", "h8"})
            if (rng() % 4) f[Sq(corner)] = BROOK;
        static constexpr u8 kCodes[] = {WQUEEN, WBISHOP, WKNIGHT, WPAWN, BQUEEN, BBISHOP, BKNIGHT, BPAWN, BROOK, WROOK};
        const int men = (int)(rng() % 7);
        for (int i = 0; i < men; ++i) {
            const int s = (int)(rng() % 64);
            const u8 code = kCodes[rng() % std::size(kCodes)];
            if (f[s] != EMPTY || ((code & 31) == FT_PAWN && (SquareRank(s) == 0 || SquareRank(s) == 7))) continue;
            f[s] = code;
        }
        if (!Ref::InCheck(f, !whiteToMove)) return Ref::Placement(f);
    }
}

// Turns the position into one right after a double step of the side not to move, when a pawn
// stands where such a step ends and the squares it crossed are empty.
bool TryLinkDoubleStep(TChessboard& b, TChessboard& parent, std::mt19937& rng, bool whiteToMove)
{
    const int rank = whiteToMove ? 4 : 3, dir = whiteToMove ? 8 : -8;
    const u8 pawn = whiteToMove ? BPAWN : WPAWN;
    const int start = (int)(rng() % 8);
    for (int i = 0; i < 8; ++i) {
        const int to = MakeSquare((start + i) % 8, rank);
        if (b.Fields[to] == pawn && b.Fields[to + dir] == EMPTY && b.Fields[to + 2 * dir] == EMPTY) {
            LinkDoubleStep(b, parent, to + 2 * dir, to);
            return true;
        }
    }
    return false;
}

void ExpectFilterMatchesBruteForce(const TChessboard& b, bool white)
{
    const Ref::TPosition p = Ref::FromBoard(b);
    const std::vector<TMove> pseudo = Ref::PseudoMoves(p, white);
    SCOPED_TRACE(Ref::Placement(b.Fields) + (white ? " w" : " b") +
                 (p.EnPassantTarget >= 0 ? " ep " + SquareName(p.EnPassantTarget) : std::string()));
    ASSERT_EQ(Ref::MovesText(Filter(b, pseudo, white)), Ref::MovesText(BruteForce(p, pseudo, white)));
}

TEST(LegalityFiltersTest, KeepLegalMovesMatchesBruteForce)
{
    std::mt19937 rng(4242);
    int enPassant = 0, inCheck = 0;
    for (int n = 0; n < 3000; ++n) {
        const bool white = n & 1;
        const std::string placement = n % 3 == 0 ? RandomCastlingPlacement(rng, white) : Ref::RandomPlacement(rng, white, false, 18);
        TChessboard b = BoardFrom(placement, white);
        TChessboard parent;
        if (n % 3 == 2 && TryLinkDoubleStep(b, parent, rng, white)) ++enPassant;
        if ((white ? b.WhiteKingChecker : b.BlackKingChecker) >= 0) ++inCheck;
        ExpectFilterMatchesBruteForce(b, white);
        if (HasFailure()) return;
    }
    // The random positions must have covered the special cases.
    EXPECT_GT(enPassant, 50);
    EXPECT_GT(inCheck, 200);
}

TEST(LegalityFiltersTest, GeneratedLegalBlackMovesMatchBruteForce)
{
    std::mt19937 rng(77);
    for (int n = 0; n < 1500; ++n) {
        const std::string placement = n % 3 == 0 ? RandomCastlingPlacement(rng, false) : Ref::RandomPlacement(rng, false, false, 18);
        TChessboard b = BoardFrom(placement, false);
        TChessboard parent;
        if (n % 3 == 2) TryLinkDoubleStep(b, parent, rng, false);
        const Ref::TPosition p = Ref::FromBoard(b);
        std::vector<TMove> expected = Ref::LegalMoves(p, false);
        TMove moves[MaxMovesPerPosition];
        std::vector<TMove> got(moves, moves + GenerateLegalBlackMoves(b, moves));
        auto order = [](const TMove& x, const TMove& y) {
            return std::tie(x.From, x.To, x.Promotion) < std::tie(y.From, y.To, y.Promotion);
        };
        std::sort(expected.begin(), expected.end(), order);
        std::sort(got.begin(), got.end(), order);
        ASSERT_EQ(Ref::MovesText(got), Ref::MovesText(expected)) << Ref::Placement(b.Fields);
    }
}

TEST(LegalityFiltersTest, KeepUnpinnedWhiteMovesTestsPinsOnly)
{
    std::mt19937 rng(31);
    for (int n = 0; n < 600; ++n) {
        TChessboard b = BoardFrom(Ref::RandomPlacement(rng, true, true, 18), true);
        Ref::TPosition p = Ref::FromBoard(b);
        p.Castling = false;
        std::vector<TMove> moves = Ref::PseudoMoves(p, true), expected;
        for (const TMove& m : moves)
            if (m.From == b.WhiteKingSquare() || Ref::IsLegal(p, m, true)) expected.push_back(m);
        std::vector<TMove> dropped = moves;
        dropped.resize(DropPinnedWhiteFigureMoves(b, dropped.data(), (int)dropped.size()));
        moves.resize(KeepUnpinnedWhiteMoves(b, moves.data(), (int)moves.size()));
        ASSERT_EQ(Ref::MovesText(moves), Ref::MovesText(expected)) << Ref::Placement(b.Fields);
        ASSERT_EQ(Ref::MovesText(dropped), Ref::MovesText(expected)) << Ref::Placement(b.Fields);
    }
}

bool Keeps(const TChessboard& b, const char* from, const char* to, bool white)
{
    TMove m{Sq(from), Sq(to), 0, 0};
    return (white ? KeepLegalWhiteMoves(b, &m, 1) : KeepLegalBlackMoves(b, &m, 1)) == 1;
}

TEST(LegalityFiltersTest, CastlingFollowsTheLineOfPlay)
{
    TChessboard root = BoardFrom("r3k2r/8/8/8/8/8/8/4K3", false);
    EXPECT_TRUE(Keeps(root, "e8", "g8", false));
    EXPECT_TRUE(Keeps(root, "e8", "c8", false));
    // The king went to d8 and came back: its square was entered on the line.
    TChessboard afterKingMove = root, afterReturn = root;
    afterKingMove.Parent = &root;
    afterKingMove.LastMove = TMove{Sq("e8"), Sq("d8"), 0, 0};
    afterReturn.Parent = &afterKingMove;
    afterReturn.LastMove = TMove{Sq("d8"), Sq("e8"), 0, 0};
    EXPECT_FALSE(Keeps(afterReturn, "e8", "g8", false));
    // A rook move to h8 only spoils that side.
    afterReturn.LastMove = TMove{Sq("h7"), Sq("h8"), 0, 0};
    afterKingMove.LastMove = TMove{Sq("h8"), Sq("h7"), 0, 0};
    EXPECT_FALSE(Keeps(afterReturn, "e8", "g8", false));
    EXPECT_TRUE(Keeps(afterReturn, "e8", "c8", false));
    // The first board of the chain keeps its rights whatever its own last move says.
    root.LastMove = TMove{Sq("e7"), Sq("e8"), 0, 0};
    EXPECT_TRUE(Keeps(root, "e8", "g8", false));
    // A square the king crosses under attack, or castling out of check, is refused.
    TChessboard b = BoardFrom("r3k2r/8/8/8/8/8/8/4KR2", false);
    EXPECT_FALSE(Keeps(b, "e8", "g8", false));
    EXPECT_TRUE(Keeps(b, "e8", "c8", false));
    b = BoardFrom("r3k2r/8/8/8/8/8/4R3/4K3", false);
    EXPECT_FALSE(Keeps(b, "e8", "g8", false));
    EXPECT_FALSE(Keeps(b, "e8", "c8", false));
    EXPECT_TRUE(Keeps(b, "e8", "d8", false));
}

TEST(LegalityFiltersTest, EnPassantExposure)
{
    // Black king a4, pawns c4 (just arrived from c2) and d4, white rook h4: taking en passant
    // empties the rank.
    TChessboard b = BoardFrom("8/8/8/8/k1Pp3R/8/8/K7", false);
    TChessboard parent;
    LinkDoubleStep(b, parent, Sq("c2"), Sq("c4"));
    const TMove ep{Sq("d4"), Sq("c3"), 0, 0};
    EXPECT_TRUE(DoesBlackEnPassantExposeKing(b, ep));
    EXPECT_FALSE(Keeps(b, "d4", "c3", false));
    EXPECT_TRUE(Keeps(b, "d4", "d3", false));
    // The taken pawn on a diagonal with the king: a bishop behind it.
    b = BoardFrom("8/8/4B3/8/2Pp4/1k6/8/K7", false);
    LinkDoubleStep(b, parent, Sq("c2"), Sq("c4"));
    // The bishop e6 sees d5 and c4: with c4 gone, b3 stands on the open diagonal e6-b3.
    EXPECT_TRUE(DoesBlackEnPassantExposeKing(b, TMove{Sq("d4"), Sq("c3"), 0, 0}));
    // White twin: king a5, pawn b5, black pawn c5 after c7-c5, black rook h5.
    b = BoardFrom("7k/8/8/KPp4r/8/8/8/8", true);
    LinkDoubleStep(b, parent, Sq("c7"), Sq("c5"));
    EXPECT_TRUE(DoesWhiteEnPassantExposeKing(b, TMove{Sq("b5"), Sq("c6"), 0, 0}));
    EXPECT_FALSE(Keeps(b, "b5", "c6", true));
}

TEST(LegalityFiltersTest, PinnedFiguresAndChecks)
{
    // A pinned bishop keeps its moves along the pin, the capture of the pinner included.
    TChessboard b = BoardFrom("k7/1b6/8/8/4B3/8/8/7K", false);
    EXPECT_TRUE(Keeps(b, "b7", "c6", false));
    EXPECT_TRUE(Keeps(b, "b7", "e4", false));
    EXPECT_FALSE(Keeps(b, "b7", "c8", false));
    // In check the king may not step back along the checking line.
    b = BoardFrom("8/8/8/3k4/8/8/8/K2R4", false);
    EXPECT_FALSE(Keeps(b, "d5", "d6", false));
    EXPECT_TRUE(Keeps(b, "d5", "e6", false));
}

TEST(LegalityFiltersTest, SingleQueenMateKeepsTheKingOnItsSquare)
{
    TChessboard b = BoardFrom("4k3/8/8/8/8/8/8/4K2R", true);
    b.PlyStack = new TPlyStack(&b);
    b.PlyStack->SearchState.Data.BlockingUnitFields.Count = 1;
    b.PlyStack->SearchState.Data.BlockingUnitFields.Fields[0] = Sq("e1");
    b.Heur = SH_SINGLEQUEENMATE;
    EXPECT_FALSE(Keeps(b, "e1", "d1", true));
    EXPECT_FALSE(Keeps(b, "e1", "f2", true));
    EXPECT_TRUE(Keeps(b, "e1", "g1", true));
    b.Heur = 0;
    EXPECT_TRUE(Keeps(b, "e1", "d1", true));
    b.ReleasePlyStack();
}

TEST(LegalityFiltersTest, CastlingAndEnPassantRights)
{
    // No castling pieces at home and no parent: no rights at all.
    EXPECT_TRUE(HasNoCastlingOrEnPassantRights(BoardFrom("4k3/8/8/8/8/8/8/3K4")));
    EXPECT_FALSE(HasNoCastlingOrEnPassantRights(BoardFrom("4k3/8/8/8/8/8/8/4K2R")));
    EXPECT_FALSE(HasNoCastlingOrEnPassantRights(BoardFrom("r3k3/8/8/8/8/8/8/3K4")));
    // A rook at home without its king at home is no right.
    EXPECT_TRUE(HasNoCastlingOrEnPassantRights(BoardFrom("r2k4/8/8/8/8/8/8/3K3R")));
    // En passant open after d7-d5 with a white pawn on e5; closed with none beside.
    TChessboard b = BoardFrom("4k3/8/8/3pP3/8/8/8/3K4", true);
    TChessboard parent;
    LinkDoubleStep(b, parent, Sq("d7"), Sq("d5"));
    EXPECT_FALSE(HasNoCastlingOrEnPassantRights(b));
    b = BoardFrom("4k3/8/8/3p3P/8/8/8/3K4", true);
    LinkDoubleStep(b, parent, Sq("d7"), Sq("d5"));
    EXPECT_TRUE(HasNoCastlingOrEnPassantRights(b));
    // Black to move after c2-c4 with a black pawn on b4.
    b = BoardFrom("4k3/8/8/8/1pP5/8/8/3K4", false);
    LinkDoubleStep(b, parent, Sq("c2"), Sq("c4"));
    EXPECT_FALSE(HasNoCastlingOrEnPassantRights(b));
}

// The castling a placement suggests against the castling the line of play allows: a king or rook that left
// its square and came back looks as before but has lost the right.
TEST(LegalityFiltersTest, CastlingPlacementAgainstTheLineOfPlay)
{
    // Each board is its predecessor with one man moved.
    const auto step = [](TChessboard& next, TChessboard& prev, const char* from, const char* to) {
        next = prev;
        next.Fields[Sq(to)] = next.Fields[Sq(from)];
        next.Fields[Sq(from)] = EMPTY;
        next.Parent = &prev;
        next.LastMove = TMove{Sq(from), Sq(to), 0, 0};
    };
    TChessboard white[5];
    white[0] = BoardFrom("4k3/8/8/8/8/8/8/R3K2R");
    step(white[1], white[0], "h1", "h2");
    step(white[2], white[1], "e8", "d8");
    step(white[3], white[2], "h2", "h1");
    step(white[4], white[3], "d8", "e8");
    TChessboard black[4];
    black[0] = BoardFrom("r3k2r/8/8/8/8/8/8/3K4", false);
    step(black[1], black[0], "e8", "d8");
    step(black[2], black[1], "d1", "c1");
    step(black[3], black[2], "d8", "e8");
    const struct {
        const TChessboard* Board;
        bool Match;
        const char* Why;
    } cases[] = {
        {&white[0], true, "both white rights intact, as placed"},
        {&white[1], true, "the h-rook away: the a-rook's right as placed"},
        {&white[4], false, "the h-rook is back on h1 without its right"},
        {&black[1], true, "the black king away: nothing to compare"},
        {&black[3], false, "the black king is back on e8 without its rights"},
    };
    for (const auto& c : cases) EXPECT_EQ(DoesCastlingPlacementMatchLineOfPlay(*c.Board), c.Match) << c.Why;
}

} // namespace
