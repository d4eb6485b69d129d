// The continuation search: the register pass and the search pass over the depth ladder, and their texts.
#include "solving/analysis/ContinuationSearch.h"

#include <algorithm>
#include <cstring>

#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardtests/SolveDriverServices.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/shortsearches/RegisterProbe.h"
#include "search/driver/SolveProblem.h"
#include "solving/analysis/GuiMateChecks.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/results/SolveReportTexts.h"
#include "solving/state/SolvingWindowHooks.h"

namespace {

// A paused thread looks again in short steps, so that a stop or a resume that comes meanwhile takes hold at once.
constexpr u32 PauseSleepMs = 100;
// Depths up to this many plies are cheap: they do not count towards the progress percentage.
constexpr u16 ShortDepthLimit = 7;

u32 MoveAsU32(const TMove& m)
{
    u32 v;
    std::memcpy(&v, &m, sizeof v);
    return v;
}

bool ListHolds(const std::vector<TMove>& moves, const TMove& m)
{
    return std::any_of(moves.begin(), moves.end(), [&](const TMove& x) { return IsSameMove(x, m); });
}

void AppendToList(TSolveResult& list, const TMove& m)
{
    if (list.Flag && ListHolds(list.KeyMoves, m)) return;
    list.KeyMoves.push_back(m);
}

// The move's plain text on the board it is played from (figure letter, ':' when its to-field is occupied),
// narrow. No en-passant capture comes here: a position where one is open is not register-safe, and the
// register pass lists nothing for it.
std::string PlainMoveText(const TChessboard& board, const TMove& m)
{
    char text[16] = {};
    Move2String(m, text, board.Fields[m.From], board.Fields[m.To] != EMPTY);
    return text;
}

// The kind of mate the move gives on the board (0 when it does not mate or the window cannot tell).
u8 MateKindOfMove(const TChessboard& board, const TMove& move)
{
    const auto getKind = GetSolvingWindowHooks().GetMateKind;
    if (!getKind || board.PliesLeft == 0) return 0;
    TChessboard child = board;
    child.Parent = const_cast<TChessboard*>(&board);
    TMove made = move;
    const bool bMade = board.PliesLeft == 1 ? child.MakeWhiteMoveCheckedForGUI(&made) : child.MakeWhiteMoveForGUI(&made);
    return bMade ? getKind(child, true) : 0;
}

std::wstring MateKindSuffix(u8 kind)
{
    if (kind < 2) return std::wstring();
    if (kind == 3)
        return SelectLanguageText(L" mat idealny", L" ideal mate", L" \u0456\u0434\u0435\u0430\u043b\u044c\u043d\u0438\u0439 \u043c\u0430\u0442");
    return SelectLanguageText(L" mat wzorcowy", L" model mate", L" \u0447\u0438\u0441\u0442\u0438\u0439 \u043c\u0430\u0442");
}

// The text of a move the register proves: its plain text, then "+" for a check Black can parry, or "x" and the
// kind of the mate.
std::wstring RegisterMoveText(const TChessboard& board, const TMove& m)
{
    std::wstring text = AnsiToWide(PlainMoveText(board, m));
    TChessboard child = board;
    child.Parent = const_cast<TChessboard*>(&board);
    TMove made = m;
    if (!child.MakeWhiteMoveForGUI(&made) || child.BlackKingChecker < 0) return text;
    TChessboard probe = child;
    if (probe.CanBlackParryCheck()) return text + L"+";
    const auto getKind = GetSolvingWindowHooks().GetMateKind;
    return text + L"x" + MateKindSuffix(getKind ? getKind(child, true) : 0);
}

std::wstring OrLessLabel(u16 depth)
{
    return L" (#" + std::to_wstring(depth / 2 + 1) + SelectLanguageText(L" lub mniej) ", L" or less) ", L" \u0430\u0431\u043e \u043c\u0435\u043d\u0448) ") +
           L" | ";
}

class TContinuationSearch {
public:
    TContinuationSearch(TProblemContext& problem, TChessboard& board, TChessboard* root, const DepthLadder& ladder,
                        bool bAskHeuristics, u16 nodeFlags0, bool& found, TSolveResult& list, std::wstring& text)
        : P(problem), B(board), Root(root), L(ladder), AskHeuristics(bAskHeuristics), F0(nodeFlags0), Found(found),
          List(list), Text(text), N(board.PliesLeft)
    {
        for (const u16 d : L)
            if (d > ShortDepthLimit) ++DeepCount;
    }

