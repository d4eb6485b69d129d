#include "solving/analysis/BestDefenceAnalysis.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <stdexcept>

#include "core/BoardQueries.h"
#include "core/ChessException.h"
#include "core/PlyStack.h"
#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "search/boardtests/GlobalRegisterCoverage.h"
#include "temporaryregister/ChessboardRegister.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardtests/SolveDriverServices.h"
#include "search/nodes/FindMate.h"
#include "search/searchstate/HeuristicsScope.h"
#include "search/searchstate/ProgressCallback.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "search/searchstate/SearchResult.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/ProbeCopies.h"
#include "solving/state/SolvingRegistry.h"
#include "solving/progress/StatusText.h"
#include "solving/analysis/AnalysisHelpers.h"
#include "solving/analysis/AnalysisTurns.h"
#include "solving/analysis/BestDefenceSearches.h"
#include "solving/analysis/TemporaryRegisterExchange.h"
#include "solving/analysis/ThreatSearch.h"
#include "solving/state/SolvingWindowHooks.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/SolvingClock.h"

namespace {

std::atomic<TBestDefenceReportHook> ReportHook{nullptr};

// Bucket counts of the analysis' own temporary register.
constexpr u32 SmallRegisterBuckets = 16384;
constexpr u32 LargeRegisterBuckets = 524288;

u8 GenerateLegalBlackMoves(const TChessboard& board, TMove* out)
{
    const u8 count = GenerateBlackReplies(board, out);
    return KeepLegalBlackMoves(board, out, count);
}

// Plays a Black move on a copy in the board's child slot: 1 made, 0 refused, -1 White can no longer mate.
i8 PlayBlackMove(TChessboard& board, const TMove& move, TChessboard*& child)
{
    child = &CopyIntoChildSlot(board);
    TMove made = move;
    made.SortKey = 0;
    return child->MakeBlackMove(&made, false);
}

// White to move: the length in plies of White's fastest mate by the exact short searches (1, 3, 5, 7), the
// board's plies left when none of them finds one within the plies.
u16 ShortestMatePlies(TChessboard& child)
{
    const u16 plies = child.PliesLeft;
    if (plies <= 1 || child.HasWhiteMateInOne()) return 1;
    if (plies == 3 || HasWhiteMateInTwoClamped(child)) return 3;
    if (plies == 5 || HasWhiteMateInThree(child)) return 5;
    if (plies == 7 || HasWhiteMateInFour(child)) return 7;
    return plies;
}

// A move of the lists: from, to and promotion with the sort key cleared.
TMove PlainMove(const TMove& move)
{
    TMove m = move;
    m.SortKey = 0;
    return m;
}

u32 MoveToU32(const TMove& m) { return (u32)m.From | (u32)m.To << 8 | (u32)m.Promotion << 16 | (u32)m.SortKey << 24; }
TMove MoveFromU32(u32 value) { return TMove{(u8)(value & 0xFF), (u8)((value >> 8) & 0xFF), (u8)((value >> 16) & 0xFF), (u8)(value >> 24)}; }

// Orders moves by from square, then to square, then promotion type.
bool IsSmallerMove(const TMove& a, const TMove& b)
{
    if (a.From != b.From) return a.From < b.From;
    if (a.To != b.To) return a.To < b.To;
    return (a.Promotion & 31) < (b.Promotion & 31);
}

// The presented moves as the headline lists them: the figure on the from square of the board, the capture mark
// only when the target square of the board is occupied (an en-passant capture is written without it).
std::wstring MoveListText(const TChessboard& board, const std::vector<TMove>& moves)
{
    std::wstring text;
    for (const TMove& m : moves) {
        if (!text.empty()) text += L", ";
        char written[16] = {};
        TMove plain = PlainMove(m);
        Move2String(plain, written, board.Fields[m.From & 63], board.Fields[m.To & 63] != 0);
        text += AnsiToWide(written);
    }
    return text;
}

// Everything the analysis changes on the problem and the board for its length, put back on every way out.
class TAnalysisSettings {
public:
    TAnalysisSettings(TProblemContext& problem, TChessboard& board)
        : m_Problem(problem), m_Board(board), m_DefenceCallback(problem.DefenceCallback),
          m_SolutionCallback(problem.SolutionFoundCallback), m_Active(problem.DefenceAnalysisActive),
          m_Param(problem.DefenceAnalysisParam), m_Option(problem.DefenceAnalysisOption), m_SolvingMode(problem.SolvingMode),
          m_HeuristicsOff(problem.bSpecialHeuristicsOff), m_Threads(problem.Threads), m_Levels(problem.MultithreadingLevels),
          m_SchedulerLevels(problem.SchedulerLevels), m_Heur(board.Heur), m_HeurParams(board.HeurParams), m_Pass(board.Pass),
          m_RootPlies(board.RootPliesLeft), m_NodeFlags(board.NodeFlags)
    {
    }
    ~TAnalysisSettings()
    {
        m_Problem.DefenceCallback = m_DefenceCallback;
        m_Problem.SolutionFoundCallback = m_SolutionCallback;
        m_Problem.DefenceAnalysisActive = m_Active;
        m_Problem.DefenceAnalysisParam = m_Param;
        m_Problem.DefenceAnalysisOption = m_Option;
        m_Problem.SolvingMode = m_SolvingMode;
        m_Problem.bSpecialHeuristicsOff = m_HeuristicsOff;
        m_Problem.Threads = m_Threads;
        m_Problem.MultithreadingLevels = m_Levels;
        m_Problem.SchedulerLevels = m_SchedulerLevels;
        m_Board.Heur = m_Heur;
        m_Board.HeurParams = m_HeurParams;
        m_Board.Pass = m_Pass;
        m_Board.RootPliesLeft = m_RootPlies;
        m_Board.NodeFlags = m_NodeFlags;
    }
    TAnalysisSettings(const TAnalysisSettings&) = delete;
    TAnalysisSettings& operator=(const TAnalysisSettings&) = delete;

private:
    TProblemContext& m_Problem;
    TChessboard& m_Board;
    const TDefenceCallback m_DefenceCallback;
    const TSolutionFoundCallback m_SolutionCallback;
    const u8 m_Active;
    const u16 m_Param;
    const u8 m_Option;
    const u8 m_SolvingMode;
    const u8 m_HeuristicsOff;
    const u8 m_Threads;
    const u8 m_Levels;
    const u8 m_SchedulerLevels;
    const u32 m_Heur;
    const u32 m_HeurParams;
    const u8 m_Pass;
    const u16 m_RootPlies;
    const u16 m_NodeFlags;
};

// The problem's solving mode and solution slot while the best-looking defence is chosen.
class TAllSolutionsMode {
public:
    explicit TAllSolutionsMode(TProblemContext& problem)
        : m_Problem(problem), m_Mode(problem.SolvingMode), m_Callback(problem.SolutionFoundCallback)
    {
        problem.SolvingMode = SMF_ALLSOLUTIONS;
        problem.SolutionFoundCallback = nullptr;
    }
    ~TAllSolutionsMode()
    {
        m_Problem.SolvingMode = m_Mode;
        m_Problem.SolutionFoundCallback = m_Callback;
    }
    TAllSolutionsMode(const TAllSolutionsMode&) = delete;
    TAllSolutionsMode& operator=(const TAllSolutionsMode&) = delete;

private:
    TProblemContext& m_Problem;
    const u8 m_Mode;
    const TSolutionFoundCallback m_Callback;
};

// The moves, their flags and their node counts go together: the flags stand beside the moves by index, so
// flags kept over emptied moves would mark the next analysis's moves by another's, and counts kept from
// another position's analysis (keyed by the squares of a move) would rank this position's moves.
void ClearDefenceMoves(TProblemContext& problem)
{
    TPlatformLockGuard<TPlatformLock> guard(problem.DefenceMovesLock);
    problem.DefenceMoves.clear();
    problem.DefenceMoveFlags.clear();
    problem.DefenceMoveCounts.clear();
}

void AddDefenceMove(TProblemContext& problem, const TMove& move)
{
    TPlatformLockGuard<TPlatformLock> guard(problem.DefenceMovesLock);
    problem.SetDefenceMoveFlag(PlainMove(move), false);
}

// The listed defence moves that are legal replies of the board, in the order listed (a move the search
// listed for a deeper position of its tree is no reply here); with bProvedOnly only those whose flag is clear
// (the refutations the search has proved).
std::vector<TMove> ListedReplies(TProblemContext& problem, const TChessboard& board, bool bProvedOnly)
{
    TMove legal[MaxMovesPerPosition];
    const u8 count = GenerateLegalBlackMoves(board, legal);
    std::vector<TMove> replies;
    TPlatformLockGuard<TPlatformLock> guard(problem.DefenceMovesLock);
    for (size_t i = 0; i < problem.DefenceMoves.size(); ++i) {
        if (bProvedOnly && i < problem.DefenceMoveFlags.size() && problem.DefenceMoveFlags[i]) continue;
        const TMove& m = problem.DefenceMoves[i];
        for (u8 k = 0; k < count; ++k)
            if (m.From == legal[k].From && m.To == legal[k].To && (m.Promotion & 31) == (legal[k].Promotion & 31)) {
                replies.push_back(PlainMove(m));
                break;
            }
    }
    return replies;
}

size_t CountProvedRefutations(TProblemContext& problem, const TChessboard& board) { return ListedReplies(problem, board, true).size(); }

bool IsStopRequested(const TProblemContext& problem)
{
    return problem.SolveState.StopRequested.load() != 0 || problem.SolveState.IsStopped();
}

// The scheduler levels of the analysis: one more than the options give, at most what the plies of the
// board's search root allow (`rootPlies`, the root of the problem's game, not the analysed position).
u8 AnalysisSchedulerLevels(const TChessboard& board, u16 rootPlies)
{
    const int r = rootPlies;
    int limit = 0;
    if (board.NodeFlags & 0x2) limit = r > 17 ? (r - 17) / 2 : 0;
    else limit = r > 15 ? (r - 15) / 2 : 0;
    return (u8)std::min<int>((int)EngineSettings.SchedulerLevels.load() + 1, limit);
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
    } catch (const std::bad_alloc&) {
        return SelectLanguageText(L"Brak pami\u0119ci", L"Out of memory",
                                  L"\u041d\u0435\u0434\u043e\u0441\u0442\u0430\u0442\u043d\u044c\u043e \u043f\u0430\u043c'\u044f\u0442\u0456");
    } catch (const std::exception& e) {
        return AnsiToWide(e.what());
    } catch (...) {
        return SelectLanguageText(L"Nieznany b\u0142\u0105d", L"Unknown error",
                                  L"\u041d\u0435\u0432\u0456\u0434\u043e\u043c\u0430 \u043f\u043e\u043c\u0438\u043b\u043a\u0430");
    }
}

