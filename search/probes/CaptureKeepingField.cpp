// Whether a white capture keeps a square of the black king's zone under White's control.
#include "search/probes/MovePreparationProbes.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"

bool DoesWhiteCaptureKeepFieldAttacked(TChessboard& board, i8 field, const TMove& capture)
{
    if (!board.PlyStack || field < 0 || field > 63) return false;
    TChessboard& child = CopyIntoChildSlot(board);
    TMove move = capture;
    if (!child.MakeWhiteMove(&move)) return false;
    if (!IsFieldAttackedByWhite(child, SquareFile(field), SquareRank(field))) return false;
    const int to = capture.To, tf = SquareFile(to), tr = SquareRank(to);
    // A capturer that Black can take back gives the square up again.
    if (child.IsFieldAttackedByBlackExceptKing(tf, tr)) return false;
    u8 defenders[40];
    if (KingDistance(to, child.BlackKingSquare()) == 1 && child.ListWhiteFiguresAttackingField(tf, tr, defenders) == 0) return false;
    // Kept only when the black king has no answer at all; a refused evasion is no answer.
    TMove evasions[MaxMovesPerPosition];
    const u8 count = child.GenerateBlackCheckEvasions(evasions);
    for (int i = 0; i < count; ++i) {
        TChessboard& reply = CopyIntoChildSlot(child);
        TMove evasion = evasions[i];
        if (reply.MakeBlackMove(&evasion, false) != 0) return false;
    }
    return true;
}
