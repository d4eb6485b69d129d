// Discovered attacks through a vacated square, and the capture reach of a figure.
#pragma once
#include <map>

#include "core/Chessboard.h"
#include "core/FieldList.h"

// After a White move vacated `vacated`: the black figures (not pawns) that a white slider behind the
// square now attacks through it, when the attack is worth something (the target is worth more than the
// slider, or is undefended and away from the black king). Pairs written from index 0; the count.
u8 ListWhiteDiscoveredAttacksThroughField(const TChessboard& board, int vacated, u8* targets, u8* attackers);
// The squares the figure on `square` attacks, pins honoured; appended to `reach` without repeats.
void ListFieldsReachedByFigure(const TChessboard& board, int square, TFieldList<23>& reach);
// For each square E of `listed`: the squares that both the figure on E and the figure on `square` reach
// and that only one figure of the latter's colour covers, collected in `shared` under E. When a listed
// figure reaches `square`, the map is emptied and the answer is true. Otherwise: whether anything was added.
bool CollectSingleCoverSharedFields(const TChessboard& board, int square, const TFieldList<23>& listed,
                                    std::map<u8, TFieldList<23>>& shared);