    void Run()
    {
        for (const bool registerPass : {true, false}) {
            for (const u16 d : L) {
                if (!MayGoOn()) break;
                CheckStartPositionForTask(B, d, false, Root ? Root->Fields : nullptr);
                if (registerPass) RegisterDepth(d);
                else SearchDepth(d);
            }
        }
        // The search pass sorts the list after each move it adds, but the register pass appends each depth's
        // moves in the order the register lists them, while the search's result is a list sorted by depth, then
        // by from, to and promotion, whatever order the moves were found in: the list is sorted once more at the
        // end, so that a list filled by the register pass alone comes out in that order too.
        // (That pass walks the depths upwards, so its list is already by depth; the sort orders the moves within
        // a depth.)
        if (!Depths.empty()) SortFoundMovesByDepth(List, Depths);
    }

private:
    bool AllSolutions() const { return (P.SolvingMode & SMF_ALLSOLUTIONS) != 0; }

    // False when the pass is to end: one continuation is enough, or a stop or skip is requested. A pause holds.
    bool MayGoOn()
    {
        if (Found && !AllSolutions()) return false;
        u8 state = P.SolveState.GetState();
        while (state == SS_PAUSE) {
            SleepMilliseconds(PauseSleepMs);
            state = P.SolveState.GetState();
        }
        return state == SS_RUN;
    }

    void RegisterDepth(u16 d)
    {
        if (d <= 1 || !CanUseTemporaryRegister(B)) return;
        std::vector<TMove> listed;
        u8 count = 0;
        ListWhiteMovesWithKnownMate(B, &listed, &count);
        for (const TMove& m : listed) {
            if (Depths.count(m)) continue;
            AppendToList(List, m);
            Depths[m] = d;
            if (!Text.empty()) Text += d == PrevDepth ? std::wstring(L", ") : OrLessLabel((u16)PrevDepth);
            const std::wstring moveText = RegisterMoveText(B, m);
            Text += moveText;
            Texts[d].push_back(moveText);
            if (AllSolutions() && P.SolutionFoundCallback) {
                const std::string plain = PlainMoveText(B, m);
                P.SolutionFoundCallback(MoveAsU32(m), plain.c_str(), (u32)P.Id, nullptr);
            }
            PrevDepth = d;
            Found = true;
            RegisterText = true;
        }
    }

    // The solve driver prepares a continuation's first moves without the root's choice of heuristics, which is
    // where a solve offers the heuristics dialog; so each depth offers it here, on the analysed board, before its
    // search (the request is taken, so that it opens no dialog of a later solve). Cancel stops the analysis:
    // false, and the depth searches nothing.
    bool OfferHeuristicsDialog()
    {
        const bool bAskOnce = EngineSettings.PromptHeuristicsOnce.exchange(false);
        if (!(EngineSettings.PromptHeuristics || bAskOnce) || !P.AskHeuristicsCallback) return true;
        TMove moves[MaxMovesPerPosition];
        u8 count = 0;
        if (B.WhiteKingChecker >= 0) count = B.GenerateWhiteCheckEvasions(moves);
        else
            for (int field = 0; field < 64; ++field)
                if (IsWhiteFigure(B.Fields[field])) count = (u8)(count + B.GenerateWhiteFigureMoves(field, moves + count));
        count = KeepLegalWhiteMoves(B, moves, count);
        if (P.AskHeuristicsCallback(B, count, moves)) return true;
        P.SolveState.RequestStop();
        return false;
    }

