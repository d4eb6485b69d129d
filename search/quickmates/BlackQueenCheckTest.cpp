#include "search/quickmates/BlackQueenCheckTest.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardmeasures/LastMoveRecaptureTests.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

// The trial search's own register: small, as the search is short.
constexpr u32 TrialRegisterBuckets = 0x4000;
// Trial depth in plies; one move more with few men on the board.
constexpr u16 TrialPlies = 13;
constexpr u16 TrialPliesFewMen = 15;
constexpr int FewMen = 7;
// Up to this many plies left the heuristic is kept without further tests.
constexpr u16 ShortRootPlies = 16;
// The trial runs with the king kept on the edge (strict) and the unnamed companion bit of the trials.
constexpr u32 TrialHeur = 0x20000000u | SH_KEEPKINGONTHEEDGE;

int WhiteMaterial(const TChessboard& b) { return 9 * b.WhiteQueens + 5 * b.WhiteRooks + 3 * (b.WhiteBishops + b.WhiteKnights) + b.WhitePawns; }
int BlackMaterial(const TChessboard& b) { return 9 * b.BlackQueens + 5 * b.BlackRooks + 3 * (b.BlackBishops + b.BlackKnights) + b.BlackPawns; }
int MenOnBoard(const TChessboard& b)
{
    int men = 2;
    for (int i = 0; i < 10; ++i) men += b.FigureCounts()[i];
    return men;
}

class TQueenRecheckSearch {
public:
    explicit TQueenRecheckSearch(TAggregatedTemporaryChessboardRegister* reg) : Reg(reg) {}

    bool WhiteNode(TChessboard& b);
    bool BlackNode(TChessboard& b);
    bool Interrupted() const { return Stopped; }

private:
    TAggregatedTemporaryChessboardRegister* Reg;
    // Once a poll saw the thread called back, every answer is "no mate" and nothing is stored, even if
    // the request is withdrawn before the search returns.
    bool Stopped = false;

    bool Poll(const TChessboard& b)
    {
        if (!Stopped && b.Problem && b.PlyStack && IsThreadCalledBack(b)) Stopped = true;
        return Stopped;
    }
    // 1 a mate within the board's plies is known, 0 no mate is known (under the board's heuristics while
    // the pass is below 2), -1 nothing.
    int LookUp(const TChessboard& b) const;
    bool MayStore(const TChessboard& b);
    void StoreMate(TChessboard& b, bool childUsedAllowance);
    void StoreNoMate(TChessboard& b);
    bool IsRecheckSearched(const TChessboard& after, const TMove& m) const;
    bool SearchReplyAnswered(TChessboard& c);
    bool IsReplyRefuting(TChessboard& b, const TMove& m, bool filtered, bool queenChecked, bool& anyReply);
};

int TQueenRecheckSearch::LookUp(const TChessboard& b) const
{
    if (!Reg || !b.PlyStack || !IsProblemLongEnoughForRegister(b)) return -1;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    // Near the leaves only inside a quicker-mate iteration that lies moves below the node's full depth: the
    // moves a known mate may use beyond the iteration, the word the store below adds too, as every other
    // register rule of the searches reads it (while positive it is the iteration's depth reduction).
    if (b.PliesLeft <= 2 && !(s.DeepeningNesting != 0 && s.AdditionalMovesAllowance > 0)) return -1;
    if (!CanUseTemporaryRegister(b)) return -1;
    const i8 r = Reg->Find(b.PliesLeft, b, b.Heur, b.HeurParams);
    if (r == TR_MATE) return 1;
    if (r == TR_NO_MATE || (r == TR_DOUBTFUL && b.Pass < 2)) return 0;
    return -1;
}

bool TQueenRecheckSearch::MayStore(const TChessboard& b)
{
    if (!Reg || !b.PlyStack || Reg->Capacity.load(std::memory_order_relaxed) == 0) return false;
    if (!IsProblemLongEnoughForRegister(b) || b.PliesLeft < 3) return false;
    // Nothing is stored from a search the scheduler has cancelled for this thread.
    if (Poll(b) || LoadCancelCount(b.PlyStack->SearchState.Data) != 0) return false;
    return CanUseTemporaryRegister(b);
}

void TQueenRecheckSearch::StoreMate(TChessboard& b, bool childUsedAllowance)
{
    if (!MayStore(b) || !Reg->MakeRoomForEntry()) return;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const u16 plies = childUsedAllowance ? (u16)(b.PliesLeft + 2 * std::max<int>(0, s.AdditionalMovesAllowance)) : b.PliesLeft;
    Reg->InsertEntry(plies, b, true);
}

