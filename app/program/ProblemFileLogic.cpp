/*
 * Works on the open file's problems, a map keyed by problem number: finds neighbours and repeated
 * positions, merges in or takes out the problems of a second map, and builds the texts shown for
 * this. Two problems count as the same when their 64 start squares match. Append and remove change
 * the open map at once and return a result that feeds both the report and the undo, so the undo
 * must get the result of that very call. The other functions choose the save prompt, maintain the
 * viewed list, shorten descriptions, read tags and turn a caught exception into text.
 */
#include "app/program/ProblemFileLogic.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <utility>

#include "platform/TextUtils.h"

namespace {

// Counted alone, as the file's size: the sample file, with fewer than 10 problems, gets the hint to itself too.
const wchar_t* HintText(size_t problemCount)
{
    // The limit is exclusive: 9 problems still get the pointer to the sample file, 10 get the
    // search hint. Each text starts with a line feed because it is appended to a status text.
    if (problemCount < 10)
        return SelectLanguageText(
            L"\nPrzyk\u0142adowe kompozycje znajdziesz w pliku sample_problems.cp (Ctrl+O lub z menu: Plik->Otw\u00f3rz "
            L"plik...)",
            L"\nYou can find sample compositions in file sample_problems.cp (Ctrl+O or from menu: File->Open file...)",
            L"\n\u041f\u0440\u0438\u043a\u043b\u0430\u0434\u0438 \u043a\u043e\u043c\u043f\u043e\u0437\u0438\u0446\u0456\u0439 "
            L"\u0454 \u0443 \u0444\u0430\u0439\u043b\u0456 sample_problems.cp (Ctrl+O \u0430\u0431\u043e \u0437 \u043c\u0435\u043d\u044e: "
            L"\u0424\u0430\u0439\u043b->\u0412\u0456\u0434\u043a\u0440\u0438\u0442\u0438 \u0444\u0430\u0439\u043b...)");
    // The arguments go Polish, English, Ukrainian here and in the other calls; a swapped pair
    // would show the wrong language without any error.
    return SelectLanguageText(
        L"\nMo\u017cesz przeszukiwa\u0107 zawarto\u015b\u0107 pliku za pomoc\u0105 Ctrl+F lub z menu: Problem -> Znajd\u017a "
        L"problem",
        L"\nYou can search the contents of the file using Ctrl+F or from menu: Problem -> Find problem",
        L"\n\u0428\u0443\u043a\u0430\u0442\u0438 \u0443 \u0444\u0430\u0439\u043b\u0456 \u043c\u043e\u0436\u043d\u0430 "
        L"\u0447\u0435\u0440\u0435\u0437 Ctrl+F \u0430\u0431\u043e \u0437 \u043c\u0435\u043d\u044e: "
        L"\u0417\u0430\u0434\u0430\u0447\u0430 -> \u0417\u043d\u0430\u0439\u0442\u0438 \u0437\u0430\u0434\u0430\u0447\u0443");
}

const wchar_t* SaveOrRejectText()
{
    return SelectLanguageText(
        L"\n\nCzy chcesz zapisa\u0107 zmiany? (wybierz 'Nie', aby je odrzuci\u0107)",
        L"\n\nDo you want to save changes? (select 'No' to reject them)",
        L"\n\n\u0417\u0431\u0435\u0440\u0435\u0433\u0442\u0438 \u0437\u043c\u0456\u043d\u0438? "
        L"(\u0432\u0438\u0431\u0435\u0440\u0456\u0442\u044c '\u041d\u0456', \u0449\u043e\u0431 \u0457\u0445 "
        L"\u0432\u0456\u0434\u0445\u0438\u043b\u0438\u0442\u0438)");
}

bool HasStartSquares(const TProblemContext& problem, const uint8_t* squares)
{
    // Only the squares are compared, so problems with different stipulations still match. A
    // problem without a start board matches nothing, and that test has to come before memcmp reads
    // the fields.
    return problem.StartBoard && std::memcmp(problem.StartBoard->Fields, squares, 64) == 0;
}

}  // namespace

std::wstring MakeMainWindowTitle(const std::wstring& fileName)
{
    return fileName.empty() ? std::wstring(L"Karvenlode") : L"Karvenlode - " + fileName;
}

