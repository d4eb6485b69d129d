#include "solving/analysis/BestDefenceSearches.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/probes/HeuristicHooks.h"
#include "search/nodes/FindMate.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/IterativeDeepening.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "search/boardfacts/LegalityFilters.h"
#include "solving/analysis/ExactPositionSolve.h"
#include "solving/analysis/GuiMateChecks.h"
#include "solving/analysis/ThreatSearch.h"

namespace {

TChessboard& ChildCopy(TChessboard& board)
{
    TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
    child = board;
    child.Parent = &board;
    return child;
}

u8 GenerateLegalBlackMoves(const TChessboard& board, TMove* moves)
{
    return KeepLegalBlackMoves(board, moves, GenerateFullBlackMoveList(board, moves));
}

bool IsSameMoveIgnoringKey(const TMove& a, const TMove& b)
{
    return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType();
}

TMoveText TextOf(const TChessboard& board, const TMove& move)
{
    TMoveText text{move, MoveTextInPosition(board, move)};
    text.Move.SortKey = 0;
    return text;
}

// Puts an atomic-free problem field back on leaving, also by an exception.
template <typename T>
class TFieldScope {
public:
    TFieldScope(T& field, T value) : m_Field(field), m_Saved(field) { m_Field = value; }
    ~TFieldScope() { m_Field = m_Saved; }
    TFieldScope(const TFieldScope&) = delete;
    TFieldScope& operator=(const TFieldScope&) = delete;

private:
    T& m_Field;
    const T m_Saved;
};

// White mates in two after Black's move (the plies of the board bound the test).
bool HasMateInTwo(TChessboard& board) { return HasWhiteMateInTwoClamped(board); }

// The mate length in plies that the temporary register's own (exact) table knows for the position, with
// White to move: `known` a mate within its plies left, `noMate` no mate within them.
void LookUpRegisterCounts(const TChessboard& board, u16& known, bool& noMate)
{
    known = 0;
    noMate = false;
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(board);
    if (!reg) return;
    TRegisterCounts counts;
    const bool found = reg->LookUpCounts(board.Fields, counts);
    // An entry whose counts contradict each other (a mate within some plies, yet no mate within as many or
    // more) holds a wrong result, and which count is wrong is not known: taken as a defence it would refute
    // a mate, taken as a mate it would claim one. Neither is taken; the short searches decide the move.
    if (!found || AreRegisterCountsContradictory(counts)) return;
    if (counts.MovesMate != 0 && counts.MovesMate <= board.PliesLeft) known = counts.MovesMate;
    if (counts.MovesNoMate != 0 && counts.MovesNoMate >= board.PliesLeft) noMate = true;
}

}  // namespace

u16 FindBestDefenceInGlobalRegister(TChessboard& board, std::vector<TMoveText>& moves, bool allSolutions)
{
    moves.clear();
    if (!board.PlyStack || board.IsWhiteToMove() || board.PliesLeft == 0) return GlobalRegisterUndetermined;
    // The single-queen-mate marker of the ply stack (0 or 1: a pattern found) lets larger boards through.
    const bool singleQueenPattern = board.PlyStack->SearchState.Data.LevelTargetMode <= 1;
    if (CountMen(board) > 7 && !singleQueenPattern) return GlobalRegisterUndetermined;
    TExactSearchScope exact(board);
    TMove legal[MaxMovesPerPosition];
    const u8 count = GenerateLegalBlackMoves(board, legal);
    if (count == 0) return GlobalRegisterUndetermined;

    i16 best = -1;
    bool all = true;
    int bestIndex = -1;
    std::map<int, bool> chosen;  // move index -> refutes the mate within the board's plies
    const i16 defence = (i16)GlobalRegisterDefence;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = ChildCopy(board);
        TMove move = legal[i];
        const i8 made = child.MakeBlackMove(&move, false);
        i16 length;
        if (made < 0) {
            length = defence;
        } else if (made == 0) {
            // A legal move the move maker turned down is not judged here, so the data do not decide: taken as
            // mated or passed over, a reply that no one judged would count in the longest mate over all of
            // Black's replies, and a mate would be claimed that the data did not prove.
            all = false;
            continue;
        } else {
            TGlobalSubregister* sub = GetOrLoadSubregister(child);
            u16 value = GlobalRegisterNoAnswer;
            if (sub && HasNoCastlingOrEnPassantRights(child)) value = IsMateByIndex(sub, child);
            ReleaseGlobalSubregister(sub);
            if (value == GlobalRegisterNoAnswer) {
                all = false;
                continue;
            }
            length = value == 0 ? defence : (i16)value;
        }
        const bool refutes = length > (i16)board.PliesLeft;
        if (length == defence) {
            if (!allSolutions && best != defence) chosen.clear();
            best = defence;
            chosen[i] = true;
            bestIndex = i;
        } else if (length > best) {
            if (!allSolutions) chosen.clear();
            best = length;
            chosen[i] = refutes;
            bestIndex = i;
        } else if (length == best) {
            chosen[i] = refutes;
        } else if (allSolutions) {
            chosen[i] = refutes;
        }
    }
    if ((best != defence && !all) || bestIndex < 0) return GlobalRegisterUndetermined;
    moves.push_back(TextOf(board, legal[bestIndex]));
    if (allSolutions)
        for (const auto& [index, refutes] : chosen)
            if (index != bestIndex && refutes) moves.push_back(TextOf(board, legal[index]));
    return (u16)best;
}