// --- texts ---
std::wstring OnlyReplyAvoidingFastMateText()
{
    return SelectLanguageText(L"Jedyna odpowied\u017a zapobiegaj\u0105ca szybkiemu matowi: ", L"The only reply that prevents fast mate: ",
                              L"\u0404\u0434\u0438\u043d\u0430 \u0432\u0456\u0434\u043f\u043e\u0432\u0456\u0434\u044c, \u0449\u043e \u0437\u0430\u043f\u043e\u0431\u0456\u0433\u0430\u0454 \u0448\u0432\u0438\u0434\u043a\u043e\u043c\u0443 \u043c\u0430\u0442\u0443: ");
}
std::wstring OnlyReplyNoDefenceText()
{
    return SelectLanguageText(L"Jedyna odpowied\u017a (nie jest obron\u0105 przed matem) : ", L"The only reply (not a defence against mate) : ",
                              L"\u0404\u0434\u0438\u043d\u0430 \u0432\u0456\u0434\u043f\u043e\u0432\u0456\u0434\u044c (\u043d\u0435 \u0454 \u0437\u0430\u0445\u0438\u0441\u0442\u043e\u043c \u0432\u0456\u0434 \u043c\u0430\u0442\u0443) : ");
}
std::wstring OnlyReplyText()
{
    return SelectLanguageText(L"Jedyna odpowied\u017a: ", L"The only reply: ", L"\u0404\u0434\u0438\u043d\u0430 \u0432\u0456\u0434\u043f\u043e\u0432\u0456\u0434\u044c: ");
}
std::wstring OnlyReplyAvoidingFastMateNoDefenceText()
{
    return SelectLanguageText(
        L"Jedyna odpowied\u017a zapobiegaj\u0105ca szybkiemu matowi (nie jest obron\u0105 przed matem) : ",
        L"The only reply that prevents fast mate (not a defence against mate) : ",
        L"\u0404\u0434\u0438\u043d\u0430 \u0432\u0456\u0434\u043f\u043e\u0432\u0456\u0434\u044c, \u0449\u043e \u0437\u0430\u043f\u043e\u0431\u0456\u0433\u0430\u0454 \u0448\u0432\u0438\u0434\u043a\u043e\u043c\u0443 \u043c\u0430\u0442\u0443 (\u043d\u0435 \u0454 \u0437\u0430\u0445\u0438\u0441\u0442\u043e\u043c \u0432\u0456\u0434 \u043c\u0430\u0442\u0443) : ");
}
std::wstring NoDefenceFoundText()
{
    return SelectLanguageText(L"Nie znaleziono obrony przed matem. Najlepiej wygl\u0105da: ", L"Not found any defence against mate. The best looks: ",
                              L"\u041d\u0435 \u0437\u043d\u0430\u0439\u0434\u0435\u043d\u043e \u0437\u0430\u0445\u0438\u0441\u0442\u0443 \u0432\u0456\u0434 \u043c\u0430\u0442\u0443. \u041d\u0430\u0439\u043a\u0440\u0430\u0449\u0435 \u0432\u0438\u0433\u043b\u044f\u0434\u0430\u0454: ");
}
std::wstring RefutedWithText()
{
    return SelectLanguageText(L"Mat w wymaganej liczbie ruch\u00f3w zosta\u0142 obalony przez: ", L"Mate in the requested stipulation was refuted with: ",
                              L"\u041c\u0430\u0442 \u0443 \u0437\u0430\u0434\u0430\u043d\u0456\u0439 \u043a\u0456\u043b\u044c\u043a\u043e\u0441\u0442\u0456 \u0445\u043e\u0434\u0456\u0432 \u0441\u043f\u0440\u043e\u0441\u0442\u043e\u0432\u0430\u043d\u043e \u0445\u043e\u0434\u043e\u043c: ");
}
std::wstring EquivalentMovesText()
{
    return SelectLanguageText(L"\nR\u00f3wnowa\u017cne ruchy: ", L"\nEquivalent moves: ", L"\n\u0420\u0456\u0432\u043d\u043e\u0446\u0456\u043d\u043d\u0456 \u0445\u043e\u0434\u0438: ");
}
std::wstring FromRegisterText()
{
    return SelectLanguageText(L" (z rejestru)", L" (from register)", L" (\u0437 \u0440\u0435\u0454\u0441\u0442\u0440\u0443)");
}
std::wstring StoppedByUserText()
{
    return SelectLanguageText(L" (zatrzymane przez u\u017cytkownika)", L" (stopped by user)",
                              L" (\u0437\u0443\u043f\u0438\u043d\u0435\u043d\u043e \u043a\u043e\u0440\u0438\u0441\u0442\u0443\u0432\u0430\u0447\u0435\u043c)");
}
std::wstring AnalysisStoppedText()
{
    return SelectLanguageText(L"Analiza zatrzymana przez u\u017cytkownika", L"Analysis stopped by user",
                              L"\u0410\u043d\u0430\u043b\u0456\u0437 \u0437\u0443\u043f\u0438\u043d\u0435\u043d\u043e \u043a\u043e\u0440\u0438\u0441\u0442\u0443\u0432\u0430\u0447\u0435\u043c");
}
std::wstring UndecidedText()
{
    return SelectLanguageText(L"Analiza nie rozstrzygn\u0119\u0142a, czy mo\u017cna zapobiec matowi",
                              L"The analysis could not decide whether the mate can be prevented",
                              L"\u0410\u043d\u0430\u043b\u0456\u0437 \u043d\u0435 \u0432\u0438\u0437\u043d\u0430\u0447\u0438\u0432, \u0447\u0438 \u043c\u043e\u0436\u043d\u0430 \u0437\u0430\u043f\u043e\u0431\u0456\u0433\u0442\u0438 \u043c\u0430\u0442\u0443");
}

