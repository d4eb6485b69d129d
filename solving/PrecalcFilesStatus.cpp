/*
 * Walks the position-type names of one category and collects those for which no subregister can be
 * obtained. Each name is turned into a sample board, because the global register is asked by
 * material and not by name. Whatever the lookup returned is given back before the walk moves on,
 * so the types are checked one after another. The collected names are then joined into the message
 * text.
 */
#include "solving/PrecalcFilesStatus.h"

#include <cstring>

#include "core/Chessboard.h"
#include "registers/global/GlobalRegister.h"
#include "registers/global/GlobalRegisterLookups.h"
#include "registers/global/GlobalSubregister.h"
#include "registers/global/PositionType.h"

namespace {

bool IsBlackManOtherThanPawn(char c) { return c == 'q' || c == 'r' || c == 'b' || c == 'n'; }

// The type's men on a2 to e2 beside the kings on f8 (White) and h8 (Black).
TChessboard SamplePosition(const std::string& name)
{
    TChessboard board;
    board.InitEmpty(false);
    board.Fields[61] = FC_WHITE | FT_KING;
    board.Fields[63] = FC_BLACK | FT_KING;
    // Index 8 is a2, so the five letters of a seven-man type end at index 12, e2.
    for (size_t i = 0; i < name.size(); ++i) board.Fields[8 + i] = PosTypeLetterFigure(name[i]);
    board.RecomputeFromSquares(true);
    return board;
}

} // namespace

// Works like an odometer: the rightmost letter that can still step does so, and the letters after
// it are set to the same new letter, so each set of men comes up once. Without pawns "Qn" becomes
// "RR": n has no successor and carries, Q steps to R, and R fills the rest. When the walk ends,
// the name is left unchanged.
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
        // The first letter must stay a white man, so with pawns a walk of two letters ends at
        // "Pp".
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
    // Covers a lone white knight or bishop against two black men whose first is no pawn: "Nqp"
    // matches, "Npp" does not.
    return name.size() == 3 && (name[0] == 'N' || name[0] == 'B') && IsBlackManOtherThanPawn(name[1]);
}

std::vector<std::string> ListMissingPrecalcTypes(int men, bool bWithPawns)
{
    std::vector<std::string> missing;
    // The kings are not part of the name, so 3 men give one letter.
    const int length = men - 2;
    if (length < 1) return missing;
    std::string name(length, 'Q');
    do {
        // In a do-while loop, continue jumps to the condition, so the name still advances.
        if (bWithPawns && name.find_first_of("Pp") == std::string::npos) continue;
        const TChessboard sample = SamplePosition(name);
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(sample);
        if (!sub) {
            if (!IsPrecalcDataNotExpected(name)) missing.push_back(name);
            // Forgotten again, so that files put in place while the program runs count at the next look.
            UnloadSubregisterOfBoard(sample);
            continue;
        }
        // Given back first, so that this type no longer counts as used when the unused buffers are
        // freed.
        ReleaseGlobalSubregister(sub);
        // Only tables nobody uses go: a solve running beside the command keeps its own.
        if (TGlobalRegister* reg = GlobalRegisterInstance) ReleaseGlobalRegisterBuffers(*reg, true);
    } while (AdvancePositionTypeName(length, name, bWithPawns));
    return missing;
}

std::string FormatMissingPrecalcList(int men, bool bWithPawns, const std::vector<std::string>& names)
{
    std::string text = "List of missing precalculated data for positions with " + std::to_string(men) + " pieces " +
                       (bWithPawns ? "with pawns" : "without pawns") + ":\n";
    for (size_t i = 0; i < names.size(); ++i) text += (i ? "; " : "") + names[i];
    // Seven men with pawns is the last category, so only there is no question added.
    if (men < 7 || !bWithPawns) text += "\n\nShould program look for missing precalculated data for positions with more pieces?";
    return text;
}
