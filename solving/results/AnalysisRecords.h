// Records that the best-defence and continuation analyses, their searches and the threat search share:
// a move with its text, a candidate defence, and White's shortest mates by their length.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "core/MoveText.h"

// A move with its text as Move2String writes it ("Qd1-h5", "Rf1:f7", "e7-e8Q").
struct TMoveText {
    TMove Move{};
    std::string Text;
};

// A Black defence among the candidates of the best-looking defence.
struct TDefenceCandidate {
    TMove Move{};
    std::string Text;
    // 1 when White's only mating answer to this move is the threat move.
    u8 AnsweredByThreat = 0;
};

// White's first moves by the length of their mate in plies (1, 3, 5, 7), counted from the position with
// White to move; each list in generation order. One search fills at most one length (the shortest found).
using TShortestMateMap = std::map<u16, std::vector<TMoveText>>;

// The empty move: from, to and promotion 0. The searches that look for a move return it when they find none.
inline bool IsEmptyMove(const TMove& move) { return move.From == 0 && move.To == 0 && move.Promotion == 0; }

// The text of `move` played from `before`: the moving figure stands on the from square there, and the move
// is a capture when its target square is occupied there or a pawn leaves its file (en passant).
inline std::string MoveTextInPosition(const TChessboard& before, const TMove& move)
{
    const u8 figure = before.Fields[move.From & 63];
    const bool bCapture = before.Fields[move.To & 63] != 0 ||
                          (FigureType(figure) == FT_PAWN && SquareFile(move.From & 63) != SquareFile(move.To & 63));
    char text[16] = {};
    TMove plain = move;
    plain.SortKey = 0;
    Move2String(plain, text, figure, bCapture);
    return text;
}

// The move that led to `board` with its text, read from its parent (from the board itself without one).
inline TMoveText LastMoveText(const TChessboard& board)
{
    TMoveText result;
    result.Move = board.LastMove;
    result.Move.SortKey = 0;
    result.Text = board.Parent ? MoveTextInPosition(*board.Parent, result.Move) : [&] {
        char text[16] = {};
        Move2String(result.Move, text, board.Fields[result.Move.To & 63], false);
        return std::string(text);
    }();
    return result;
}