// Same squares, and the same castling rights of Black where both positions could still castle.
bool IsSameGamePosition(const TChessboard& a, const TChessboard& b)
{
    if (std::memcmp(a.Fields, b.Fields, 64) != 0) return false;
    return GetBlackCastlingRights(a) == GetBlackCastlingRights(b);
}

// The move that made the board can be taken back: no pawn moved and nothing was taken.
bool IsReversibleMove(const TChessboard& board)
{
    const TChessboard* parent = board.Parent;
    const TMove& m = board.LastMove;
    if (!parent || m.From > 63 || m.To > 63) return false;
    return FigureType(board.Fields[m.To]) != FT_PAWN && FigureType(parent->Fields[m.From]) != FT_PAWN && parent->Fields[m.To] == EMPTY;
}

}  // namespace

std::wstring PositionRepetitionBeforeAnalysisText()
{
    return SelectLanguageText(
        L"Program wykry\u0142 powt\u00f3rzenie pozycji\nZe wzgl\u0119d\u00f3w optymalizacyjnych ka\u017cde powt\u00f3rzenie pozycji jest traktowane jako zapobiegaj\u0105ce matowi i dlatego program w takim przypadku ko\u0144czy analiz\u0119.",
        L"Program detected position repetition\nFor optimization reasons every postion repetition is treated as preventing mate and, thus, program terminates analysis in such case.",
        L"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u0430 \u0432\u0438\u044f\u0432\u0438\u043b\u0430 \u043f\u043e\u0432\u0442\u043e\u0440\u0435\u043d\u043d\u044f \u043f\u043e\u0437\u0438\u0446\u0456\u0457\n\u0417 \u043c\u0456\u0440\u043a\u0443\u0432\u0430\u043d\u044c \u043e\u043f\u0442\u0438\u043c\u0456\u0437\u0430\u0446\u0456\u0457 \u043a\u043e\u0436\u043d\u0435 \u043f\u043e\u0432\u0442\u043e\u0440\u0435\u043d\u043d\u044f \u043f\u043e\u0437\u0438\u0446\u0456\u0457 \u0432\u0432\u0430\u0436\u0430\u0454\u0442\u044c\u0441\u044f \u0442\u0430\u043a\u0438\u043c, \u0449\u043e \u0437\u0430\u043f\u043e\u0431\u0456\u0433\u0430\u0454 \u043c\u0430\u0442\u0443, \u0442\u043e\u043c\u0443 \u043f\u0440\u043e\u0433\u0440\u0430\u043c\u0430 \u0432 \u0442\u0430\u043a\u043e\u043c\u0443 \u0432\u0438\u043f\u0430\u0434\u043a\u0443 \u0437\u0430\u0432\u0435\u0440\u0448\u0443\u0454 \u0430\u043d\u0430\u043b\u0456\u0437.");
}