void TQueenRecheckSearch::StoreNoMate(TChessboard& b)
{
    // The search cuts replies, so its failure holds only under the board's heuristics.
    if (MayStore(b)) Reg->Add(b.PliesLeft, b, b.Heur, b.HeurParams);
}

bool TQueenRecheckSearch::WhiteNode(TChessboard& b)
{
    if (Poll(b)) return false;
    if (b.PliesLeft <= 1) return b.PliesLeft == 1 && b.HasWhiteMateInOne();
    if (const int known = LookUp(b); known >= 0) return known == 1;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(b, moves);
    for (int i = 0; i < count; ++i) {
        if (Poll(b)) return false;
        TChessboard& c = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (!c.MakeWhiteMove(&m)) continue;
        // The mate is stored with the allowance's plies added only when the successful child's search used
        // the allowance (a register answer taken as a mate), not when the flag stood before it.
        TSearchStateData& s = b.PlyStack->SearchState.Data;
        const u8 usedBefore = s.AdditionalMovesUsed;
        s.AdditionalMovesUsed = 0;
        const bool mated = BlackNode(c);
        const bool childUsed = s.AdditionalMovesUsed != 0;
        s.AdditionalMovesUsed = (u8)(usedBefore | (childUsed ? 1 : 0));
        if (mated) {
            StoreMate(b, childUsed);
            return true;
        }
    }
    StoreNoMate(b);
    return false;
}

// The queen's repeated check is searched after all: a step along the edge next to where it stood, the
// corner pattern with the queen not yet checking four times in a row, or a queen White can win.
bool TQueenRecheckSearch::IsRecheckSearched(const TChessboard& after, const TMove& m) const
{
    const int to = m.To, tf = SquareFile(to);
    if ((to < 9 || to > 54 || tf == 0 || tf == 7) && KingDistance(m.From, to) == 1) return true;
    if (MatchesQueenPawnCornerPattern(after) && !HasBlackQueenGivenRepeatedChecks(after, BlackQueenCheckRun)) return true;
    if (CanWhiteWinLastMovedFigure(after)) return true;
    u8 attacker = 0;
    return after.WhiteQueens >= 2 && after.FindWhiteAttackerOfFieldExceptKing(tf, SquareRank(to), &attacker);
}

// The reply made on c (White to move) is answered by a mate: the register, else the shortest depth first.
bool TQueenRecheckSearch::SearchReplyAnswered(TChessboard& c)
{
    const u16 full = c.PliesLeft;
    for (u16 plies = 1; plies <= full; plies += 2) {
        c.PliesLeft = plies;
        const bool mated = WhiteNode(c);
        c.PliesLeft = full;
        if (mated) return true;
        if (Stopped) return false;
    }
    return false;
}

// Black has a reply the move maker accepts (the board's child slot is written).
bool HasLegalBlackReply(TChessboard& b)
{
    TMove replies[MaxMovesPerPosition];
    const int count = GenerateFullBlackMoveList(b, replies);
    for (int i = 0; i < count; ++i) {
        TChessboard& c = CopyIntoChildSlot(b);
        TMove made = replies[i];
        if (c.MakeBlackMove(&made, false) != 0) return true;
    }
    return false;
}

// One reply of the black node b: true when it refutes the node (a stop, an illegal-reply verdict of the
// move maker, or a reply White does not answer by a mate); anyReply is set for each legal reply.
bool TQueenRecheckSearch::IsReplyRefuting(TChessboard& b, const TMove& m, bool filtered, bool queenChecked, bool& anyReply)
{
    if (Poll(b)) return true;
    if (queenChecked && b.Fields[m.From] == BQUEEN &&
        IsLineBetweenEmpty(b.Fields, SquareFile(m.To), SquareRank(m.To), b.WhiteKingFile, b.WhiteKingRank, m.From)) {
        TChessboard& c = CopyIntoChildSlot(b);
        TMove made = m;
        const i8 r = c.MakeBlackMove(&made, false);
        if (r < 0 || (r == 1 && !IsRecheckSearched(c, m))) {
            anyReply = true;
            return false;
        }
    }
    TChessboard& c = CopyIntoChildSlot(b);
    TMove made = m;
    const i8 r = c.MakeBlackMove(&made, filtered);
    if (r < 0) return true;
    if (r == 0) return false;
    anyReply = true;
    if (const int known = LookUp(c); known == 0) return true;
    else if (known == 1) return false;
    return !SearchReplyAnswered(c);
}

