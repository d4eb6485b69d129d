#include "solving/analysis/ThreatSearch.h"

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/boardfacts/LegalityFilters.h"
#include "solving/analysis/ExactPositionSolve.h"

namespace {

// Copies `board` into the slot in which it builds its children, with the parent set to it.
TChessboard& ChildCopy(TChessboard& board)
{
    TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
    child = board;
    child.Parent = &board;
    return child;
}

// After White's move and Black's reply: White mates within depth - 2 plies (depth 3, 5 or 7).
bool IsReplyMated(TChessboard& reply, u16 depth)
{
    if (depth <= 3) return reply.HasWhiteMateInOne();
    if (depth == 5) return HasWhiteMateInTwoClamped(reply);
    return HasWhiteMateInThree(reply);
}

// White's move, made on `child`, mates within `depth` plies: every legal Black reply (at least one) is mated.
bool MatesAtDepth(TChessboard& child, u16 depth)
{
    if (depth == 1) {
        if (child.BlackKingChecker < 0) return false;
        TChessboard probe = child;
        return !probe.CanBlackParryCheck();
    }
    TMove replies[MaxMovesPerPosition];
    const u8 count = KeepLegalBlackMoves(child, replies, GenerateFullBlackMoveList(child, replies));
    bool accepted = false;
    for (int i = 0; i < count; ++i) {
        TChessboard& reply = ChildCopy(child);
        TMove move = replies[i];
        const i8 made = reply.MakeBlackMove(&move, true);
        if (made == 0) continue;
        if (made < 0) return false;
        accepted = true;
        if (!IsReplyMated(reply, depth)) return false;
    }
    return accepted;
}

// Puts the problem's solving mode and solution callback back on leaving.
class TUniqueLineScope {
public:
    explicit TUniqueLineScope(TProblemContext* problem)
        : m_Problem(problem), m_Mode(problem ? problem->SolvingMode : 0),
          m_Callback(problem ? problem->SolutionFoundCallback : nullptr)
    {
        if (!m_Problem) return;
        m_Problem->SolvingMode = SMF_ALLSOLUTIONS;
        m_Problem->SolutionFoundCallback = nullptr;
    }
    ~TUniqueLineScope()
    {
        if (!m_Problem) return;
        m_Problem->SolvingMode = m_Mode;
        m_Problem->SolutionFoundCallback = m_Callback;
    }
    TUniqueLineScope(const TUniqueLineScope&) = delete;
    TUniqueLineScope& operator=(const TUniqueLineScope&) = delete;

private:
    TProblemContext* m_Problem;
    const u8 m_Mode;
    const TSolutionFoundCallback m_Callback;
};

}  // namespace

u16 FindShortestWhiteMates(TChessboard& board, u16 plyLimit, TShortestMateMap& mates)
{
    if (!board.PlyStack || !board.IsWhiteToMove()) return 0;
    const u16 limit = board.PliesLeft < plyLimit ? board.PliesLeft : plyLimit;
    if (limit == 0) return 0;
    if (const TProblemContext* problem = board.Problem; problem && problem->TemporaryRegister) {
        // The size the solve of the problem's start position gives the register; entries are kept when it has it.
        const u16 startPlies = problem->StartBoard ? problem->StartBoard->RootPliesLeft : problem->Plies;
        problem->TemporaryRegister->SetBucketCount(ChooseRegisterBucketCount(startPlies), true);
    }
    TExactSearchScope exact(board);
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(board, moves);
    // Mates of more than 7 plies are not looked for: the reply tests reach three moves at most.
    for (u16 depth = 1; depth <= limit && depth <= 7; depth += 2) {
        u16 found = 0;
        for (int i = 0; i < count; ++i) {
            TChessboard& child = ChildCopy(board);
            TMove move = moves[i];
            if (!child.MakeWhiteMove(&move)) continue;
            if (!MatesAtDepth(child, depth)) continue;
            mates[depth].push_back({moves[i], MoveTextInPosition(board, moves[i])});
            mates[depth].back().Move.SortKey = 0;
            ++found;
        }
        if (found) return found;
    }
    return 0;
}

u16 FindThreatAfterBlackPass(TChessboard& board, u16 plyLimit, TShortestMateMap& mates)
{
    if (!board.PlyStack || board.IsWhiteToMove() || board.PliesLeft == 0 || board.BlackKingChecker >= 0) return 0;
    while (plyLimit > board.PliesLeft && plyLimit >= 2) plyLimit = (u16)(plyLimit - 2);
    TChessboard& passed = ChildCopy(board);
    if (!passed.MakeBlackPassMoveInPlace()) return 0;
    // The pass opens no en-passant capture, whatever White's last move was.
    passed.LastMove.SortKey = 0;
    return FindShortestWhiteMates(passed, plyLimit, mates);
}

u16 FindThreatAfterWhiteMove(TChessboard& board, TMove move, TShortestMateMap& mates)
{
    if (!board.PlyStack || !board.IsWhiteToMove() || board.PliesLeft <= 1) return 0;
    TExactSearchScope exact(board);
    TChessboard& child = ChildCopy(board);
    if (!child.MakeWhiteMove(&move)) return 0;
    if (child.BlackKingChecker >= 0) {
        TChessboard probe = child;
        if (!probe.CanBlackParryCheck()) return 0;
    }
    return FindThreatAfterBlackPass(child, 7, mates);
}

bool HasUniqueWhiteLineAfterDefence(TChessboard& board)
{
    if (!board.PlyStack || !board.Problem || board.IsWhiteToMove() || board.PliesLeft == 0) return false;
    TExactSearchScope exact(board);
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(board, moves);
    std::vector<TMove> keys;
    std::vector<TMove> undecided;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = ChildCopy(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        if (made == 0) continue;
        if (made < 0) return false;
        const i8 solved = SolveForAllKeyMoves(child, child.PliesLeft, keys, &undecided);
        // One key and no first move left open: White's move is the only one.
        if (solved != 1 || keys.size() != 1 || !undecided.empty()) continue;
        if (child.PliesLeft == 1 || HasUniqueWhiteLineAfterMove(child, keys[0])) return true;
    }
    return false;
}

bool HasUniqueWhiteLineAfterMove(TChessboard& board, TMove move)
{
    if (!board.PlyStack || !board.Problem || !board.IsWhiteToMove() || board.PliesLeft < 2) return false;
    TUniqueLineScope scope(board.Problem);
    TExactSearchScope exact(board);
    TChessboard& child = ChildCopy(board);
    if (!child.MakeWhiteMove(&move)) return false;
    return HasUniqueWhiteLineAfterDefence(child);
}