std::wstring PositionRepetitionAfterMoveText()
{
    return SelectLanguageText(
        L"Program wykry\u0142 powt\u00f3rzenie pozycji.\nZe wzgl\u0119d\u00f3w wydajno\u015bciowych ka\u017cde powt\u00f3rzenie pozycji uznaje si\u0119 za uniemo\u017cliwiaj\u0105ce mat w wymaganej liczbie ruch\u00f3w i program w takim przypadku przerywa analiz\u0119.",
        L"Program detected position repetition.\nFor performance reasons every position repetition is assumed to prevent possibility of mate within the required stipulation and program stops analysis in such case.",
        L"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u0430 \u0432\u0438\u044f\u0432\u0438\u043b\u0430 \u043f\u043e\u0432\u0442\u043e\u0440\u0435\u043d\u043d\u044f \u043f\u043e\u0437\u0438\u0446\u0456\u0457.\n\u0417 \u043c\u0456\u0440\u043a\u0443\u0432\u0430\u043d\u044c \u043f\u0440\u043e\u0434\u0443\u043a\u0442\u0438\u0432\u043d\u043e\u0441\u0442\u0456 \u043a\u043e\u0436\u043d\u0435 \u043f\u043e\u0432\u0442\u043e\u0440\u0435\u043d\u043d\u044f \u043f\u043e\u0437\u0438\u0446\u0456\u0457 \u0432\u0432\u0430\u0436\u0430\u0454\u0442\u044c\u0441\u044f \u0442\u0430\u043a\u0438\u043c, \u0449\u043e \u0443\u043d\u0435\u043c\u043e\u0436\u043b\u0438\u0432\u043b\u044e\u0454 \u043c\u0430\u0442 \u0443 \u0437\u0430\u0434\u0430\u043d\u0456\u0439 \u043a\u0456\u043b\u044c\u043a\u043e\u0441\u0442\u0456 \u0445\u043e\u0434\u0456\u0432, \u0456 \u043f\u0440\u043e\u0433\u0440\u0430\u043c\u0430 \u0432 \u0442\u0430\u043a\u043e\u043c\u0443 \u0432\u0438\u043f\u0430\u0434\u043a\u0443 \u043f\u0440\u0438\u043f\u0438\u043d\u044f\u0454 \u0430\u043d\u0430\u043b\u0456\u0437.");
}

std::wstring NoValidMoveFoundText()
{
    return SelectLanguageText(L"Nie znaleziono poprawnego ruchu", L"No valid move found",
                              L"\u041d\u0435 \u0437\u043d\u0430\u0439\u0434\u0435\u043d\u043e \u0434\u043e\u043f\u0443\u0441\u0442\u0438\u043c\u043e\u0433\u043e \u0445\u043e\u0434\u0443");
}

bool IsRepetitionInGame(const TChessboard& board)
{
    // The earlier position counts when its plies left are within the stipulation. Compared with the plies
    // left of the analysed position instead (the analysis' own horizon), an earlier position of the game,
    // which always has more plies left than a later one, could never count and no repetition would ever be
    // found; the stipulation is the horizon of the whole game.
    const u16 horizon = board.Problem ? board.Problem->StipulationPlies : (u16)0xFFFF;
    const TChessboard* x = &board;
    int steps = 0;
    for (;;) {
        if (!IsReversibleMove(*x)) return false;
        const TChessboard* parent = x->Parent;
        if (!IsReversibleMove(*parent)) return false;
        x = parent->Parent;
        steps += 2;
        if (steps < 4 || !IsSameGamePosition(*x, board)) continue;
        const u16 e = x->PliesLeft;
        return ((e ^ board.PliesLeft) & 1) == 0 && e > 0 && e <= horizon;
    }
}

bool IsDifferentMove(const TMove& a, const TMove& b)
{
    return a.From != b.From || a.To != b.To || (a.Promotion & 31) != (b.Promotion & 31);
}

bool FindOnlyReplyAvoidingFastMate(TChessboard& board, TMove& only)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(board, moves);
    int survivors = 0;
    for (u8 i = 0; i < count; ++i) {
        TChessboard* child = nullptr;
        const i8 made = PlayBlackMove(board, moves[i], child);
        if (made == 0) continue;
        bool bSurvives = made < 0;
        if (!bSurvives) {
            const u16 plies = child->PliesLeft;
            const bool bLosesFast = child->HasWhiteMateInOne() || (plies > 3 && HasWhiteMateInTwoClamped(*child)) ||
                                    (plies > 5 && HasWhiteMateInThree(*child)) || (plies > 7 && HasWhiteMateInFour(*child));
            bSurvives = !bLosesFast;
        }
        if (!bSurvives) continue;
        if (++survivors > 1) return false;
        only = PlainMove(moves[i]);
    }
    return survivors == 1;
}

bool IsReplyKnownLost(TChessboard& board, const TMove& move)
{
    TChessboard* child = nullptr;
    if (PlayBlackMove(board, move, child) < 1) return false;
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(*child);
    // The register is keyed by the placement alone: a position with an open en-passant capture or castling
    // rights other than its placement implies would meet the entry of another position (the same squares with
    // other rights), and that position's mate would be taken as proved for this one.
    if (!reg || !IsRegisterEligible(*child)) return false;
    return reg->Find(child->PliesLeft, *child, child->Heur, child->HeurParams) >= SR_MATE;
}

TMoveText PreferQueenPromotion(std::vector<TDefenceCandidate>& candidates)
{
    if (candidates.empty()) return {};
    const TDefenceCandidate& first = candidates[0];
    const u8 type = first.Move.Promotion & 31;
    if (type != 0 && type != FT_QUEEN) {
        for (size_t i = 1; i < candidates.size(); ++i) {
            const TDefenceCandidate& c = candidates[i];
            if (c.Move.From == first.Move.From && c.Move.To == first.Move.To && (c.Move.Promotion & 31) == FT_QUEEN &&
                (first.AnsweredByThreat || c.AnsweredByThreat == 0)) {
                std::swap(candidates[0], candidates[i]);
                break;
            }
        }
    }
    return TMoveText{candidates[0].Move, candidates[0].Text};
}

namespace {

// The analysis proper; exceptions pass to the caller.
class TBestDefenceRun {
public:
    TBestDefenceRun(TProblemContext& problem, TChessboard& board, const TBestDefenceRequest& request, TBestDefenceOutcome& outcome)
        : P(problem), B(board), Request(request), Out(outcome)
    {
    }

    void Run();

private:
    TProblemContext& P;
    TChessboard& B;
    const TBestDefenceRequest& Request;
    TBestDefenceOutcome& Out;

    i8 V = (i8)QBD_NO_ANSWER;  // 254: not yet decided
    std::vector<TMoveText> D;  // quick answer's moves, later the candidates of the best-looking defence
    std::vector<TMoveText> E;  // the precalculated data's moves
    TMove Only{};
    u8 NonThreat = 255;

    bool bHeuristicsOff = true;  // the problem's own setting, before the analysis switched the choice off
    // The solve state's skip count when the analysis began. A skip request makes the searches it meets leave
    // early with "no mate": a "no mate" of a search that a skip cut proves nothing.
    u32 SkipCuts0 = 0;
    bool WasCutBySkip() const { return P.SolveState.GetState() == SS_SKIPMOVE || P.SolveState.SkipCuts.load() != SkipCuts0; }