// Cuts at the last slash of either kind: "a/b\c.cp" gives the folder "a/b" and the name "c.cp".
// The slash itself goes to neither part.
void SplitProblemFilePath(const std::wstring& path, std::wstring& folder, std::wstring& shortName)
{
    const size_t separator = path.find_last_of(L"/\\");
    if (separator == std::wstring::npos) {
        folder = L".";
        shortName = path;
        return;
    }
    folder = path.substr(0, separator);
    shortName = path.substr(separator + 1);
}

// Takes the first other problem in number order. The text is empty when the id is unknown, its
// entry is null or no other problem has these squares.
std::wstring FindSamePositionProblem(const TProblemMap& problems, int32_t id)
{
    const auto own = problems.find(id);
    if (own == problems.end() || !own->second) return std::wstring();
    for (const auto& [otherId, problem] : problems) {
        if (otherId == id || !problem || !HasStartSquares(*problem, own->second->StartBoard->Fields)) continue;
        // Plies are rounded up to full moves: 3 and 4 plies both give "#2". A result then reads
        // "12. #2 " followed by the description.
        return std::to_wstring(otherId) + L". #" + std::to_wstring((problem->Plies + 1) / 2) + L" " + problem->Description;
    }
    return std::wstring();
}

void AppendProblemFileHint(std::wstring& text, size_t problemCount)
{
    text += HintText(problemCount);
}

std::wstring FormatReloadedFileStatus(size_t problemCount)
{
    std::wstring text = SelectLanguageText(L"Otwarty plik zawiera ", L"The opened file contains ",
                                           L"\u0412\u0456\u0434\u043a\u0440\u0438\u0442\u0438\u0439 \u0444\u0430\u0439\u043b "
                                           L"\u043c\u0456\u0441\u0442\u0438\u0442\u044c ");
    text += std::to_wstring(problemCount);
    text += SelectLanguageText(L" problem(\u00f3w) szachowych", L" chess problem(s)",
                               L" \u0448\u0430\u0445\u043e\u0432\u0438\u0445 \u0437\u0430\u0434\u0430\u0447");
    return text;
}

std::wstring FormatOpenedFileStatus(size_t problemCount)
{
    std::wstring text = FormatReloadedFileStatus(problemCount);
    AppendProblemFileHint(text, problemCount);
    return text;
}

// Goes round at the start: with the problems 1, 3 and 7, the one before 3 is 1 and the one before
// 1 is 7.
std::optional<int32_t> FindPreviousProblemId(const TProblemMap& problems, int32_t currentId)
{
    if (problems.empty()) return std::nullopt;
    // The current number need not be in the map: for 5 among 1, 3 and 7 this finds 7, and the
    // entry before it is 3.
    auto at = problems.lower_bound(currentId);
    if (at == problems.begin()) return problems.rbegin()->first;
    return std::prev(at)->first;
}

std::optional<int32_t> FindNextProblemId(const TProblemMap& problems, int32_t currentId)
{
    // Stepping forward does not go round, unlike stepping back: after the highest number there is
    // no result. For a missing number it gives the next higher one.
    const auto at = problems.upper_bound(currentId);
    if (at == problems.end()) return std::nullopt;
    return at->first;
}

std::vector<int32_t> ListProblemIdsInFileOrder(const TProblemMap& problems)
{
    std::vector<std::pair<uint64_t, int32_t>> places;
    for (const auto& [id, problem] : problems)
        if (problem) places.emplace_back(problem->FileOrder, id);
    // Pairs sort by file order first and by problem number when two orders are equal, so the
    // result is the same on each call. Null entries were left out above.
    std::sort(places.begin(), places.end());
    std::vector<int32_t> ids;
    ids.reserve(places.size());
    for (const auto& place : places) ids.push_back(place.second);
    return ids;
}

// Gaps are not filled: 1, 2 and 9 give 10.
int32_t GetNextFreeProblemId(const TProblemMap& problems) { return problems.empty() ? 1 : problems.rbegin()->first + 1; }

