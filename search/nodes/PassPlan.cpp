#include "search/nodes/PassPlan.h"

#include "problems/ProblemContext.h"

namespace {

// Mates in five and shorter: measured on the 80 mates in five and six of the corpus (every key, one
// thread), the final pass alone searched 17.5 M nodes for the 45 mates in five, with one heuristic pass
// before it 27.7 M; for the mates in six the two were even.
constexpr u16 ShortSolvePlies = 9;

bool IsAllSolutions(const TProblemContext& p) { return (p.SolvingMode & SMF_ALLSOLUTIONS) != 0; }
bool HeuristicsAsked(const TProblemContext& p) { return p.ForcedHeuristics != 0 || p.RequiredHeuristics != 0; }

}  // namespace

bool RelaxesHeuristicsBetweenPasses(const TProblemContext& problem)
{
    return !IsAllSolutions(problem) || HeuristicsAsked(problem);
}

bool RunsHeuristicPasses(const TProblemContext& problem, u16 rootPlies, bool finalPassRuns)
{
    if (!IsAllSolutions(problem) || !finalPassRuns || HeuristicsAsked(problem)) return true;
    return rootPlies > ShortSolvePlies;
}
