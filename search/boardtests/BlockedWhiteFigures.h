// White figures hemmed in by the pawn structure and by their own men: for the moment (no single step
// possible) or for good (no way out however the figures around them move). Nothing here makes a move;
// a figure lifted for a test is back before the answer.
#pragma once
#include "core/Chessboard.h"

// Every step of the white figure on `square` is taken by a white figure (the white king frees a square);
// a free diagonal edge square next to the black king that White covers only with this figure counts
// as taken. A king or a pawn is always blocked.
bool IsWhiteFigureBlockedByOwnFigures(const TChessboard& board, int square);
// The same with the white king taking its square like any other white figure.
bool IsWhiteFigureBlockedByOwnFiguresOrKing(const TChessboard& board, int square);
// The white figure on `square` has no free neighbour in its sliding directions (rook or queen: the
// orthogonal neighbours; bishop or queen: the diagonal ones; any other figure has none). A neighbour
// without a white unit frees it, except an edge square on the side of the step next to the black king
// that White leaves uncovered with the figure lifted.
bool IsWhiteFigureStuck(const TChessboard& board, int square);
// Every way out of the white bishop on `square` is closed for good: its diagonal neighbours hold blocked
// white pawns, are corners, or are edge squares whose continuation away from the edge holds one.
bool IsWhiteBishopShutIn(const TChessboard& board, int square);
// Every direction of the white rook on `square` is closed for good by blocked white pawns, black pawns
// White cannot win, squares held by firm black pawns, or the board's edge.
bool IsWhiteRookShutIn(const TChessboard& board, int square);
// The line strictly between two squares on a common rank, file or diagonal is empty or holds a single
// figure that can leave it (a white figure with a legal move off the line) or be taken (a black figure
// neither defended nor shielded by its king).
bool CanLineBetweenFieldsBeCleared(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank);
// The line strictly between two squares on a common rank, file or diagonal is empty or holds a single
// figure that stays there: the white king, a white figure that cannot step off the line (pinned, or a pawn
// without a move off it), or a black figure White cannot take (defended by a black figure other than the
// king, or next to its king with no white figure attacking it).
bool AreWhiteFiguresOnLineImmobile(const TChessboard& board, int fromFile, int fromRank, int toFile, int toRank);
// The white knight on (file, rank) has a jump to a square without a white figure and is not pinned.
bool CanWhiteKnightMove(const TChessboard& board, int file, int rank);
// A white knight a jump away from (file, rank) is free to move (what stands on the square is not read).
bool CanWhiteKnightMoveToField(const TChessboard& board, int file, int rank);
// A white pawn with a black figure straight ahead and none on its two capture squares.
bool IsBlockedWhitePawn(const TChessboard& board, int square);
