// The material look-ahead on king and rook against the bare king answers through its memo: the answer, the
// moves recorded and everything the look-ahead leaves behind (the boards of the child slots, the repetition
// words, the capture slots) are compared with those of the same look-ahead on a board the memo does not serve,
// over random positions and lines of the corpus endings, at two plies left for each board (the second of
// them a board the memo has seen under another number of plies left).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/Perft.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/quickmates/MaterialGainLookAheads.h"
#include "tests/support/FenPositions.h"
#include "tests/support/PlacementText.h"

namespace {

constexpr int CheckedPlies = 5;

// What a look-ahead answered and left behind, with the pointers of the boards in the child slots read as
// the slot they point to (-1 the look-ahead's board, -2 any other) and the one heuristic bit that keeps
// the memo off taken out.
struct TOutcome {
    u8 Count = 0;
    std::vector<u8> Recorded;
    std::vector<u8> Slots;
    std::vector<int> Links;
    std::vector<u16> Words;
    std::vector<u8> CaptureSlots;
};

int LinkOf(const TChessboard& board, const void* p)
{
    if (p == &board) return -1;
    for (int k = 0; k < CheckedPlies + 1; ++k)
        if (p == board.PlyStack->ChildSlot((u16)(board.PliesLeft - k))) return k;
    return -2;
}

// Fills the slots, words and capture slots the look-ahead may write with marks, runs it and reads them back.
// `plain`: with SH_SINGLEQUEENMATE on and no blocking squares listed, which changes nothing the look-ahead
// does but keeps the memo from serving the board.
TOutcome Run(TChessboard& b, u8 plies, i16 target, bool withRecord, bool plain)
{
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    const int left = b.PliesLeft;
    for (int k = 0; k < CheckedPlies + 1; ++k) std::memset(static_cast<void*>(b.PlyStack->ChildSlot((u16)(left - k))), 0x5A, sizeof(TChessboard));
    for (int k = 0; k <= CheckedPlies + 2; ++k) d.PerPlyWord[left - k] = 777;
    std::memset(&d.BlackCaptureSlots, 0xEE, sizeof d.BlackCaptureSlots);
    std::memset(&d.WhiteCaptureSlots, 0xEE, sizeof d.WhiteCaptureSlots);
    const u32 heur = b.Heur;
    if (plain) {
        b.Heur |= SH_SINGLEQUEENMATE;
        d.BlockingUnitFields.Count = 0;
    }
    TMove record[MaxMovesPerPosition];
    TOutcome o;
    o.Count = SearchWhiteMaterialWin(b, plies, target, 0, withRecord ? record : nullptr);
    b.Heur = heur;
    if (withRecord)
        for (int i = 0; i < o.Count; ++i) o.Recorded.insert(o.Recorded.end(), {record[i].From, record[i].To, record[i].Promotion});
    for (int k = 0; k < CheckedPlies + 1; ++k) {
        TChessboard slot = *b.PlyStack->ChildSlot((u16)(left - k));
        o.Links.push_back(LinkOf(b, slot.Parent));
        o.Links.push_back(slot.PlyStack == b.PlyStack ? 1 : 0);
        o.Links.push_back(slot.Problem == b.Problem ? 1 : 0);
        slot.Parent = nullptr;
        slot.PlyStack = nullptr;
        slot.Problem = nullptr;
        slot.Heur &= ~(u32)SH_SINGLEQUEENMATE;
        const u8* bytes = reinterpret_cast<const u8*>(&slot);
        o.Slots.insert(o.Slots.end(), bytes, bytes + sizeof slot);
    }
    for (int k = 0; k <= CheckedPlies + 2; ++k) o.Words.push_back(d.PerPlyWord[left - k]);
    const u8* black = reinterpret_cast<const u8*>(&d.BlackCaptureSlots);
    const u8* white = reinterpret_cast<const u8*>(&d.WhiteCaptureSlots);
    o.CaptureSlots.assign(black, black + sizeof d.BlackCaptureSlots);
    o.CaptureSlots.insert(o.CaptureSlots.end(), white, white + sizeof d.WhiteCaptureSlots);
    return o;
}

// The board at the end of `line` (moves made in the ply slots from the root).
TChessboard& PlayLine(TChessboard& root, const std::vector<TMove>& line)
{
    TChessboard* b = &root;
    for (TMove m : line) {
        TChessboard& child = CopyIntoChildSlot(*b);
        const bool made = b->IsWhiteToMove() ? child.MakeWhiteMove(&m) : child.MakeBlackMove(&m, false) == 1;
        EXPECT_TRUE(made);
        b = &child;
    }
    return *b;
}

struct TCase {
    u8 Plies;
    i16 Target;
    bool WithRecord;
};

// The look-ahead's cases for the side to move: the move preparation's own first.
std::vector<TCase> CasesFor(bool whiteToMove)
{
    if (whiteToMove) return {{5, 1, true}, {5, 1, false}, {5, 10, true}, {3, 1, true}, {3, 1, false}};
    return {{4, 1, false}, {4, 5, false}};
}

// Runs every case at `pliesLeft` and two plies fewer on the end of the line, through the memo and plain.
void CompareOnLine(const std::string& fen, const std::vector<TMove>& line, int pliesLeft, int& served)
{
    TFenBoard memoRoot(fen, pliesLeft + (int)line.size());
    TFenBoard plainRoot(fen, pliesLeft + (int)line.size());
    TChessboard& m = PlayLine(*memoRoot, line);
    TChessboard& p = PlayLine(*plainRoot, line);
    ASSERT_EQ(m.PliesLeft, p.PliesLeft);
    const u16 start = m.PliesLeft;
    ASSERT_EQ(m.Heur & (SH_SINGLEQUEENMATE | SH_KEYWHITEFIGURE | SH_DONTLETFIGUREUNBLOCK), 0u) << fen;
    for (int round = 0; round < 2; ++round) {
        m.PliesLeft = p.PliesLeft = (u16)(start - 2 * round);
        for (const TCase& c : CasesFor(m.IsWhiteToMove())) {
            const TOutcome viaMemo = Run(m, c.Plies, c.Target, c.WithRecord, false);
            const TOutcome alone = Run(p, c.Plies, c.Target, c.WithRecord, true);
            const std::string what = fen + " after " + std::to_string(line.size()) + " moves, plies " + std::to_string(c.Plies) +
                                     " target " + std::to_string(c.Target) + " left " + std::to_string(m.PliesLeft);
            EXPECT_EQ(viaMemo.Count, alone.Count) << what;
            EXPECT_EQ(viaMemo.Recorded, alone.Recorded) << what;
            EXPECT_EQ(viaMemo.Slots, alone.Slots) << what;
            EXPECT_EQ(viaMemo.Links, alone.Links) << what;
            EXPECT_EQ(viaMemo.Words, alone.Words) << what;
            EXPECT_EQ(viaMemo.CaptureSlots, alone.CaptureSlots) << what;
        }
    }
    ASSERT_EQ(p.PlyStack->LookAheadMemo, nullptr) << fen;
    if (m.PlyStack->LookAheadMemo) ++served;
}

// A random legal placement of king and rook against the king, with the side to move.
std::string RandomRookEnding(std::mt19937& random, bool whiteToMove)
{
    for (;;) {
        const int wk = (int)(random() % 64), bk = (int)(random() % 64), rook = (int)(random() % 64);
        if (wk == bk || wk == rook || bk == rook) continue;
        if (std::abs(wk % 8 - bk % 8) <= 1 && std::abs(wk / 8 - bk / 8) <= 1) continue;
        if (whiteToMove && (rook % 8 == bk % 8 || rook / 8 == bk / 8)) {
            // The rook attacks the black king unless the white king stands between them.
            const bool file = rook % 8 == bk % 8;
            const int lo = std::min(rook, bk), hi = std::max(rook, bk);
            const bool between = file ? wk % 8 == rook % 8 && wk > lo && wk < hi : wk / 8 == rook / 8 && wk > lo && wk < hi;
            if (!between) continue;
        }
        char fields[64] = {};
        fields[wk] = 'K';
        fields[bk] = 'k';
        fields[rook] = 'R';
        return PlacementText(fields) + (whiteToMove ? " w - - 0 1" : " b - - 0 1");
    }
}

TEST(MaterialWinMemo, RookEndingsAnswerAndLeaveAsThePlainLookAhead)
{
    std::mt19937 random(40417);
    int served = 0, compared = 0;
    for (int i = 0; i < 40; ++i) {
        CompareOnLine(RandomRookEnding(random, true), {}, 9 + 2 * (i % 3), served);
        CompareOnLine(RandomRookEnding(random, false), {}, 8 + 2 * (i % 3), served);
        compared += 2;
    }
    // The rook beside the black king and guarded: the king's capture is tried and refused before other moves.
    for (const char* fen : {"8/8/8/2KRk3/8/8/8/8 b - - 0 1", "8/8/8/3Rk3/2K5/8/8/8 b - - 0 1", "8/8/2K5/3R4/4k3/8/8/8 b - - 0 1",
                            "8/8/8/8/8/3K4/3R4/4k3 b - - 0 1", "4k3/3R4/3K4/8/8/8/8/8 w - - 0 1", "8/8/8/8/8/2K5/4R3/3k4 w - - 0 1"}) {
        CompareOnLine(fen, {}, 10, served);
        ++compared;
    }
    // Lines of the corpus endings (mates in 14) and of a rook at home beside its king on e1: random moves of
    // both sides from the start, each line's end compared.
    const std::vector<std::string> corpus = {"2K5/8/R7/4k3/8/8/8/8 w - - 0 1", "8/7K/8/8/4k3/8/8/3R4 w - - 0 1",
                                             "8/8/8/8/8/2k5/8/4K2R w K - 0 1", "7k/8/6K1/8/8/8/8/R7 w - - 0 1"};
    for (const std::string& fen : corpus) {
        for (int l = 0; l < 12; ++l) {
            TFenBoard walk(fen, 40);
            std::vector<TMove> line;
            TChessboard* b = &*walk;
            const int length = 1 + (int)(random() % 6);
            for (int k = 0; k < length; ++k) {
                const std::vector<TMove> moves = ListLegalMoves(*b);
                if (moves.empty()) break;
                const TMove move = moves[random() % moves.size()];
                // A move the search's makers refuse (the rook taken: a drawn ending) ends the line.
                TMove made = move;
                TChessboard& child = CopyIntoChildSlot(*b);
                if (b->IsWhiteToMove() ? !child.MakeWhiteMove(&made) : child.MakeBlackMove(&made, false) != 1) break;
                line.push_back(move);
                b = &child;
            }
            CompareOnLine(fen, line, 13, served);
            ++compared;
        }
    }
    // The memo served nearly every board; those with the rook at home beside the king on e1 keep the search.
    EXPECT_GT(served * 10, compared * 8);
}

} // namespace
