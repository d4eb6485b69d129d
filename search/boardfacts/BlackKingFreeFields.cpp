#include "search/boardfacts/BlackKingFreeFields.h"

#include "core/PlyStack.h"
#include "core/BoardQueries.h"

namespace {

template <typename TVisit>
int VisitFreeFields(const TChessboard& b, TVisit visit)
{
    int count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            if ((!df && !dr) || !IsOnBoard(f, r) || IsBlackFigure(b.Fields[MakeSquare(f, r)])) continue;
            if (IsFieldAttackedByWhite(b, f, r)) continue;
            visit(count++, (u8)MakeSquare(f, r));
        }
    return count;
}

} // namespace

int CountBlackKingFreeFields(const TChessboard& board)
{
    return VisitFreeFields(board, [](int, u8) {});
}

int CollectBlackKingFreeFields(const TChessboard& board)
{
    u8* out = board.PlyStack ? board.PlyStack->SearchState.Data.BlackKingFreeFields : nullptr;
    return VisitFreeFields(board, [&](int i, u8 sq) {
        if (out) out[i] = sq;
    });
}

int FreeFieldsOfLiftedBlackKing(const TChessboard& board)
{
    if (board.BlackKingFile < 0) return 0;
    TChessboard lifted = board;
    lifted.Fields[board.BlackKingSquare()] = EMPTY;
    return CountBlackKingFreeFields(lifted);
}
