#include "solving/tools/PrecalcFilesStatus.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "globalregister/CustomPositionType.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PositionType.h"
#include "problems/ProblemContext.h"
#include "solving/state/SolvingRegistry.h"
#include "solving/state/SolvingWindowHooks.h"
#include "solving/tools/PrecalcCheckCommand.h"

namespace {

bool IsBlackManOtherThanPawn(char c) { return c == 'q' || c == 'r' || c == 'b' || c == 'n'; }

// The type's men on a2 to e2 beside the kings on f8 (White) and h8 (Black), on a copy of `base` (its plies,
// problem and ply stack kept) or on an empty board.
TChessboard SamplePosition(const std::string& name, const TChessboard* base = nullptr)
{
    TChessboard board;
    if (base) {
        board = *base;
        std::fill(std::begin(board.Fields), std::end(board.Fields), (u8)0);
    } else {
        board.InitEmpty(false);
    }
    board.Fields[61] = FC_WHITE | FT_KING;
    board.Fields[63] = FC_BLACK | FT_KING;
    for (size_t i = 0; i < name.size(); ++i) board.Fields[8 + i] = PosTypeLetterFigure(name[i]);
    board.RecomputeFromSquares(true);
    return board;
}

} // namespace

bool AdvancePositionTypeName(int length, std::string& name, bool bWithPawns)
{
    for (int place = length - 1; place >= 0; --place) {
        const bool first = place == 0;
        char next = 0;
        switch (name[place]) {
        case 'Q': next = 'R'; break;
        case 'R': next = 'B'; break;
        case 'B': next = 'N'; break;
        case 'N':
            if (first && !bWithPawns) return false;
            next = bWithPawns ? 'P' : 'q';
            break;
        case 'P': next = 'q'; break;
        case 'q': next = 'r'; break;
        case 'r': next = 'b'; break;
        case 'b': next = 'n'; break;
        case 'n': next = bWithPawns ? 'p' : 0; break;
        default: break;  // 'p' (or anything else) carries
        }
        if (first && std::strchr("Pqrbnp", name[place])) return false;
        if (!next) continue;
        for (int i = place; i < length; ++i) name[i] = next;
        return true;
    }
    return false;
}

bool IsPrecalcDataNotExpected(const std::string& name)
{
    static const char* const expected[] = {"B", "N", "NN", "Nq", "Nr", "Nb", "Nn", "Bq", "Br", "Bb", "Bn", "Bp", "NNq", "NNr", "Bqp", "Brp"};
    for (const char* n : expected)
        if (name == n) return true;
    return name.size() == 3 && (name[0] == 'N' || name[0] == 'B') && IsBlackManOtherThanPawn(name[1]);
}

std::vector<std::string> ListMissingPrecalcTypes(int men, bool bWithPawns, const TPresentTypeVisitor& present)
{
    std::vector<std::string> missing;
    const int length = men - 2;
    if (length < 1) return missing;
    std::string name(length, 'Q');
    do {
        if (bWithPawns && name.find_first_of("Pp") == std::string::npos) continue;
        const TChessboard sample = SamplePosition(name);
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(sample);
        if (!sub) {
            // The register's record of the type as unavailable stays: the register status lists it, and later
            // look-ups do not try the files again.
            if (!IsPrecalcDataNotExpected(name)) missing.push_back(name);
            continue;
        }
        // Only the type just probed goes; the types loaded before the command (by earlier solves) stay. The
        // unload waits for references that other threads hold: their look-ups give them back shortly.
        ReleaseGlobalSubregister(sub);
        if (TGlobalRegister* reg = GlobalRegisterInstance) UnloadSubregister(*reg, sub, false);
        if (present && !present(name)) break;
    } while (AdvancePositionTypeName(length, name, bWithPawns));
    return missing;
}

std::string FormatMissingPrecalcList(int men, bool bWithPawns, const std::vector<std::string>& names)
{
    std::string text = "List of missing precalculated data for positions with " + std::to_string(men) + " pieces " +
                       (bWithPawns ? "with pawns" : "without pawns") + ":\n";
    for (size_t i = 0; i < names.size(); ++i) text += (i ? "; " : "") + names[i];
    if (men < 7 || !bWithPawns) text += "\n\nShould program look for missing precalculated data for positions with more pieces?";
    return text;
}

std::string GetPositionTypeName(const TChessboard& board)
{
    static const char letters[] = "QRBNPqrbnp";
    const u8 counts[] = {board.WhiteQueens, board.WhiteRooks, board.WhiteBishops, board.WhiteKnights, board.WhitePawns,
                         board.BlackQueens, board.BlackRooks, board.BlackBishops, board.BlackKnights, board.BlackPawns};
    std::string name;
    for (int i = 0; i < 10; ++i) name.append(counts[i], letters[i]);
    return name;
}

