// The moves taken back per problem, to be replayed by "Redo move". Each problem of the open file keeps its
// own list for the whole run; the last entry is the next move to redo. GUI thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Chessboard.h"

struct TRedoMove {
    TMove Move{};
    // As Move2String writes it: a move still to replay shows no check or mate mark, only a made move does.
    std::string Text;
};
using TRedoMoveList = std::vector<TRedoMove>;
inline const std::string& GetMoveRecordText(const TRedoMove& record) { return record.Text; }

extern std::map<int32_t, TRedoMoveList> RedoMoveLists;

// Which problem -1 stands for; the window installs it (without one, -1 names no list).
using TCurrentRedoProblemQuery = int32_t (*)();
void SetCurrentRedoProblemQuery(TCurrentRedoProblemQuery query);
// The list of a problem (-1: the current one); created empty when missing.
TRedoMoveList& GetRedoMoveList(int32_t problemId);

// The move that led to the board with its text; the moving figure and the capture come from the parent, the
// check, mate and stalemate from the board.
TRedoMove GetLastMoveString(const TChessboard& board);

// The text of a moves-list cell: the move with its mark, "x" for a mate, "++" or "+" for a check, "=" for a
// stalemate. The mate and the stalemate show only at the last move of the line (bLast), and no mate while the
// board is the engine's (bSolving). A made move reads its marks from the board it led to; a move to replay
// shows only its move text: the check, mate and stalemate marks belong to the moves made.
std::string MadeMoveCellText(const TChessboard& board, bool bLast, bool bSolving);
std::string RedoMoveCellText(const TRedoMove& entry);

// A move made by hand that equals the next remembered move consumes it; any other move forgets the list.
void UpdateRedoMovesAfterMove(uint32_t move, int32_t problemId);

uint32_t MoveToU32(const TMove& move);
TMove U32ToMove(uint32_t value);
