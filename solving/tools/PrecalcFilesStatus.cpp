#include "solving/tools/PrecalcFilesStatus.h"

#include <cstring>

#include "core/Chessboard.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionType.h"
#include "globalregister/PrecalcVerification.h"

namespace {

bool IsBlackManOtherThanPawn(char c) { return c == 'q' || c == 'r' || c == 'b' || c == 'n'; }

// The type's men on a2 to e2 beside the kings on f8 (White) and h8 (Black).
TChessboard SamplePosition(const std::string& name)
{
    TChessboard board;
    board.InitEmpty(false);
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
            if (!IsPrecalcDataNotExpected(name)) missing.push_back(name);
            // Forgotten again, so that files put in place while the program runs count at the next look.
            UnloadSubregisterOfBoard(sample);
            continue;
        }
        ReleaseGlobalSubregister(sub);
        // Only tables nobody uses go: a solve running beside the command keeps its own.
        if (TGlobalRegister* reg = GlobalRegisterInstance) ReleaseGlobalRegisterBuffers(*reg, true);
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

std::string FormatPrecalcCheckLogLine(const std::string& name, const TPrecalcTypeCheck& check)
{
    std::string line = "Verification of precalculated data for position type " + name;
    line += check.Failures == 0 ? std::string(" complete - all OK")
                                : " complete: " + std::to_string(check.Failures) + " failure(s) detected";
    if (check.bStopped) line += " but stopped by user.";
    return line;
}

bool RunPrecalcFilesStatus(bool bVerify, const std::string& resumeType, const TPrecalcStatusCallbacks& callbacks)
{
    bool bStarted = bVerify && resumeType.empty();
    bool bEnded = false;
    for (int men = 3; men <= 7; ++men)
        for (const bool bWithPawns : {false, true}) {
            const auto present = [&](const std::string& name) {
                if (!bStarted && bVerify && name == resumeType) bStarted = true;
                if (!bStarted) return true;
                callbacks.Log("Starting verification of precalculated data for position type " + name);
                const TPrecalcTypeCheck check = callbacks.CheckType(name);
                callbacks.Log(FormatPrecalcCheckLogLine(name, check));
                if (!check.Error.empty()) callbacks.Log("Verification of position type " + name + " failed: " + check.Error);
                bEnded = check.bStopped || !check.Error.empty();
                if (TGlobalRegister* reg = GlobalRegisterInstance) ReleaseGlobalRegisterBuffers(*reg, true);
                return !bEnded;
            };
            const std::vector<std::string> missing = ListMissingPrecalcTypes(men, bWithPawns, present);
            if (bEnded) return false;
            if (missing.empty()) continue;
            const bool bLast = men == 7 && bWithPawns;
            if (!callbacks.ShowMissing(men, bWithPawns, missing, bLast) && !bLast) return false;
        }
    return true;
}

TPrecalcTypeCheck CheckPrecalcTypeData(const std::string& name, const std::atomic<bool>* stop,
                                       const std::function<void(uint64_t done, uint64_t total)>& progress)
{
    TPrecalcTypeCheck check;
    const TChessboard sample = SamplePosition(name);
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(sample);
    if (!sub) {
        check.Error = "no data";
        return check;
    }
    TPrecalcVerificationOptions options;
    options.Stop = stop;
    options.Progress = progress;
    try {
        const TPrecalcVerificationReport report = VerifyPrecalculatedData(*sub, options);
        check.Failures = report.Faults.size();
        check.bStopped = report.Stopped;
        check.Error = report.Error;
    } catch (const std::exception& error) {
        check.Error = error.what();
    }
    ReleaseGlobalSubregister(sub);
    return check;
}
