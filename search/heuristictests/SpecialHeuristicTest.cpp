#include "search/heuristictests/SpecialHeuristicTest.h"

#include <array>
#include <bit>
#include <functional>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/heuristictests/SpecialHeuristicSections.h"
#include "search/heuristictests/ThreeMovesToMate.h"

namespace {

// Counts the nested position tests of the thread for as long as one test runs (the moves log is silent
// meanwhile), on every way out.
class TTestDepthGuard {
public:
    explicit TTestDepthGuard(TSearchStateData* d) : m_Data(d)
    {
        if (m_Data) ++m_Data->SpecialHeuristicsTestDepth;
    }
    ~TTestDepthGuard()
    {
        if (m_Data) --m_Data->SpecialHeuristicsTestDepth;
    }
    TTestDepthGuard(const TTestDepthGuard&) = delete;
    TTestDepthGuard& operator=(const TTestDepthGuard&) = delete;

private:
    TSearchStateData* m_Data;
};

struct TSection {
    u32 Bits;  // the section runs when one of them is set in Heur
    TSectionOutcome (*Test)(TSpecialHeuristicsTestContext&);
    u32 Reason;  // what the logging test reports for a prune (0: the bit the section named)
};

// The sections that run only with heuristics and with plies left, in their order.
constexpr TSection kSections[] = {
    {SH_SAVEQUEENROOK, &TestSaveQueenOrRook, SH_SAVEQUEENROOK},
    {SH_DONTLETFIGUREUNBLOCK, &TestDontLetFigureUnblock, SH_DONTLETFIGUREUNBLOCK},
    {SH_DONTLETPROMOTEDQUEENMOVE, &TestPromotedBlackQueen, SH_DONTLETPROMOTEDQUEENMOVE},
    {SH_DONTLETPROMOTEDFIGUREMOVE, &TestPromotedBlackFigure, SH_DONTLETPROMOTEDFIGUREMOVE},
    {SH_KEYLINE | SH_KEYDIAGONAL, &TestKeyLineAndDiagonal, 0},
    {SH_DONTLETBLACKQUEENCHECKTWICE, &TestBlackQueenCheckTwice, SH_DONTLETBLACKQUEENCHECKTWICE},
    {SH_DONTLOSEANYFIGURES, &TestLostWhiteFigures, SH_DONTLOSEANYFIGURES},
    {SH_AREKINGSNEAR, &TestKingsNear, SH_AREKINGSNEAR},
    {SH_KEEPKINGNEARCORNER, &TestKingNearCorner, SH_KEEPKINGNEARCORNER},
    {SH_KEEPKINGONTHEEDGE, &TestKeepKingOnTheEdge, SH_KEEPKINGONTHEEDGE},
    {SH_KEEPKINGWITHINEXTEDGE, &TestKeepKingWithinExtendedEdge, SH_KEEPKINGWITHINEXTEDGE},
    {SH_ASSERTBLACKKINGSURROUNDED, &TestSurroundedBlackKing, SH_ASSERTBLACKKINGSURROUNDED},
    {SH_CAPTUREKNIGHT, &TestCaptureKnight, SH_CAPTUREKNIGHT},
    {SH_KEYWHITEFIGURE, &TestKeyWhiteFigure, SH_KEYWHITEFIGURE},
    {SH_REDUCTIONTOGLOBREGPOS | SH_ZUGZWANGTRIANGLES, &TestRegisterReductionOrTriangles, SH_REDUCTIONTOGLOBREGPOS},
    {SH_DONTLEAVEMAINDIAGONAL, &TestMainDiagonal, SH_DONTLEAVEMAINDIAGONAL},
    {SH_SEASNAKE, &TestSeaSnake, SH_SEASNAKE},
    {SH_SWEEPINGWHITEROOK, &TestSweepingWhiteRook, SH_SWEEPINGWHITEROOK},
};

constexpr int kSectionCount = (int)(sizeof kSections / sizeof kSections[0]);
static_assert(kSectionCount <= 32);

// Every bit some section runs for; no bit belongs to two sections.
constexpr u32 kSectionBits = [] {
    u32 all = 0;
    for (const TSection& s : kSections) all |= s.Bits;
    return all;
}();
static_assert([] {
    u32 seen = 0;
    for (const TSection& s : kSections) {
        if (seen & s.Bits) return false;
        seen |= s.Bits;
    }
    return true;
}());

// For each bit of Heur, the section that runs for it, as a one-bit mask over kSections (0: none).
constexpr std::array<u32, 32> kSectionOfBit = [] {
    std::array<u32, 32> t{};
    for (int i = 0; i < kSectionCount; ++i)
        for (int bit = 0; bit < 32; ++bit)
            if (kSections[i].Bits & (1u << bit)) t[bit] = 1u << i;
    return t;
}();

// For each byte of Heur (lowest first) and each value of it, the sections its bits run, as a mask over kSections.
constexpr std::array<std::array<u32, 256>, 4> kSectionsOfByte = [] {
    std::array<std::array<u32, 256>, 4> t{};
    for (int byte = 0; byte < 4; ++byte)
        for (int value = 0; value < 256; ++value)
            for (int bit = 0; bit < 8; ++bit)
                if (value & (1 << bit)) t[byte][value] |= kSectionOfBit[8 * byte + bit];
    return t;
}();

// The sections a Heur selects, as a mask over kSections: its set bits in ascending order are the
// sections in the order the test runs them.
constexpr u32 SelectedSections(u32 heur)
{
    return kSectionsOfByte[0][heur & 0xFF] | kSectionsOfByte[1][heur >> 8 & 0xFF] | kSectionsOfByte[2][heur >> 16 & 0xFF] |
           kSectionsOfByte[3][heur >> 24];
}

// The byte tables select, for every word of one or two bits, the sections of its bits.
static_assert([] {
    for (int i = 0; i < 32; ++i)
        for (int j = i; j < 32; ++j)
            if (SelectedSections(1u << i | 1u << j) != (kSectionOfBit[i] | kSectionOfBit[j])) return false;
    return true;
}());

} // namespace

