#include "solving/tools/FenFileCheck.h"

#include <set>

#include "platform/Files.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"

namespace {

// A blank is a space, a tab or a line feed. The file is read as bytes, so the CR of a CR LF line end is still
// there: it belongs to the line end, as reading in text mode would have turned the pair into the line feed. A
// lone CR is an ordinary character: counted as a blank it would end a placement glued to it ("...K2R\rx") or
// start one after it, and codes no text-mode reader sees would be reported.
bool IsBlankAt(const std::string& line, size_t i)
{
    const char c = line[i];
    return c == ' ' || c == '\t' || c == '\n' || (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n');
}
bool IsPieceLetter(char c)
{
    switch (c) {
    case 'K': case 'Q': case 'R': case 'B': case 'N': case 'P':
    case 'k': case 'q': case 'r': case 'b': case 'n': case 'p': return true;
    default: return false;
    }
}
bool IsPlacementChar(char c) { return IsPieceLetter(c) || (c >= '0' && c <= '9') || c == '/'; }

// The placement that starts at `at`, or an empty text.
std::string ReadPlacement(const std::string& line, size_t at)
{
    int rank = 1, fields = 0, whiteKings = 0, blackKings = 0;
    size_t i = at;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '/') {
            if (fields != 8 || ++rank > 8) return {};
            fields = 0;
        } else if (IsPieceLetter(c)) {
            ++fields;
            if (c == 'K' && ++whiteKings > 1) return {};
            if (c == 'k' && ++blackKings > 1) return {};
        } else if (c >= '1' && c <= '8') {
            fields += c - '0';
        } else {
            break;
        }
        if (fields > 8) return {};
    }
    if (i < line.size() && !IsBlankAt(line, i)) return {};
    if (rank != 8 || fields != 8 || whiteKings != 1 || blackKings != 1) return {};
    return line.substr(at, i - at);
}

std::set<std::string> StartPlacements(const TProblemMap& problems)
{
    std::set<std::string> placements;
    for (const auto& [id, problem] : problems) {
        if (!problem || !problem->StartBoard) continue;
        char text[128] = {};
        problem->StartBoard->WriteFENChars(text, true, 1);
        placements.insert(text);
    }
    return placements;
}

}  // namespace

std::vector<std::string> FindFenPlacements(const std::string& line)
{
    std::vector<std::string> found;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlankAt(line, i)) ++i;
        if (i >= line.size()) break;
        std::string placement = ReadPlacement(line, i);
        if (!placement.empty()) found.push_back(std::move(placement));
        // On at least one character, then over the rest of a word of placement characters; a token glued to
        // another character (",8/8...") is no placement.
        ++i;
        while (i < line.size() && IsPlacementChar(line[i])) ++i;
        while (i < line.size() && !IsBlankAt(line, i)) ++i;
    }
    return found;
}

TFenFileCheck CheckFenPlacementsOfText(const std::string& text, const TProblemMap& problems)
{
    const std::set<std::string> known = StartPlacements(problems);
    TFenFileCheck check;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        for (const std::string& placement : FindFenPlacements(line)) {
            ++check.Found;
            if (!known.count(placement)) check.Missing.push_back(line);
        }
        start = end;
    }
    return check;
}

std::wstring FenFileCheckOutputPath(const std::wstring& path) { return path + L".FENNotFound.txt"; }

std::string FenFileCheckOutputText(const std::vector<std::string>& lines)
{
    // A text file's line end, as a file written in text mode gets it; on Windows reading in text mode has also
    // turned the CR LF of the input into the LF that becomes this.
#ifdef _WIN32
    const std::string lineEnd = "\r\n";
#else
    const std::string lineEnd = "\n";
#endif
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        const bool bEnded = !line.empty() && line.back() == '\n';
        if (bEnded) {
            line.pop_back();
            if (lineEnd.size() == 2 && !line.empty() && line.back() == '\r') line.pop_back();
        }
        text += line;
        // The last line of the input may have no line end. Written twice (two missing codes on it) without one
        // in between, its two entries would run together into one line: a line end keeps them apart. As the
        // last entry it stays as it was read.
        if (bEnded || i + 1 < lines.size()) text += lineEnd;
    }
    return text;
}