std::unique_ptr<TProblemContext> CreateStarterProblem(int32_t id)
{
    auto problem = std::make_unique<TProblemContext>();
    problem->Id = id;
    problem->SetStipulation(2);
    TChessboard& board = *problem->StartBoard;
    // The ply counts are copied from the problem, so the stipulation has to be set before this
    // line.
    board.PliesLeft = board.RootPliesLeft = problem->Plies;
    board.Fields[4] = 0x41;
    board.Fields[60] = 0x81;
    // Has to follow the direct writes to Fields, as it brings the rest of the board in line with
    // the squares.
    board.RecomputeFromSquares(true);
    problem->DisplayedBoard = problem->StartBoard;
    return problem;
}

TProblemContext* FindProblemWithStartSquares(const TProblemMap& problems, const uint8_t* squares)
{
    for (const auto& [id, problem] : problems)
        if (problem && HasStartSquares(*problem, squares)) return problem.get();
    return nullptr;
}

// Moves problems with new start squares from the other map into the open one; the matched ones
// stay behind in the other map. As each search covers the problems just appended, a position that
// occurs twice in the other file is taken only once.
TAppendResult AppendNewProblems(TProblemMap& open, TProblemMap& other)
{
    TAppendResult result;
    for (auto& [otherId, problem] : other) {
        if (!problem) continue;
        if (TProblemContext* match = FindProblemWithStartSquares(open, problem->StartBoard->Fields)) {
            const uint16_t n = (uint16_t)((problem->Plies + 1) / 2);
            // Compares full moves, not plies: 3 against 4 plies is no difference, 3 against 5 is
            // recorded as 3 moves under the open problem's id. A later match for the same id
            // replaces the earlier number.
            if (n != (match->Plies + 1) / 2) result.Differences[match->Id] = n;
            continue;
        }
        // Read anew for each problem, so appended ones get consecutive numbers after the highest
        // key: with 8 as the highest they become 9, 10 and so on.
        const int32_t newId = open.empty() ? 0 : open.rbegin()->first + 1;
        problem->Id = newId;
        // An appended problem goes after the open file's problems, whenever the other file was read.
        problem->FileOrder = NextProblemFileOrder();
        // Ownership passes to the open map here and leaves a null pointer in the other map, so
        // number and file order are set before. The null entry is erased only after the loop,
        // since erasing it now would invalidate the loop's iterator.
        open[newId] = std::move(problem);
        result.Appended.push_back(newId);
    }
    // The moved-out entries hold no object any more; the rest stays with the other file.
    for (auto it = other.begin(); it != other.end();) it = it->second ? std::next(it) : other.erase(it);
    return result;
}

// Destroys the appended problems; they do not go back to the other map, so a new attempt has to
// read that file again.
void UndoAppend(TProblemMap& open, const TAppendResult& result)
{
    for (int32_t id : result.Appended) open.erase(id);
}

std::wstring FormatAppendReport(const TProblemMap& open, const TAppendResult& result)
{
    std::wstring text = SelectLanguageText(L"Dodane problemy: ", L"Appended problems: ",
                                           L"\u0414\u043e\u0434\u0430\u043d\u0456 \u0437\u0430\u0434\u0430\u0447\u0456: ") +
                        std::to_wstring(result.Appended.size());
    if (!result.Differences.empty()) {
        text += SelectLanguageText(
            L"\nPonadto niekt\u00f3re problemy r\u00f3\u017cni\u0105 si\u0119 tylko warunkiem (#n): \n",
            L"\nMoreover some problems differ only by stipulation (#n): \n",
            L"\n\u041a\u0440\u0456\u043c \u0442\u043e\u0433\u043e, \u0434\u0435\u044f\u043a\u0456 \u0437\u0430\u0434\u0430\u0447\u0456 "
            L"\u0432\u0456\u0434\u0440\u0456\u0437\u043d\u044f\u044e\u0442\u044c\u0441\u044f \u043b\u0438\u0448\u0435 "
            L"\u0443\u043c\u043e\u0432\u043e\u044e (#n): \n");
        bool bFirst = true;
        for (const auto& [id, n] : result.Differences) {
            if (!bFirst) text += L", ";
            bFirst = false;
            const auto own = open.find(id);
            // The open problem's moves come first, the other file's second: "5 #2 vs. #3". An id
            // that is no longer in the map shows as #0 rather than failing.
            const int ownN = own != open.end() && own->second ? (own->second->Plies + 1) / 2 : 0;
            text += std::to_wstring(id) + L" #" + std::to_wstring(ownN) + L" vs. #" + std::to_wstring(n);
        }
    }
    // Differences alone change nothing in the open map, so the question about saving appears only
    // when something was appended.
    if (!result.Appended.empty()) text += SaveOrRejectText();
    return text;
}