    bool IsGlobalKnown() const { return Out.GlobalLength != GlobalRegisterUndetermined; }
    bool QuickAnswers();
    void EngineSearch();
    void HeuristicPasses();
    i8 ListRefutationsByExactSearch();
    TMove ChooseBestLooking(TMove f);
    void ComposeResult();
};

bool TBestDefenceRun::QuickAnswers()
{
    // The cheap answers: the temporary register and short searches for long positions.
    if (B.PliesLeft > 11) {
        const u8 quick = QuickBestDefenceFromRegister(B, D, false, Request.bAllSolutions);
        V = quick == QBD_NO_ANSWER ? (i8)QBD_NO_ANSWER : (i8)(quick == QBD_ALL_MOVES_LOSE ? BDV_MATE : BDV_REFUTED);
    }
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateLegalBlackMoves(B, moves);
    Out.bSingle = count == 1;
    if (Out.bSingle) Only = PlainMove(moves[0]);
    if (count != 1 && count != 0) {
        TMove only{};
        // The short mate searches answer "no mate" when a stop or a skip cuts them: the reply they then leave
        // is not known to prevent a fast mate.
        const u32 skipCuts = P.SolveState.SkipCuts.load();
        const bool bFound = FindOnlyReplyAvoidingFastMate(B, only);
        const bool bCut = IsStopRequested(P) || P.SolveState.GetState() == SS_SKIPMOVE || P.SolveState.SkipCuts.load() != skipCuts;
        if (bFound && !bCut) {
            Only = only;
            Out.bSingle = true;
            Out.bFast = true;
        }
    }
    Out.bWasSingle = Out.bSingle;
    // All solutions: a single reply still gets the full analysis unless the register knows that it loses.
    if (Request.bAllSolutions && Out.bSingle && !IsReplyKnownLost(B, Only)) Out.bSingle = false;
    Out.GlobalLength = FindBestDefenceInGlobalRegister(B, E, Request.bAllSolutions);
    return true;
}

// The passes with special heuristics before the exact one. Under them a reply that White does not mate may
// only be one whose mates the heuristics cut, so they decide nothing but a mate (every reply mated: the
// heuristics cut only White's moves and make a doubtful reply undecided); the refutations they met are neither
// reported nor kept, and the exact pass settles them.
void TBestDefenceRun::HeuristicPasses()
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateLegalBlackMoves(B, moves);
    bool bStored = false;
    P.bSpecialHeuristicsOff = bHeuristicsOff ? 1 : 0;
    const bool bGoOn = PutAnalysisHeuristics(P, B, count, moves, bStored);
    P.bSpecialHeuristicsOff = 1;
    if (!bGoOn || B.Heur == 0) return;
    const TDefenceCallback reported = P.DefenceCallback;
    P.DefenceCallback = nullptr;
    try {
        for (;;) {
            if (IsStopRequested(P)) break;
            B.PlyStack->SearchState.ResetPlyArrays();
            B.Pass = 1;
            // The analysis's defence searches are those without the moves log, whatever the option says: the
            // log is the solve's.
            const TSearchResult r = SearchDefenderReplies<SM_DEFENCEROOT, false>(B);
            if (r >= SR_MATE && !IsStopRequested(P)) {
                V = BDV_MATE;
                break;
            }
            if (B.Heur == 0 || TryRelaxSpecialHeuristics(B) == 0 || B.Heur == 0) break;
            B.HeurParams = ComputeHeurParams(B);
        }
    } catch (...) {
        P.DefenceCallback = reported;
        throw;
    }
    P.DefenceCallback = reported;
    if (V != BDV_MATE) ClearDefenceMoves(P);
}

void TBestDefenceRun::EngineSearch()
{
    HeuristicPasses();
    if (V == BDV_MATE || IsStopRequested(P)) return;
    // The exact search: no special heuristic, so that every reply it reports is a proved refutation. The
    // heuristics the passes ended with come back when it and the searches of single replies below are done: the
    // choice of the move to present runs with them.
    const THeuristicsScope heuristics(B);
    B.PlyStack->SearchState.ResetPlyArrays();
    B.Heur = 0;
    B.HeurParams = ComputeHeurParams(B);
    B.Pass = 2;
    ComputeGlobalRegisterCoverage(B);
    const TSearchResult r = SearchDefenderReplies<SM_DEFENCEROOT, false>(B);
    B.Pass = 1;
    if (r >= SR_MATE) V = BDV_MATE;
    else if (r == SR_NOMATE) V = BDV_REFUTED;
    else V = BDV_UNDECIDED;
    // A skip met the search: its refutations may be replies it cut. Only a mate stands; the replies are
    // decided again below, each by a search of its own (not after a stop: the analysis then has no verdict).
    if (V != BDV_MATE && WasCutBySkip()) {
        ClearDefenceMoves(P);
        V = BDV_UNDECIDED;
    }
    if (IsStopRequested(P)) return;
    // Refuted, yet none of the moves the search listed is a proved refutation among the legal replies (its list
    // holds moves of deeper positions of its tree): the fallback choice would then present, as the refutation,
    // the move that resists longest by short mate tests, which White may well mate within the plies, and the
    // solved-position register would keep it as this position's refutation. The replies are searched one by
    // one instead, so that every move named as a refutation is one.
    if (V == BDV_REFUTED && CountProvedRefutations(P, B) == 0) ListRefutationsByExactSearch();
    // Neither proved (a cut the search could not vouch for): every reply is decided by the exact search.
    if (V == BDV_UNDECIDED) {
        ClearDefenceMoves(P);
        const i8 decided = ListRefutationsByExactSearch();
        if (!IsStopRequested(P)) V = decided;
    }
}

