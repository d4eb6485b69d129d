/*
 * Converts the stipulation between mate and self-mate first, then derives the board's ply count
 * from the resulting Plies, and empties the registers only if a conversion took place.
 */
#include "app/program/ProblemTypeChange.h"

#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegister.h"
#include "temporaryregister/TemporaryRegister.h"

namespace {

// The entries of both registers were found for the old stipulation's plies.
void ForgetPlyCountedResults(TProblemContext& problem)
{
    if (problem.TemporaryRegister) problem.TemporaryRegister->Clear(0, false);
    if (GlobalRegisterInstance) ReleaseGlobalRegisterBuffers(*GlobalRegisterInstance, false);
}

void SetShownPlies(TChessboard* board, u16 plies)
{
    if (!board) return;
    board->RootPliesLeft = plies;
    board->PliesLeft = plies;
}

}  // namespace

bool ChangeProblemType(TProblemContext& problem, TChessboard* displayed, u8 type)
{
    bool bConverted = false;
    if (type == PT_MATE) {
        if (problem.Type == PT_SELFMATE) {
            // Halving rounds down: 6 or 7 plies both give 3.
            problem.SetStipulation((i16)(problem.Plies / 2));
            bConverted = true;
        }
        problem.Type = PT_MATE;
        // Must follow the conversion, since it reads the new Plies; the result is odd, 5 for both
        // 5 and 6.
        SetShownPlies(displayed, (u16)(((problem.Plies + 1) / 2) * 2 - 1));
    } else if (type == PT_SELFMATE) {
        if (problem.Type == PT_MATE) {
            // Rounds up: 5 or 6 plies give 3.
            problem.SetSelfmateStipulation((i16)((problem.Plies + 1) / 2));
            bConverted = true;
        }
        problem.Type = PT_SELFMATE;
        // Also odd, but rounded upwards: 6 and 7 both give 7.
        SetShownPlies(displayed, (u16)((problem.Plies & ~1u) + 1));
    } else {
        problem.Type = type;
    }
    if (bConverted) ForgetPlyCountedResults(problem);
    return bConverted;
}
