#include "solving/run/RunSettings.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <vector>

#include "core/MoveText.h"
#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "problems/SortIndications.h"
#include "problems/Variants.h"

namespace {
// Node flag of a root whose scheduler levels start two plies later.
constexpr u16 kLateSchedulerStart = 0x2;

// The budgets of the runs under way, in the order they started (all ones: the options' quota); the last
// one is in force. The budget is process-wide while several problems are solved at once: a run that set
// its own and left it in place would change the budget of the runs still searching under them (a problem
// with NOGLOBREG would cut every other running solve off its precalculated data, and its 0 would stay in
// force after it ended), so each run puts back what was in force before it when it ends.
std::mutex RunBudgetLock;
std::list<u64> RunBudgets;

void PutLastRunBudgetInForce()
{
    EngineSettings.RunPrecalcQuotaBytes = RunBudgets.empty() ? EngineSettings.NoRunPrecalcQuota : RunBudgets.back();
}
}  // namespace

i16 GetSchedulerLevels(const TChessboard& board, i16 limit)
{
    const int plies = board.RootPliesLeft;
    const int first = (board.NodeFlags & kLateSchedulerStart) ? 17 : 15;
    if (plies > first) return std::min<i16>(limit, (i16)((plies - first) / 2));
    return limit < 0 ? limit : 0;
}

void DecideSchedulerLevels(TProblemContext& problem)
{
    if (!problem.StartBoard) return;
    // The options' levels are held in memory as the ini value plus one already: that in-memory value is the
    // limit, not one more.
    const i16 limit = problem.FileSchedulerLevels >= 0 ? problem.FileSchedulerLevels : (i16)EngineSettings.SchedulerLevels.load();
    const i16 levels = GetSchedulerLevels(*problem.StartBoard, limit);
    problem.SchedulerLevels = (u8)std::clamp<int>(levels, 0, 255);
    if (levels == 0) problem.CustomScheduler = 0;
}

std::string MainVariantToSortIndications(const TVariant& variant, const TChessboard& startBoard)
{
    std::string text;
    // Each position lives in its own slot, so that every board's parent stays where it was made.
    std::vector<TChessboard> line(variant.Moves.size() + 1);
    line[0] = startBoard;
    for (size_t i = 0; i < variant.Moves.size(); ++i) {
        const TChessboard& before = line[i];
        if (before.PliesLeft == 0) break;
        TChessboard& after = line[i + 1];
        after = before;
        after.Parent = const_cast<TChessboard*>(&before);
        TMove move = variant.Moves[i].Move;
        const u8 figure = before.Fields[move.From < 64 ? move.From : 0];
        const bool bCapture = move.To < 64 && (before.Fields[move.To] != EMPTY ||
                                               (FigureType(figure) == FT_PAWN && SquareFile(move.From) != SquareFile(move.To)));
        if (move.From >= 64 || move.To >= 64) break;
        if (before.IsWhiteToMove()) {
            if (!after.MakeWhiteMoveForGUI(&move)) break;
            char moveText[16] = {};
            Move2String(variant.Moves[i].Move, moveText, figure, bCapture);
            if (!text.empty()) text += "; ";
            text += std::to_string(i / 2 + 1) + "." + moveText;
            if (after.BlackKingChecker >= 0) text += "+";
        } else if (after.MakeBlackMoveForGUI(&move) < 1) {
            break;
        }
    }
    return text;
}

void DecideSortIndications(TProblemContext& problem, bool bUseMainVariantOption)
{
    problem.ActiveSortIndications = problem.SortIndications;
    if (!bUseMainVariantOption && !(problem.OptionFlags & PO_USEMAINVARIANTASSORTINDICATIONS)) return;
    const auto found = problem.Variants.find(GetLocalMainVariantName());
    if (found == problem.Variants.end() || !problem.StartBoard) return;
    // Asked to follow the main variant, the search follows it alone: a variant that gives no hints (its first
    // move cannot be made) leaves none. A hint that does not parse keeps the file's hints and its error passes
    // on: the run ends with it, and the solve thread shows it ("An error occurred").
    ParseSortIndications(problem.ActiveSortIndications, MainVariantToSortIndications(found->second, *problem.StartBoard));
}