i8 TBestDefenceRun::ListRefutationsByExactSearch()
{
    // Every reply is searched by the exact search; those that leave White no mate within the plies are the
    // refutations. The verdict: refuted with one, mate when every reply is mated, else undecided.
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateLegalBlackMoves(B, moves);
    bool bRefuted = false, bOpen = count == 0 && B.BlackKingChecker < 0;
    for (u8 i = 0; i < count && !IsStopRequested(P); ++i) {
        TChessboard* child = nullptr;
        const i8 made = PlayBlackMove(B, moves[i], child);
        if (made == 0) continue;
        const u32 skipCuts = P.SolveState.SkipCuts.load();
        TSearchResult r = made < 0 ? (TSearchResult)SR_NOMATE : FindMate<SM_SOLVE, false>(*child, true);
        if (IsStopRequested(P)) break;
        // A skip that cut the reply's search leaves the reply open.
        if (made > 0 && r == SR_NOMATE && (P.SolveState.GetState() == SS_SKIPMOVE || P.SolveState.SkipCuts.load() != skipCuts)) {
            bOpen = true;
            continue;
        }
        // A line of the reply came back to a position: when that position lies at or below the analysed
        // one, the cut was sound and the reply escapes (a mate from there never needs the return).
        if (r <= SR_REPETITION && made > 0 && B.PlyStack && B.PlyStack->SearchState.Data.PerPlyWord[child->PliesLeft] <= B.PliesLeft)
            r = SR_NOMATE;
        if (r < 0) bOpen = true;
        if (r != SR_NOMATE) continue;
        bRefuted = true;
        const TMove refutation = PlainMove(moves[i]);
        AddDefenceMove(P, refutation);
        if (P.DefenceCallback)
            P.DefenceCallback(MoveToU32(refutation), MoveTextInPosition(B, refutation).c_str(), (u32)P.Id, P.Description.c_str());
    }
    if (IsStopRequested(P)) return BDV_UNDECIDED;
    return bRefuted ? (i8)BDV_REFUTED : bOpen ? (i8)BDV_UNDECIDED : (i8)BDV_MATE;
}

TMove TBestDefenceRun::ChooseBestLooking(TMove f)
{
    // The threat: White's fastest mate if Black could pass.
    TShortestMateMap threats;
    u16 found = FindThreatAfterBlackPass(B, 1, threats);
    if (!found && B.PliesLeft >= 4) found = FindThreatAfterBlackPass(B, 3, threats);
    if (!found && B.PliesLeft >= 6) found = FindThreatAfterBlackPass(B, 5, threats);
    if (!found && B.PliesLeft >= 8) found = FindThreatAfterBlackPass(B, 7, threats);
    TMove threat{};
    const bool bThreat = threats.size() == 1 && threats.begin()->second.size() == 1;
    if (bThreat) threat = threats.begin()->second[0].Move;

    TAllSolutionsMode mode(P);
    // The ply budget: White's fastest mate after the search's defence, by the short searches (the plies left
    // after it when none of them mates).
    TChessboard& played = CopyIntoChildSlot(B);
    TMove made = PlainMove(f);
    // A refused move leaves the copy half made, with no position to measure: the search's defence stays.
    if (played.MakeBlackMoveForGUI(&made) == 0) return f;
    const u16 budget = ShortestMatePlies(played);
    std::vector<TDefenceCandidate> list;
    const TMove best = SelectBestLookingDefence(B, budget, bThreat ? &threat : nullptr, &list);
    if (list.size() > 1) {
        // Among the candidates not answered by the threat alone, the one the search spent most nodes on.
        const std::map<u32, i64> counts = [&] {
            TPlatformLockGuard<TPlatformLock> guard(P.DefenceMovesLock);
            return P.DefenceMoveCounts;
        }();
        bool bAny = false;
        i64 bestCount = 0;
        TMove chosen{};
        for (const TDefenceCandidate& c : list) {
            if (c.AnsweredByThreat) continue;
            i64 count = -1;
            for (const auto& [key, value] : counts)
                if (!IsDifferentMove(MoveFromU32(key), c.Move)) count = std::max(count, value);
            if (count < 0) continue;
            if (!bAny || count > bestCount || (count == bestCount && IsSmallerMove(c.Move, chosen))) {
                bAny = true;
                bestCount = count;
                chosen = c.Move;
            }
        }
        if (bAny && IsDifferentMove(chosen, list[0].Move)) {
            for (size_t i = 1; i < list.size(); ++i)
                if (!IsDifferentMove(list[i].Move, chosen) && list[i].AnsweredByThreat == 0) {
                    std::swap(list[0], list[i]);
                    break;
                }
        }
        f = list[0].Move;
        const u8 type = f.Promotion & 31;
        if (type != 0 && type != FT_QUEEN) f = PreferQueenPromotion(list).Move;
    } else if (list.size() == 1) {
        f = best;
    }
    // Built aside and swapped in, so that a failure on the way leaves the earlier list whole.
    std::vector<TMoveText> listed;
    u8 nonThreat = 0;
    for (const TDefenceCandidate& c : list) {
        if (c.AnsweredByThreat == 0) ++nonThreat;
        listed.push_back(TMoveText{c.Move, c.Text});
    }
    D.swap(listed);
    NonThreat = nonThreat;
    return f;
}

