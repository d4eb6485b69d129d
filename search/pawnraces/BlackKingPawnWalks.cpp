// Black king walks to black pawns.
#include "search/pawnraces/BlackKingPawnWalks.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "search/kingwalks/BlackKingPathSearch.h"
#include "search/boardfacts/BlackPawnTargets.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/pawnraces/MovePreparationPawnTests.h"

// Lifts the officer, refuses unfit material, then walks the king to the listed pawns and lets
// RateKingWalkLengths judge the lengths. The walks run on the copy, so a lifted officer plays no
// part in them.
u8 AreBlackPawnsOutOfBlackKingReach(const TChessboard& board, const TFieldList<23>& fields, u8* path)
{
    // The lone white officer is lifted on a copy, so the caller's board stays as it is.
    TChessboard b = board;
    if (b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights == 1)
        for (int s = 0; s < 64; ++s)
            if (IsWhiteFigure(b.Fields[s]) && b.Fields[s] >= WBISHOP) {
                RemoveFigure(b, s);
                break;
            }
    if (b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights != 0) return 0;
    if (b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights >= 2) return 0;
    u8 lengths[23];
    int count = 0;
    for (int i = 0; i < fields.Count && count < 23; ++i) {
        const u8 pawn = fields.Fields[i];
        // Entries that hold no black pawn are skipped and stay out of the average.
        if (pawn > 63 || b.Fields[pawn] != BPAWN) continue;
        lengths[count++] = FindBlackKingPathToField(b, b.BlackKingSquare(), pawn, path);
        // A pawn without a walk already fixes the rating at 1, so the remaining pawns need no path
        // search.
        if (lengths[count - 1] >= 128) break;
    }
    return RateKingWalkLengths(lengths, count);
}

u8 RateKingWalkLengths(const u8* lengths, int count)
{
    if (count == 0) return 1;
    int sum = 0, longest = 0;
    for (int i = 0; i < count; ++i) {
        if (lengths[i] >= 128) return 1;
        sum += lengths[i];
        longest = std::max<int>(longest, lengths[i]);
    }
    // Lengths 4, 5 and 8 give 17 / 3 = 5 with a longest of 8, hence 255; 5, 5 and 6 give 16 / 3 =
    // 5 with a longest of 6, hence 0.
    const int average = sum / count;
    return average >= 6 || (average >= 5 && longest >= 8) ? 255 : 0;
}

bool CanWhiteKingStepIntoBlackKingPath(const TChessboard& board, const TFieldList<23>& fields, const u8* path)
{
    if (!path || path[0] > 63 || path[1] > 63) return false;
    const u8 first = path[1], w = board.WhiteKingSquare(), b = board.BlackKingSquare();
    if (KingDistance(w, first) != 2) return false;
    TFieldList<23> common;
    CollectCommonNeighbourFields((i8)w, (i8)first, common);
    for (int i = 0; i < common.Count; ++i) {
        const u8 s = common.Fields[i];
        if (board.IsFieldAttackedByBlack(SquareFile(s), SquareRank(s))) continue;
        TChessboard trial = board;
        // Each king's old square is emptied before he is set down: path[0] may equal b, and the
        // reverse order would then wipe the black king off the trial board.
        trial.Fields[b] = EMPTY;
        trial.PutFigure(path[0], BKING);
        trial.Fields[w] = EMPTY;
        if (trial.Fields[s] != EMPTY) RemoveFigure(trial, s);
        trial.PutFigure(s, WKING);
        if (AreBlackPawnsOutOfWhiteKingReach(trial, fields, nullptr) != 0) return true;
    }
    return false;
}
