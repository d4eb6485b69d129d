#include "app/model/VariantEdits.h"

#include <algorithm>

#include "core/MoveText.h"
#include "platform/TextUtils.h"

bool IsSameVariantMove(const TVariantMove& a, const TVariantMove& b)
{
    return DoVariantMovesAgree(a.Move, b.Move) && a.Comment == b.Comment;
}

bool IsSameStoredVariant(const TVariant& a, const TVariant& b)
{
    if (a.Name != b.Name || a.Moves.size() != b.Moves.size()) return false;
    for (size_t i = 0; i < a.Moves.size(); ++i)
        if (!IsSameVariantMove(a.Moves[i], b.Moves[i])) return false;
    return true;
}

bool AreSameVariantMaps(const TVariantMap& a, const TVariantMap& b)
{
    if (a.size() != b.size()) return false;
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right)
        if (left->first != right->first || !IsSameStoredVariant(left->second, right->second)) return false;
    return true;
}

namespace {

// The text of the move that led to `board`, as the problem texts write it.
std::string LastMoveText(const TChessboard& board)
{
    const TChessboard& parent = *board.Parent;
    const TMove move = board.LastMove;
    const u8 figure = parent.Fields[move.From & 63];
    const bool pawnChangedFile = (figure & FT_TYPE_MASK) == FT_PAWN && (move.From & 7) != (move.To & 7);
    const bool capture = parent.Fields[move.To & 63] != EMPTY || pawnChangedFile;
    char text[16] = {};
    Move2String(move, text, figure, capture);
    return text;
}

// The comment of move `index` from the variant followed furthest: the main variant first.
TVariantMove* FindFollowedMove(TProblemContext& problem, const TChessboard* board, TRedoMoveView redo, size_t index)
{
    if (const TVariant* main = FindMainVariant(problem))
        if (CountVariantMovesInGame(board, redo, *main) > index)
            return &const_cast<TVariant*>(main)->Moves[index];
    const TVariant* furthest = nullptr;
    if (FindLongestMatchingVariant(problem, board, redo, &furthest) > index && furthest)
        return &const_cast<TVariant*>(furthest)->Moves[index];
    return nullptr;
}

}  // namespace

void BuildVariantFromMovesMade(const TProblemContext& problem, const TChessboard* board, TRedoMoveView redo,
                               TVariant& variant)
{
    std::vector<TVariantMove> moves;
    for (const TChessboard* b = board; b && b->Parent; b = b->Parent) moves.push_back({b->LastMove, LastMoveText(*b), {}});
    std::reverse(moves.begin(), moves.end());
    auto& editable = const_cast<TProblemContext&>(problem);
    for (size_t k = 0; k < moves.size(); ++k) {
        moves[k].Move.SortKey = 0;
        if (const TVariantMove* followed = FindFollowedMove(editable, board, redo, k)) moves[k].Comment = followed->Comment;
    }
    variant.Moves.insert(variant.Moves.end(), moves.begin(), moves.end());
}

TVariantMove* FindCommentTarget(TProblemContext& problem, const TChessboard* board, TRedoMoveView redo, size_t index)
{
    return FindFollowedMove(problem, board, redo, index);
}

bool StoreVariant(TProblemContext& problem, const TVariant& variant, const TEditServices& services)
{
    const auto stored = problem.Variants.find(variant.Name);
    if (stored != problem.Variants.end()) {
        if (IsSameStoredVariant(stored->second, variant)) return false;
        if (!services.Ask(FillPlaceholders(SelectLanguageText(L"Wariant \"%s\" już istnieje. Czy chcesz go zastąpić?\n",
                                                              L"Variant \"%s\" already exists. Do you want to overwrite it?\n",
                                                              L"Варіант \"%s\" вже існує. Бажаєте його замінити?\n"),
                                           {variant.Name})))
            return false;
    }
    services.RecordEdit();
    problem.Variants[variant.Name] = variant;
    return true;
}

std::wstring CleanEnteredVariantName(const std::wstring& text, bool removeBraces)
{
    std::wstring name = text;
    if (removeBraces) std::erase_if(name, [](wchar_t c) { return c == L'{' || c == L'}'; });
    const size_t first = name.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    const size_t last = name.find_last_not_of(L' ');
    return name.substr(first, last - first + 1);
}

bool DeleteVariantByEnteredName(TProblemContext& problem, const std::wstring& entered, const TEditServices& services)
{
    for (const bool removeBraces : {true, false}) {
        const std::wstring name = CleanEnteredVariantName(entered, removeBraces);
        const auto found = problem.Variants.find(name);
        if (found == problem.Variants.end()) continue;
        if (services.Ask(FillPlaceholders(SelectLanguageText(L"Czy na pewno chcesz usunąć wariant \"%s\"?",
                                                             L"Do you really want to delete variant \"%s\"?",
                                                             L"Ви справді бажаєте видалити варіант \"%s\"?"),
                                          {name}))) {
            services.RecordEdit();
            problem.Variants.erase(found);
        }
        return true;
    }
    return false;
}

