// Shared set-up of the search tests: a problem object with a root position read from FEN (through
// the developer tool's position set-up), and the moves of that root in long algebraic text.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/BenchPosition.h"
#include "platform/EngineSettings.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/nodes/FindMate.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tests/support/TestBoards.h"

inline std::string MoveName(const TMove& m) { return LongAlgebraic(m); }

// Plain exhaustive play, the reference the search is checked against: every White move against every
// legal Black reply down to the last ply, with no register, no pruning and none of the search's
// shortcuts (not even its mate-in-one test); only the move makers' rules are shared, through their plain
// forms (the window's), which refuse no legal move and call no position a draw. The search's forms also
// turn down some captures after which light material cannot mate, and stop at a Black reply after which
// White cannot mate (answering -1 before the board is finished): judgements of the search's own.
// `board` has White to move; true when White forces mate within its plies.
inline bool IsMatedByExhaustivePlay(TChessboard& board);

inline bool DoesWhiteMateByExhaustivePlay(TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(board, moves);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove m = moves[i];
        if (child.MakeWhiteMoveForGUI(&m) && IsMatedByExhaustivePlay(child)) return true;
    }
    return false;
}

// `board` has Black to move: true when every legal reply is mated (or Black is checkmated).
inline bool IsMatedByExhaustivePlay(TChessboard& board)
{
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(board, replies);
    bool anyReply = false;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        // At the last ply the reply is made only to see that it is legal; the plies must not run below 0.
        if (board.PliesLeft == 0) child.PliesLeft = 2;
        TMove m = replies[i];
        if (child.MakeBlackMoveForGUIVariant(&m) == 0) continue;
        anyReply = true;
        if (board.PliesLeft == 0 || !DoesWhiteMateByExhaustivePlay(child)) return false;
    }
    return anyReply || board.BlackKingChecker >= 0;
}

// A direct-mate problem in n moves ready to be searched: the root has 2n - 1 plies and the problem's
// repetition horizon is the stipulation.
class TSearchProblem {
public:
    TProblemContext Problem;
    TBenchPosition Position;

    bool SetUp(const std::string& fen, int n, std::string& error)
    {
        if (!Position.SetUp(fen, 2 * n - 1, error)) return false;
        Problem.SetStipulation((i16)n);
        Problem.SafeMode = 1;
        Problem.MultithreadingLevels = 0;
        Problem.SchedulerLevels = 0;
        Root().Problem = &Problem;
        return true;
    }

    TChessboard& Root() { return Position.Root(); }
    TSearchStateData& State() { return Root().PlyStack->SearchState.Data; }

    // White's first moves that the move maker accepts.
    std::vector<TMove> LegalFirstMoves()
    {
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(Root(), moves);
        std::vector<TMove> legal;
        for (int i = 0; i < n; ++i) {
            TChessboard& child = *Root().PlyStack->ChildSlot(Root().PliesLeft);
            child = Root();
            child.Parent = &Root();
            TMove m = moves[i];
            if (child.MakeWhiteMove(&m)) legal.push_back(moves[i]);
        }
        return legal;
    }

    // FindMate on the root with its move list restricted to one first move, handed over as a thread
    // launcher hands over a share of a node's moves (so that the root stores no verdict of its own
    // about a share). The root does not answer from its own register entry: that entry speaks for the
    // whole position, and once any line has proved the root mate it would call every first move a key.
    // At one ply the node answers by the mate-in-one test before it looks at any list, so there the
    // defender node judges the move's child.
    // The reference answer for one first move, by plain exhaustive play.
    bool MatesByExhaustivePlay(TMove move)
    {
        TChessboard& child = *Root().PlyStack->ChildSlot(Root().PliesLeft);
        child = Root();
        child.Parent = &Root();
        return child.MakeWhiteMoveForGUI(&move) && IsMatedByExhaustivePlay(child);
    }

    template <bool LogMoves = false>
    TSearchResult FindMateWithFirstMove(TMove move)
    {
        if (Root().PliesLeft == 1) {
            TChessboard& child = *Root().PlyStack->ChildSlot(1);
            child = Root();
            child.Parent = &Root();
            if (!child.MakeWhiteMove(&move)) return SR_NOMATE;
            return SearchDefenderReplies<SM_SOLVE, LogMoves>(child);
        }
        TSearchStateData& s = State();
        s.HandOverMode = 2;
        s.HandedOverCount = 1;
        s.HandedOverMoves = &move;
        return FindMate<SM_SOLVE, LogMoves>(Root(), false);
    }
};

inline std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find(' ', pos);
        const std::string word = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!word.empty() && word != "-") words.push_back(word);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    std::sort(words.begin(), words.end());
    return words;
}
