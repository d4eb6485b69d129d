// Where the game played on the board agrees with the problem's stored variants: how far a variant is
// followed, which variants leave the game at which move, and which moves the variants that follow the
// whole game continue with. These routines only read; the moves panel, its branch cells and the variant
// commands use their answers.
#pragma once
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "problems/ProblemContext.h"
#include "problems/Variants.h"

// The moves that "Redo move" would replay: the last entry is the next one.
using TRedoMoveView = std::span<const TMove>;
// An ordered set of variants (the problem's map order).
using TVariantSet = std::vector<const TVariant*>;

// Two moves agree when from, to and the low five bits of the promotion byte are equal.
bool DoVariantMovesAgree(const TMove& a, const TMove& b);

// The moves of the game from the root (the board without parent) to `board`, first move first.
std::vector<TMove> CollectGameMoves(const TChessboard* board);

// Leading moves of the variant that agree with the game and, after the whole game, with the redo list.
size_t CountVariantMovesInGame(const TChessboard* board, TRedoMoveView redo, const TVariant& variant);
// The largest such count over the problem's variants (the first on a tie); `best` gets its variant when
// the count is above 0.
size_t FindLongestMatchingVariant(const TProblemContext& problem, const TChessboard* board, TRedoMoveView redo,
                                  const TVariant** best);
// The main variant under the current language's name, or null.
const TVariant* FindMainVariant(const TProblemContext& problem);
size_t CountMainVariantMovesInGame(const TProblemContext& problem, const TChessboard* board, TRedoMoveView redo);
// True when the moves made from the start board to the displayed board are exactly the main variant.
bool IsGameWholeMainVariant(const TProblemContext& problem);

// The comment the moves panel shows for the game's half-move `index` (0 White's first move): that of the
// main variant when its first `mainCount` moves agree with the game, else that of the longest-agreeing
// variant within its `bestCount` moves; empty otherwise.
std::wstring CommentOfGameMove(const TVariant* main, size_t mainCount, const TVariant* best, size_t bestCount,
                               size_t index);

// leaving[B]: the variants that leave the game at the move played from board B; following[B]: the
// variants still along the game at B where some leave; nextMoves: when the variants that follow the whole
// game continue with at least two different moves, those variants by the text of their next move.
void GroupVariantsAlongGame(const TProblemContext& problem, const TChessboard* board,
                            std::map<const TChessboard*, TVariantSet>& leaving,
                            std::map<const TChessboard*, TVariantSet>& following,
                            std::map<std::string, TVariantSet>& nextMoves);