// A clone of another thread's ply stack keeps that thread's parent pointers above the board it started on,
// and the first board of a line has the root board (or a caller's copy) for its parent: other threads read
// those boards through their own parent chains at the same time, so a write there would be a data race.
// The boards of this stack's own slots are read by this thread alone, except a node whose moves workers
// search; no position test runs on that node's children while they do (the node only makes them, for its
// workers and for its own moves, whose lines below are this thread's).
TChessboard* OwnParentBoard(const TChessboard& board)
{
    TChessboard* parent = board.Parent;
    const TPlyStack* stack = board.PlyStack;
    if (!parent || !stack) return nullptr;
    const std::less<const TChessboard*> before;
    const auto within = [&](const TChessboard* first, int count) {
        return first && !before(parent, first) && before(parent, first + count);
    };
    return within(stack->Snapshots, PlyStackSlots) || within(stack->SecondBlock, SecondBlockSlots) ? parent : nullptr;
}

template <bool LogMoves>
TSpecialHeuristicsVerdict CheckSpecialHeuristics(TChessboard& board, TMove* move)
{
    TSearchStateData* d = board.PlyStack ? &board.PlyStack->SearchState.Data : nullptr;
    const TTestDepthGuard depth(d);
    TSpecialHeuristicsTestContext c{board, move};
    const auto prune = [d](TSpecialHeuristicsVerdict verdict, i32 reason) {
        if constexpr (LogMoves) {
            // The reason is also the doubtful reason that the moves log prints behind the doubtful node
            // result of the pruned reply. The log prints that field, not the prune reason: left unwritten here,
            // the line would name whatever heuristic some earlier node left there, a wrong reason in the log.
            if (d) {
                d->LastPruneReason = reason;
                d->DoubtfulReason = (u32)reason;
            }
        }
        return verdict;
    };
    // The tested board's Heur selects the sections; a section may change other boards' words, not this one.
    const u32 heur = board.Heur;

    if (heur & SH_3MOVESTOMATE) {
        const TSectionOutcome o = TestThreeMovesToMate(c);
        if (o == TSectionOutcome::Keep) return SHV_KEEP;
        if (o == TSectionOutcome::Prune) return prune(SHV_PRUNE, (i32)SH_3MOVESTOMATE);
    }
    // The check on the White king, under every heuristic: 1, with no reason of its own (the field keeps what
    // it held). Without heuristics it stays out: with Heur 0 the reply filters and the candidate evaluators
    // ask the test in the heuristic passes only, and in a solve without heuristics such a pass has the last
    // word on each first move whenever no final pass follows it (the final pass switched off or skipped). A
    // 1 there would make the reply doubtful and turn Black's mate of the White king, which the search proves
    // by itself (White has no legal move), into a doubtful node, stored as doubtful: a first move that only
    // this mate refutes would be reported undecided instead of refuted. The short searches that ask the test
    // without heuristics would likewise take a proved escape for a doubtful one.
    // The test looks at a White king in check only; most positions have none.
    if (heur != 0 && board.WhiteKingChecker >= 0 && TestCheckOnWhiteKing(c) == TSectionOutcome::Prune) return SHV_PRUNE;

    if (heur != 0 && board.PliesLeft != 0) {
        // Only the selected sections, in their order.
        for (u32 selected = SelectedSections(heur); selected; selected &= selected - 1) {
            const TSection& s = kSections[std::countr_zero(selected)];
            c.PrunedBit = 0;
            const TSectionOutcome o = s.Test(c);
            if (o == TSectionOutcome::Keep) return SHV_KEEP;
            if (o == TSectionOutcome::Prune) return prune(SHV_PRUNE, (i32)(s.Reason ? s.Reason : c.PrunedBit));
        }
    }

    // Most positions keep White material that no final material test looks at.
    if (IsKeptByFinalMaterialAtOnce(board)) return c.Undecided ? SHV_KEEP_UNDECIDED : SHV_KEEP;
    i32 reason = 0;
    const TSpecialHeuristicsVerdict material = TestFinalMaterial(c, reason);
    if (material > 0) return prune(material, reason);
    return c.Undecided ? SHV_KEEP_UNDECIDED : SHV_KEEP;
}

template TSpecialHeuristicsVerdict CheckSpecialHeuristics<false>(TChessboard&, TMove*);
template TSpecialHeuristicsVerdict CheckSpecialHeuristics<true>(TChessboard&, TMove*);
