#include "search/probes/ForcingMateInOne.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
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

int PreTestWhiteChecksByFreeFields(TChessboard& b)
{
    if (b.WhiteQueens != 0 || (b.NodeFlags & NF_EARLY_SPLIT) || !b.FigureFieldsValid ||
        b.WhiteRooks + b.WhiteBishops + b.WhiteKnights > 1 || IsEdgeSquare(b.BlackKingFile, b.BlackKingRank))
        return 2;
    for (int sq = 48; sq < 56; ++sq)
        if (b.Fields[sq] == WPAWN) return 2;
    u8 twoOnDiagonal = 0, threeOnOneRank = 0;
    const u8 n = b.CountBlackKingUncoveredNeighbourFields(&twoOnDiagonal, &threeOnOneRank);
    if (b.WhiteRooks + b.WhiteBishops + b.WhiteKnights == 0) return n >= 1 ? 0 : 2;
    if (b.WhiteRooks) return n >= 3 ? 0 : 2;
    if (b.WhiteBishops) {
        if (n >= 3) return 0;
        return (n == 2 && !twoOnDiagonal) ? 1 : 2;
    }
    if (n >= 4 || (n == 3 && !threeOnOneRank)) return 0;
    return n == 3 ? 1 : 2;
}

namespace {

// A knight, bishop, rook or queen move whose only check is the moved figure's own (no line opened
// behind it): the candidates the pre-test rules out when only discovered checks can still mate.
bool IsPlainFigureCheck(const TChessboard& b, const TMove& m)
{
    const u8 type = FigureType(b.Fields[m.From]);
    if (type == FT_PAWN || type == FT_KING) return false;
    TChessboard after = b;
    after.Fields[m.To] = after.Fields[m.From];
    after.Fields[m.From] = EMPTY;
    after.FigureFieldsValid = 0;
    u8 list[16];
    const u8 n = after.ListWhiteFiguresAttackingFieldWithoutBatteries(after.BlackKingFile, after.BlackKingRank, list);
    return n == 1 && (list[0] & 63) == m.To;
}

// Each candidate goes to the checking-move tester of its kind: castling from e1, a promotion with its
// figure, a piece's move by files and ranks, a king or pawn move by its squares. A search that records
// its move tries a piece's move with the recording tester, which keeps the move in FoundWhiteMove too.
bool DoesCandidateMateOrForceMate(TChessboard& b, const TMove& m, bool record)
{
    if (m.Promotion != 0) return DoesWhitePromotionMateOrForceMate(b, m.From, m.To, m.Promotion);
    const u8 type = FigureType(b.Fields[m.From]);
    constexpr int E1 = 4;
    if (type == FT_KING && m.From == E1 && AbsInt(SquareFile(m.To) - SquareFile(m.From)) == 2)
        return DoesWhiteMoveFromE1MateOrForceMate(b, m.To);
    if (type == FT_KING || type == FT_PAWN) return DoesWhiteMoveMateOrForceMate(b, m.From, m.To);
    if (record) return DoesWhiteFileRankMoveMateOrForceMateRecorded(b, SquareFile(m.From), SquareRank(m.From), SquareFile(m.To), SquareRank(m.To));
    return DoesWhiteFileRankMoveMateOrForceMate(b, SquareFile(m.From), SquareRank(m.From), SquareFile(m.To), SquareRank(m.To));
}

bool Search(TChessboard& b, TMove* found)
{
    TMove moves[MaxMovesPerPosition];
    u8 n;
    bool directChecks = true;
    if (b.WhiteKingChecker >= 0) {
        n = b.GenerateWhiteCheckEvasions(moves);
    } else {
        const int pre = PreTestWhiteChecksByFreeFields(b);
        if (pre == 0) return false;
        directChecks = pre == 2;
        n = b.GenerateWhiteMovesWithCastling(moves);
    }
    for (int i = 0; i < n; ++i) {
        if (!directChecks && IsPlainFigureCheck(b, moves[i])) continue;
        if (DoesCandidateMateOrForceMate(b, moves[i], found != nullptr)) {
            if (found) *found = TMove{moves[i].From, moves[i].To, moves[i].PromotionType(), 0};
            return true;
        }
    }
    return false;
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

bool FindWhiteMateInOneVariant(TChessboard& board)
{
    TMove found{};
    if (!Search(board, &found)) return false;
    if (board.PlyStack) board.PlyStack->SearchState.Data.MateInOneMove = found;
    return true;
}

bool DoesWhitePromotionMateOrForceMate(TChessboard& board, int from, int to, u8 promotionType)
{
    return RunForcingTest(board, TMove{(u8)from, (u8)to, promotionType, 0});
}
