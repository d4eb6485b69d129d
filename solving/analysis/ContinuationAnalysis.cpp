#include "solving/analysis/ContinuationAnalysis.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <new>

#include "core/BoardQueries.h"
#include "core/ChessException.h"
#include "core/PlyStack.h"
#include "search/searchstate/HeuristicsScope.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "temporaryregister/ChessboardRegister.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/boardtests/EndgameDrawPredicates.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/boardtests/BlockadeTests.h"
#include "solving/state/SolvingRegistry.h"
#include "solving/progress/StatusText.h"
#include "solving/analysis/AnalysisHelpers.h"
#include "solving/analysis/AnalysisTurns.h"
#include "solving/analysis/ThreatSearch.h"
#include "solving/run/HeuristicsPrompt.h"
#include "solving/run/RunProblemSolve.h"
#include "solving/run/RunSettings.h"
#include "solving/results/SolveReportTexts.h"
#include "solving/state/SolvingWindowHooks.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/SolvingClock.h"

namespace {

std::atomic<TContinuationReportHook> ReportHook{nullptr};

// Bucket counts of the temporary register for short and long problems.
constexpr u32 kShortProblemBuckets = 16384;
constexpr u32 kLongProblemBuckets = 524288;
// The progress units of one first move before the search refines them.
constexpr u64 kUnitsPerFirstMove = 32768;
// Positions with fewer plies left are searched faster than the register of solved positions answers them.
constexpr u16 kMinStoredPlies = 13;

u32 MoveAsU32(const TMove& m)
{
    u32 v;
    std::memcpy(&v, &m, sizeof v);
    return v;
}

bool IsCaptureOn(const TChessboard& before, const TMove& move)
{
    const u8 figure = before.Fields[move.From & 63];
    return before.Fields[move.To & 63] != 0 ||
           (FigureType(figure) == FT_PAWN && SquareFile(move.From & 63) != SquareFile(move.To & 63));
}

u8 GenerateWhiteMovesOf(const TChessboard& b, TMove* out)
{
    if (b.WhiteKingChecker >= 0) return b.GenerateWhiteCheckEvasions(out);
    u8 n = 0;
    for (int field = 0; field < 64; ++field)
        if (IsWhiteFigure(b.Fields[field])) n = (u8)(n + b.GenerateWhiteFigureMoves(field, out + n));
    return n;
}

u8 GenerateBlackMovesOf(const TChessboard& b, TMove* out)
{
    if (b.BlackKingChecker >= 0) return b.GenerateBlackCheckEvasions(out);
    u8 n = 0;
    for (int field = 0; field < 64; ++field)
        if (IsBlackFigure(b.Fields[field])) n = (u8)(n + GenerateBlackFigureMoves(b, field, out + n));
    return n;
}

int MenBesidesKings(const TChessboard& b)
{
    int men = 0;
    for (int i = 0; i < 10; ++i) men += b.FigureCounts()[i];
    return men;
}

bool IsBlackKingOnEdge(const TChessboard& b)
{
    if (b.BlackKingFile < 0 || b.BlackKingRank < 0) return false;
    return std::min(EdgeDistance[b.BlackKingFile & 7], EdgeDistance[b.BlackKingRank & 7]) == 0;
}

bool IsBlackKingInCorner(const TChessboard& b)
{
    return (b.BlackKingFile == 0 || b.BlackKingFile == 7) && (b.BlackKingRank == 0 || b.BlackKingRank == 7);
}

// Black's men (pawns and figures, the king not counted) on the fields around the black king.
int BlackMenAroundBlackKing(const TChessboard& b)
{
    int count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8) {
                const u8 code = b.Fields[MakeSquare(f, r)];
                if (IsBlackFigure(code) && FigureType(code) != FT_KING) ++count;
            }
        }
    return count;
}

// White mates within the position's plies, asked no deeper than a mate in two.
bool WhiteMatesInTwoWithin(TChessboard& e)
{
    if (e.PliesLeft <= 1) return e.HasWhiteMateInOne();
    if (e.PliesLeft <= 3) return HasWhiteMateInTwo(e);
    TChessboard copy = e;
    copy.PliesLeft = 3;
    return HasWhiteMateInTwo(copy);
}

enum TLightVerdict : i8 { kNoMate = 0, kAbandon = -1 };

