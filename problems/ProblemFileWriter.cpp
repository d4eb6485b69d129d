#include "problems/ProblemFileWriter.h"

#include <atomic>
#include <new>
#include <vector>

#include "platform/TextUtils.h"
#include "platform/Options.h"
#include "core/Fen.h"
#include "core/MoveText.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/BackupFiles.h"
#include "problems/FenReader.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemHeader.h"
#include "problems/ProblemHooks.h"
#include "problems/ProblemTextEncoding.h"
#include "problems/Tags.h"

namespace fs = std::filesystem;

TProblemFileHooks ProblemFileHooks;

namespace {

std::string FormatHeaderLine(const TProblemContext& p)
{
    switch (p.Type) {
    case PT_MATE: return std::to_string(p.Id) + " #" + std::to_string((p.Plies + 1) / 2);
    case PT_SELFMATE: return std::to_string(p.Id) + " s#" + std::to_string(p.Plies / 2);
    case PT_GAME: return std::to_string(p.Id) + " ";
    default:
        throw L"Problem " + std::to_wstring(p.Id) + L": a problem of type " + std::to_wstring(p.Type) +
            L" cannot be written to a problem file.";
    }
}

// The text of an answer move. A king's step of two files is written as castling only from e1 to g1
// or c1: the reader reads "0-0" and "0-0-0" as those moves, so any other such step keeps its squares.
std::string AnswerMoveText(const TMove& m, const TChessboard& board)
{
    const u8 figure = board.Fields[m.From & 63];
    const bool capture = board.Fields[m.To & 63] != EMPTY;
    const int files = SquareFile(m.From) - SquareFile(m.To);
    const bool castling = m.From == 4 && (m.To == 6 || m.To == 2);
    char buffer[8];
    if (FigureType(figure) == FT_KING && (files >= 2 || files <= -2) && !castling) {
        Move2String(m, buffer, WPAWN, capture);
        return std::string("K") + buffer;
    }
    Move2String(m, buffer, figure, capture);
    return buffer;
}

std::string FormatMoveList(const std::vector<TMove>& moves, const TChessboard& board)
{
    std::string out;
    for (size_t i = 0; i < moves.size(); ++i) {
        if (i) out += ", ";
        out += ' ';
        out += AnswerMoveText(moves[i], board);
    }
    return out;
}

std::string FormatPieceList(const TChessboard& board, bool white)
{
    std::string out;
    for (int square = 0; square < 64; ++square) {
        const u8 code = board.Fields[square];
        if (code == EMPTY || IsWhiteFigure(code) != white) continue;
        if (!out.empty()) out += ",";
        out += " ";
        out += (char)LetterByFigureCode[(u8)(FC_WHITE | (code & FT_TYPE_MASK))];
        out += (char)('a' + SquareFile(square));
        out += (char)('1' + SquareRank(square));
    }
    return out;
}

// The FEN placement, or, for a position that a FEN would not read back (an incomplete or illegal
// set-up), the two piece lists, which the reader takes as they stand.
std::string FormatPosition(const TChessboard& board)
{
    const std::string placement = GetFENString(board, true);
    if (CheckFENText(placement)) return "\tFEN: " + placement + "\n";
    return "\tWhite:" + FormatPieceList(board, true) + "\n\tBlack:" + FormatPieceList(board, false) + "\n";
}

std::string FormatGameMoves(const TProblemContext& p)
{
    std::vector<const TChessboard*> line;
    for (const TChessboard* b = p.DisplayedBoard; b && b != p.StartBoard && b->Parent; b = b->Parent)
        line.push_back(b);
    std::string out = "   Moves:    ";
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        const TChessboard& b = **it;
        const TChessboard& parent = *b.Parent;
        const TMove& m = b.LastMove;
        const u8 figure = parent.Fields[m.From];
        const bool enPassant = FigureType(figure) == FT_PAWN && SquareFile(m.From) != SquareFile(m.To);
        char buffer[8];
        Move2String(m, buffer, figure, parent.Fields[m.To] != EMPTY || enPassant);
        out += " ";
        out += buffer;
    }
    return out + "\n";
}

std::string FormatVariantLines(const TProblemContext& p, bool withComments)
{
    if (p.Variants.empty()) return std::string();
    // The main variant is written under its English name, unless the problem holds it under more than
    // one language's name: the second line of one name would replace the first when the file is read.
    size_t mainVariants = 0;
    for (const wchar_t* name : MainVariantNames) mainVariants += p.Variants.count(name);
    const i8 nameMode = mainVariants > 1 ? 0 : 1;
    std::wstring text = L"//!VARIANTS\n";
    for (const auto& [name, variant] : p.Variants) {
        text += L"//!" + FormatVariantText(variant, withComments, nameMode, false, nullptr, nullptr, nullptr, false) + L"\n";
    }
    text += L"//!ENDVARIANTS\n";
    return EncodeProblemFileText(text);
}