bool HasAtMostNineQueensAndPawnsEach(const TChessboard& board)
{
    // Counted on the squares: the derived counters of a board being set up may not be computed yet.
    int white = 0, black = 0;
    for (const u8 code : board.Fields) {
        if (code == WQUEEN || code == WPAWN) ++white;
        else if (code == BQUEEN || code == BPAWN) ++black;
    }
    return white <= 9 && black <= 9;
}

bool CheckQueensAndPawns(const TChessboard& board, const std::function<bool(const std::wstring& question)>& ask)
{
    return HasAtMostNineQueensAndPawnsEach(board) || !ask || ask(QueensAndPawnsQuestion());
}

std::wstring QueensAndPawnsQuestion()
{
    return std::wstring(SelectLanguageText(
               L"Uwaga: Jest wi\u0119cej ni\u017c 9 hetman\u00f3w i pion\u00f3w tego samego koloru. Program potrafi poprawnie obs\u0142ugiwa\u0107 tylko legalne pozycje (w kt\u00f3rych mo\u017cliwych jest nie wi\u0119cej ni\u017c 218 posuni\u0119\u0107); w przeciwnym razie jego zachowanie mo\u017ce by\u0107 nieprzewidywalne.",
               L"Note: There are more than 9 queens and pawns of the same color. Program is able to properly handle only legal positions (in which no more than 218 moves are possible); otherwise its behaviour may be unpredictable.",
               L"\u0423\u0432\u0430\u0433\u0430: \u0404 \u0431\u0456\u043b\u044c\u0448\u0435 9 \u0444\u0435\u0440\u0437\u0456\u0432 \u0456 \u043f\u0456\u0448\u0430\u043a \u043e\u0434\u043d\u043e\u0433\u043e \u043a\u043e\u043b\u044c\u043e\u0440\u0443. \u041f\u0440\u043e\u0433\u0440\u0430\u043c\u0430 \u043f\u0440\u0430\u0432\u0438\u043b\u044c\u043d\u043e \u043e\u0431\u0440\u043e\u0431\u043b\u044f\u0454 \u043b\u0438\u0448\u0435 \u043b\u0435\u0433\u0430\u043b\u044c\u043d\u0456 \u043f\u043e\u0437\u0438\u0446\u0456\u0457 (\u0443 \u044f\u043a\u0438\u0445 \u043c\u043e\u0436\u043b\u0438\u0432\u043e \u043d\u0435 \u0431\u0456\u043b\u044c\u0448\u0435 218 \u0445\u043e\u0434\u0456\u0432); \u0456\u043d\u0430\u043a\u0448\u0435 \u0457\u0457 \u043f\u043e\u0432\u0435\u0434\u0456\u043d\u043a\u0430 \u043c\u043e\u0436\u0435 \u0431\u0443\u0442\u0438 \u043d\u0435\u043f\u0435\u0440\u0435\u0434\u0431\u0430\u0447\u0443\u0432\u0430\u043d\u043e\u044e.")) +
           SelectLanguageText(L"\nCzy mimo to chcesz kontynuowa\u0107?", L"\nDo you want to continue anyway?",
                              L"\n\u0412\u0441\u0435 \u043e\u0434\u043d\u043e \u043f\u0440\u043e\u0434\u043e\u0432\u0436\u0438\u0442\u0438?");
}

std::optional<u64> GetProblemPrecalcBudget(const TProblemContext& problem)
{
    if (problem.OptionFlags & PO_NOGLOBREG) return 0;
    if (problem.FileGlobRegMB >= 0) return (u64)problem.FileGlobRegMB << 20;
    return std::nullopt;
}

TRunPrecalcBudget::TRunPrecalcBudget(const TProblemContext& problem)
{
    const std::optional<u64> budget = GetProblemPrecalcBudget(problem);
    std::lock_guard<std::mutex> guard(RunBudgetLock);
    m_Entry = RunBudgets.insert(RunBudgets.end(), budget ? *budget : EngineSettings.NoRunPrecalcQuota);
    PutLastRunBudgetInForce();
}

TRunPrecalcBudget::~TRunPrecalcBudget()
{
    std::lock_guard<std::mutex> guard(RunBudgetLock);
    RunBudgets.erase(m_Entry);
    PutLastRunBudgetInForce();
}