// What the material alone says of the position after Black's reply: no mate, or nothing certain (the
// register answer is then abandoned and the position searched).
TLightVerdict LightMaterialVerdict(TChessboard& e, bool bReplyCaptured, bool bMoveCaptured)
{
    if (e.WhiteQueens || e.WhiteRooks) return kAbandon;
    const int minors = e.WhiteKnights + e.WhiteBishops;
    if (minors > 2) return kAbandon;
    const bool edge = IsBlackKingOnEdge(e);
    if (e.WhiteKnights == 2 && e.WhiteBishops == 0) {
        if (e.WhitePawns || e.BlackPawns) return kAbandon;
        const int c = e.BlackQueens + e.BlackRooks + e.BlackBishops + e.BlackKnights;
        if (c == 0) {
            if (!edge) return kNoMate;
            return bReplyCaptured || bMoveCaptured ? kAbandon : kNoMate;
        }
        if (c == 1 && e.BlackQueens == 1) {
            if (!edge) return kNoMate;
            return e.HasWhiteMateInOne() ? kAbandon : kNoMate;
        }
        if (c == 1 && e.BlackRooks == 1) {
            if (!edge) return kNoMate;
            return WhiteMatesInTwoWithin(e) ? kAbandon : kNoMate;
        }
        if (c == 1) return kAbandon;
        if (e.BlackBishops || e.BlackKnights) return kAbandon;
        if (!edge) return kNoMate;
        if (e.BlackRooks == 0) return e.HasWhiteMateInOne() ? kAbandon : kNoMate;
        return WhiteMatesInTwoWithin(e) ? kAbandon : kNoMate;
    }
    if (minors == 2) return kAbandon;
    if (minors == 0) return e.WhitePawns == 0 || AreWhitePawnsTooSlowToPromote(e) ? kNoMate : kAbandon;
    if (e.WhitePawns) return kAbandon;
    if (e.WhiteBishops) {
        const int k = BlackMenAroundBlackKing(e);
        if (k == 0) return kNoMate;
        const u8 king = e.BlackKingSquare();
        const bool onG8OrB8 = king == MakeSquare(6, 7) || king == MakeSquare(1, 7);
        return IsBlackKingInCorner(e) || k >= 2 || onG8OrB8 ? kAbandon : kNoMate;
    }
    // One white knight.
    const bool rookFilePawn = (e.BlackKingFile == 0 || e.BlackKingFile == 7) && e.HasBlackPawnOnFile(e.BlackKingFile);
    const int blackMen = e.BlackQueens + e.BlackRooks + e.BlackBishops + e.BlackKnights + e.BlackPawns;
    if (!rookFilePawn && blackMen <= 1) return kNoMate;
    if (e.BlackPawns) return kAbandon;
    const int s = BlackMenAroundBlackKing(e) + (edge ? 3 : 0) + (IsBlackKingInCorner(e) ? 2 : 0);
    const int distance = std::max(std::abs(e.BlackKingFile - e.WhiteKingFile), std::abs(e.BlackKingRank - e.WhiteKingRank));
    const int t = distance > 2 ? 5 : 4;
    return s < t ? kNoMate : kAbandon;
}

// The mate kind of a key move (0 when it does not mate or the window cannot tell).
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

std::wstring MovesTextWithKinds(const TChessboard& board, const std::vector<TMove>& moves, bool bKinds)
{
    if (!bKinds) return FormatKeyMovesText(board, moves, nullptr);
    std::vector<u8> kinds;
    for (const TMove& m : moves) kinds.push_back(MateKindOfMove(board, m));
    return FormatKeyMovesText(board, moves, &kinds);
}

}  // namespace

DepthLadder BuildDepthLadder(u16 pliesLeft, i32 quickestKnownMate, bool bThirteenAllowed)
{
    DepthLadder ladder;
    const u16 n = pliesLeft;
    ladder.insert(n);
    if (n > 1) ladder.insert(1);
    if (quickestKnownMate > 0 && quickestKnownMate < n) ladder.insert((u16)quickestKnownMate);
    if (n >= 5) ladder.insert(3);
    if (n >= 7) ladder.insert(5);
    if (n > 9) ladder.insert(7);
    if (n > 11) ladder.insert(9);
    if (n > 13) ladder.insert(11);
    if (n > 15 && bThirteenAllowed) ladder.insert(13);
    return ladder;
}

bool IsThirteenPlyDepthAllowed(const TChessboard& board, bool bStoredHeuristics, i32 quickestKnownMate)
{
    if (board.PositionFlags & PF_FRESH_BOARD) return false;
    if (board.Heur & SH_ZUGZWANGTRIANGLES) return false;
    if (board.PlyStack && MatchesZugzwangTrianglePosition(board)) return false;
    return !(bStoredHeuristics && quickestKnownMate > 0);
}

