#include "search/boardmeasures/WhiteMoveIndications.h"

#include "core/BoardQueries.h"

#include <cstdlib>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/boardmeasures/EngineSupport.h"

bool AreIndicationsUsable(const TChessboard& b, TIndications& out)
{
    // A nested probe searches its own question: the problem's indications do not order its moves.
    if (b.PlyStack && b.PlyStack->SearchState.Data.MateProbeNesting != 0) return false;
    return AreRootIndicationsUsable(b, out);
}

bool AreRootIndicationsUsable(const TChessboard& b, TIndications& out)
{
    if (!b.Problem || b.Problem->ActiveSortIndications.empty()) return false;
    const TSortIndicationMap& map = b.Problem->ActiveSortIndications;
    out.Map = &map;
    out.MoveNumber = (i16)((b.RootPliesLeft - b.PliesLeft) / 2 + 1);
    if (map.rbegin()->first < out.MoveNumber) return false;
    out.Current = FindSortIndicationsAtDepth(map, out.MoveNumber);
    out.Any = FindSortIndicationsAtDepth(map, 0);
    // Usable up to the map's last move number, also at a move number that has no indication of its own:
    // the scoring then matches nothing, and its raise of every score and the lowering after the loop cancel.
    return true;
}

// A hint's check level is 0 none, 1 check, 2 double check. The root moves of a solve carry a kind of their own in
// which a discovered check also counts 2; the node's own moves count a single checker as 1, whichever figure it is.
int WhiteMoveCheckKind(const TChessboard& b, const TMove& m, int checker, bool discoveredCountsAsDouble)
{
    if (checker < 0) return 0;
    if (checker == DoubleCheck) return 2;
    if (!discoveredCountsAsDouble || checker == m.To) return 1;
    const bool castling = FigureType(b.Fields[m.From]) == FT_KING && std::abs(SquareFile(m.From) - SquareFile(m.To)) == 2;
    if (castling && checker == (m.From + m.To) / 2) return 1;
    return 2;
}

int MatchIndication(TChessboard& b, const TIndications& ind, const TMove& m, bool lineTest, bool captureByToField,
                    bool discoveredCountsAsDouble)
{
    int check = -1;
    // The root order's rule asks only whether the to-field holds a unit: an en-passant capture, whose
    // to-field is empty, is no capture there.
    const bool captures = captureByToField ? b.Fields[m.To] != EMPTY : FigureTakenBy(b, m) != EMPTY;
    for (const auto* list : {ind.Current, ind.Any}) {
        if (!list) continue;
        for (const SortIndication& s : *list) {
            if (s.To != m.To || (s.From != 255 && s.From != m.From)) continue;
            if (s.Capture != 255 && s.Capture != (captures ? 1 : 0)) continue;
            if (s.Figure != 0 && s.Figure != b.Fields[m.From]) continue;
            if (s.Promotion != 0 && s.Promotion != m.PromotionType()) continue;
            if (s.Check != 0) {
                if (check < 0) {
                    TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
                    child = b;
                    child.Parent = &b;
                    TMove copy = m;
                    check = !child.MakeWhiteMove(&copy) ? 0 : WhiteMoveCheckKind(b, m, child.BlackKingChecker, discoveredCountsAsDouble);
                }
                if (s.Check > check) continue;
            }
            if (lineTest && s.CheckLine && !FindSortIndicationForLine(*ind.Map, ind.MoveNumber, b)) continue;
            return s.Negated ? 2 : 1;
        }
    }
    return 0;
}

bool MatchesMainLine(const TChessboard& b, const TMove& m)
{
    if (!(b.NodeFlags & NodeFlagMainLine) || !b.Problem || m.From > 63) return false;
    const TProblemContext& p = *b.Problem;
    if (p.MovePreparationTable[m.From] == EMPTY || p.MovePreparationTable[m.From] != b.Fields[m.From]) return false;
    if (p.MovePreparationTable[64 + m.From] != m.To) return false;
    return p.MovePreparationKingField < 0 || p.MovePreparationKingField == b.BlackKingSquare();
}


bool IsIndicationModeOn(const TChessboard& b, TIndications& out)
{
    const bool usable = AreIndicationsUsable(b, out);
    return usable || ((b.NodeFlags & NodeFlagMainLine) && b.PlyStack->SearchState.Data.MateProbeNesting == 0);
}