u8 QuickBestDefenceFromRegister(TChessboard& board, std::vector<TMoveText>& moves, bool checkDuplicates, bool allSolutions)
{
    moves.clear();
    if (!board.PlyStack || board.IsWhiteToMove() || board.PliesLeft < 3) return QBD_NO_ANSWER;
    TExactSearchScope exact(board);
    TMove list[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(board, list);
    std::map<u16, std::vector<int>> byLength;  // mate length in plies -> move indexes
    bool defenceListed = false;
    for (int sweep = 1; sweep <= 2 && !defenceListed; ++sweep) {
        for (int i = 0; i < count; ++i) {
            TChessboard& child = ChildCopy(board);
            TMove move = list[i];
            const i8 made = child.MakeBlackMove(&move, false);
            if (made == 0) continue;
            if (made < 0 || !IsRegisterEligible(child)) return QBD_NO_ANSWER;
            u16 known;
            bool noMate;
            LookUpRegisterCounts(child, known, noMate);
            u16 length = noMate ? 0 : 0xFFFF;  // 0xFFFF: not known yet
            if (length != 0) {
                if (known != 0 && known != 3 && known != 5 && known != 7) {
                    length = known;
                } else if (child.HasWhiteMateInOne()) {
                    length = 1;
                } else if (known == 3 || HasMateInTwo(child)) {
                    length = 3;
                } else if (known == 5 || HasWhiteMateInThree(child)) {
                    length = 5;
                } else if (known != 0) {
                    length = known;
                } else if (!IsEmptyMove(FindWhiteMoveWithKnownMate(child, 0))) {
                    length = child.PliesLeft;
                } else {
                    return QBD_NO_ANSWER;
                }
            }
            if (sweep == 2)
                while (length > 3 && !IsEmptyMove(FindWhiteMoveWithKnownMate(child, (u16)(length - 2)))) length = (u16)(length - 2);
            if (length == 0) {
                const bool listed = checkDuplicates && std::any_of(moves.begin(), moves.end(), [&](const TMoveText& m) {
                                        return IsSameMoveIgnoringKey(m.Move, list[i]);
                                    });
                if (!listed) moves.push_back(TextOf(board, list[i]));
                defenceListed = true;
            } else if (sweep == 2) {
                byLength[length].push_back(i);
            }
        }
    }
    if (defenceListed) return QBD_DEFENCE_FOUND;
    if (byLength.empty()) return QBD_NO_ANSWER;
    auto listGroup = [&](const std::vector<int>& group) {
        for (const int i : group) moves.push_back(TextOf(board, list[i]));
        return QBD_ALL_MOVES_LOSE;
    };
    if (byLength.size() == 1) return listGroup(byLength.begin()->second);

    const u16 longest = byLength.rbegin()->first;
    const u16 second = std::next(byLength.rbegin())->first;
    const int men = CountMen(board);
    u16 depth;
    if (second < 13 || (second == 13 && men <= 12)) {
        depth = second;
    } else {
        if (allSolutions || longest == second + 2) return QBD_NO_ANSWER;
        depth = men <= 12 ? 13 : 11;
    }
    // The longest group keeps only the moves that no mate within the depth shortens.
    std::vector<int> group;
    for (const int i : byLength.rbegin()->second) {
        TChessboard& child = ChildCopy(board);
        TMove move = list[i];
        if (child.MakeBlackMove(&move, false) <= 0) continue;
        child.Heur = 0;
        child.HeurParams = ComputeHeurParams(child);
        if (!DispatchSearchVariant(child, (i16)depth)) group.push_back(i);
    }
    if (group.empty()) return QBD_NO_ANSWER;
    return listGroup(group);
}

TMove SelectBestLookingDefence(TChessboard& board, u16 plyBudget, const TMove* threat,
                               std::vector<TDefenceCandidate>* candidates)
{
    if (candidates) candidates->clear();
    const TMove none{0, 0, 0, 0};
    if (!board.PlyStack || !board.Problem || board.IsWhiteToMove() || board.PliesLeft == 0) return none;
    TProblemContext& problem = *board.Problem;
    TFieldScope<u8> running(problem.DefenceAnalysisActive, 1);
    // The choice ranks Black's moves by the number of White's keys after each: a count taken under heuristics
    // would miss the keys they cut whenever the pass without heuristics is switched off (the heuristics dialog
    // allows it), and rank a defence as harder than it is. The counts are taken exactly.
    TExactSearchScope exact(board);
    TMove list[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(board, list);
    const u16 budget = plyBudget;

    std::vector<TDefenceCandidate> found;
    int bestIndex = 255;
    int bestCount = 255;
    int threatMatches = 0;
    std::vector<TMove> keys;
    for (u16 level = 1; level < budget || (budget <= 1 && level == 1); level = (u16)(level + 2)) {
        bool abandoned = false;
        for (int i = 0; i < count && !abandoned; ++i) {
            if (problem.SolveState.GetState() > SS_SKIPMOVE) throw std::runtime_error("Thread stopped");
            TChessboard& child = ChildCopy(board);
            TMove move = list[i];
            const i8 made = child.MakeBlackMove(&move, false);
            if (made == 0) continue;
            if (made < 0) {
                abandoned = true;
                break;
            }
            // Moves that lose fast are passed over.
            if (child.PliesLeft > 1 && child.HasWhiteMateInOne()) continue;
            if (budget > 1 && level <= 3 && budget > 3 && HasMateInTwo(child)) continue;
            if (budget > 1 && level <= 5 && budget > 5 && HasWhiteMateInThree(child)) continue;
            // A solve that ends without a key (stopped, or with moves left undecided) abandons the sweep: counted
            // as 0 keys, the move would rank as a defence White cannot answer at all, the best of all.
            const i8 solved = SolveForAllKeyMoves(child, budget, keys);
            if (solved < 1 || keys.empty()) {
                abandoned = true;
                break;
            }
            const bool byThreat = threat && keys.size() == 1 && IsSameMoveIgnoringKey(keys[0], *threat);
            if (byThreat) ++threatMatches;
            int answers = (int)keys.size();
            if (answers == 1 && child.PliesLeft >= 5 && HasUniqueWhiteLineAfterMove(child, keys[0])) answers = 0;
            const TDefenceCandidate candidate{TextOf(board, list[i]).Move, MoveTextInPosition(board, list[i]), (u8)(byThreat ? 1 : 0)};
            if (answers < bestCount) {
                bestCount = answers;
                bestIndex = i;
                found.clear();
                found.push_back(candidate);
            } else if (answers == bestCount) {
                // A move met again in a later sweep is listed once: listed twice, it would stand twice in the
                // shown "Equivalent moves", or as an equivalent of itself.
                const bool listed = std::any_of(found.begin(), found.end(), [&](const TDefenceCandidate& c) {
                    return IsSameMoveIgnoringKey(c.Move, candidate.Move);
                });
                // A tie only joins the list: after an abandoned sweep reset the best index, a sweep that
                // finds no strictly better move gives no best index.
                if (!listed) found.push_back(candidate);
            }
        }
        if (!abandoned) break;
        bestIndex = 255;
    }
    if (candidates) *candidates = found;
    if (bestIndex == 255) return none;
    if (threatMatches == 0) {
        TMove result = list[bestIndex];
        result.SortKey = 0;
        return result;
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const TDefenceCandidate& a, const TDefenceCandidate& b) { return a.AnsweredByThreat < b.AnsweredByThreat; });
    if (candidates) *candidates = found;
    return found.empty() ? none : found.front().Move;
}

TMove ChooseDefenceByElimination(TChessboard& board, const TDefenceWarning& warn)
{
    const TMove none{0, 0, 0, 0};
    if (!board.PlyStack || board.IsWhiteToMove()) return none;
    // Every pass runs under the board's own heuristics: the register pass looks positions up in their
    // sub-register, the mate tests search with them. The passes only choose among Black's moves the one to
    // present: no verdict rests on them.
    TMove legal[MaxMovesPerPosition];
    const u8 count = GenerateLegalBlackMoves(board, legal);
    // The register pass asks for positions of a long problem: the plies at the root of the game, not at the root
    // that the best-defence analysis gives its own search (the analysed position).
    const TChessboard* gameRoot = board.GetChainRootBoard();
    const u16 gameRootPlies = gameRoot ? gameRoot->RootPliesLeft : board.RootPliesLeft;
    auto plain = [&](int i) {
        TMove m = legal[i];
        m.SortKey = 0;
        return m;
    };
    if (count == 0) return none;
    if (count == 1 || board.PliesLeft == 0) return plain(0);

    std::set<int> left;
    for (int i = 0; i < count; ++i) left.insert(i);
    const int deepest = std::min<int>(board.PliesLeft - 1, 13);
    int registerAnswers = 0;
    const TSearchStateData& state = board.PlyStack->SearchState.Data;
    const bool window = state.DeepeningNesting != 0 && state.AdditionalMovesAllowance > 0;
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(board);
    for (int k = 1; left.size() > 1; k += 2) {
        const bool registerMode = k > deepest;
        for (auto it = left.begin(); it != left.end();) {
            const int i = *it;
            TChessboard& child = ChildCopy(board);
            TMove move = legal[i];
            const i8 made = child.MakeBlackMove(&move, false);
            if (made < 0) return plain(i);
            if (made == 0) {
                it = left.erase(it);
                continue;
            }
            bool mated = false;
            if (registerMode) {
                const bool usable = gameRootPlies > 9 && (child.PliesLeft >= 3 || window) && IsRegisterEligible(child) &&
                                    ((child.NodeFlags & 3) == 0 || (child.NodeFlags & 3) == 3);
                if (usable && reg) {
                    const i8 answer =
                        window ? reg->FindWithinDepths(child.PliesLeft, (u16)(2 * state.AdditionalMovesAllowance + board.PliesLeft),
                                                       child, child.Heur, child.HeurParams)
                               : reg->Find(child.PliesLeft, child, child.Heur, child.HeurParams);
                    if (answer >= TR_DOUBTFUL) ++registerAnswers;
                    // A mate known only beyond the plies left is no mate within them.
                    mated = answer == TR_MATE;
                }
            } else if (k == 1) {
                mated = child.HasWhiteMateInOne();
            } else if (k == 3) {
                mated = HasMateInTwo(child);
            } else if (child.PliesLeft >= k) {
                child.PliesLeft = (u16)k;
                mated = FindMate<SM_SOLVE, false>(child, true) == SR_MATE;
            }
            if (!mated) {
                ++it;
                continue;
            }
            it = left.erase(it);
            if (left.size() == 1) return plain(*left.begin());
        }
        if (registerMode) {
            if (registerAnswers == 0 && board.PliesLeft > 14 && warn)
                warn(SelectLanguageText(L"Brak danych w rejestrze tymczasowym.\n\nPrzedstawiona obrona czarnych może być nieprawidłowa.",
                                        L"No data in temporary register.\n\nDefence by black that will be presented may be incorrect.",
                                        L"Немає даних у тимчасовому реєстрі.\n\nПоказаний захист чорних може бути неправильним."));
            break;
        }
    }
    return left.empty() ? none : plain(*left.begin());
}