bool TQueenRecheckSearch::BlackNode(TChessboard& b)
{
    if (Poll(b)) return false;
    const TChessboard* before = b.Parent;
    const bool queenChecked = before && before->WhiteKingChecker >= 0 && before->Fields[before->LastMove.To] == BQUEEN;
    bool anyReply = false;
    TMove replies[MaxMovesPerPosition];
    // Below four plies the replies are never filtered, and most such nodes are refuted by their first or
    // second reply: out of check the moves are generated figure by figure in the full list's order (the
    // figures by their squares), each figure's only when the replies before it were all answered. The
    // generator reads the board alone, which the replies' searches leave as it is.
    if (b.PliesLeft < 4 && b.BlackKingChecker < 0) {
        for (u64 black = BlackFigureSquares(b.Fields); black; black &= black - 1) {
            const int count = GenerateBlackFigureMoves(b, std::countr_zero(black), replies);
            for (int i = 0; i < count; ++i)
                if (IsReplyRefuting(b, replies[i], false, queenChecked, anyReply)) return false;
        }
        return anyReply;
    }
    int count = GenerateFullBlackMoveList(b, replies);
    bool filtered = false;
    if (count >= 3 && b.PliesLeft >= 4) {
        const int verdict = SearchRecursion::FilterAndOrderDefenderReplies<0, true, false>(b, (u8)count, replies);
        if (verdict < 0) return false;
        count = verdict;
        filtered = true;
        // The filter kept no reply: none is left to answer, so the node is answered. The list is Black's
        // moves before the legality test, though, and a filter that keeps none of them may have found none
        // legal: a black king that has no legal move and is not in check is stalemated, which is no mate.
        if (count == 0) return b.BlackKingChecker >= 0 || HasLegalBlackReply(b);
    }
    for (int i = 0; i < count; ++i)
        if (IsReplyRefuting(b, replies[i], filtered, queenChecked, anyReply)) return false;
    // No legal reply at all: mate when Black is in check; a stalemate is no mate.
    return anyReply || b.BlackKingChecker >= 0;
}

// Restores what the trial changes on the thread's ply stack, also when the search throws.
class TTrialScope {
public:
    TTrialScope(TSearchStateData& s, TAggregatedTemporaryChessboardRegister* reg, TChessboard* root)
        : S(s), SavedRegister(s.PrivateRegister), SavedRoot(s.RootBoard), SavedStrict(s.KeepKingOnTheEdgeStrict),
          SavedSecondBlock(s.SecondBlockLimit)
    {
        // The trial's line goes down the main slots below its root. With the thread's second block in use,
        // every child at or below its limit would be built in one and the same slot, each overwriting the
        // board of the node that is still searching it.
        S.SecondBlockLimit = SecondBlockUnused;
        S.PrivateRegister = reg;
        S.RootBoard = root;
        S.KeepKingOnTheEdgeStrict = 1;
    }
    ~TTrialScope()
    {
        S.PrivateRegister = SavedRegister;
        S.RootBoard = SavedRoot;
        S.KeepKingOnTheEdgeStrict = SavedStrict;
        S.SecondBlockLimit = SavedSecondBlock;
    }
    TTrialScope(const TTrialScope&) = delete;
    TTrialScope& operator=(const TTrialScope&) = delete;

private:
    TSearchStateData& S;
    TAggregatedTemporaryChessboardRegister* SavedRegister;
    TChessboard* SavedRoot;
    u8 SavedStrict;
    u16 SavedSecondBlock;
};