i16 ScoreWhiteMoveByGlobalRegister(TChessboard& board, const TMove& move)
{
    TChessboard& c = CopyIntoChildSlot(board);
    TMove w = move;
    if (!c.MakeWhiteMove(&w)) return 0;
    const bool bMoveCaptured = IsCaptureOn(board, move);
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateBlackMovesOf(c, replies);
    i16 best = 0;
    bool bAnyReply = false;
    for (u8 i = 0; i < count; ++i) {
        TChessboard& e = CopyIntoChildSlot(c);
        TMove r = replies[i];
        const i8 made = e.MakeBlackMove(&r, false);
        if (made == 0) continue;
        bAnyReply = true;
        if (made < 0) return 0;
        const bool bReplyCaptured = IsCaptureOn(c, replies[i]);
        TGlobalSubregister* sub = nullptr;
        if (HasNoCastlingOrEnPassantRights(e)) {
            const int men = MenBesidesKings(e);
            if (men >= 1 && (men <= 5 || ClassifyBigMaterialCoverage(e) == TBigMaterialCoverage::MayBeCovered)) sub = GetOrLoadSubregisterUnfiltered(e);
        }
        if (!sub) {
            e.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
            if (LightMaterialVerdict(e, bReplyCaptured, bMoveCaptured) == kAbandon) return -1;
            return 0;
        }
        e.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
        const u16 v = TGlobalRegister::IsMateByIndex(sub, e);
        ReleaseGlobalSubregister(sub);
        if (v == 0) return 0;
        // An entry the data leave undetermined proves nothing, neither way: only a search can judge the reply.
        if (v == 0xFFFF) return -1;
        best = std::max<i16>(best, (i16)v);
    }
    if (!bAnyReply) return c.BlackKingChecker >= 0 ? 1 : 0;
    return best > 0 ? (i16)(best + 2) : 0;
}

bool AnswerContinuationsFromGlobalRegister(TChessboard& board, u16 stipulationPlies, TRegisterContinuations& answer)
{
    answer = TRegisterContinuations{};
    const u16 n = board.PliesLeft;
    if (n < 3 || !board.PlyStack || !board.IsWhiteToMove()) return false;
    TSubregisterReference holder;
    if (!GlobalRegisterLookup(board, &holder) || !holder.Get()) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateWhiteMovesOf(board, moves);
    TMovesByMateLength groups;
    {
        THeuristicsScope restore(board);
        board.Heur &= SH_SINGLEQUEENMATE;
        board.HeurParams = ComputeHeurParams(board);
        for (u8 i = 0; i < count; ++i) {
            TMove w = moves[i];
            w.SortKey = 0;
            const i16 score = ScoreWhiteMoveByGlobalRegister(board, w);
            if (score < 0) return false;
            groups[score].push_back(w);
        }
    }
    const int s = stipulationPlies;
    for (const auto& [g, group] : groups) {
        if (g <= 0) continue;
        const int k = (s - n + g + 1) / 2;
        const std::wstring longer = L" >> #" + std::to_wstring(k) + L" ";
        if (!answer.MovesText.empty()) answer.MovesText += g <= n ? L" | " : longer;
        if (answer.Found.empty() && g > n) answer.AlternativeText += longer + MovesTextWithKinds(board, group, false);
        answer.MovesText += MovesTextWithKinds(board, group, true);
        if (g <= n) answer.Found.insert(answer.Found.end(), group.begin(), group.end());
    }
    groups.erase(0);
    answer.Groups = std::move(groups);
    return true;
}

std::wstring ContinuationResultCaption()
{
    return SelectLanguageText(L"Wynik poszukiwania mata", L"Result of analysis", L"\u0420\u0435\u0437\u0443\u043b\u044c\u0442\u0430\u0442 \u0430\u043d\u0430\u043b\u0456\u0437\u0443");
}

std::wstring BuildContinuationStatusText(const std::wstring& resultText, bool bFromRegister, u64 elapsedMs,
                                         const std::wstring& threatText)
{
    if (bFromRegister)
        return resultText + SelectLanguageText(L" (z rejestru)", L" (from register)", L" (\u0437 \u0440\u0435\u0454\u0441\u0442\u0440\u0443)") + threatText;
    return resultText + L" (" + AnsiToWide(FormatSolveTimeText(elapsedMs)) + L" sec.)" + threatText;
}

