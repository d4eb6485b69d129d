/*
 * Chooses the button's picture by the first rule that matches: running work, no problem, Black's
 * turn, the start position, then other positions. The order matters, because later rules
 * dereference the problem. Stored answers count in play mode only.
 */
#include "app/program/StartButtonChoice.h"

#include "app/program/SolutionTexts.h"
#include "temporaryregister/ChessboardRegister.h"

TStartButtonPicture ChooseStartButtonPicture(const TChessboard& board, const TProblemContext* current,
                                             const TStartButtonInputs& inputs)
{
    using P = TStartButtonPicture;
    if (inputs.bBusy) return inputs.bPaused ? P::Paused : P::Stop;
    if (!current) return P::Start;
    const TProblemContext& problem = *current;
    const TChessboardRegister<bool>* solved = problem.SolvedProblemRegister;
    const bool bPlayMode = !inputs.bSettingMode;
    if (bPlayMode && !board.IsWhiteToMove() && problem.Type != PT_GAME) {
        if (board.PliesLeft == 0) return P::StartGreyed;
        u32 value = 0;
        // 254 means no defence found, and a missing register gives the same value.
        const u8 defence = solved ? solved->FindDefence(board.PliesLeft, board, &value) : 254;
        return defence == 254 ? P::StartUnknownDefence : P::StartKnownDefence;
    }
    // This compares addresses, so a copy with identical squares goes on to the look-up below.
    if (&board == problem.StartBoard) {
        if (bPlayMode && solved && HasHeaderMate(*solved, board.PliesLeft)) return P::StartMateKnown;
        if (bPlayMode && solved && HasHeaderNoMate(*solved, board.PliesLeft)) return P::StartAnswerKnown;
        return P::Start;
    }
    if (bPlayMode && problem.Type == PT_MATE && solved) {
        const u8 answer = solved->Find(board.PliesLeft, board);
        if (answer == 0 || answer == 1) return P::StartAnswerKnown;
    }
    return P::Start;
}
