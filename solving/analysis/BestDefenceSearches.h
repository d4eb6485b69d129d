// The searches with which the best-defence analysis picks the Black move it presents in a position with
// Black to move: an answer from the precalculated data of the global register, a quick answer from the
// temporary register and short searches, the best-looking defence among losing moves, and the fallback that
// removes Black's fastest-losing moves until one remains.
//
// Moves are made on copies in the ply-stack slots below the board; nothing is unmade.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "solving/results/AnalysisRecords.h"

// Answers of FindBestDefenceInGlobalRegister besides a mate length in plies.
constexpr u16 GlobalRegisterDefence = 0x7FFF;       // a Black reply avoids mate
constexpr u16 GlobalRegisterUndetermined = 0xFFFF;  // the data does not decide

// Black to move. The longest mate length in plies over Black's legal replies, read from the precalculated
// data; GlobalRegisterDefence when a reply avoids mate (also when other replies are not covered);
// GlobalRegisterUndetermined when the data does not decide (more than 7 men, no legal move, a reply not
// covered). `moves` gets the chosen reply first; with allSolutions then every other reply that refutes
// the mate within the board's plies left.
u16 FindBestDefenceInGlobalRegister(TChessboard& board, std::vector<TMoveText>& moves, bool allSolutions);

// Verdicts of QuickBestDefenceFromRegister.
enum : u8 {
    QBD_DEFENCE_FOUND = 0,   // `moves` lists defences (Black moves after which White does not mate in time)
    QBD_ALL_MOVES_LOSE = 1,  // every move loses; `moves` lists the longest-resisting ones
    QBD_NO_ANSWER = 254,
};
// Black to move: a verdict from the problem's temporary register and the short mate searches. `moves` is
// emptied first; with checkDuplicates a defence already listed (same from, to and promotion) is not listed
// again. In all-solutions mode an answer that would need a deeper check is left open.
u8 QuickBestDefenceFromRegister(TChessboard& board, std::vector<TMoveText>& moves, bool checkDuplicates,
                                bool allSolutions);

// Black to move, every Black move known to lose. Among the moves that lose within `plyBudget` plies, the one
// after which White has the fewest mating moves (a move followed by a line of unique White moves counts as
// none); the empty move when none is found. `threat` (or null) is White's threat move: candidates whose only
// mating answer is the threat go after the others. `candidates` (or null) gets the equally good moves.
// Throws std::runtime_error("Thread stopped") on a stop request; other exceptions of the engine pass.
TMove SelectBestLookingDefence(TChessboard& board, u16 plyBudget, const TMove* threat,
                               std::vector<TDefenceCandidate>* candidates);

// The warning shown when the register gave no answer in a long position; the window shows it in a box.
using TDefenceWarning = std::function<void(const std::wstring& text)>;
// Black to move: removes Black's moves that lose fastest (mate in one, two, ... within the plies left, then
// from the temporary register) until one is left; a move after which White can no longer mate is chosen at
// once. The empty move when Black has no legal move. `warn` (may be empty) gets the warning that the
// register knew nothing in a position with more than 14 plies left.
TMove ChooseDefenceByElimination(TChessboard& board, const TDefenceWarning& warn);