void CheckFENCodesOfTextFile(const std::wstring& path, const TProblemMap& problems,
                             const std::function<bool(const std::wstring& question)>& ask,
                             const std::function<void(const std::wstring& message)>& inform)
{
    const std::wstring output = FenFileCheckOutputPath(path);
    std::string text;
    if (!ReadWholeFile(std::filesystem::path(path), text)) {
        inform(SelectLanguageText(L"B\u0142\u0105d otwarcia pliku ", L"Error opening file ",
                                  L"\u041f\u043e\u043c\u0438\u043b\u043a\u0430 \u0432\u0456\u0434\u043a\u0440\u0438\u0442\u0442\u044f \u0444\u0430\u0439\u043b\u0443 ") + path);
        return;
    }
    const std::wstring question =
        SelectLanguageText(L"Ca\u0142y plik zostanie przeszukany w poszukiwaniu kod\u00f3w FEN i sprawdzone zostanie, czy takie pozycje s\u0105 w "
                           L"bie\u017c\u0105cym pliku .cp otwartym w programie.\n\nKody FEN pozycji, kt\u00f3rych nie znaleziono, zostan\u0105 zapisane do pliku ",
                           L"All the file will be searched for FEN codes and it will be verified if such positions are present in the current .cp "
                           L"file opened by the program.\n\nFEN codes of the positions that were not found will be written to file ",
                           L"Увесь файл буде переглянуто в пошуках кодів FEN і перевірено, чи є такі позиції в поточному файлі .cp, "
                           L"відкритому програмою.\n\nКоди FEN позицій, яких не знайдено, буде записано до файлу ") +
        output;
    if (!ask(question)) return;
    const TFenFileCheck check = CheckFenPlacementsOfText(text, problems);
    if (check.Found == 0) {
        inform(SelectLanguageText(L"Nie znaleziono kod\u00f3w FEN w tym pliku", L"No FEN codes found in this file",
                                     L"\u0423 \u0446\u044c\u043e\u043c\u0443 \u0444\u0430\u0439\u043b\u0456 \u043d\u0435 \u0437\u043d\u0430\u0439\u0434\u0435\u043d\u043e \u043a\u043e\u0434\u0456\u0432 FEN"));
        return;
    }
    if (check.Missing.empty()) {
        inform(SelectLanguageText(
            L"Wszystkie kody FEN znalezione w tym pliku s\u0105 ju\u017c w bie\u017c\u0105cym pliku .cp otwartym w oknie programu.",
            L"All FEN codes found in this file are already present in the current .cp file opened in program window.",
            L"Усі коди FEN, знайдені в цьому файлі, вже є в поточному файлі .cp, відкритому у вікні програми."));
        return;
    }
    const std::string lines = FenFileCheckOutputText(check.Missing);
    if (!WriteFileReplacing(std::filesystem::path(output), lines)) {
        inform(SelectLanguageText(L"B\u0142\u0105d otwarcia pliku ", L"Error opening file ",
                                  L"\u041f\u043e\u043c\u0438\u043b\u043a\u0430 \u0432\u0456\u0434\u043a\u0440\u0438\u0442\u0442\u044f \u0444\u0430\u0439\u043b\u0443 ") + output);
        return;
    }
    inform(std::to_wstring(check.Found) +
              SelectLanguageText(L" kod(y) FEN znaleziono.\n\n", L" FEN code(s) found.\n\n", L" код(и) FEN знайдено.\n\n") +
              std::to_wstring(check.Missing.size()) +
              SelectLanguageText(L" z nich nie znaleziono w bie\u017c\u0105cym pliku .cp otwartym w oknie programu.\n\n",
                                 L" of them were not found in the current .cp file opened in program window.\n\n",
                                 L" з них не знайдено в поточному файлі .cp, відкритому у вікні програми.\n\n") +
              SelectLanguageText(L"List\u0119 tych kod\u00f3w FEN zapisano do pliku ", L"List of these FEN codes saved to file ",
                                 L"Список цих кодів FEN збережено до файлу ") + output);
}