std::string FormatAnswer(const TProblemContext& p)
{
    const TChessboard& board = *p.StartBoard;
    // The expected first-move order (ExpectedSortWhiteMoves, ExpectedSortWhiteMovesOnly) is read but not
    // written back; only the key moves are.
    if (p.OptionFlags & PO_ANSWER) return "\tAnswer: " + FormatMoveList(p.ExpectedKeyMoves, board) + "\n";
    return std::string();
}

// The bytes that the reader reads back as the text. The reader takes a carriage return before a line feed
// for part of the line end (as a text-mode read on Windows does), so where the text itself holds one there,
// the line end written after it must bring its own.
std::string ToPlatformLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
#ifdef _WIN32
        if (c == '\n') out += '\r';
#else
        if (c == '\n' && i > 0 && text[i - 1] == '\r') out += '\r';
#endif
        out += c;
    }
    return out;
}

fs::path MakeSavingName(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    fs::path name = target;
    name += L".saving" + std::to_wstring(GetOwnProcessId()) + L"-" + std::to_wstring(++counter);
    return name;
}

std::vector<std::pair<std::wstring, bool>> FileNamesToWrite(const std::wstring& path)
{
    if (!EngineSettings.CommentCompatibilityMode) return {{path, true}};
    std::wstring full = path, compatible = path;
    ToggleCompatibilityFileSuffix(full, true);
    ToggleCompatibilityFileSuffix(compatible, false);
    return {{full, true}, {compatible, false}};
}

std::string FormatTemplateText()
{
    const wchar_t* prompt = SelectLanguageText(L"Kliknij, aby zmieni\u0107 opis problemu", L"Click here to change problem description",
                                               L"\u041d\u0430\u0442\u0438\u0441\u043d\u0456\u0442\u044c \u0442\u0443\u0442, "
                                               L"\u0449\u043e\u0431 \u0437\u043c\u0456\u043d\u0438\u0442\u0438 "
                                               L"\u043e\u043f\u0438\u0441 \u043f\u0440\u043e\u0431\u043b\u0435\u043c\u0438");
    return "UTF-8\n1 #2\n{\n\tDesc: " + EncodeProblemFileText(prompt) + "\n\tWhite: Ke1\n\tBlack: Ke8\n}\n";
}

// Re-arms the watch on the open file whatever happens to the write. A failed write leaves the old file in
// place (the new text goes to a file of its own first, and a backup is put back): left unwatched after it, the
// file could be changed by another program without the window noticing, and a later save would overwrite
// that change unasked.
class TFileWatchPause {
public:
    TFileWatchPause()
    {
        if (ProblemFileHooks.StopWatchingProblemFile) ProblemFileHooks.StopWatchingProblemFile();
    }
    ~TFileWatchPause()
    {
        if (ProblemFileHooks.WatchProblemFile) ProblemFileHooks.WatchProblemFile();
    }
    TFileWatchPause(const TFileWatchPause&) = delete;
    TFileWatchPause& operator=(const TFileWatchPause&) = delete;
};

// Reads the text back as the reader would: a problem that the program changed into something the
// file format cannot hold (a stipulation of 0, a number below 0, a move onto its own square) must not
// produce a file that can no longer be opened. Throws a wide text naming the file.
void CheckTextReadsBack(const std::wstring& name, const std::string& text)
{
    std::wstring problem;
    try {
        CheckProblemFileText(text);
        return;
    } catch (const std::string& message) {
        problem = AnsiToWide(message);
    } catch (const std::wstring& message) {
        problem = message;
    } catch (const std::bad_alloc&) {
        problem = L"Cannot allocate memory";
    } catch (const std::exception& e) {
        problem = AnsiToWide(e.what());
    }
    throw L"The file " + name + L" was not saved, because it would not read back:\n" + problem;
}

} // namespace

std::string FormatProblemBlock(const TProblemContext& p, bool withComments)
{
    std::string out(1, '\n');
    out += FormatHeaderLine(p);
    out += FormatProblemHeaderOptions(p);
    out += '\n';
    out += EncodeProblemFileText(FormatTagsBlock(p));
    out += FormatVariantLines(p, withComments);
    if (!p.SortIndications.empty()) out += "//@SortIndications: " + WriteSortIndications(p.SortIndications) + "\n";
    out += "{\n";
    // The description is the rest of its line: a line feed in it would end the item there and the rest would
    // be read as the body's next item (a file that does not read back), and a carriage return before the line
    // feed reads back as part of the line end. Both are written as blanks.
    if (!p.Description.empty()) out += "\tDescription: " + EncodeProblemFileText(ToSingleLine(p.Description)) + "\n";
    out += FormatPosition(*p.StartBoard);
    // The moves of a game come before the answer: the reader takes the answer as the body's last item.
    if (p.Type == PT_GAME && p.DisplayedBoard && p.DisplayedBoard != p.StartBoard) out += FormatGameMoves(p);
    out += FormatAnswer(p);
    out += "}\n";
    return out;
}