// 0 when White mates within the trial depth with the queen's rechecks cut short, else 1 (also when the
// trial was stopped).
u8 RunPrivateTrial(TChessboard& board)
{
    if (board.Problem && board.Problem->ContinuationAnalysisActive) return 1;
    // Without a ply stack there are no slots to search in: 1, which claims no mate.
    if (!board.PlyStack) return 1;
    // The problem's register gets the bucket count of its start board's plies (0x4000 below 15, else
    // 0x80000; a register of that size keeps its entries). The search runs in an empty register of 0x4000
    // buckets of its own, as in the empty register that takes the problem register's place for the trial;
    // the problem's register is not swapped out for it: other threads of the solve may search with it
    // meanwhile, and swapped they would store into a register destroyed when the trial ends. The trial's
    // results reach the problem's register no more than they would after a swap.
    if (board.Problem && board.Problem->TemporaryRegister) {
        const TChessboard* start = board.Problem->GetStartBoard();
        board.Problem->TemporaryRegister->SetBucketCount(
            ChooseRegisterBucketCount(start ? start->RootPliesLeft : board.RootPliesLeft), true);
    }
    TAggregatedTemporaryChessboardRegister trialRegister;
    trialRegister.SetBucketCount(TrialRegisterBuckets, false);
    const u16 plies = MenOnBoard(board) < FewMen ? TrialPliesFewMen : TrialPlies;
    TChessboard& root = board.PlyStack->Snapshots[plies + 1];
    // The board standing in that very slot would be overwritten by its own copy (parent and plies reset
    // under the caller), so the trial does not run and claims no mate.
    if (&root == &board) return 1;
    root = board;
    root.Parent = nullptr;
    root.PliesLeft = plies;
    root.RootPliesLeft = plies;
    root.Heur = TrialHeur;
    root.HeurParams = ComputeHeurParams(root);
    bool mated = false;
    {
        // Inside the scope the trial register is the thread's own, so the search stores only there.
        TTrialScope scope(board.PlyStack->SearchState.Data, &trialRegister, &root);
        mated = SearchMateWithQueenRechecksPruned(root);
    }
    trialRegister.Clear(0, true);
    return mated ? 0 : 1;
}

} // namespace

bool SearchMateWithQueenRechecksPruned(TChessboard& board)
{
    TQueenRecheckSearch search(TemporaryRegisterOf(board));
    const bool mated = (board.PliesLeft & 1) ? search.WhiteNode(board) : search.BlackNode(board);
    return mated && !search.Interrupted();
}

u8 IsQueenCheckHeuristicNeeded(TChessboard& board)
{
    if (board.BlackQueens == 0) return 0;
    const bool queenAlone = board.BlackQueens == 1 && board.BlackRooks == 0 && board.BlackBishops == 0 && board.BlackKnights == 0;
    if (!queenAlone && WhiteMaterial(board) > 2 * (BlackMaterial(board) - 9)) return 0;
    if (board.PliesLeft <= ShortRootPlies) return 1;

    int queen = -1;
    for (int sq = 0; sq < 64 && queen < 0; ++sq)
        if (board.Fields[sq] == BQUEEN) queen = sq;
    // The queen counter says Black has a queen, but no square holds one (a board whose counters were not
    // recomputed): with no queen to judge, the heuristic is not needed, rather than reading square -1.
    if (queen < 0) return 0;
    TChessboard lifted = board;
    lifted.Fields[board.BlackKingSquare()] = EMPTY;
    const int freeFields = CountBlackKingFreeFields(lifted);
    if (freeFields >= 2) return 1;
    if (freeFields == 1 && !AreOnOneLine(board.WhiteKingFile, board.WhiteKingRank, SquareFile(queen), SquareRank(queen))) return 1;

    if (CountWhiteFiguresNearBlackKing<2>(board) == 0) return 1;
    int queens = 0, figures = 0;
    for (int f = std::max(0, board.BlackKingFile - 2); f <= std::min(7, board.BlackKingFile + 2); ++f)
        for (int r = std::max(0, board.BlackKingRank - 2); r <= std::min(7, board.BlackKingRank + 2); ++r) {
            const u8 code = board.Fields[MakeSquare(f, r)];
            if (code == BQUEEN) ++queens;
            if (code == BBISHOP || code == BROOK || code == BQUEEN || code == BKNIGHT) ++figures;
        }
    if (figures > (queens > 0 ? 1 : 0)) {
        if (!board.FigureFieldsValid) {
            bool queenNext = false;
            for (int f = board.BlackKingFile - 1; f <= board.BlackKingFile + 1; ++f)
                for (int r = board.BlackKingRank - 1; r <= board.BlackKingRank + 1; ++r)
                    if (f >= 0 && f < 8 && r >= 0 && r < 8 && board.Fields[MakeSquare(f, r)] == WQUEEN) queenNext = true;
            if (!queenNext) return 1;
        } else if (board.WhiteQueens == 0 ||
                   // A counted queen without a tracked field (a stale slot) has no known distance to the
                   // black king: treated as a queen too far away, which only declines the trial.
                   board.WhiteQueenField < 0 ||
                   KingDistance(board.WhiteQueenField, board.BlackKingSquare()) > 2) {
            return 1;
        }
    }
    return RunPrivateTrial(board);
}