void TBestDefenceRun::Run()
{
    TAnalysisSettings settings(P, B);
    SkipCuts0 = P.SolveState.SkipCuts.load();
    P.NodeCounter = 0;
    P.DefenceNodeCounter = 0;
    P.ProgressUnitsDone = 0;
    P.ProgressPercent = 0.0f;
    // The found-so-far text of the problem starts empty: at a stop it tells whether the search reported a
    // refutation.
    AddSolutionFoundSoFar((int)P.Id, nullptr, nullptr, true);
    P.DefenceCallback = Request.RefutationFound;
    P.SolutionFoundCallback = nullptr;
    // The engine chooses no special heuristics for a later position: the analysis puts on those of the
    // problem's solve, or the user's from the dialog (HeuristicPasses).
    bHeuristicsOff = P.bSpecialHeuristicsOff != 0;
    P.bSpecialHeuristicsOff = 1;
    if (B.PlyStack) B.PlyStack->SearchState.Data.RelaxationStep = 0;
    if (B.Pass == 0) B.Pass = 1;

    if (B.PliesLeft == 0) {
        Out.End = TBestDefenceEnd::NoPliesLeft;
        return;
    }
    const u8 schedulerLevels = AnalysisSchedulerLevels(B, B.RootPliesLeft);
    // A line that comes back to a position of the game above the analysed one says nothing about the
    // analysed position: only positions inside its own search count as repetitions. With the game's root
    // kept, the search would cut such a line as a repetition and the reply would read as a refutation that
    // no search proved.
    B.RootPliesLeft = B.PliesLeft;
    // No special heuristic for the whole analysis: a verdict found under heuristics, which cut White's
    // moves, would be an unproved "no mate" (the heuristic passes put theirs on for their own length).
    B.Heur = 0;
    B.HeurParams = ComputeHeurParams(B);

    // Both registers get the bucket count of the problem's size. The problem's keeps its entries when it has
    // that count already (as the solve gave it), so that the quick answers and the choice of the move to
    // present read them.
    const bool bSmall = P.StartBoard && P.StartBoard->RootPliesLeft < 15;
    const u32 buckets = bSmall ? SmallRegisterBuckets : LargeRegisterBuckets;
    if (P.TemporaryRegister) P.TemporaryRegister->SetBucketCount(buckets, true);
    TAggregatedTemporaryChessboardRegister own;
    own.OwningProblem = &P;
    own.SetBucketCount(buckets, false);

    QuickAnswers();

    // The search starts from an empty register of its own; the problem's entries come back afterwards.
    TScopedTemporaryRegisterExchange exchange(P, own);

    P.DefenceAnalysisActive = 1;
    // The plies of the analysis root, and the depth of the quicker-mate probes: capped for the normal command,
    // the full depth less one move for the all-solutions command.
    P.DefenceAnalysisParam = B.PliesLeft;
    P.DefenceAnalysisOption = Request.bAllSolutions ? 0 : 1;
    ClearHeuristicPositions(P);
    P.SetSafeModeForSolve();
    P.SchedulerLevels = schedulerLevels;

    // The position is checked (its derived fields computed afresh) once the quick answers are in.
    B.Pass = 1;
    B.CheckPositionValidity(true);

    if (!IsGlobalKnown() && IsRepetitionInGame(B)) {
        Out.End = TBestDefenceEnd::RepetitionBefore;
        Out.Message = PositionRepetitionBeforeAnalysisText();
        return;
    }

    ClearDefenceMoves(P);
    // The solved-position register (its answers were proved by earlier analyses of the same position).
    if (!Out.bSingle && V == (i8)QBD_NO_ANSWER && !IsGlobalKnown() && Request.bUseSolvedPositions && P.SolvedProblemRegister &&
        IsRegisterEligible(B)) {
        u32 stored = 0;
        const u8 answer = P.SolvedProblemRegister->FindDefence(B.PliesLeft, B, &stored);
        if (answer != 254) {
            Out.bFromRegister = true;
            V = answer == 0 ? BDV_MATE : BDV_REFUTED;
            AddDefenceMove(P, MoveFromU32(stored));
        }
    } else if (V != (i8)QBD_NO_ANSWER && !D.empty()) {
        AddDefenceMove(P, D[0].Move);
    }

    {
        // The clock and the busy indicator run for the engine's search alone (when the quick answers decided,
        // for a moment): they stop also when the search throws.
        struct TSearchClockScope {
            void (*Clock)(int32_t, bool);
            int32_t Id;
            TSearchClockScope(void (*clock)(int32_t, bool), int32_t id) : Clock(clock), Id(id)
            {
                if (Clock) Clock(Id, true);
            }
            ~TSearchClockScope()
            {
                if (Clock) Clock(Id, false);
            }
            TSearchClockScope(const TSearchClockScope&) = delete;
            TSearchClockScope& operator=(const TSearchClockScope&) = delete;
        } clock(Request.SearchClock, P.Id);
        if (!Out.bSingle && V == (i8)QBD_NO_ANSWER && !IsGlobalKnown()) EngineSearch();
    }
    exchange.Restore();

    // A stop: unless the search reported a refutation (the problem's found-so-far text lists the reports), the
    // analysis ends here without a verdict and the stop state goes back to run (the user's stop flag stays for
    // the report of the run). A move that the solved-position register or the quick answer put on the list was
    // never reported and does not count: its verdict may be "mate", and shown after a stop it would read as one.
    if (IsStopRequested(P)) {
        if (GetSolutionsFoundText((int)P.Id).empty()) {
            P.SolveState.EndStoppedAnalysis();
            Out.End = TBestDefenceEnd::StoppedByUser;
            Out.Verdict = BDV_UNDECIDED;
            Out.Headline = AnalysisStoppedText();
            return;
        }
        Out.bStopped = true;
        if (V != BDV_MATE && !Out.bSingle && !IsGlobalKnown()) V = BDV_REFUTED;
    }
    if (!Out.bSingle && !IsGlobalKnown() && V < 0) {
        // Neither a mate nor a refutation was proved: nothing may be shown as either.
        Out.End = TBestDefenceEnd::Undecided;
        Out.Verdict = BDV_UNDECIDED;
        Out.Headline = UndecidedText();
        return;
    }
    if (IsGlobalKnown())
        Out.Verdict = Out.GlobalLength != GlobalRegisterDefence && Out.GlobalLength <= B.PliesLeft ? (i8)BDV_MATE : (i8)BDV_REFUTED;
    else if (Out.bSingle && V < 0)
        Out.Verdict = IsReplyKnownLost(B, Only) ? (i8)BDV_MATE : (i8)BDV_UNDECIDED;
    else
        Out.Verdict = V;
    // The analysis proper has ended; the choice of the move to present runs without it.
    P.DefenceAnalysisActive = 0;
    ComposeResult();
}

void TBestDefenceRun::ComposeResult()
{
    std::vector<TMove>& R = Out.Moves;
    if (IsGlobalKnown()) {
        // The data's other moves follow "Equivalent moves: ".
        if (!E.empty()) R.push_back(PlainMove(E[0].Move));
    } else if (Out.bSingle) {
        R.push_back(Only);
    } else {
        const std::vector<TMove> listed = ListedReplies(P, B, false);
        TMove f = listed.empty() ? TMove{} : listed[0];
        if (V == BDV_MATE && B.PliesLeft <= 8 && !IsEmptyMove(f)) {
            // Every reply was proved to lose before: the choice only picks which losing move to show. Any
            // failure of it, a stop included, is dropped: the search's first defence is shown and none of the
            // choice's findings is used; the proved verdict stands.
            try {
                f = ChooseBestLooking(f);
            } catch (...) {
            }
        }
        if (IsEmptyMove(f)) {
            f = ChooseDefenceByElimination(B, [this](const std::wstring& text) { Out.Warning = text; });
            if (!IsEmptyMove(f)) AddDefenceMove(P, f);
        }
        // The verdict of a search is kept for later analyses of the same position.
        if (!Out.bFromRegister && !IsStopRequested(P) && B.PliesLeft >= 13 && IsRegisterEligible(B) && P.SolvedProblemRegister &&
            (V == BDV_MATE || V == BDV_REFUTED)) {
            const u32 value = MoveToU32(f);
            P.SolvedProblemRegister->InsertDefence(B.PliesLeft, B, V == BDV_REFUTED, &value, true);
        }
        R = ListedReplies(P, B, false);
        if (!R.empty() && IsDifferentMove(R[0], f)) R[0] = f;
        if (R.empty() && !IsEmptyMove(f)) R.push_back(f);
    }

    if (R.empty() || (R.size() == 1 && R[0].From == 0 && R[0].To == 0)) {
        Out.End = TBestDefenceEnd::NoMove;
        Out.Message = NoValidMoveFoundText();
        R.clear();
        return;
    }

    std::wstring s = MoveListText(B, R);
    if (Out.bStopped) s += StoppedByUserText();
    const std::wstring r = Out.bFromRegister ? FromRegisterText() : L"";
    std::wstring h;
    const bool bMate = IsGlobalKnown() ? (Out.GlobalLength > 0 && Out.GlobalLength <= B.PliesLeft) : V != BDV_REFUTED;
    if (Out.bSingle && Out.bFast) {
        h = OnlyReplyAvoidingFastMateText() + s;
    } else if (Out.bSingle) {
        h = IsReplyKnownLost(B, Only) ? OnlyReplyNoDefenceText() + s + r : OnlyReplyText() + s;
    } else if (bMate) {
        if (Out.bWasSingle) h = (Out.bFast ? OnlyReplyAvoidingFastMateNoDefenceText() : OnlyReplyNoDefenceText()) + s + r;
        else h = NoDefenceFoundText() + s + r;
    } else {
        h = RefutedWithText() + s + r;
    }

    if (IsGlobalKnown() && E.size() > 1) {
        h += EquivalentMovesText();
        for (size_t i = 1; i < E.size(); ++i) {
            if (i > 1) h += L", ";
            h += AnsiToWide(E[i].Text);
            Out.Equivalent.push_back(E[i]);
        }
    } else if (!IsGlobalKnown() && D.size() > 1) {
        h += EquivalentMovesText();
        for (size_t i = 1; i < D.size(); ++i) {
            if (i > 1) h += i == NonThreat ? L" | " : L", ";
            h += AnsiToWide(D[i].Text);
            Out.Equivalent.push_back(D[i]);
        }
    }
    Out.Headline = h;
    Out.End = TBestDefenceEnd::Presented;
}

}  // namespace