std::wstring BuildNoContinuationMessage(std::wstring alternativeText, bool bPassWithoutHeuristicsOff)
{
    if (bPassWithoutHeuristicsOff) {
        if (!alternativeText.empty()) alternativeText += L"; ";
        alternativeText += SelectLanguageText(
            L" UWAGA: Przebieg bez heurystyk jest obecnie wy\u0142\u0105czony (p. okno wyboru heurystyk)",
            L" NOTE: Pass without heuristics is currently switched off (see heuristics selection dialog box)",
            L" \u041f\u0420\u0418\u041c\u0406\u0422\u041a\u0410. \u041f\u0435\u0440\u0435\u0445\u0456\u0434 \u0431\u0435\u0437 \u0435\u0432\u0440\u0438\u0441\u0442\u0438\u043a\u0438 "
            L"\u043d\u0430\u0440\u0430\u0437\u0456 \u0432\u0438\u043c\u043a\u043d\u0435\u043d\u043e (\u0434\u0438\u0432. \u0434\u0456\u0430\u043b\u043e\u0433\u043e\u0432\u0435 "
            L"\u0432\u0456\u043a\u043d\u043e \u0432\u0438\u0431\u043e\u0440\u0443 \u0435\u0432\u0440\u0438\u0441\u0442\u0438\u043a\u0438) ");
    }
    if (alternativeText.empty())
        return SelectLanguageText(L"Nie znaleziono rozwi\u0105za\u0144", L"No solution found", L"\u0420\u0456\u0448\u0435\u043d\u043d\u044f \u043d\u0435 \u0437\u043d\u0430\u0439\u0434\u0435\u043d\u043e");
    return SelectLanguageText(L"Nie znaleziono rozwi\u0105za\u0144 (", L"No solution found (", L"\u0420\u0456\u0448\u0435\u043d\u043d\u044f \u043d\u0435 \u0437\u043d\u0430\u0439\u0434\u0435\u043d\u043e (") +
           alternativeText + L")";
}

void SetContinuationReportHook(TContinuationReportHook hook) { ReportHook.store(hook); }

TChessboard* PlayContinuationOnBoard(TChessboard& board, const TMove& move)
{
    if (!board.PlyStack || board.PliesLeft == 0 || !board.IsWhiteToMove()) return nullptr;
    TChessboard& child = CopyIntoChildSlot(board);
    TMove made = move;
    if (!child.MakeWhiteMoveForGUI(&made)) return nullptr;
    return &child;
}

