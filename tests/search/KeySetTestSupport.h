// Shared parts of the key-set tests: a problem solved all-solutions by the solve driver (as `kvbench
// solve-fen ... --all` solves it) in quick or safe mode on one or several threads, the key-set file of
// the test fixtures, and seeded random positions of a few men in which lines can repeat, with their key
// sets by plain exhaustive play.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/SolveCommands.h"
#include "problems/ProblemContext.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/PlacementText.h"

enum class TSolveMode { Quick, Safe };

inline const char* ModeName(TSolveMode mode) { return mode == TSolveMode::Quick ? "quick" : "safe"; }

inline std::string JoinWords(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text.empty() ? "-" : text;
}

struct TKeySetSolve {
    std::vector<std::string> Keys;  // sorted, long algebraic
    std::string Result;             // the driver's result ("mate", "nomate", "stopped", "error ...")
    unsigned long long Milliseconds = 0;
};

inline std::vector<std::string> SortedKeys(const std::vector<TMove>& moves)
{
    std::vector<std::string> keys;
    for (const TMove& m : moves) keys.push_back(MoveName(m));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Solves `problem` (set up by TFenProblem) all-solutions in the given mode with the given threads.
inline TKeySetSolve SolveProblemKeySet(TProblemContext& problem, TSolveMode mode, int threads)
{
    problem.SafeMode = mode == TSolveMode::Safe ? 1 : 0;
    TSolveRunOptions options;
    options.bAllSolutions = true;
    options.Threads = threads;
    const TSolveRunReport report = SolveProblemForBench(problem, options);
    TKeySetSolve solve;
    solve.Keys = SortedKeys(report.KeyMoves);
    solve.Result = report.Result + (report.Error.empty() ? "" : " " + report.Error);
    solve.Milliseconds = report.Milliseconds;
    return solve;
}

// The same for a problem given by FEN, on its own problem object (its own register).
inline TKeySetSolve SolveKeySet(const std::string& fen, int n, TSolveMode mode, int threads)
{
    TFenProblem problem;
    std::string error;
    if (!problem.SetUp(fen, n, error)) {
        ADD_FAILURE() << fen << ": " << error;
        return {};
    }
    return SolveProblemKeySet(problem.Problem(), mode, threads);
}

// One line of a key-set file: FEN, n, keys ("-" none) and source, tab-separated; '#' starts a comment line.
struct TKeySetCase {
    std::string Fen;
    int N = 0;
    std::vector<std::string> Keys;  // sorted
    std::string Source;
};

// The file of the test fixtures named `name`: beside the test program (the build copies it there),
// else in the source folder's tests/fixtures.
inline std::string FixturePath(const std::string& name)
{
    const std::string besides = "fixtures/" + name;
    if (std::ifstream(besides).good()) return besides;
    const char* root = std::getenv("KV_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/fixtures/" + name;
}

// The cases of a key-set file; a line that does not read adds a failure naming it.
inline std::vector<TKeySetCase> ReadKeySetFile(const std::string& path)
{
    std::vector<TKeySetCase> cases;
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "cannot open " << path;
        return cases;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> columns;
        std::stringstream columnStream(line);
        for (std::string column; std::getline(columnStream, column, '\t');) columns.push_back(column);
        TKeySetCase c;
        if (columns.size() < 3 || (c.N = std::atoi(columns[1].c_str())) < 1) {
            ADD_FAILURE() << path << ":" << number << ": not FEN, n, keys: " << line;
            continue;
        }
        c.Fen = columns[0];
        c.Keys = SplitWords(columns[2]);
        if (columns.size() > 3) c.Source = columns[3];
        cases.push_back(c);
    }
    return cases;
}

// The corpus mates of at least `fewestMoves` moves as key-set cases, their keys sorted.
inline std::vector<TKeySetCase> CorpusKeySetCases(int fewestMoves)
{
    std::vector<TKeySetCase> cases;
    for (const TMateCase& c : kCorpusMates) {
        if (c.N < fewestMoves) continue;
        TKeySetCase k;
        k.Fen = c.Fen;
        k.N = c.N;
        if (std::string(c.Keys) != "-") k.Keys = SplitWords(c.Keys);
        std::sort(k.Keys.begin(), k.Keys.end());
        cases.push_back(k);
    }
    return cases;
}

// White's legal first moves by the plain move maker (the search's own refuses a few legal captures).
inline std::vector<TMove> PlainFirstMoves(TSearchProblem& p)
{
    TChessboard& root = p.Root();
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(root, moves);
    std::vector<TMove> legal;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        child = root;
        child.Parent = &root;
        TMove m = moves[i];
        if (child.MakeWhiteMoveForGUI(&m)) legal.push_back(moves[i]);
    }
    return legal;
}