std::string FormatProblemFileText(const TProblemMap& problems, bool withComments)
{
    std::string out = "UTF-8\n\n";
    for (const auto& [id, problem] : problems) out += FormatProblemBlock(*problem, withComments);
    return out;
}

void ToggleCompatibilityFileSuffix(std::wstring& name, bool add)
{
    const bool endsWithX = !name.empty() && name.back() == L'x';
    if (add && !endsWithX) name += L'x';
    if (!add && endsWithX) name.pop_back();
}

void ReplaceFileKeepingBackup(const std::wstring& path, const std::string& bytes, bool keepBackup)
{
    const fs::path target(path);
    const fs::path saving = MakeSavingName(target);
    if (DoesFolderExist(target) || !WriteFileReplacing(saving, bytes)) {
        RemoveFile(saving);
        throw L"Error opening file: " + path;
    }
    const fs::path backup = keepBackup ? RenameFileToBAKW(path.c_str()) : fs::path();
    if (!MoveFileReplacing(saving, target)) {
        // Put the old file back where the user keeps it.
        if (!backup.empty() && !DoesFileExist(target)) MoveFileReplacing(backup, target);
        RemoveFile(saving);
        throw L"Error writing file: " + path;
    }
}

void WriteProblemFile(const wchar_t* path, const TProblemMap& problems)
{
    TFileWatchPause watchPause;
    // Every text is built and read back before any file is touched, so a problem that cannot be
    // written changes nothing. A description, tag or variant with no UTF-8 form ends the save with
    // TBadConversion here; thrown while the file was being written, it would leave a partly written
    // file in the user's place.
    std::vector<std::pair<std::wstring, std::string>> files;
    for (const auto& [name, withComments] : FileNamesToWrite(path ? path : L"")) {
        const std::string text = FormatProblemFileText(problems, withComments);
        CheckTextReadsBack(name, text);
        files.emplace_back(name, ToPlatformLineEnds(text));
    }
    for (const auto& [name, bytes] : files) ReplaceFileKeepingBackup(name, bytes);
}

bool CreateProblemFileTemplate(std::wstring path, void* owner, u8 mode)
{
    // The file "exists" when it can be opened for reading, as the reader that calls this one tells it.
    // True when the user agreed to replace the file of the given path.
    bool bReplaceConfirmed = false;
    if (CanOpenForReading(path)) {
        if (mode == 0) return false;
        if (mode == 1) {
            const std::wstring question =
                SelectLanguageText(L"Plik ", L"File ", L"\u0424\u0430\u0439\u043b ") + path +
                SelectLanguageText(L" ju\u017c istnieje.\nCzy chcesz go zast\u0105pi\u0107 nowym plikiem?",
                                   L" already exists.\nDo you want to replace it with a new file?",
                                   L" \u0432\u0436\u0435 \u0456\u0441\u043d\u0443\u0454.\n\u0417\u0430\u043c\u0456\u043d\u0438\u0442\u0438 "
                                   L"\u0439\u043e\u0433\u043e \u043d\u0430 \u043d\u043e\u0432\u0438\u0439 \u0444\u0430\u0439\u043b?");
            const std::wstring caption = SelectLanguageText(L"Pytanie", L"Question", L"\u041f\u0438\u0442\u0430\u043d\u043d\u044f");
            if (!ProblemFileHooks.AskYesNo || !ProblemFileHooks.AskYesNo(owner, question, caption)) return false;
            bReplaceConfirmed = true;
        }
    }
    const std::string bytes = ToPlatformLineEnds(FormatTemplateText());
    bool allWritten = true;
    for (const auto& [name, withComments] : FileNamesToWrite(path)) {
        try {
            // The template makes no backup of the file the user agreed to replace. Any other file it finds is
            // kept under its backup name: in the comment-compatibility mode the template writes a second name
            // that the question never covered, and the start-up read (which asks nothing) calls it for a
            // missing ".cpx" beside an existing ".cp"; that file would be overwritten unasked and its
            // problems lost.
            ReplaceFileKeepingBackup(name, bytes, !(bReplaceConfirmed && name == path));
        } catch (const std::wstring&) {
            allWritten = false;
        }
    }
    return allWritten;
}
