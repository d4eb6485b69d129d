// The texts and colours of the progress panel that do not need a window: the memory and threads line, the
// names of the special heuristics in force with their colours, and the cells of the moves box.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Chessboard.h"

// "7*8+3": the threads of the first level still at work, "*" and the count of every further multithreading
// level, and "+" the scheduler's running workers when there are any. The count of a further level is the
// kept count when there are at least 2 threads per level and it is not 0 and below them, else the threads
// per level.
std::string FormatThreadsText(int threadsPerLevel, int finishedFirstLevel, int levels, int keptCount, int schedulerWorkers);

// "TR=12MB GR=1.2GB Thrds=7*8": the temporary register's memory (96 bytes an entry at a fill of 73 %), the
// global register's when it holds any, and the threads when `threads` is not empty.
std::string FormatMemoryAndThreadsText(u32 tempRegElements, u64 globalRegisterBytes, const std::string& threads);

// The name shown for a heuristic with its parameter text: "NAME(params)", with the edge heuristic's strict
// forms shown under the names a user knows them by.
std::string FormatHeuristicShownName(const std::string& name, const std::string& params);

// The entry of one heuristic bit in the panel's list for the board: its name with the board's parameter text,
// for the knight-capture heuristic also the ply stack's knight-capture value when it is not 0.
std::string HeuristicListEntry(u32 bit, const TChessboard& board);

// Colour (0x00BBGGRR) of a heuristic's name in the list, from the FindForcedMate settings of the pass: they
// count only while the shown heuristics include the FindForcedMate one.
u32 HeuristicNameColour(u32 bit, u32 shownHeur, bool bPreliminary, bool bCustom, u8 verifyHeuristics);

// The number shown before a move of a thread's line (before every second one, from the first): the move
// number of the line's own distance from the root, (plies from root + 1) / 2.
int ProgressLineMoveNumber(u16 pliesFromRoot);

// The cell text of a move of the moves box ("e2-e4 ", "a7-a8Q"); false for a move that is not well formed.
bool FormatMovesBoxMove(const TMove& move, std::string& text);
// Colour of the j-th drawn move of a plain ply: searched grey, the current stretch orange or green, the
// rest black.
u32 MovesBoxMoveColour(int j, int current, int limit, int count);
// Colour of a first move from the driver's records: decided dark red, in work green, next in turn black,
// the others grey.
u32 FirstMoveColour(i8 result, u8 busy, u8 counter, u8 smallestCounter);
struct TProgressMoveLine;
// The colour of every move of the line's moves box, in the order of its list: by the driver's first-move
// records when the line has them for every move shown (the smallest counter taken over the undecided
// moves), else the plain colours by the drawn index; kMovesBoxSkipped for a move that is not drawn.
inline constexpr u32 kMovesBoxSkipped = 0xFFFFFFFFu;
std::vector<u32> MovesBoxColours(const TProgressMoveLine& line);

class TGlobalRegister;
// Bytes held by the global register: its loaded sub-registers (under the register's lock), then the loads in
// progress (under the pending-load lock, taken after the first one is given back).
u64 GetLoadedAndPendingDataSize(TGlobalRegister& reg);
// The global register's memory (loaded and being loaded), read without waiting for its locks: while they are
// held the last figure read is given again.
u64 ReadGlobalRegisterMemory();
// Whether a table of the global register is being loaded now (false while its lock is held elsewhere).
bool AreGlobalRegisterLoadsPending();