    void SearchDepth(u16 d)
    {
        if (AskHeuristics) EngineSettings.PromptHeuristicsOnce = true;
        // The board's heuristics before the dialog: the choice made there holds for this depth's search only,
        // and the board gets back what it had once the depth is searched.
        const u32 heur0 = B.Heur;
        if (!OfferHeuristicsDialog()) return;
        // The panel's lines still hold the moves of the depth searched before: no box shows until this depth's
        // search reports.
        InvalidateMovesBox();
        if (B.PlyStack) B.PlyStack->SearchState.ResetPlyArrays();
        TKeyMoveList keys;
        keys.bUnique = false;

        B.NodeFlags = F0;
        B.UpdateGlobalRegisterCoverage();
        TSearchStateData* s = B.PlyStack ? &B.PlyStack->SearchState.Data : nullptr;
        if (s) s->RelaxationStep = 0;
        if (d > ShortDepthLimit && !EstimateDone) EstimateProgressUnits(s);
        if (P.ContinuationAnalysisPhase && d == *L.rbegin()) P.ContinuationAnalysisPhase = 0;

        SolveProblem<false>(&B, d, &keys, d != N, false, false, false, false);
        // Only a proved move counts: a result without a key (moves left undecided, missing heuristics) is no find.
        if (!keys.Moves.empty()) Found = true;
        // At the full depth, moves that no pass decided leave a missing continuation unproved.
        if (d == N) {
            List.UndecidedMoves.clear();
            for (const TMove& m : keys.Undecided)
                if (!Depths.count(m) && !ListHolds(keys.Moves, m)) List.UndecidedMoves.push_back(m);
        }

        if (d <= ShortDepthLimit) P.ProgressUnitsDone.store(0);
        B.Heur = heur0;
        B.HeurParams = ComputeHeurParams(B);

        for (const TMove& m : keys.Moves) {
            const auto held = Depths.find(m);
            if (held != Depths.end() && held->second <= d) continue;
            const int old = held != Depths.end() ? held->second : -1;
            if (held == Depths.end()) AppendToList(List, m);
            Depths[m] = d;
            const std::vector<u8> kinds{MateKindOfMove(B, m)};
            const std::wstring t = FormatKeyMovesText(B, {m}, &kinds);
            Texts[d].push_back(t);
            if (old >= 0) RemoveMoveTextAtDepth(Texts, t, (u16)old);
            Text = JoinContinuationTexts(Texts, RegisterText);
            PrevDepth = d;
            SortFoundMovesByDepth(List, Depths);
        }
    }

    // The full depth relaxes every heuristic, the other depths above the short ones only the edge heuristics,
    // and the pass without heuristics adds one unit.
    void EstimateProgressUnits(const TSearchStateData* s)
    {
        EstimateDone = true;
        TRelaxationCounts edgeOnly, full;
        FinishPassAndRelaxHeuristics(B, edgeOnly, true);
        FinishPassAndRelaxHeuristics(B, full, false);
        const u64 r1 = edgeOnly.Steps, r0 = full.Steps;
        P.ProgressUnitTotal = (r0 + 1) + (r1 + 1) * (DeepCount > 0 ? DeepCount - 1 : 0) + (s && s->FinalPassFlag ? 1 : 0);
    }

    TProblemContext& P;
    TChessboard& B;
    TChessboard* const Root;
    const DepthLadder& L;
    const bool AskHeuristics;
    const u16 F0;
    bool& Found;
    TSolveResult& List;
    std::wstring& Text;
    const u16 N;

    TMoveDepthMap Depths;
    TDepthTexts Texts;
    int PrevDepth = -1;
    bool RegisterText = false;
    bool EstimateDone = false;
    u64 DeepCount = 0;
};

} // namespace

void FindContinuations(TProblemContext& problem, TChessboard& board, TChessboard* root, const DepthLadder& ladder,
                       bool bAskHeuristics, u16 nodeFlags0, bool& found, TSolveResult& list, std::wstring& text)
{
    TContinuationSearch(problem, board, root, ladder, bAskHeuristics, nodeFlags0, found, list, text).Run();
}

std::wstring StripMoveMark(const std::wstring& text)
{
    for (const wchar_t mark : {L'+', L'x', L'='}) {
        const size_t at = text.find(mark);
        if (at != std::wstring::npos) return text.substr(0, at);
    }
    return text;
}

void SortFoundMovesByDepth(TSolveResult& list, const TMoveDepthMap& depths)
{
    std::vector<std::pair<u16, TMove>> order;
    order.reserve(depths.size());
    for (const auto& [move, depth] : depths) order.emplace_back(depth, move);
    // Stable: within one depth the map's move order stays.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.KeyMoves.clear();
    for (const auto& [depth, move] : order) AppendToList(list, move);
}

void RemoveMoveTextAtDepth(TDepthTexts& texts, const std::wstring& text, u16 depth)
{
    const auto entry = texts.find(depth);
    if (entry == texts.end() || entry->second.empty()) return;
    const std::wstring key = StripMoveMark(text);
    std::vector<std::wstring>& list = entry->second;
    const auto it = std::find_if(list.begin(), list.end(), [&](const std::wstring& t) { return StripMoveMark(t) == key; });
    if (it != list.end()) list.erase(it);
}

std::wstring JoinContinuationTexts(const TDepthTexts& texts, bool bNoLabels)
{
    std::wstring result;
    u32 previous = 65535;
    for (const auto& [depth, list] : texts) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (!result.empty()) {
                if (i > 0) result += L", ";
                else {
                    if (!bNoLabels) result += L" (#" + std::to_wstring(previous / 2 + 1) + L") ";
                    result += L" | ";
                }
            }
            result += list[i];
        }
        previous = depth;
    }
    return result;
}
