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
    std::string Text;  // as Move2String writes it
};
using TRedoMoveList = std::vector<TRedoMove>;
inline const std::string& GetMoveRecordText(const TRedoMove& record) { return record.Text; }

extern std::map<int32_t, TRedoMoveList> RedoMoveLists;

// Which problem -1 stands for; the window installs it (without one, -1 names no list).
using TCurrentRedoProblemQuery = int32_t (*)();
void SetCurrentRedoProblemQuery(TCurrentRedoProblemQuery query);
// The list of a problem (-1: the current one); created empty when missing.
TRedoMoveList& GetRedoMoveList(int32_t problemId);

// The move that led to the board with its text; the moving figure and the capture come from the parent.
TRedoMove GetLastMoveString(const TChessboard& board);

// A move made by hand that equals the next remembered move consumes it; any other move forgets the list.
void UpdateRedoMovesAfterMove(uint32_t move, int32_t problemId);

uint32_t MoveToU32(const TMove& move);
TMove U32ToMove(uint32_t value);