std::string GetPrecalcStatusResumeTypeName(const TChessboard& board)
{
    TFieldList<64> fixed, undefended;
    GetPositionTypeKey(board, fixed, undefended);
    if (fixed.Count == 0) return GetPositionTypeName(board);
    // A custom type's name never equals a name of the walk (custom types have more men than the walk's seven), so
    // a resume from such a board checks nothing; it is still the name its data are known by.
    std::string name;
    BuildCustomTypeName(name, board, fixed);
    return name;
}

std::string FormatPrecalcCheckLogLine(const std::string& name, const TPrecalcTypeCheck& check)
{
    std::string line = "Verification of precalculated data for position type " + name;
    line += check.Failures == 0 ? std::string(" complete - all OK")
                                : " complete: " + std::to_string(check.Failures) + " failure(s) detected";
    if (check.bStopped) line += " but stopped by user.";
    return line;
}

bool RunPrecalcFilesStatus(bool bVerify, const std::optional<std::string>& resumeType, const TPrecalcStatusCallbacks& callbacks)
{
    bool bStarted = bVerify && !resumeType;
    bool bEnded = false;
    for (int men = 3; men <= 7; ++men)
        for (const bool bWithPawns : {false, true}) {
            const auto present = [&](const std::string& name) {
                if (!bStarted && bVerify && name == *resumeType) bStarted = true;
                if (!bStarted) return true;
                const TPrecalcTypeCheck check = callbacks.CheckType(name);
                // A check that never reached its loop counted nothing: its zero faults would be logged as "all OK",
                // a failure reported as success. Its line names the failure instead, and the command goes on with
                // the next type, as after any check that ends without a stop.
                if (check.Error.empty()) callbacks.Log(FormatPrecalcCheckLogLine(name, check));
                else callbacks.Log("Verification of position type " + name + " failed: " + check.Error);
                bEnded = check.bStopped;
                if (bEnded) return false;
                // Only tables nobody uses go. Releasing every table would wait, on the window's thread, until a
                // solve running beside the command gave its tables back: a window that stops answering for as
                // long as that solve runs, and a solve that loses its data under it.
                if (TGlobalRegister* reg = GlobalRegisterInstance) ReleaseGlobalRegisterBuffers(*reg, true);
                return true;
            };
            const std::vector<std::string> missing = ListMissingPrecalcTypes(men, bWithPawns, present);
            if (bEnded) return false;
            if (missing.empty()) continue;
            const bool bLast = men == 7 && bWithPawns;
            if (!callbacks.ShowMissing(men, bWithPawns, missing, bLast) && !bLast) return false;
        }
    return true;
}

TPrecalcTypeCheck VerifyPrecalcTypeForStatus(const std::string& name, const TPrecalcLogLine& log)
{
    TPrecalcTypeCheck check;
    const TSolvingWindowHooks& window = GetSolvingWindowHooks();
    TProblemContext* problem = window.GetCurrentProblem ? window.GetCurrentProblem() : nullptr;
    const auto displayedBoard = GetPrecalcToolWindowHooks().GetDisplayedBoard;
    TChessboard* displayed = displayedBoard ? displayedBoard() : nullptr;
    PrecalcCheckUnattended = true;
    if (!problem || !displayed) {
        check.Error = "no problem is shown";
        return check;
    }
    *displayed = SamplePosition(name, displayed);
    const std::string type = GetPositionTypeName(*displayed);
    log("Starting verification of precalculated data for position type " + type);
    const int32_t id = problem->Id;
    MarkProblemSolving(true, id);
    problem->SolveState.BeginSolve();
    CountGlobalRegisterUse(type, true);
    // Cleared here too, so that a check whose thread could not start is not taken for the last one.
    PrecalcCheckLoopStarted = false;
    const u32 refused = VerifyPrecalculatedData(nullptr);
    const bool bRan = refused == 0 && PrecalcCheckLoopStarted;
    check.Failures = (size_t)PrecalcCheckLastFaultCount.load();
    CountGlobalRegisterUse(type, false);
    MarkProblemSolving(false, id);
    // Without its loop the check counted nothing: its zero faults must not read as "all OK" (the caller logs
    // the failure). No stop is raised for it: only a user's stop ends the command.
    if (!bRan) check.Error = "the check did not run";
    check.bStopped = problem->SolveState.IsStopped();
    return check;
}
