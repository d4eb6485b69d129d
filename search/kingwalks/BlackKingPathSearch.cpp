// The black king's walk to a target field.
#include "search/kingwalks/BlackKingPathSearch.h"

#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/boardtests/FieldGeometry.h"

namespace {

// A board without a problem is never stopped, and one without a ply stack asks as SS_ALL_THREADS
// because it has no context number of its own.
bool IsStopped(const TChessboard& board)
{
    if (!board.Problem) return false;
    const TSolveState& state = board.Problem->SolveState;
    if (state.GetState() < SS_STOP) return false;
    const u16 context = board.PlyStack ? (u16)board.PlyStack->SearchState.Data.ContextNumber : (u16)SS_ALL_THREADS;
    return state.Addresses(context);
}

// White attacks the field with the black king lifted off its own field (remembered).
bool IsAttacked(const TChessboard& board, int square, i8* attacked)
{
    // A line piece also attacks beyond the field the king is leaving; with the king still standing
    // there, the fields behind it would look shielded. The answer replaces the -1, so the board is
    // copied once per field.
    if (attacked[square] < 0) {
        TChessboard lifted = board;
        if (lifted.BlackKingFile >= 0) lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
        attacked[square] = lifted.IsFieldAttackedByWhiteByScan(SquareFile(square), SquareRank(square)) ? 1 : 0;
    }
    return attacked[square] == 1;
}

// Stable order by king distance to the target, then by file plus rank distance.
void SortFieldListByDistance(TFieldList<23>& list, int target)
{
    // The king distance weighs 32 because file plus rank distance is at most 14 and so only breaks
    // ties: offsets 3 and 1 give 3 * 32 + 4 = 100, offsets 2 and 2 give 68 and go first.
    auto key = [&](u8 sq) {
        const int df = AbsInt(SquareFile(sq) - SquareFile(target)), dr = AbsInt(SquareRank(sq) - SquareRank(target));
        return (df > dr ? df : dr) * 32 + df + dr;
    };
    for (int i = 1; i < list.Count; ++i) {
        const u8 v = list.Fields[i];
        int j = i - 1;
        // The strict comparison leaves fields with equal keys in the order they were added.
        while (j >= 0 && key(list.Fields[j]) > key(v)) {
            list.Fields[j + 1] = list.Fields[j];
            --j;
        }
        list.Fields[j + 1] = v;
    }
}

} // namespace

i8 FindBlackKingPathStep(const TChessboard& board, u8 n, u8* path, u8 current, u8 target, i8* attacked, i8* length)
{
    // The limit also bounds the writes: at n = 62 the last entry touched is path[63].
    if (IsStopped(board) || n >= 63) return -1;
    TFieldList<23> candidates;
    const int cf = SquareFile(current), cr = SquareRank(current);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int qf = cf + df, qr = cr + dr;
            if ((unsigned)qf >= 8 || (unsigned)qr >= 8) continue;
            const int q = MakeSquare(qf, qr);
            // A field holding a White unit stays open when White does not cover it, so the walk
            // may capture.
            if (IsBlackFigure(board.Fields[q]) || IsAttacked(board, q, attacked)) continue;
            bool refused = false;
            for (int i = 0; i < n && !refused; ++i) refused = path[i] == q;
            // A field next to an earlier field of the path, or two steps from one with a free common
            // neighbour, is reached sooner another way.
            for (int i = 0; i + 2 <= n && !refused; ++i) {
                const int p = path[i];
                const int d = KingDistance(SquareFile(p), SquareRank(p), qf, qr);
                if (d < 2) refused = true;
                else if (d == 2 && i != n - 2) {
                    // The field just before the current one is exempt, as the path itself needs
                    // two steps from there. From an earlier path[i] it needs n - i, at least 3, so
                    // a free common neighbour proves a shortcut.
                    TFieldList<23> common;
                    CollectCommonNeighbourFields((i8)p, (i8)q, common);
                    for (int k = 0; k < common.Count && !refused; ++k) {
                        const int c = common.Fields[k];
                        if (!IsBlackFigure(board.Fields[c]) && !IsAttacked(board, c, attacked)) refused = true;
                    }
                }
            }
            if (!refused) candidates.AddUnique((u8)q);
        }
    SortFieldListByDistance(candidates, target);
    if (candidates.Count == 0) return -1;
    for (int k = 0; k < candidates.Count; ++k) {
        const u8 c = candidates.Fields[k];
        path[n] = c;
        if (KingDistance(SquareFile(c), SquareRank(c), SquareFile(target), SquareRank(target)) <= 1) {
            // The target is noted behind the last step but not counted.
            path[n + 1] = target;
            return 1;
        }
        if (length[c] >= 1) return (i8)(length[c] + 1);
        if (length[c] == 0) continue;
        // The first walk that arrives ends the search, so the sorted order decides which one is
        // found. Each level adds one on the way back: 1 beside the target, then 2, then 3.
        const i8 r = FindBlackKingPathStep(board, (u8)(n + 1), path, c, target, attacked, length);
        if (r >= 0) {
            length[c] = r;
            return (i8)(r + 1);
        }
        length[c] = 0;
    }
    return -1;
}

u8 FindBlackKingPathToField(const TChessboard& board, u8 start, u8 target, u8* out)
{
    u8 path[66];
    i8 attacked[64], length[64];
    std::memset(attacked, -1, sizeof attacked);
    std::memset(length, -1, sizeof length);
    path[0] = start;
    const i8 r = FindBlackKingPathStep(board, 1, path, start, target, attacked, length);
    if (r < 0) return 255;
    // With r = 3 this copies path[0] to path[3], the start and three steps, without the target
    // noted behind them.
    if (out) std::memcpy(out, path, (size_t)r + 1);
    return (u8)r;
}
