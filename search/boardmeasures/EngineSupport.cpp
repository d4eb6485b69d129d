#include "search/boardmeasures/EngineSupport.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardfacts/StaticExchange.h"
#include "search/boardtests/UnblockList.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/shortsearches/PassProbes.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

constexpr u32 EdgeHeuristics = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;

bool IsSeparator(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 160 || c == ','; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

[[noreturn]] void ThrowParseError(const std::string& text) { throw std::string("Error in ParseSetOfFields: ") + text; }

bool IsOff(const std::string& value)
{
    std::string upper = value;
    for (char& c : upper) c = (char)std::toupper((unsigned char)c);
    return upper == "OFF";
}

u8 MirrorFile(u8 square) { return (u8)MakeSquare(7 - SquareFile(square), SquareRank(square)); }

// Check the move that made the board gives: 0 none, 1 single, 2 double.
u8 CheckGiven(const TChessboard& b) { return b.BlackKingChecker < 0 ? 0 : b.BlackKingChecker == DoubleCheck ? 2 : 1; }

bool MatchesIndication(const SortIndication& s, const TChessboard& after)
{
    const TChessboard& before = *after.Parent;
    const TMove& m = after.LastMove;
    if (s.To != m.To) return false;
    if (s.From != 255 && s.From != m.From) return false;
    if (s.Capture != 255 && s.Capture != (before.Fields[m.To] != EMPTY ? 1 : 0)) return false;
    if (s.Figure != 0 && s.Figure != before.Fields[m.From]) return false;
    if (CheckGiven(after) < s.Check) return false;
    return s.Promotion == 0 || s.Promotion == m.PromotionType();
}

bool AnyIndicationMatches(const TSortIndicationMap& map, i16 key, const TChessboard& after)
{
    for (const i16 k : {key, (i16)0}) {
        const auto it = map.find(k);
        if (it == map.end()) continue;
        for (const SortIndication& s : it->second)
            if (MatchesIndication(s, after)) return true;
    }
    return false;
}

void CompareExpectedMoves(TProblemContext& problem, const TMove* moves, u8 count)
{
    const bool mirrored = problem.Mirrored || problem.MirroredCheck;
    for (size_t k = 0; k < problem.ExpectedSortWhiteMoves.size(); ++k) {
        TMove& expected = problem.ExpectedSortWhiteMoves[k];
        TMove wanted = expected;
        if (mirrored) {
            wanted.From = MirrorFile(wanted.From);
            wanted.To = MirrorFile(wanted.To);
        }
        if (k < count && IsSameMove(wanted, moves[k])) continue;
        // The miss is marked beside the list, not by adding 64 to the move's squares: the expected moves keep
        // their squares, which the problem file writer and a later comparison read. Squares off the board would
        // be written into the file as such, and the expected order would be lost.
        problem.ExpectedSortWhiteMovesFlag = (u8)std::min<size_t>(k + 1, 255);
        // The stop is written under the spin byte, not directly: a skip request taken at the same moment would
        // save the state before the stop and put it back once served, and the stop would be lost.
        problem.SolveState.StopAllThreads();
        return;
    }
}

std::mutex& RememberedPositionsLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

void ParseSetOfFields(TFieldList<64>& out, const std::string& text)
{
    out.Clear();
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        if (!IsLetter((unsigned char)text[pos])) {
            while (pos < n && IsSeparator((unsigned char)text[pos])) ++pos;
            if (pos >= n || !IsLetter((unsigned char)text[pos])) ThrowParseError(text);
        }
        if (pos + 1 >= n || text[pos + 1] < '0' || text[pos + 1] > '9') ThrowParseError(text);
        u8 square;
        try {
            square = String2Field(text.substr(pos, 2).c_str());
        } catch (...) {
            ThrowParseError(text);
        }
        if (!out.AddUnique(square)) ThrowParseError(text);
        pos += 2;
    }
}

