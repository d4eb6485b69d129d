// The edits of a problem's stored variants, tags, comments and description, apart from the window: what
// the variant and tag combo boxes and the comment and description edits do to the problem once the user
// has entered a text. The window supplies the questions (message boxes) and the edit history as hooks, so
// the rules below are the same for the window and for the tests.
#pragma once
#include <functional>
#include <set>
#include <string>

#include "app/model/VariantMatching.h"
#include "problems/ProblemContext.h"
#include "problems/Variants.h"

// From, to, the low five bits of the promotion byte and the comment equal (the move text is not compared).
bool IsSameVariantMove(const TVariantMove& a, const TVariantMove& b);
// Same name, same number of moves, every pair of moves the same.
bool IsSameStoredVariant(const TVariant& a, const TVariant& b);
// Every entry of both maps under the same key and the same by IsSameStoredVariant.
bool AreSameVariantMaps(const TVariantMap& a, const TVariantMap& b);

// What an edit asks of the window: a Yes/No (OK/Cancel) question, an information message, and the
// record of the problem's state in the edit history before it changes.
struct TEditServices {
    std::function<bool(const std::wstring& question)> Ask;
    std::function<void(const std::wstring& message)> Inform;
    std::function<void()> RecordEdit;
};

// Appends to `variant` (whose name is set) the moves played from the start board to `board`, each with
// the comment of the same move of the main variant when the game follows it that far, else of the
// variant the game follows furthest (the first in name order on a tie), else none.
void BuildVariantFromMovesMade(const TProblemContext& problem, const TChessboard* board, TRedoMoveView redo,
                               TVariant& variant);

// Stores a copy of the variant under its name: at once when the name is new; nothing when the stored one
// is the same; after the overwrite question otherwise. True when it was stored.
bool StoreVariant(TProblemContext& problem, const TVariant& variant, const TEditServices& services);

// The name entered in the variant combo box: braces removed on the first pass, blanks trimmed at both ends.
std::wstring CleanEnteredVariantName(const std::wstring& text, bool removeBraces);

// Deletes the variant of the entered name after the question; the name is tried without braces first and
// as written second. False when neither names a variant (the window then reports an error).
bool DeleteVariantByEnteredName(TProblemContext& problem, const std::wstring& entered, const TEditServices& services);

enum class TRenameOutcome { Unchanged, NameTaken, Renamed };
// Renames the stored variant `oldName` to `newName` (the target must exist).
TRenameOutcome RenameStoredVariant(TProblemContext& problem, const std::wstring& oldName, const std::wstring& newName,
                                   const TEditServices& services);

// The tags the add (not yet on the problem) or remove (on the problem) combo box offers, in known order.
std::vector<std::wstring> ListTagChoices(const TProblemContext& problem, const std::set<std::wstring>& known,
                                         bool removing);
// The hint the tag box shows in its edit field before anything is typed or chosen, in the current language.
std::wstring TagComboHint(bool removing);
// Adds the entered tag (a new one after the question, then also to `known`). The box's own hint is no tag: it
// adds nothing and asks nothing. True when the problem changed
// or the tag was added again (the edit is recorded either way).
bool AddEnteredTag(TProblemContext& problem, std::set<std::wstring>& known, const std::wstring& tag,
                   const TEditServices& services);
// Removes the entered tag after the question (the box's hint removes nothing and asks nothing); `stillUsed` says whether another problem of the open file
// has it, else it leaves `known` too. A text that is no known tag is refused with a message.
bool RemoveEnteredTag(TProblemContext& problem, std::set<std::wstring>& known, const std::wstring& tag,
                      const std::function<bool(const std::wstring& tag)>& stillUsed, const TEditServices& services);

// Comments may not hold ']' (it ends a comment in the problem text): removes every one; true when any was.
bool RemoveCommentBrackets(std::wstring& comment);

// The main variant's move `index`, else that of the variant the game follows furthest beyond `index`
// (first in name order on a tie); null when no stored variant holds the move.
TVariantMove* FindCommentTarget(TProblemContext& problem, const TChessboard* board, TRedoMoveView redo, size_t index);

// The order in which "Copy variants" lists the variants: the main variant first, then the others by the
// number of leading moves they share with it (most first; a shared move also has the same comment), by
// name within a group; without a main variant all by name.
std::vector<const TVariant*> OrderVariantsForCopy(const TVariantMap& variants, const TVariant* main);
// The text of all variants, one line each, as "Copy variants" writes it: without names, with move numbers;
// each after the first leaves out the moves it shares with the main variant and the one listed before it.
// `board` is the start board for check and mate marks (may be null); `shortNotation` writes short moves.
std::wstring FormatAllVariantsText(const TVariantMap& variants, const TVariant* main, bool withComments,
                                   const TChessboard* board, bool shortNotation);