namespace {

// The solution-found callback of the analysis: every continuation the search reports joins the panel's list
// of moves found so far (a report without a text empties it).
void ReportContinuationFound(u32 move, const char* text, u32 problemId, const wchar_t*)
{
    TMove m;
    std::memcpy(&m, &move, sizeof m);
    AddSolutionFoundSoFar((int)problemId, &m, text, false);
    RequestPanelRepaint();
}

// Everything the analysis changes on the problem and the board for its duration, given back on every way out
// (an exception included): the analysis mode, the scheduler levels, the choice of special heuristics, the
// board's plies and the callbacks. The search runs with the problem's own thread settings.
class TAnalysisSettings {
public:
    TAnalysisSettings(TProblemContext& problem, TChessboard& board)
        : m_Problem(problem), m_Board(board), m_SchedulerLevels(problem.SchedulerLevels), m_HeuristicsOff(problem.bSpecialHeuristicsOff),
          m_PliesLeft(board.PliesLeft), m_AskHeuristics(problem.AskHeuristicsCallback),
          m_Ring((problem.SolvingMode & SMF_ALLSOLUTIONS) ? AcquireKeyMoveRing() : nullptr)
    {
        m_Problem.FoundKeyMoveBuffer = m_Ring;
        // No choice of heuristics runs for the analysed position: in a continuation analysis the solve driver
        // prepares the first moves without one, and the board keeps the heuristics it came with (the stored
        // record, when one was applied). Nor for the threat search after it: a threat found under heuristics
        // that put off some of Black's moves could name a mate that Black parries, a false line in the report.
        m_Problem.bSpecialHeuristicsOff = 1;
        m_Problem.ContinuationAnalysisActive = 1;
        m_Board.RootPliesLeft = m_Board.PliesLeft;
    }
    ~TAnalysisSettings()
    {
        m_Problem.ContinuationAnalysisActive = 0;
        m_Problem.ContinuationAnalysisPhase = 0;
        m_Problem.FoundKeyMoveBuffer = nullptr;
        ReleaseKeyMoveRing(m_Ring);
        m_Problem.SchedulerLevels = m_SchedulerLevels;
        m_Problem.bSpecialHeuristicsOff = m_HeuristicsOff;
        m_Problem.SolutionFoundCallback = nullptr;
        m_Problem.AskHeuristicsCallback = m_AskHeuristics;
        // The board's plies are its own again and its root is the stipulation's, rounded up to White's move, as
        // a board of the game has it; its heuristics stay those the analysis searched with last.
        m_Board.PliesLeft = m_PliesLeft;
        m_Board.RootPliesLeft = (u16)((m_Problem.StipulationPlies + 1) / 2 * 2 - 1);
        if (m_Board.PlyStack) m_Board.PlyStack->SearchState.Data.RootBoard = const_cast<TChessboard*>(m_Board.GetChainRootBoard());
    }
    TAnalysisSettings(const TAnalysisSettings&) = delete;
    TAnalysisSettings& operator=(const TAnalysisSettings&) = delete;

private:
    TProblemContext& m_Problem;
    TChessboard& m_Board;
    const u8 m_SchedulerLevels;
    const u8 m_HeuristicsOff;
    const u16 m_PliesLeft;
    const TAskHeuristicsCallback m_AskHeuristics;
    TKeyMoveRing* m_Ring;
};

// The clock and the busy indicator of the window run while the search runs, and stop however it ends.
class TSearchClock {
public:
    explicit TSearchClock(int32_t problemId) : m_Id(problemId), m_Start(std::chrono::steady_clock::now())
    {
        const TSolvingWindowHooks& hooks = GetSolvingWindowHooks();
        if (hooks.SetBusyIndicator) hooks.SetBusyIndicator(1);
        ResetClockOfProblem(problemId);
        bClockRunning = 1;
        if (hooks.SetClockTimer) hooks.SetClockTimer(problemId, true);
    }
    ~TSearchClock() { Stop(); }
    TSearchClock(const TSearchClock&) = delete;
    TSearchClock& operator=(const TSearchClock&) = delete;

    u64 Stop()
    {
        if (!m_bStopped) {
            m_bStopped = true;
            m_Elapsed = (u64)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_Start).count();
            const TSolvingWindowHooks& hooks = GetSolvingWindowHooks();
            if (hooks.SetBusyIndicator) hooks.SetBusyIndicator(0);
            bClockRunning = 0;
            if (hooks.SetClockTimer) hooks.SetClockTimer(m_Id, false);
        }
        return m_Elapsed;
    }

private:
    const int32_t m_Id;
    const std::chrono::steady_clock::time_point m_Start;
    bool m_bStopped = false;
    u64 m_Elapsed = 0;
};

std::wstring AnalysisIncompleteText()
{
    return SelectLanguageText(L"Analiza niepe\u0142na: niekt\u00f3re ruchy bia\u0142ych pozosta\u0142y nierozstrzygni\u0119te",
                              L"Analysis incomplete: some White moves were left undecided",
                              L"\u0410\u043d\u0430\u043b\u0456\u0437 \u043d\u0435\u043f\u043e\u0432\u043d\u0438\u0439: \u0434\u0435\u044f\u043a\u0456 \u0445\u043e\u0434\u0438 "
                              L"\u0431\u0456\u043b\u0438\u0445 \u0437\u0430\u043b\u0438\u0448\u0438\u043b\u0438\u0441\u044f \u043d\u0435\u0440\u043e\u0437\u0432'\u044f\u0437\u0430\u043d\u0438\u043c\u0438");
}

// The mark of an all-continuations list that a stop cut short.
std::wstring ContinuationsStoppedText()
{
    return SelectLanguageText(L" (zatrzymane przez u\u017cytkownika)", L" (stopped by user)",
                              L" (\u0437\u0443\u043f\u0438\u043d\u0435\u043d\u043e \u043a\u043e\u0440\u0438\u0441\u0442\u0443\u0432\u0430\u0447\u0435\u043c)");
}

// "; threat: Qh5 (#2)" after the first continuation, when Black could pass; empty when there is none.
std::wstring ThreatTextAfter(TChessboard& board, const TMove& move)
{
    TShortestMateMap threats;
    std::wstring text;
    if (FindThreatAfterWhiteMove(board, move, threats) != 0) AppendThreatText(text, threats, true);
    return text;
}

