// Black's replies that all lose: to a mate in one, or the rook or queen that moved.
#include "search/predicates/BlackReplyOutcomes.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/predicates/AttackAndReach.h"
#include "search/nodes/FullMoveLists.h"
#include "search/probes/ProbeCopies.h"

namespace {

// Visits every legal reply with its child; a refused reply is skipped, a negative result and a
// visitor's false end the walk with false.
template <typename Visit>
bool AllLegalReplies(TChessboard& board, Visit visit)
{
    if (!board.PlyStack || board.IsWhiteToMove() || board.PliesLeft < 1) return false;
    TMove replies[MaxMovesPerPosition]{};
    const u8 n = GenerateFullBlackMoveList(board, replies);
    for (int i = 0; i < n; ++i) {
        TMove m = replies[i];
        const u8 mover = board.Fields[m.From];
        TChessboard& child = CopyIntoChildSlot(board);
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0 || !visit(replies[i], mover, child)) return false;
    }
    return true;
}

} // namespace

bool DoAllBlackRepliesAllowMateOrSafeCapture(TChessboard& board)
{
    return AllLegalReplies(board, [](const TMove& m, u8 mover, TChessboard& child) {
        if (mover == BKING) return child.PliesLeft > 0 && child.HasWhiteMateInOne();
        if (mover != BROOK && mover != BQUEEN) return false;
        return CanWhiteSafelyMoveToField(child, SquareFile(m.To), SquareRank(m.To));
    });
}

bool DoAllBlackRepliesLoseHeavyFigure(TChessboard& board)
{
    return AllLegalReplies(board, [](const TMove& m, u8 mover, TChessboard& child) {
        if (mover != BROOK && mover != BQUEEN) return false;
        const int f = SquareFile(m.To), r = SquareRank(m.To);
        if (child.IsFieldAttackedByBlack(f, r)) return false;
        if (KingDistance(m.To, child.BlackKingSquare()) != 1) return true;
        u8 attackers[16];
        return child.ListWhiteFiguresAttackingField(f, r, attackers) >= 2;
    });
}
