// The variants icons of the moves panel: the icon drawn before a move at which stored variants branch, the
// sets the painting records under each icon, what a click on an icon selects, and the items of the menu that
// lists the selected variants. Portable: the window keeps the maps and shows the menu.
#pragma once
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/model/VariantMatching.h"

struct TVariantIconRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Both edges belong to the icon, as for every clickable area of the window: the right column and the bottom
    // row are drawn as part of it. The icons of neighbouring cells leave a gap, so no point lies in two.
    bool Contains(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
    bool operator<(const TVariantIconRect& other) const
    {
        return std::tie(Left, Top, Right, Bottom) < std::tie(other.Left, other.Top, other.Right, other.Bottom);
    }
};

// Variants by name: the order of every list the user sees.
using TVariantSelection = std::map<std::wstring, const TVariant*>;
// The variants that branch at the displayed position, grouped by the text of their next move.
using TVariantGroups = std::map<std::string, TVariantSet>;

// Rebuilt by every paint; each map is keyed by the rectangle of one icon.
struct TVariantIconMaps {
    std::map<TVariantIconRect, TVariantSet> Branches;      // the variants that leave the line at the move
    std::map<TVariantIconRect, TVariantSet> BranchesAlt;   // the variants still along the line there
    std::map<TVariantIconRect, const TChessboard*> Positions;  // the position before the move
    std::map<TVariantIconRect, TVariantGroups> Current;    // the groups at the displayed position
    void Clear();
    void Add(const TVariantIconRect& rect, const TVariantSet& branches, const TVariantSet& alt,
             const TChessboard* position, const TVariantGroups& current);
};

// What a click on an icon selected: the variants through it (the menu's selection), the set a left click
// walks, and the position before the move (null for the icon of the displayed position).
struct TVariantIconHit {
    TVariantSet Variants;
    TVariantSelection Selection;
    const TChessboard* Position = nullptr;
};

// The rectangle of the icon of a cell whose top-left corner is (left, top) and bottom is `bottom`.
TVariantIconRect VariantIconRectForCell(int left, int top, int bottom);

// The first icon (in the maps' order) holding the point; `ply` is the half-move index of the point's cell.
// The selection keeps only the variants that have a move at that index unless the icon stands for the
// groups at the displayed position, whose variants are all offered.
bool FindVariantsThroughIcon(const TVariantIconMaps& maps, int x, int y, int ply, TVariantIconHit& hit);

struct TVariantListItem {
    bool bSeparator = false;
    std::wstring Text;   // the menu item
    std::wstring Name;   // the variant it shows (empty for the separator)
    std::string Move;    // the move it goes back to ("3. Qd1-h5", "3...g7-g6"); empty for a whole variant
};

// The first id of the variant-list menu and the last one.
constexpr int kVariantListFirstId = 1900;
constexpr int kVariantListLastId = 1999;

// The items of the variant-list menu for the variants of the selection at half-move `ply`, one per id from
// kVariantListFirstId on and never past kVariantListLastId: every variant, then (after a separator) its move
// at that ply, grouped by the move.
std::vector<TVariantListItem> BuildVariantListItems(const TVariantSelection& selection, int ply);

// What the left clicks on variants icons have shown: a click on the same icon again shows the next variant
// through it, another icon starts afresh. Navigation to another problem empties it.
// Copies, not pointers: the variants may be renamed or deleted between two clicks.
struct TBranchClickMemory {
    std::vector<TVariant> ShownBranchVariants;
    int LastBranchCellPly = 0;            // 0: no icon clicked yet
    size_t BranchVariantsAtLastClick = 0;  // the size of the selection then
    void Clear() { *this = TBranchClickMemory{}; }
};

// The first variant through the icon that is not yet shown (nor one with the same moves under another
// name); when all were shown the memory starts again with the first. Null for an empty set.
const TVariant* PickNextBranchVariant(TBranchClickMemory& memory, const TVariantSet& variants);
// Keeps of the hit only the variants that are still among the problem's.
void DropVanishedVariants(TVariantIconHit& hit, const TVariantMap& variants);
// The variant a left click on an icon shows; `ply` is the half-move index of the clicked cell.
const TVariant* ChooseBranchVariant(TBranchClickMemory& memory, const TVariantIconHit& hit, int ply);