bool IsShownProblem(const TProblemContext& problem)
{
    const auto current = GetSolvingWindowHooks().GetCurrentProblem;
    // Without a window every analysis reports as the shown one.
    return !current || current() == &problem;
}

std::wstring ExceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ChessException& e) {
        return AnsiToWide(e.Message);
    } catch (const std::string& text) {
        return AnsiToWide(text);
    } catch (const std::wstring& text) {
        return text;
    } catch (const char* text) {
        return AnsiToWide(text ? text : "");
    } catch (const std::bad_alloc&) {
        return SelectLanguageText(L"Brak pami\u0119ci", L"Out of memory", L"\u041d\u0435\u0434\u043e\u0441\u0442\u0430\u0442\u043d\u044c\u043e \u043f\u0430\u043c'\u044f\u0442\u0456");
    } catch (const std::exception& e) {
        return AnsiToWide(e.what());
    } catch (...) {
        return SelectLanguageText(L"Nieznany b\u0142\u0105d", L"Unknown error", L"\u041d\u0435\u0432\u0456\u0434\u043e\u043c\u0430 \u043f\u043e\u043c\u0438\u043b\u043a\u0430");
    }
}

// The analysis proper; exceptions pass through to the caller.
void AnalyseContinuations(TProblemContext& problem, TChessboard& board, TContinuationReport& report)
{
    TProblemContext& P = problem;
    TChessboard& B = board;
    if (!B.PlyStack || !B.IsWhiteToMove() || B.PliesLeft == 0) throw std::string("No White move is left to search in this position");
    const u16 n = B.PliesLeft;
    TAnalysisSettings settings(P, B);
    TSearchState& searchState = B.PlyStack->SearchState;
    ResetSearchState(searchState, true);
    searchState.Data.RelaxationStep = 0;

    PrepareTemporaryRegisterForRun(P);
    const u16 startRootPlies = P.StartBoard ? P.StartBoard->RootPliesLeft : P.Plies;
    if (P.TemporaryRegister) P.TemporaryRegister->SetBucketCount(startRootPlies < 15 ? kShortProblemBuckets : kLongProblemBuckets, true);
    ProgressDisplay.WatchedThread.store(0xFFFF);
    P.SetSafeModeForSolve();
    P.SchedulerLevels = (u8)std::clamp<int>(GetSchedulerLevels(B, (i16)(EngineSettings.SchedulerLevels.load() + 1)), 0, 255);
    P.ProgressPercent.store(0.0f);
    P.ProgressUnitsDone.store(0);

    // The global-register coverage is decided on the board's heuristics as they come (a single queen mate among
    // them keeps the look-up of positions with more than five men), before the stored record is applied.
    B.UpdateGlobalRegisterCoverage();
    const u16 nodeFlags0 = B.NodeFlags;
    // The heuristics that a solve of the problem stored for its start position, when there is one. Without one
    // the board keeps its own: in a continuation analysis the solve driver prepares the first moves without the
    // root's choice of heuristics, and the heuristics dialog, when asked for, is offered before each depth.
    const bool bStoredHeuristics = P.ApplySolvingHeuristics(B);
    if (bStoredHeuristics) B.HeurParams = ComputeHeurParams(B);

    // The problem's own ask-heuristics callback (the window's prompt) stays installed for the depths.
    SetProgressCallback(&WindowProgressCallback);
    P.SolutionFoundCallback = &ReportContinuationFound;
    ReportContinuationFound(0, nullptr, (u32)P.Id, nullptr);

    const i32 quickest = P.TemporaryRegister ? P.TemporaryRegister->FindQuickestMate(n, B, B.Heur, B.HeurParams) : 0;

    B.Pass = 1;
    B.CheckPositionValidity(false);
    searchState.List.clear();
    TChessboard* root = const_cast<TChessboard*>(B.GetChainRootBoard());
    searchState.Data.RootBoard = root;
    const u16 stipulation = (u16)((P.StipulationPlies + 1) / 2 * 2 - 1);

    const DepthLadder ladder = BuildDepthLadder(n, quickest, IsThirteenPlyDepthAllowed(B, bStoredHeuristics, quickest));

    TSolveResult list;
    std::wstring movesText;
    std::wstring alternativeText;
    bool bFromRegister = false;
    if (n >= 3) {
        TRegisterContinuations answer;
        if (AnswerContinuationsFromGlobalRegister(B, stipulation, answer)) {
            bFromRegister = true;
            list.KeyMoves = answer.Found;
            movesText = answer.MovesText;
            alternativeText = answer.AlternativeText;
        }
    }
    list.Flag = 1;
    bool bFound = !list.KeyMoves.empty();

    const u32 skipCuts = P.SolveState.SkipCuts.load();
    if (!bFromRegister) {
        // The time the heuristics dialog stood open during the search is the user's, not the search's.
        const u64 dialogMs0 = GetHeuristicsDialogTimeMs(P);
        TSearchClock clock(P.Id);
        // Run, unless the user stopped the analysis while it was starting: a reset to run would lose that stop
        // and search every depth after all.
        P.SolveState.ResetToRunIfNotStopped();
        TMove moves[MaxMovesPerPosition];
        const u8 count = GenerateWhiteMovesOf(B, moves);
        P.ProgressUnitScale = KeepLegalWhiteMoves(B, moves, count);
        P.ProgressUnitTotal = kUnitsPerFirstMove;
        // The percentage is held while the depths before the last are searched, unless the stored heuristics
        // were applied.
        P.ContinuationAnalysisPhase = bStoredHeuristics ? 0 : 1;
        FindContinuations(P, B, root, ladder, EngineSettings.PromptHeuristicsOnce.load(), nodeFlags0, bFound, list, movesText);
        const u64 total = clock.Stop();
        const u64 dialogMs = GetHeuristicsDialogTimeMs(P) - dialogMs0;
        report.ElapsedMs = total > dialogMs ? total - dialogMs : 0;
    }

    // The board's plies and its root as the game has them (the search left them at its last depth). Its root
    // plies are its own plies, not the stipulation's: the threat search that follows solves from this board as
    // its search root, and with a root deeper than the board it would take the board for a node below the root
    // (the root-only steps, the repetition horizon and the quicker-mate depths all count from the root).
    B.PliesLeft = n;
    B.RootPliesLeft = n;
    searchState.Data.RootBoard = root;
    P.ContinuationAnalysisActive = 0;

    const bool bStopped = P.SolveState.IsStopped() || P.SolveState.StopRequested.load() != 0;
    const bool bSkipped = P.SolveState.SkipCuts.load() != skipCuts || P.SolveState.GetState() == SS_SKIPMOVE;
    report.bFromRegister = bFromRegister;
    report.Continuations = list.KeyMoves;
    report.bStopped = bStopped;
    // Moves the search could not decide leave a missing continuation unproved.
    report.bUndecided = !bFromRegister && (bSkipped || !list.UndecidedMoves.empty());
    report.bCurrent = IsShownProblem(P);
    if (!list.KeyMoves.empty()) report.MoveToPlay = list.KeyMoves.front();
    report.bPliesLeftAfterMove = n > 1;
    if (!report.bCurrent) return;

    std::wstring threat;
    if (!list.KeyMoves.empty() && P.Type == PT_MATE) {
        if (B.Pass > 2) B.Pass = 2;
        // A failure of the threat search ends the analysis as any other does (RunContinuationAnalysis reports
        // it): a status line without the threat would read as "no threat".
        threat = ThreatTextAfter(B, list.KeyMoves.front());
        B.PliesLeft = n;
    }
    std::wstring resultText;
    if (!list.KeyMoves.empty()) resultText = movesText.empty() ? MovesTextWithKinds(B, list.KeyMoves, true) : movesText;
    else resultText = alternativeText;

    // A result is a fact only when the search ran to its end: a stop, a skip or an undecided move proves
    // nothing of the moves not found. After a stop the moves found are reported and played as usual, and an
    // all-continuations list cut short says so (the moves not reached would read as no mate).
    const bool bComplete = bFromRegister || (!bStopped && !report.bUndecided);
    // Every continuation was asked for: a list the search did not finish is not all of them, and says so.
    if (!list.KeyMoves.empty() && !bComplete && (P.SolvingMode & SMF_ALLSOLUTIONS))
        resultText += bStopped ? ContinuationsStoppedText() : L" (" + AnalysisIncompleteText() + L")";
    // Nothing found while the pass without heuristics is switched off: the moves the passes with heuristics
    // could not decide stay undecided, and the result shows as any other (its time, then the box of no solution
    // with its note that the pass is off, which tells the user that the verdict is not exact). It is not stored.
    const bool bPassOff = B.PlyStack->SearchState.Data.FinalPassFlag == 0;
    const bool bUndecidedForPassOff = list.KeyMoves.empty() && !bFromRegister && !bStopped && !bSkipped && bPassOff;
    // A stopped analysis shows its time as any other (the user knows he stopped it; only the message box of no
    // solution is left out). One that a skip left with moves undecided says so: its time alone would read as a
    // search that found no mate.
    if (list.KeyMoves.empty() && !bComplete && !bStopped && !bUndecidedForPassOff) {
        report.StatusText = AnalysisIncompleteText();
        if (!alternativeText.empty()) report.StatusText += L" (" + alternativeText + L")";
    } else {
        report.StatusText = BuildContinuationStatusText(resultText, bFromRegister, report.ElapsedMs, threat);
    }
    SetStatusText(report.StatusText);
    // The problem leaves the registry of running solves before the result is stored and the message shown: the
    // menus (refreshed by the registry) show the problem free while the user reads the result.
    MarkProblemSolving(false, P.Id);
    report.bLeftRegistry = true;

    if (!bFromRegister && bComplete && n >= kMinStoredPlies && IsRegisterEligible(B) && P.SolvedProblemRegister) {
        const bool bMate = !list.KeyMoves.empty();
        const u32 value = bMate ? MoveAsU32(list.KeyMoves.front()) : 0;
        P.SolvedProblemRegister->Insert(n, B, bMate, bMate ? &value : nullptr, true);
        report.bStored = true;
    }
    // Nothing found: the box of no solution, also after a stop. A stopped analysis names the stop in it: the
    // bare "No solution found" would read as a proof that White cannot mate, which a search cut short is not.
    if (list.KeyMoves.empty() && (bComplete || bStopped || bUndecidedForPassOff)) {
        report.MessageText = BuildNoContinuationMessage(alternativeText, bPassOff);
        if (!bComplete && bStopped) report.MessageText += ContinuationsStoppedText();
    }
}

}  // namespace

