#include "search/shortsearches/HeuristicParams.h"

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"

namespace {

bool IsCountedBlackUnit(u8 code, bool countPawns)
{
    if (!IsBlackFigure(code)) return false;
    return FigureType(code) != FT_PAWN || countPawns;
}

// Appends a field of `width` bits: the value is added unmasked, so a value too wide carries into the
// fields before it and a negative one borrows from them.
void Append(u32& code, int width, i32 value) { code = (u32)((code << width) + (u32)value); }

u32 Bit(bool value) { return value ? 1u : 0u; }

// The SH_DONTLETFIGUREUNBLOCK part: the mask of the listed figures (with the marker of a list set at
// the root above it), plus the relaxation bit, and for a list set below the root the squares of the
// figures that moved since the root.
u32 UnblockListPart(const TChessboard& board, const TSearchStateData& d)
{
    const TChessboard& reference = UnblockListReferenceBoard(board);
    const bool countPawns = d.bUnblockListHasPawns != 0;
    const bool setAtRoot = d.bUnblockListSetAtRoot != 0;
    u8 n = (u8)(reference.BlackQueens + reference.BlackRooks + reference.BlackBishops + reference.BlackKnights);
    if (countPawns) n = (u8)(n + reference.BlackPawns);
    u32 mask = (u32)(setAtRoot ? 1u : 0u) << ((n + 1) & 31);
    u64 fields = 0;
    unsigned fieldBits = 0;
    const int count = d.UnblockCount < 8 ? d.UnblockCount : 8;
    for (int i = 0; i < count; ++i) {
        const u8 square = setAtRoot ? d.UnblockCurrentFields[i] : d.UnblockRootFields[i];
        mask |= 1u << (UnblockListFigureIndex(reference, square, countPawns) & 31);
        if (!setAtRoot && d.UnblockCurrentFields[i] != d.UnblockRootFields[i]) {
            fields = (fields << 6) + (u64)(i64)(i8)d.UnblockCurrentFields[i];
            fieldBits += 6;
        }
    }
    u32 part = mask + Bit(d.bUnblockListPerBoard != 0);
    if (!setAtRoot) {
        if (fieldBits == 0) part = part * 2 + 1;
        else part = (part << ((fieldBits + 1) & 31)) + (u32)fields;
    }
    return part;
}

} // namespace

const TChessboard& UnblockListReferenceBoard(const TChessboard& board)
{
    if (board.Problem && board.Problem->ContinuationAnalysisActive) return *board.GetChainRootBoard();
    const TChessboard* root = board.PlyStack ? board.PlyStack->SearchState.Data.RootBoard : nullptr;
    return root ? *root : board;
}

u8 UnblockListFigureIndex(const TChessboard& reference, u8 square, bool countPawns)
{
    u8 before = 0, total = 0;
    for (int s = 0; s < 64; ++s) {
        if (!IsCountedBlackUnit(reference.Fields[s], countPawns)) continue;
        if (s < square) ++before;
        ++total;
    }
    return square < 64 && IsCountedBlackUnit(reference.Fields[square], countPawns) ? before : total;
}

u32 ComputeHeurParams(const TChessboard& board)
{
    const u32 heur = board.Heur;
    if (heur == 0) return 0;
    // Without a ply stack there are no parameters: every field counts as clear.
    static const TSearchStateData kCleared{};
    const TSearchStateData& d = board.PlyStack ? board.PlyStack->SearchState.Data : kCleared;
    const u16 flags = board.PositionFlags;

    u32 code = (heur & SH_DONTLETFIGUREUNBLOCK) ? UnblockListPart(board, d) : 0;
    Append(code, 1, Bit(d.bDLFUDynamic != 0));
    if (heur & SH_KEYWHITEFIGURE) Append(code, 6, (i8)d.KeyWhiteFigureField);

    if (heur & SH_KEEPKINGONTHEEDGE) {
        Append(code, 1, Bit(d.KeepKingOnTheEdgeStrict != 0 && !(flags & 0x8000)));
        Append(code, 1, Bit(d.bKeepKingAllowExceptions != 0));
        Append(code, 1, Bit((flags & 0x100) != 0));
        Append(code, 1, Bit(d.bInclCorner != 0));
    }
    if (heur & SH_ONECOLORPLAYPOSSIBLE) Append(code, 2, board.OneColourMode());
    if (heur & SH_ZUGZWANGTRIANGLES) {
        Append(code, 6, (i8)d.ZugzwangTriangles.QueenHomeField);
        Append(code, 6, (i8)d.ZugzwangTriangles.RookField);
    }
    if (heur & SH_KEEPKINGWITHINEXTEDGE)
        Append(code, 4, (i32)(8 * Bit(d.DynRelaxCaptures != 0) + 4 * Bit(d.bInclCorner != 0) + 2 * Bit(d.bExtEdgeStrict != 0) +
                              Bit((flags & 0x100) != 0)));
    if (heur & SH_SAVEQUEENROOK) Append(code, 2, (i32)(2 * Bit(d.bSaveQueenRookOption != 0) + Bit((flags & 0x20) != 0)));
    if (heur & SH_DONTLOSEANYFIGURES) Append(code, 2, d.DontLoseFiguresPawnMode);
    if (heur & SH_ASSERTBLACKKINGSURROUNDED) Append(code, 1, Bit(d.SurroundedKingStrict != 0));
    if (heur & SH_CAPTUREKNIGHT) Append(code, 1, Bit(d.bGlobRegMissed != 0));
    if (heur & SH_SKIPWORSTWHITEMOVES) Append(code, 1, 1);
    if (heur & SH_KEEPKINGNEARCORNER) {
        const i8 c = d.CornerDistance;
        Append(code, 3, (i8)(c >= 0 ? c + 1 : c + 2));
    }

    if (heur & SH_FINDFORCEDMATE) {
        // The threat level from 2 on, the heuristics group and the preliminary bit as 7 bits; levels 0 and
        // 1 borrow from the bits before them.
        const u32 w = (code * 8 + d.FFMThreatLevel) * 8;
        if (d.CustomThreatLevel) code = 2 * w - 18;
        else code = 2 * (w + (u32)(i32)(i8)d.VerifyHeuristics) - 28;
        code += Bit(d.PreliminaryPass != 0);
    }
    if (heur & SH_SINGLEQUEENMATE) Append(code, 2, d.LevelTargetIndex);
    return code;
}