TBestDefenceOutcome RunBestDefenceAnalysis(TProblemContext& problem, TChessboard& board, const TBestDefenceRequest& request)
{
    TBestDefenceOutcome outcome;
    TSolvePhaseScope phase(&problem, TSolvePhase::BestDefence);
    try {
        TBestDefenceRun run(problem, board, request, outcome);
        run.Run();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        outcome = TBestDefenceOutcome{};
        outcome.End = TBestDefenceEnd::Error;
        outcome.Verdict = BDV_UNDECIDED;
        outcome.Message = ExceptionText(error);
    }
    return outcome;
}

void SetBestDefenceReportHook(TBestDefenceReportHook hook) { ReportHook = hook; }

void BlackDefenceThreadProc(TProblemContext* problem, TChessboard* board, bool bAllSolutions, bool bUseSolvedPositions, bool bBatchMode)
{
    TBestDefenceReport report;
    report.Problem = problem;
    report.ProblemId = problem->Id;
    report.Generation = GetSolveGeneration();
    report.Board = board;
    report.PresentationPauseMs = bBatchMode ? 100 : 800;
    const TSolvingWindowHooks& window = GetSolvingWindowHooks();
    try {
        // A stop while the analysis waits for its turn ends it here, without a verdict, and the stop state is not
        // set back to run when the analysis begins: the stop was meant for this analysis, which would otherwise
        // search on to its end as if the user had never stopped it.
        TAnalysisTurn turn(TAnalysisKind::BestDefence, [problem] { return IsStopRequested(*problem); });
        if (!turn.Entered()) {
            report.Outcome.End = TBestDefenceEnd::StoppedByUser;
            report.Outcome.Headline = AnalysisStoppedText();
        } else {
            BeginProblemProgress(problem->Id);
            const TProgressCallback savedProgress = ProgressCallback.load();
            SetProgressCallback(&WindowProgressCallback);
            TBestDefenceRequest request;
            request.bAllSolutions = bAllSolutions;
            request.bUseSolvedPositions = bUseSolvedPositions;
            // Installed only while the problem's defence analysis runs: the moves it reports are refutations.
            request.RefutationFound = [](u32 move, const char* text, u32 problemId, const wchar_t*) {
                const TMove m = MoveFromU32(move);
                AddSolutionFoundSoFar((int)problemId, &m, text, true);
                RequestPanelRepaint();
            };
            // The analysis's own run time: the clock starts from 0 as for a solve, for the search alone.
            request.SearchClock = [](int32_t id, bool bOn) {
                const TSolvingWindowHooks& hooks = GetSolvingWindowHooks();
                if (bOn) {
                    ResetClockOfProblem(id);
                    bClockRunning = 1;
                    if (hooks.SetClockTimer) hooks.SetClockTimer(id, true);
                    if (hooks.SetBusyIndicator) hooks.SetBusyIndicator(1);
                } else {
                    if (hooks.SetBusyIndicator) hooks.SetBusyIndicator(0);
                    bClockRunning = 0;
                    if (hooks.SetClockTimer) hooks.SetClockTimer(id, false);
                }
            };
            report.Outcome = RunBestDefenceAnalysis(*problem, *board, request);
            SetProgressCallback(savedProgress);
        }
    } catch (...) {
        report.Outcome = TBestDefenceOutcome{};
        report.Outcome.End = TBestDefenceEnd::Error;
        report.Outcome.Message = ExceptionText(std::current_exception());
    }
    // The status text says how the analysis ended: an error empties it (its text goes to the window's message
    // box), a stop says so, a result is shown only while the problem is still the current one (a problem the
    // user left gets its move without a word). The ends without a result (no plies left, a repetition before
    // the analysis, no valid move) leave it as it is.
    try {
        const TBestDefenceEnd end = report.Outcome.End;
        const bool bResult = end == TBestDefenceEnd::Presented || end == TBestDefenceEnd::Undecided;
        if (end == TBestDefenceEnd::Error) SetStatusText(L"");
        else if (end == TBestDefenceEnd::StoppedByUser) SetStatusText(report.Outcome.Headline);
        else if (bResult) {
            // Without a window the analysed problem is the one shown.
            const TProblemContext* current = window.GetCurrentProblem ? window.GetCurrentProblem() : problem;
            if (current && current->Id == report.ProblemId) SetStatusText(report.Outcome.Headline);
        }
        RequestPanelRepaint();
    } catch (...) {
    }
    // The problem leaves the registry before the window hears of the end, so that the next analysis starts.
    // Not earlier: up to here this thread still writes the problem's solved-position register (and its file)
    // and reads its displayed board; out of the registry, the problem would take a new solve that used them at
    // the same time.
    MarkProblemSolving(false, report.ProblemId);
    if (const TBestDefenceReportHook hook = ReportHook.load()) {
        try {
            hook(report);
        } catch (...) {
            // The window could not take the report (out of memory): the registry is right, nothing else is lost.
        }
    }
}