TRenameOutcome RenameStoredVariant(TProblemContext& problem, const std::wstring& oldName, const std::wstring& newName,
                                   const TEditServices& services)
{
    const auto target = problem.Variants.find(oldName);
    if (target == problem.Variants.end() || oldName == newName) return TRenameOutcome::Unchanged;
    if (problem.Variants.count(newName)) {
        services.Inform(FillPlaceholders(
            SelectLanguageText(L"Nie można zmienić nazwy wariantu \"%s\" na \"%s\" (taki wariant już istnieje)",
                               L"Cannot rename variant \"%s\" to \"%s\" (such variant already exists)",
                               L"Неможливо перейменувати варіант \"%s\" на \"%s\" (такий варіант вже існує)"),
            {oldName, newName}));
        return TRenameOutcome::NameTaken;
    }
    services.RecordEdit();
    TVariant renamed = target->second;
    renamed.Name = newName;
    problem.Variants.erase(target);
    problem.Variants.emplace(newName, std::move(renamed));
    return TRenameOutcome::Renamed;
}

std::vector<std::wstring> ListTagChoices(const TProblemContext& problem, const std::set<std::wstring>& known,
                                         bool removing)
{
    std::vector<std::wstring> choices;
    for (const std::wstring& tag : known)
        if ((problem.Tags.count(tag) != 0) == removing) choices.push_back(tag);
    return choices;
}

std::wstring TagComboHint(bool removing)
{
    return removing ? SelectLanguageText(L"Wybierz znacznik do usunięcia", L"Select tag/label to remove",
                                         L"Виберіть мітку для видалення")
                    : SelectLanguageText(L"Wybierz lub wpisz znacznik", L"Select or enter tag/label",
                                         L"Виберіть або введіть мітку");
}

bool AddEnteredTag(TProblemContext& problem, std::set<std::wstring>& known, const std::wstring& tag,
                   const TEditServices& services)
{
    const bool isNew = known.count(tag) == 0;
    if (isNew && !services.Ask(SelectLanguageText(L"Czy na pewno chcesz utworzyć nowy znacznik:\n",
                                                  L"Are you sure you want to create a new tag:\n",
                                                  L"Ви впевнені, що бажаєте створити нову мітку:\n") + tag)) return false;
    services.RecordEdit();
    problem.Tags.insert(tag);
    if (isNew) known.insert(tag);
    return true;
}

bool RemoveEnteredTag(TProblemContext& problem, std::set<std::wstring>& known, const std::wstring& tag,
                      const std::function<bool(const std::wstring& tag)>& stillUsed, const TEditServices& services)
{
    if (!known.count(tag)) {
        services.Inform(SelectLanguageText(L"Wybierz z listy znacznik do usunięcia", L"Select the tag to delete from the list",
                                           L"Виберіть зі списку мітку для видалення"));
        return false;
    }
    if (!services.Ask(SelectLanguageText(L"Czy na pewno chcesz usunąć ten znacznik z tego zadania?\n",
                                        L"Are you sure you want to delete the following tag from this problem?\n",
                                        L"Ви впевнені, що бажаєте видалити цю мітку з цієї задачі?\n") + tag)) return false;
    services.RecordEdit();
    problem.Tags.erase(tag);
    if (!stillUsed(tag)) known.erase(tag);
    return true;
}

bool RemoveCommentBrackets(std::wstring& comment)
{
    return std::erase(comment, L']') > 0;
}

namespace {

size_t CountSharedLeadingMoves(const TVariant& a, const TVariant& b)
{
    size_t n = 0;
    while (n < a.Moves.size() && n < b.Moves.size() && IsSameVariantMove(a.Moves[n], b.Moves[n])) ++n;
    return n;
}

}  // namespace

std::vector<const TVariant*> OrderVariantsForCopy(const TVariantMap& variants, const TVariant* main)
{
    std::vector<const TVariant*> order;
    if (main) order.push_back(main);
    std::vector<std::pair<size_t, const TVariant*>> others;
    for (const auto& [name, variant] : variants)
        if (&variant != main) others.push_back({main ? CountSharedLeadingMoves(variant, *main) : 0, &variant});
    // The map is in name order already; a stable sort by shared length keeps names ascending within a group.
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [shared, variant] : others) order.push_back(variant);
    return order;
}

std::wstring FormatAllVariantsText(const TVariantMap& variants, const TVariant* main, bool withComments,
                                   const TChessboard* board, bool shortNotation)
{
    std::wstring text;
    const TVariant* previous = nullptr;
    for (const TVariant* variant : OrderVariantsForCopy(variants, main)) {
        const TVariant* compareMain = variant == main ? nullptr : main;
        text += FormatVariantText(*variant, withComments, -1, true, compareMain, previous, board, shortNotation) + L"\n";
        previous = variant;
    }
    return text;
}