// Each listed problem takes out at most one open problem, the first with the same squares. The
// other map is only read. The current problem stays in the map and is reported through
// bCurrentMatched.
TRemoveResult RemoveListedProblems(TProblemMap& open, const TProblemMap& other, int32_t currentId)
{
    TRemoveResult result;
    for (const auto& [otherId, problem] : other) {
        if (!problem) continue;
        TProblemContext* match = FindProblemWithStartSquares(open, problem->StartBoard->Fields);
        if (!match) continue;
        if (match->Id == currentId) {
            result.bCurrentMatched = true;
            continue;
        }
        // The map's key is the problem's number; the object's own id field may lag behind it.
        for (auto it = open.begin(); it != open.end(); ++it)
            if (it->second.get() == match) {
                // The result takes over the object under its old key, which keeps it alive and
                // lets UndoRemove put it back under the same number.
                result.Removed[it->first] = std::move(it->second);
                open.erase(it);
                // The erase has invalidated the iterator, so the loop must not go on to its
                // increment.
                break;
            }
    }
    return result;
}

void UndoRemove(TProblemMap& open, TRemoveResult& result)
{
    // An entry that has been given the same number in the meantime would be replaced, so the undo
    // belongs before any renumbering or adding. Clearing the result afterwards makes a second undo
    // do nothing.
    for (auto& [id, problem] : result.Removed) open[id] = std::move(problem);
    result.Removed.clear();
}

std::wstring FormatRemoveReport(const TRemoveResult& result)
{
    std::wstring text = SelectLanguageText(L"Usuni\u0119te problemy: ", L"Removed problems: ",
                                           L"\u0412\u0438\u0434\u0430\u043b\u0435\u043d\u0456 \u0437\u0430\u0434\u0430\u0447\u0456: ") +
                        std::to_wstring(result.Removed.size());
    if (result.bCurrentMatched)
        text += SelectLanguageText(
            L"\nUwaga: bie\u017c\u0105cego problemu nie mo\u017cna usun\u0105\u0107.",
            L"\nWarning: the current problem cannot be removed.",
            L"\n\u0423\u0432\u0430\u0433\u0430: \u043f\u043e\u0442\u043e\u0447\u043d\u0443 \u0437\u0430\u0434\u0430\u0447\u0443 "
            L"\u043d\u0435 \u043c\u043e\u0436\u043d\u0430 \u0432\u0438\u0434\u0430\u043b\u0438\u0442\u0438.");
    // When the current problem was the only match, the warning stands without the question, as the
    // map is unchanged.
    if (!result.Removed.empty()) text += SaveOrRejectText();
    return text;
}

// The order of the tests is the priority: an open number box leads to saving even while a
// regression test runs, and the user is asked only when neither applies.
TSavePromptAction DecideSavePromptAction(bool bHasUnsavedChanges, bool bProblemNumberBoxOpen, bool bRegressionTestRunning)
{
    if (!bHasUnsavedChanges) return TSavePromptAction::None;
    if (bProblemNumberBoxOpen) return TSavePromptAction::SaveWithoutAsking;
    if (bRegressionTestRunning) return TSavePromptAction::DiscardWithoutAsking;
    return TSavePromptAction::Ask;
}

// Removes each occurrence of the number and keeps the index on the same entry, or on the nearest
// kept one before it if its own entry goes.
void RemoveViewedProblemEntries(std::vector<uint32_t>& viewed, int32_t& index, uint32_t number)
{
    std::vector<uint32_t> kept;
    const int32_t oldIndex = index;
    for (size_t i = 0; i < viewed.size(); ++i) {
        if (viewed[i] != number) {
            kept.push_back(viewed[i]);
            continue;
        }
        // Compares with the old index because the index itself moves during the loop. For 5, 8, 5,
        // 9 with index 2, removing 5 lowers it twice to 0, the place of 8. It ends at -1 when no
        // kept entry stood at or before it.
        if ((int32_t)i <= oldIndex) --index;
    }
    viewed = std::move(kept);
}

