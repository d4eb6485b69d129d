// The choice of the special heuristics for a position about to be solved: which SH_ bits the passes use,
// with which parameters (in the ply stack, packed into HeurParams), and the node flags of the root.
#pragma once
#include <map>
#include <utility>
#include <vector>

#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "search/seasnake/SeaSnakeAnalysis.h"
#include "search/trialsearches/TrialSearches.h"

// The trial searches of one choice by their (Heur, HeurParams): no setting is searched twice. The same
// cache type as the trial searches themselves take, so every step hands the one cache on.
using TrialSearchCache = TTrialSearchCache;

// Root moves by a signed key (an adjusted answer count), in ascending key order.
using QuietMoveMap = std::map<i32, std::vector<TMove>>;

// The facts of the position that the steps of one choice share. The first steps compute them; later steps
// read them (and a few lower Q, QR and OFF). The piece counters themselves are read from the board.
struct TChoiceFacts {
    i8 Q = 0;       // white queens, one fewer when the white queen is endangered
    i8 QR = 0;      // white queens and rooks, likewise
    i8 OFF = 0;     // white queens, rooks, bishops and knights, likewise
    i8 OFFNOW = 0;  // the same from the counters, never lowered
    u8 PROMO = 0;   // White can promote a pawn safely
    u8 FIG = 0, PAWNS = 0, WFIG = 0, WPAWNS = 0;  // units other than pawns (kings included), pawns; White's
    u8 BFIG = 0, BMEN = 0, MEN = 0;              // Black's units other than pawns, all Black's units, all units
    u8 BKFREE = 0;  // free fields of the black king, the king lifted
    u8 MOB = 0;     // mobile black figures at the root
    u16 WMAT = 0, BMAT = 0;  // 9 per queen, 5 per rook, 3 per minor, 1 per pawn
    u8 ED = 0;               // the black king's distance from the nearest edge line
    bool Corner = false;     // the black king stands in a corner
    u8 KDist = 0;            // the distance between the kings
    bool MU = false;         // exactly one black unit avoids the mate in one
    TFieldList<23> MobileUnits;  // the black units that avoid the mate in one, as step 5 listed them (empty before it)
    bool KP = false;
    bool SMALL = false, LW = false;
};

// The state the steps of one choice share; released when the choice returns.
struct TSpecialHeuristicsChoice {
    TrialSearchCache TrialCache;
    // Cached results of particular edge trials, 255 not yet known.
    u8 S0 = 255, S1 = 255, N0 = 255, X = 255;
    bool GlobalRegisterCovered = false;  // node flag 0x800 of the board at entry
    u16 Ret = 0;                         // the node-flag word being built
    u16 RetSaved = 0;
    QuietMoveMap* QuietMoves = nullptr;  // the caller's quiet root moves; null: none
    TChoiceFacts Facts;
    // A step ended the choice early: ExitResult is the node-flag word, without the global-register bit.
    bool Exit = false;
    u16 ExitResult = 0;
    // Step 28 sends the choice back to step 23 once.
    bool BackToEdgeLoop = false;
    bool BackToEdgeLoopTaken = false;

    // Locals of the preliminaries and of the FindForcedMate setting.
    // The white figures' relocations that the sea-snake analysis leaves (released with the choice).
    std::vector<TSeaSnakeRelocationEntry> SeaSnakeRelocations;

    // Locals of the material-keeping heuristics and of the first edge stage.
    // OPEN: 1 while the edge is left open, cleared when the strict edge rule is chosen (step 21 starts it at
    // 1; the second edge stage stores its own flag here too, which the next round of step 23 reads).
    u8 OPEN = 1;
    u8 C578 = 0;           // step 22: the black king is open on one side only; the second edge stage reads it
    u8 N620 = 0;           // step 23: the black king's area is crowded; steps 24 on and the second stage read it
    u8 EdgeLoopRound = 0;  // rounds of step 23: 1 on the first, 2 on the second
    u8 K = 0;              // step 25 kept every figure for a pawn before promotion; later steps read it

    // Locals of the second edge stage.


    // Locals of the blocked figures, the sea-snake probe and the final adjustments.
    u8 SeaSnakeAhead = 0;  // a sea-snake pattern arises one or two moves ahead (probe of step 40)

};

// Chooses the special heuristics of the root board (Heur, HeurParams, the ply stack's parameters) and
// returns the node flags for the caller to store in the board's NodeFlags. moveCount is not used; the
// choice reads the quiet root moves and erases their entry with the key -1.
u16 ChooseSpecialHeuristics(TChessboard& board, u32 moveCount, QuietMoveMap& quietMoves);

// The further heuristics of the choice, by material and pattern rules: adds SH_ bits and their parameters
// (and may take some back), stores HeurParams, and returns node-flag bits for the caller to merge into the
// board's NodeFlags. small: the position has fewer than eight men (node flag 0x2 is then set on the board at
// once); globalRegisterCovered: the node may use the global register (bit 0x800 of the result). The trial
// searches go through the cache.
u16 ChooseFurtherSpecialHeuristics(TChessboard& board, u8 small, bool globalRegisterCovered, TrialSearchCache& cache);

// The resets before the first step of the choice: the ply stack's root is the board, its per-ply
// arrays are cleared and the heuristics' parameters take their start values.
void ResetSpecialHeuristicsChoiceState(TChessboard& board);

// The steps of the choice after its resets; what they decide is left in the board and its ply stack.
// Returns the node-flag word without the global-register bit (choice.Exit set: an early exit, which gets
// no global-register bit either).
u16 RunSpecialHeuristicsChoiceSteps(TChessboard& board, TSpecialHeuristicsChoice& choice);

// Tests and benchmarks may force a set of heuristics for the passes before the last (the problem's
// ForcedHeuristics): it replaces what the choice decided, together with the problem's required
// heuristics. The last pass runs without any (the relaxation ends with Heur 0). False: nothing forced.
bool ApplyForcedSpecialHeuristics(TChessboard& board);
