#include "search/probes/ForcingMateInOne.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "core/MateInOneCandidates.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

// A board with no ply left has no child slot of its own (slot 0 may hold one of its ancestors, and the
// trial's plies would wrap round): its trials are made on the caller's local copy.
TChessboard* TrialSlot(TChessboard& b, TChessboard& local)
{
    TChessboard* slot = b.PlyStack && b.PliesLeft > 0 ? b.PlyStack->ChildSlot(b.PliesLeft) : &local;
    return slot == &b ? &local : slot;
}

// The forcing test of one candidate.
bool RunForcingTest(TChessboard& b, TMove move)
{
    TChessboard local;
    TChessboard* child = TrialSlot(b, local);
    *child = b;
    child->Parent = &b;
    if (!child->MakeWhiteMove(&move)) return false;
    if (child->BlackKingChecker < 0) return false;
    if (!child->CanBlackParryCheck()) return true;
    if (b.PliesLeft < 2) return false;
    const int checker = child->BlackKingChecker;
    if (checker != DoubleCheck && CanBlackCoverField(*child, SquareFile(checker), SquareRank(checker))) return false;
    return DoAllBlackMovesAllowMateInOne(*child);
}

} // namespace

int PreTestWhiteChecksByFreeFields(TChessboard& b) { return MateInOneCandidates::PreTestByFreeFields(b); }

namespace {

// DoesWhiteFileRankMoveMateOrForceMateRecorded: the forcing test of a figure's move given by files and
// ranks; on success the move (promotion 0) goes to the ply stack's MateInOneMove, and nothing else is written.
bool TestFileRankMoveAndRecordMateInOne(TChessboard& b, int fromFile, int fromRank, int toFile, int toRank)
{
    const int from = MakeSquare(fromFile, fromRank), to = MakeSquare(toFile, toRank);
    if (!RunForcingTest(b, TMove{(u8)from, (u8)to, 0, 0})) return false;
    if (b.PlyStack) b.PlyStack->SearchState.Data.MateInOneMove = TMove{(u8)from, (u8)to, 0, 0};
    return true;
}

// The forcing testers for the candidates of the mate in one: every candidate is made in full, the quiet
// figure checks too. A search that records its move tries a figure's move by files and ranks with the
// recording tester, which writes MateInOneMove only (FoundWhiteMove stays as it was).
struct TForcingTester {
    TChessboard& B;
    bool Record;
    bool Castling = true;
    bool Promotion(int from, int to, u8 promotion) { return TestWhiteCheckingMoveWithPromotion(B, from, to, promotion); }
    bool Move(int from, int to) { return TestWhiteCheckingMove(B, from, to); }
    bool FileRank(int f, int r, int tf, int tr)
    {
        return Record ? TestFileRankMoveAndRecordMateInOne(B, f, r, tf, tr) : TestWhiteCheckingMoveByFileRank(B, f, r, tf, tr);
    }
    bool FromE1(int to) { return Castling && TestWhiteCastlingCheck(B, to); }
    bool InPlace(int from, int to) { return FileRank(SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)); }
    bool RookInPlace(int from, int to) { return InPlace(from, to); }
    bool BishopInPlace(int from, int to) { return InPlace(from, to); }
    bool KnightInPlace(int from, int to) { return InPlace(from, to); }
};

bool Search(TChessboard& b, TMove* found, bool castling = true)
{
    TForcingTester tester{b, found != nullptr, castling};
    return MateInOneCandidates::FindAcceptedCandidate(b, tester, found);
}

} // namespace

bool DoAllBlackMovesAllowMateInOne(TChessboard& b)
{
    TMove moves[MaxMovesPerPosition];
    u8 n = 0;
    if (b.BlackKingChecker >= 0) {
        n = b.GenerateBlackCheckEvasions(moves);
    } else {
        for (int sq = 0; sq < 64 && n < MaxMovesPerPosition - 32; ++sq)
            if (IsBlackFigure(b.Fields[sq])) n = (u8)(n + GenerateBlackFigureMoves(b, sq, moves + n));
    }
    bool anyLegal = false;
    for (int i = 0; i < n; ++i) {
        TChessboard local;
        TChessboard* child = TrialSlot(b, local);
        *child = b;
        child->Parent = &b;
        TMove move = moves[i];
        const i8 made = child->MakeBlackMove(&move, false);
        if (made == 0) continue;
        anyLegal = true;
        if (made < 0 || !child->HasWhiteMateInOne()) return false;
    }
    return anyLegal || b.BlackKingChecker >= 0;
}

bool HasWhiteMateInOneWithMakeMove(TChessboard& board) { return Search(board, nullptr); }

bool HasWhiteMateInOneWithMakeMoveWithoutCastling(TChessboard& board) { return Search(board, nullptr, false); }

bool FindWhiteMateInOneVariant(TChessboard& board)
{
    TMove found{};
    if (!Search(board, &found)) return false;
    if (board.PlyStack) board.PlyStack->SearchState.Data.MateInOneMove = TMove{found.From, found.To, found.PromotionType(), 0};
    return true;
}

bool TestWhiteCheckingMoveWithPromotion(TChessboard& board, int from, int to, u8 promotionType)
{
    return RunForcingTest(board, TMove{(u8)from, (u8)to, promotionType, 0});
}