// The keys of the position by plain exhaustive play (no register, no reply filter, no heuristic):
// every legal first move played out against every Black reply.
inline std::vector<std::string> ExhaustiveKeys(const std::string& fen, int n)
{
    TSearchProblem p;
    std::string error;
    if (!p.SetUp(fen, n, error)) {
        ADD_FAILURE() << fen << ": " << error;
        return {};
    }
    std::vector<std::string> keys;
    for (const TMove& move : PlainFirstMoves(p))
        if (p.MatesByExhaustivePlay(move)) keys.push_back(MoveName(move));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Exhaustive play as quick mode defines its answer: a line that comes back to a position it has already
// passed through (the same side to move, four or more plies up, over moves that moved no pawn and took
// nothing) is cut there, against White: a White move that repeats mates nothing, a Black reply that repeats
// refutes. The same move makers as plain exhaustive play, and a line of its own to find the repetitions.
// The cut is sound for the position the line returns to, not for the first moves of the root: this play
// misses keys whose every mate lets Black go back to the root, which the search must find.
class TRepetitionCutPlay {
public:
    explicit TRepetitionCutPlay(TSearchProblem& problem) : m_Problem(problem) {}

    bool Mates(TMove move)
    {
        TChessboard& root = m_Problem.Root();
        m_Line.assign(1, TLinePosition{});
        std::memcpy(m_Line[0].Fields, root.Fields, 64);
        TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
        child = root;
        child.Parent = &root;
        if (!child.MakeWhiteMoveForGUI(&move)) return false;
        Push(root, child);
        return !RepeatsInLine() && IsMated(child);
    }

private:
    struct TLinePosition {
        u8 Fields[64];
        bool Reversible = false;  // the move that made it moved no pawn and took nothing
    };
    TSearchProblem& m_Problem;
    std::vector<TLinePosition> m_Line;

    void Push(const TChessboard& parent, const TChessboard& child)
    {
        TLinePosition p;
        std::memcpy(p.Fields, child.Fields, 64);
        const TMove& m = child.LastMove;
        p.Reversible = FigureType(parent.Fields[m.From]) != FT_PAWN && parent.Fields[m.To] == EMPTY;
        m_Line.push_back(p);
    }

    bool RepeatsInLine() const
    {
        const int last = (int)m_Line.size() - 1;
        for (int i = last; i >= 2 && m_Line[i].Reversible && m_Line[i - 1].Reversible;) {
            i -= 2;
            if (last - i >= 4 && std::memcmp(m_Line[i].Fields, m_Line[last].Fields, 64) == 0) return true;
        }
        return false;
    }

    // White to move.
    bool WhiteMates(TChessboard& board)
    {
        TMove moves[MaxMovesPerPosition];
        const u8 count = GenerateFullWhiteMoveList(board, moves);
        for (int i = 0; i < count; ++i) {
            TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
            child = board;
            child.Parent = &board;
            TMove m = moves[i];
            if (!child.MakeWhiteMoveForGUI(&m)) continue;
            Push(board, child);
            const bool mates = !RepeatsInLine() && IsMated(child);
            m_Line.pop_back();
            if (mates) return true;
        }
        return false;
    }

    // Black to move: every legal reply is mated (or Black is checkmated).
    bool IsMated(TChessboard& board)
    {
        TMove replies[MaxMovesPerPosition];
        const u8 count = GenerateFullBlackMoveList(board, replies);
        bool anyReply = false;
        for (int i = 0; i < count; ++i) {
            TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
            child = board;
            child.Parent = &board;
            if (board.PliesLeft == 0) child.PliesLeft = 2;
            TMove m = replies[i];
            if (child.MakeBlackMoveForGUIVariant(&m) == 0) continue;
            anyReply = true;
            if (board.PliesLeft == 0) return false;
            Push(board, child);
            const bool mated = !RepeatsInLine() && WhiteMates(child);
            m_Line.pop_back();
            if (!mated) return false;
        }
        return anyReply || board.BlackKingChecker >= 0;
    }
};

inline std::vector<std::string> RepetitionCutKeys(const std::string& fen, int n)
{
    TSearchProblem p;
    std::string error;
    if (!p.SetUp(fen, n, error)) {
        ADD_FAILURE() << fen << ": " << error;
        return {};
    }
    TRepetitionCutPlay play(p);
    std::vector<std::string> keys;
    for (const TMove& move : PlainFirstMoves(p))
        if (play.Mates(move)) keys.push_back(MoveName(move));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Seeded random positions with White to move in which lines can repeat: the black king on or next to
// an edge, a white king and two or three white men, sometimes a black man that can shuttle. Legal: the
// position set-up accepts it (kings apart, Black not in check) and Black has a move.
class TRepetitionPositions {
public:
    explicit TRepetitionPositions(unsigned seed) : m_Random(seed) {}

    std::string Next()
    {
        static const char* const kWhiteMen[] = {"RB", "RR", "RN", "QB", "QN", "QR", "RBN", "RBB", "BBN", "RP", "QP"};
        static const char* const kBlackMen[] = {"", "", "", "", "n", "b", "p", "r", "np"};
        for (;;) {
            char letters[64] = {};
            // The black king on an edge, now and then one line in.
            int bk;
            do {
                bk = Uniform(64);
            } while (EdgeDistance(bk) > (Uniform(3) == 0 ? 1 : 0));
            letters[bk] = 'k';
            const std::string men = std::string("K") + kWhiteMen[Uniform(std::size(kWhiteMen))] +
                                    kBlackMen[Uniform(std::size(kBlackMen))];
            // The white king near the black one more often than not, where mates are close.
            const int kingReach = Uniform(3) == 0 ? 7 : 3;
            bool placed = true;
            for (const char c : men) {
                int sq, tries = 0;
                do {
                    sq = Uniform(64);
                } while ((letters[sq] || ((c == 'P' || c == 'p') && (sq < 8 || sq >= 56)) ||
                          (c == 'K' && (Distance(sq, bk) < 2 || Distance(sq, bk) > kingReach)) ||
                          (c >= 'a' && Distance(sq, bk) > 3)) &&
                         ++tries < 200);
                if (tries >= 200) {
                    placed = false;
                    break;
                }
                letters[sq] = c;
            }
            if (!placed) continue;
            const std::string fen = PlacementText(letters) + " w - - 0 1";
            TSearchProblem p;
            std::string error;
            if (!p.SetUp(fen, 2, error) || !BlackHasAMoveAfterSomeWhiteMove(p)) continue;
            return fen;
        }
    }

    int Uniform(size_t bound) { return (int)(m_Random() % bound); }

private:
    std::mt19937 m_Random;

    static int Distance(int a, int b)
    {
        const int df = std::abs(a % 8 - b % 8), dr = std::abs(a / 8 - b / 8);
        return df > dr ? df : dr;
    }
    static int EdgeDistance(int sq)
    {
        const int f = sq % 8, r = sq / 8;
        return std::min(std::min(f, 7 - f), std::min(r, 7 - r));
    }
    // Leaves out positions where every White move stalemates or mates at once: nothing to search.
    static bool BlackHasAMoveAfterSomeWhiteMove(TSearchProblem& p)
    {
        TChessboard& root = p.Root();
        for (const TMove& first : PlainFirstMoves(p)) {
            TChessboard& child = *root.PlyStack->ChildSlot(root.PliesLeft);
            child = root;
            child.Parent = &root;
            TMove m = first;
            if (!child.MakeWhiteMoveForGUI(&m)) continue;
            TMove replies[MaxMovesPerPosition];
            const u8 count = GenerateFullBlackMoveList(child, replies);
            for (int i = 0; i < count; ++i) {
                TChessboard& grandchild = *root.PlyStack->ChildSlot(child.PliesLeft);
                grandchild = child;
                grandchild.Parent = &child;
                TMove reply = replies[i];
                if (grandchild.MakeBlackMoveForGUIVariant(&reply) > 0) return true;
            }
        }
        return false;
    }
};