// Shortens by measuring again after each cut. A text that fits, or one of fewer than 7 characters,
// comes back unchanged, the latter even if it is too wide.
std::wstring FitDescriptionText(const std::wstring& description, int maxWidth,
                                const std::function<int(const std::wstring&)>& measure)
{
    int excess = measure(description) - maxWidth;
    if (excess <= 0) return description;
    std::wstring copy = description;
    if (copy.size() < 7) return copy;
    // The first cut goes by the excess of the whole text; each later one by the cut text with its "...".
    while (copy.size() >= 7) {
        // One character goes for every 7 units of excess, rounded up: an excess of 20 cuts 3, an
        // excess of 1 still cuts 1. Each pass therefore shortens the text and the loop ends.
        const size_t cut = (size_t)(excess + 6) / 7;
        const size_t length = copy.size() > cut ? std::max<size_t>(copy.size() - cut, 6) : 6;
        if (length >= copy.size()) break;
        copy.resize(length);
        excess = measure(copy + L"...") - maxWidth;
        if (excess < 1) break;
    }
    // At least 6 characters stay in front of the dots, so with a very small width the result can
    // still be wider than maxWidth.
    return copy + L"...";
}

// Collects the lines after each "//#TAGS" line, without their "//#", until a line with another
// start. Several blocks add to one list, in file order and with duplicates kept.
std::vector<std::wstring> CollectTagSet(const std::string& fileText)
{
    // Lines are read as a 65,536-byte buffer reads them: at most 65,534 bytes at a time, so a longer line
    // goes on as the next one.
    constexpr size_t kMaxLineRead = 65534;
    std::vector<std::wstring> tags;
    bool bFirstLine = true, bUtf8 = false, bInBlock = false;
    size_t start = 0;
    while (start < fileText.size()) {
        size_t end = fileText.find('\n', start);
        size_t next = end == std::string::npos ? fileText.size() : end + 1;
        if (next - start > kMaxLineRead) next = start + kMaxLineRead;
        std::string line = fileText.substr(start, next - start);
        start = next;
        // The file was read in text mode, which has made every CR LF a line feed: a carriage return still here
        // stood in the file as it is and belongs to the line.
        if (const size_t feed = line.find('\n'); feed != std::string::npos) line.resize(feed);
        if (bFirstLine) {
            const size_t first = line.find_first_not_of(" \t");
            // The first line decides the encoding of all tags: with "UTF-8" after optional blanks
            // or tabs they are read as UTF-8, otherwise as ANSI text.
            bUtf8 = first != std::string::npos && line.compare(first, 5, "UTF-8") == 0;
            bFirstLine = false;
        }
        if (bInBlock) {
            // An empty line ends the block as well. Inside a block a second "//#TAGS" is not a
            // header but a tag named "TAGS".
            if (line.compare(0, 3, "//#") != 0) {
                bInBlock = false;
                continue;
            }
            try {
                tags.push_back(bUtf8 ? Utf8ToWide(line.substr(3)) : AnsiToWide(line.substr(3)));
            } catch (...) {
                // A tag that is not valid UTF-8 names nothing that could be shown or written back: bad input,
                // left out; the other tags are still taken.
            }
            continue;
        }
        if (line == "//#TAGS") bInBlock = true;
    }
    return tags;
}

// Call it only inside a catch handler: the bare throw below raises the exception being handled
// again, and without one the program would terminate.
bool TakeCurrentExceptionText(std::wstring& text)
{
    // Besides the readers' own texts (byte and wide strings, ChessException) a std::exception of a lower layer
    // (a failed allocation, say) and a plain C text are taken too. Passed on out of the open command they
    // would skip its recovery: the old problems are deleted by then and the map is half read, with no current
    // problem and the old file's name still set, so the next save would write that over the old file. The
    // command's caller would only show the error.
    try {
        throw;
    } catch (const std::string& message) {
        text = AnsiToWide(message);
    } catch (const std::wstring& message) {
        text = message;
    } catch (const char* message) {
        text = AnsiToWide(message ? message : "");
    } catch (const wchar_t* message) {
        text = message ? message : L"";
    } catch (const std::exception& error) {
        text = AnsiToWide(error.what());
    } catch (...) {
        // The text stays untouched for an unknown type. The caller's handler still holds the
        // exception and can pass it on.
        return false;
    }
    return true;
}
