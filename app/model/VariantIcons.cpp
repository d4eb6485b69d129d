#include "app/model/VariantIcons.h"

#include <algorithm>
#include <set>

#include "app/model/ProblemSnapshot.h"

#include "platform/TextUtils.h"

void TVariantIconMaps::Clear()
{
    Branches.clear();
    BranchesAlt.clear();
    Positions.clear();
    Current.clear();
}

void TVariantIconMaps::Add(const TVariantIconRect& rect, const TVariantSet& branches, const TVariantSet& alt,
                           const TChessboard* position, const TVariantGroups& current)
{
    Branches[rect] = branches;
    BranchesAlt[rect] = alt;
    Positions[rect] = position;
    Current[rect] = current;
}

TVariantIconRect VariantIconRectForCell(int left, int top, int bottom)
{
    return TVariantIconRect{left - 14, top + 2, left - 1, bottom};
}

bool FindVariantsThroughIcon(const TVariantIconMaps& maps, int x, int y, int ply, TVariantIconHit& hit)
{
    for (const auto& [rect, branches] : maps.Branches) {
        if (!rect.Contains(x, y)) continue;
        hit = TVariantIconHit{};
        const auto current = maps.Current.find(rect);
        if (current == maps.Current.end() || current->second.size() < 2) {
            const auto position = maps.Positions.find(rect);
            hit.Position = position == maps.Positions.end() ? nullptr : position->second;
            hit.Variants = branches;
            const auto alt = maps.BranchesAlt.find(rect);
            if (alt != maps.BranchesAlt.end())
                for (const TVariant* variant : alt->second)
                    if (ply >= 0 && variant->Moves.size() > (size_t)ply) hit.Selection[variant->Name] = variant;
            return true;
        }
        std::set<const TVariant*> seen;
        for (const auto& [move, group] : current->second)
            for (const TVariant* variant : group)
                if (seen.insert(variant).second) hit.Selection[variant->Name] = variant;
        for (const auto& [name, variant] : hit.Selection) hit.Variants.push_back(variant);
        return true;
    }
    return false;
}

namespace {

// "3. Qd1-h5" for White's move at the ply, "3...g7-g6" for Black's.
std::string MovePointer(const TVariant& variant, int ply)
{
    std::string text = std::to_string(ply / 2 + 1) + (ply % 2 == 0 ? ". " : "...");
    if (ply >= 0 && (size_t)ply < variant.Moves.size()) text += variant.Moves[ply].Text;
    return text;
}

}  // namespace

std::vector<TVariantListItem> BuildVariantListItems(const TVariantSelection& selection, int ply)
{
    std::vector<TVariantListItem> items;
    int next = kVariantListFirstId;
    // The pointers by the names that share them; the groups are listed in the order of their joined names.
    std::map<std::string, std::set<std::wstring>> namesByPointer;
    for (const auto& [name, variant] : selection) {
        if (next > kVariantListLastId) break;
        const std::string pointer = MovePointer(*variant, ply);
        items.push_back({false, SelectLanguageText(L"Wariant ", L"Variant ", L"\u0412\u0430\u0440\u0456\u0430\u043d\u0442 ") + name + L" (" + AnsiToWide(pointer) +
                                     SelectLanguageText(L" itd.)", L" e.t.c.)", L" \u0442\u043e\u0449\u043e)"), name, ""});
        ++next;
        // Every listed variant's pointer is remembered, also one without a move at the ply (its pointer is the
        // move number alone; choosing it shows the whole variant).
        namesByPointer[pointer].insert(name);
    }
    if (namesByPointer.empty() || (int)namesByPointer.size() + next >= kVariantListLastId + 1) return items;
    std::map<std::wstring, std::string> pointerByJoinedNames;
    for (const auto& [pointer, names] : namesByPointer) {
        std::wstring joined;
        for (const std::wstring& name : names) joined += (joined.empty() ? L"" : L", ") + name;
        pointerByJoinedNames.emplace(joined, pointer);
    }
    items.push_back({true, L"", L"", ""});
    ++next;
    for (const auto& [joined, pointer] : pointerByJoinedNames)
        for (const std::wstring& name : namesByPointer[pointer]) {
            if (next > kVariantListLastId) return items;
            items.push_back({false, AnsiToWide(pointer) + L" (" + name + L")", name, pointer});
            ++next;
        }
    return items;
}

namespace {

bool IsShown(const TBranchClickMemory& memory, const TVariant* variant)
{
    for (const TVariant& shown : memory.ShownBranchVariants)
        if (IsSameVariant(shown, *variant, false)) return true;
    return false;
}

bool Holds(const TVariantSet& set, const TVariant* variant)
{
    return std::find(set.begin(), set.end(), variant) != set.end();
}

}  // namespace

const TVariant* PickNextBranchVariant(TBranchClickMemory& memory, const TVariantSet& variants)
{
    if (variants.empty()) return nullptr;
    for (const TVariant* variant : variants)
        if (!IsShown(memory, variant)) {
            memory.ShownBranchVariants.push_back(*variant);
            return variant;
        }
    memory.ShownBranchVariants.assign(1, *variants.front());
    return variants.front();
}

const TVariant* ChooseBranchVariant(TBranchClickMemory& memory, const TVariantIconHit& hit, int ply)
{
    if (hit.Variants.empty()) return nullptr;
    const TVariant* first = hit.Variants.front();
    // The cell's ply is kept one up so that a click on the first cell is remembered as well: 0 stands for "no
    // cell remembered", and the first cell's ply 0 stored as it is would make every click on it start afresh,
    // so it could never show the next variant through it.
    const int key = ply + 1;
    if (memory.LastBranchCellPly == 0) {
        memory.ShownBranchVariants.clear();
        // The variant the shown line follows counts as shown: the click offers the ones that leave it. The
        // panel's set is the variants selected for the shown line (hit.Selection); the icon's own set is the
        // ones through this cell: read as the icon's set, the first case would always be empty.
        for (const auto& [name, variant] : hit.Selection)
            if (!Holds(hit.Variants, variant)) {
                memory.ShownBranchVariants.push_back(*variant);
                break;
            }
        memory.ShownBranchVariants.push_back(*first);
    } else if (memory.LastBranchCellPly == key &&
               memory.BranchVariantsAtLastClick == hit.Selection.size()) {
        return PickNextBranchVariant(memory, hit.Variants);
    } else {
        memory.ShownBranchVariants.assign(1, *first);
    }
    memory.LastBranchCellPly = key;
    memory.BranchVariantsAtLastClick = hit.Selection.size();
    return first;
}

void DropVanishedVariants(TVariantIconHit& hit, const TVariantMap& variants)
{
    // A pointer is compared, never followed, until it is found among the problem's own variants.
    std::erase_if(hit.Variants, [&](const TVariant* v) {
        for (const auto& [name, variant] : variants)
            if (&variant == v) return false;
        return true;
    });
    std::erase_if(hit.Selection, [&](const auto& entry) {
        const auto found = variants.find(entry.first);
        return found == variants.end() || &found->second != entry.second;
    });
}