void ApplyProblemHeuristicOptions(TProblemContext& problem, TChessboard& board)
{
    if (problem.HeaderHeuristics.empty()) return;
    // In ascending order of the bit (the map orders its keys as signed numbers).
    std::vector<std::pair<u32, const std::string*>> options;
    for (const auto& [bit, value] : problem.HeaderHeuristics) options.emplace_back((u32)bit, &value);
    std::sort(options.begin(), options.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [bit, value] : options) {
        if (IsOff(*value)) {
            board.Heur &= ~bit;
            continue;
        }
        board.Heur |= bit;
        board.HeurParams = ComputeHeurParams(board);
        if (bit & EdgeHeuristics) board.Heur = (board.Heur & ~EdgeHeuristics) | bit;
        if (bit == SH_DONTLETFIGUREUNBLOCK) {
            TFieldList<64> squares;
            ParseSetOfFields(squares, *value);
            if (problem.Mirrored || problem.MirroredCheck)
                for (int i = 0; i < squares.Count; ++i) squares.Fields[i] = MirrorFile(squares.Fields[i]);
            if (board.Pass < 2) {
                // The listed squares become the ply stack's watched list, from which the board's own list is
                // built (with the root squares the nodes trace them by). The list holds eight squares: more
                // would be written past its end, so a longer value keeps its first eight.
                u8 watched[8];
                const u8 n = (u8)std::min<int>(squares.Count, 8);
                for (int i = 0; i < n; ++i) watched[i] = squares.Fields[i];
                if (board.PlyStack) {
                    SetDontLetFigureUnblockFields(board, n, watched);
                } else {
                    std::memset(board.DontLetFigureUnblock, 255, sizeof board.DontLetFigureUnblock);
                    std::memcpy(board.DontLetFigureUnblock, watched, n);
                }
            }
        }
    }
    board.HeurParams = ComputeHeurParams(board);
}

bool FindSortIndicationForLine(const TSortIndicationMap& map, i16 depth, const TChessboard& board)
{
    if (map.empty()) return true;
    auto it = map.find(depth);
    // The walk goes down from the entry below `depth`, or from the largest key when `depth` is none.
    auto rit = it != map.end() ? std::make_reverse_iterator(it) : map.rbegin();
    i16 previous = depth;
    const TChessboard* b = &board;
    for (; rit != map.rend(); ++rit) {
        const i16 k = rit->first;
        if (k == 0) return true;
        // A line that ends before the board an indication names (the search started below it) has no move
        // there to compare: nothing in the line contradicts the indications, so it fits. Answered "does not
        // fit", every line of a search started deeper than the indications would be sorted as a misfit.
        for (int step = 0; step < 2 * (previous - k); ++step) {
            if (!b->Parent) return true;
            b = b->Parent;
        }
        if (!b->Parent) return true;
        if (!AnyIndicationMatches(map, k, *b)) return false;
        previous = k;
    }
    return true;
}

const std::vector<SortIndication>* FindSortIndicationsAtDepth(const TSortIndicationMap& map, i16 depth)
{
    const auto it = map.find(depth);
    return it == map.end() ? nullptr : &it->second;
}

void CheckExpectedSortWhiteMoves(TProblemContext& problem, const TMove* moves, u8 count, TChessboard* board)
{
    if (!problem.ExpectedSortWhiteMoves.empty()) {
        if (board) {
            TMove prepared[MaxMovesPerPosition];
            std::copy(moves, moves + count, prepared);
            const u8 n = SearchRecursion::PrepareWhiteMoveList(*board, count, prepared, nullptr, nullptr, false, nullptr);
            CompareExpectedMoves(problem, prepared, n);
        } else {
            CompareExpectedMoves(problem, moves, count);
        }
    }
    if (problem.OptionFlags & PO_EXPECTEDSORTWHITEMOVESONLY) problem.SolveState.StopAllThreads();
}

std::string CheckExpectedSortWhiteMoves(TProblemContext& problem)
{
    const u8 marked = problem.ExpectedSortWhiteMovesFlag;
    problem.ExpectedSortWhiteMovesFlag = 0;
    if (marked == 0) return std::string();
    return "ExpectedSortWhiteMoves failed: move " + std::to_string(marked);
}

bool RememberEvaluatedPosition(TProblemContext& problem, const u8* position, u16 plies, u32 heur, u32 heurParams)
{
    TEvaluatedPosition entry;
    std::memcpy(entry.Squares.data(), position, 64);
    entry.Plies = plies;
    entry.Heur = heur;
    entry.HeurParams = heurParams;
    std::lock_guard<std::mutex> guard(RememberedPositionsLock());
    return problem.EvaluatedPositions.insert(entry).second;
}

std::vector<TEvaluatedPosition> CopyEvaluatedPositions(const TProblemContext& problem)
{
    std::lock_guard<std::mutex> guard(RememberedPositionsLock());
    return {problem.EvaluatedPositions.begin(), problem.EvaluatedPositions.end()};
}

u8 CountMovesThreateningMate(TChessboard& board, u8 count, const TMove* moves)
{
    u8 n = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        if (child.BlackKingChecker >= 0 || IsMateThreatAfterBlackPass(child) || IsMateInTwoThreatAfterBlackPass(child)) ++n;
    }
    return n;
}

u8 CountQuietMovesThreateningMate(TChessboard& board, u8 count, const TMove* moves)
{
    u8 n = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        // Quiet: no check. A threat with a figure Black simply wins is no threat.
        if (child.BlackKingChecker >= 0 || StaticExchangeOfLastMove(child)) continue;
        if (IsMateThreatAfterBlackPass(child) || IsMateInTwoThreatAfterBlackPass(child)) ++n;
    }
    return n;
}