TContinuationReport RunContinuationAnalysis(TProblemContext& problem, TChessboard& board)
{
    TContinuationReport report;
    report.Problem = &problem;
    report.ProblemId = problem.Id;
    report.AnalysedBoard = &board;
    const TSolveState& state = problem.SolveState;
    TAnalysisTurn turn(TAnalysisKind::Continuation, [&state] { return state.IsStopped(); });
    if (!turn.Entered()) {
        // Stopped while it waited for its turn: nothing was found, and the box says that the user stopped it.
        report.bStopped = true;
        report.bCurrent = IsShownProblem(problem);
        report.MessageText = BuildNoContinuationMessage(L"", board.PlyStack && board.PlyStack->SearchState.Data.FinalPassFlag == 0) +
                             ContinuationsStoppedText();
        return report;
    }
    TSolvePhaseScope phase(&problem, TSolvePhase::Continuation);
    try {
        AnalyseContinuations(problem, board, report);
    } catch (...) {
        // The registry first, then the status text and the message.
        if (!report.bLeftRegistry) MarkProblemSolving(false, problem.Id);
        report.bLeftRegistry = true;
        report.bError = true;
        report.ErrorText = ExceptionText(std::current_exception());
        report.Continuations.clear();
        report.MoveToPlay = TMove{0, 0, 0, 0};
        report.MessageText.clear();
        SetStatusText(L"");
        report.bCurrent = IsShownProblem(problem);
    }
    return report;
}

void WhiteMoveAnalysisThreadProc(TProblemContext* problem, TChessboard* analysedBoard, bool bBatchMode)
{
    if (!problem) return;
    const u32 generation = GetSolveGeneration();
    TContinuationReport report;
    if (analysedBoard) {
        report = RunContinuationAnalysis(*problem, *analysedBoard);
    } else {
        report.Problem = problem;
        report.ProblemId = problem->Id;
        report.bError = true;
        report.ErrorText = L"No position to analyse";
    }
    report.Generation = generation;
    report.PresentationPauseMs = bBatchMode ? 100 : 800;
    // Whoever shows the result, the problem has left the registry by then, so that the next analysis of the main
    // variant is accepted. Taken out twice, the second erase could take out a solve the user started since.
    if (!report.bLeftRegistry) MarkProblemSolving(false, report.ProblemId);
    const TContinuationReportHook hook = ReportHook.load();
    if (!hook) return;
    try {
        hook(report);
    } catch (...) {
        // The window could not take the report (out of memory): the registry is right, nothing else is lost.
    }
}
