// The check of precalculated data against the engine's own moves: a position's value recomputed from the
// stored values of its successors, the run over a type's indexes that compares it with the stored entry,
// and the fixing of differences, which writes only values that the engine's search confirms.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/Types.h"

struct TChessboard;
struct TMove;
class TGlobalSubregister;

// The make-move operations of the verification (on a copy whose Parent is the board it is made from):
// only legal moves are made, and lines in which White has no mating material left are cut.
bool MakeWhiteMoveForVerification(TChessboard& board, TMove& move);
// 1 made, 0 illegal, -1 made but White can no longer mate.
i8 MakeBlackMoveForVerification(TChessboard& board, TMove& move);

// The mate value (plies, 2N-1 for a mate in N; 0 none) that the successors of the board (White to move,
// with a ply stack and at least 13 plies left) imply. Throws the register error, a std::string holding the
// message shown, when a successor's type has no data and its material does not decide it.
u16 VerifyPrecalculatedPosition(TChessboard& board, TGlobalSubregister* subregister);
// The same over White's en-passant captures alone; 0 when there is none or none mates.
u16 EvaluateWhiteEnPassantCaptures(TChessboard& board, TGlobalSubregister* subregister);

// Decides a position whose type has no data from its material and short mate tests: 0 White cannot mate,
// positive White mates, -1 undecided. Installed by the solving tools (the material, mate in one and mate in
// two); while unset only the material and the mate in one decide.
using TDecideMateWithoutRegister = i8 (*)(TChessboard& board);
extern std::atomic<TDecideMateWithoutRegister> DecideMateWithoutRegisterHook;
i8 DecideMateWithoutRegister(TChessboard& board);
// The part of the decision that needs no search: 0 when White has no mating material, 1 for a mate in one,
// else -1.
i8 DecideMateByMaterialAndMateInOne(TChessboard& board);

// Whether the engine's own search confirms the value for the position (White to move): a mate in exactly
// `moves` moves, or for 0 no mate within `storedMoves`. Installed by a layer that can run the search; while
// unset nothing is confirmed, so a fix never writes.
using TConfirmPrecalcValue = bool (*)(const TChessboard& board, i16 moves, i16 storedMoves);
extern std::atomic<TConfirmPrecalcValue> ConfirmPrecalcValueHook;

struct TPrecalcFault {
    u64 Index = 0;
    i16 Stored = 0;    // moves
    i16 Computed = 0;  // moves
    bool Fixed = false;
    std::string Fen;
};

struct TPrecalcVerificationReport {
    u64 Checked = 0;
    u64 Skipped = 0;  // indexes of no position
    std::vector<TPrecalcFault> Faults;
    u64 FixesRefused = 0;  // differences the search did not confirm, or entries that cannot be written
    bool Stopped = false;
    std::string Error;  // the reason the run ended early, empty when it ran through
};

struct TPrecalcVerificationOptions {
    u64 First = 1;
    u64 End = ~0ull;  // past the last index to check; clamped to the type's index count
    u64 Step = 1;
    bool bFix = false;
    const std::atomic<bool>* Stop = nullptr;
    // Called now and then with the indexes done so far and the total.
    std::function<void(u64 done, u64 total)> Progress;
};

// Checks the indexes of the sub-register's type; the sub-register serves the positions of its own type. An
// error (the register error included) ends the run with its text in the report's Error.
TPrecalcVerificationReport VerifyPrecalculatedData(TGlobalSubregister& subregister, const TPrecalcVerificationOptions& options);
