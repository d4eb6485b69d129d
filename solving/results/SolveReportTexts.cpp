/*
 * Turns the outcome of a solve into strings for message boxes, reports and the log, and keeps no
 * state of its own between calls. Move lists are built from one helper that writes a move as the
 * board before it sees it; the key list adds a check or mate mark, found by playing the move on a
 * copy of the board. Log lines are put together in two steps, a prefix naming the problem and then
 * a format with its argument filled in. Some messages are chosen by language through
 * SelectLanguageText, while the thread and log texts are fixed English.
 */
#include "solving/results/SolveReportTexts.h"

#include <cstdio>
#include <cwchar>

#include "core/MoveText.h"
#include "platform/TextUtils.h"
#include "temporaryregister/ChessboardRegister.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/LegalityFilters.h"

void AppendThreatText(std::wstring& text, const TShortestMateMap& threats, bool separator)
{
    for (const auto& [plies, moves] : threats) {
        for (size_t i = 0; i < moves.size(); ++i) {
            // The test is on the whole text, not on the group, so the label appears once even with
            // several groups. A text that already has content gets no label, and `separator` then
            // has no effect.
            if (text.empty()) text = separator ? L"; threat: " : L"threat: ";
            else if (i) text += L", ";
            text += AnsiToWide(moves[i].Text);
        }
        // The key counts plies and the report counts moves: 1 ply gives #1, 3 plies give 3 / 2 + 1
        // = #2. A group without moves adds no number either.
        if (!moves.empty()) text += L" (#" + std::to_wstring(plies / 2 + 1) + L")";
    }
}

std::string FormatSolveTimeText(u64 milliseconds)
{
    const u64 seconds = milliseconds / 1000;
    const u64 fraction = milliseconds % 1000;
    std::string text = std::to_string(seconds);
    int decimals = 0;
    u64 shown = 0;
    // Digits are cut off, not rounded, so a time never shows as longer than it was: 59999 ms gives
    // 5999 hundredths, "59.99", and not "60".
    if (seconds < 1) decimals = 3, shown = fraction;
    else if (seconds < 60) decimals = 2, shown = fraction / 10;
    else if (seconds < 600) decimals = 1, shown = fraction / 100;
    // A fraction that is zero after the cut goes too: 5004 ms leaves 4 / 10 = 0 and reads "5".
    if (decimals == 0 || shown == 0) return text;
    char part[8];
    // The padding to `decimals` digits keeps the place value: 1050 ms gives shown = 5, written
    // "05" for "1.05"; unpadded it would read "1.5".
    std::snprintf(part, sizeof part, "%0*u", decimals, (unsigned)shown);
    return text + "." + part;
}

std::string GetWhiteMoveMark(const TChessboard& board, const TMove& move)
{
    if (board.PliesLeft == 0) return "";
    TChessboard child = board;
    // The copy still carries the parent link of the board it was copied from; here it becomes that
    // board's child. The const_cast only serves the type of the link.
    child.Parent = const_cast<TChessboard*>(&board);
    // The make functions take a pointer to a move that is not const, so they get a copy and the
    // caller's move stays as it is.
    TMove made = move;
    const bool bMade = board.PliesLeft == 1 ? child.MakeWhiteMoveCheckedForGUI(&made) : child.MakeWhiteMoveForGUI(&made);
    if (!bMade) return "";
    TMove replies[MaxMovesPerPosition];
    // A negative checker means no check, and 64, one past the last field, stands for a double
    // check.
    const bool bCheck = child.BlackKingChecker >= 0;
    const u8 generated = bCheck ? child.GenerateBlackCheckEvasions(replies) : GenerateFullBlackMoveList(child, replies);
    // Replies are filtered for legality even when there is no check, because only the count of
    // legal ones tells stalemate from a quiet move.
    const u8 legal = KeepLegalBlackMoves(child, replies, generated);
    if (legal == 0) return bCheck ? "x" : "=";
    if (!bCheck) return "";
    return child.BlackKingChecker == 64 ? "++" : "+";
}

namespace {

// The move's text on the board before it. A capture is a move to an occupied square, and also a pawn's move to
// another file: that is an en-passant capture, whose target square is empty, and written as a plain move it
// would read "e5-d6", a pawn's move sideways that no board allows.
std::wstring PlainMoveText(const TChessboard& board, const TMove& move)
{
    const u8 figure = board.Fields[move.From];
    const bool bCapture = board.Fields[move.To] != EMPTY || (FigureType(figure) == FT_PAWN && SquareFile(move.From) != SquareFile(move.To));
    // Move2String is passed no size, so the move's text with its terminating zero has to fit into
    // these 16 bytes.
    char moveText[16] = {};
    Move2String(move, moveText, figure, bCapture);
    return AnsiToWide(moveText);
}

}  // namespace

std::wstring FormatPlainMovesText(const TChessboard& board, const std::vector<TMove>& moves)
{
    std::wstring text;
    // Each move is read on the same unchanged board: the list holds alternatives, not a line of
    // play.
    for (size_t i = 0; i < moves.size(); ++i) text += (i ? L", " : L"") + PlainMoveText(board, moves[i]);
    return text;
}

std::wstring SolveThreadCompletedCaption(int problemId)
{
    return L"Thread solving problem " + std::to_wstring(problemId) + L" completed successfully.";
}

// `count` is printed as given and decides the wording alone; with 0 the `movesText` is ignored.
std::wstring SolveThreadCompletedText(int problemId, const std::wstring& description, size_t count, const std::wstring& movesText)
{
    const std::wstring id = std::to_wstring(problemId);
    if (count == 0) return L"No solution found of the problem " + id + L". " + description;
    return std::to_wstring(count) + L" solution(s) found of the problem " + id + L". " + description + L": " + movesText;
}

std::wstring SolveThreadErrorCaption(int problemId) { return L"Thread solving problem " + std::to_wstring(problemId) + L" completed with error."; }

std::wstring SolveThreadErrorText(int problemId, const std::wstring& description, const std::wstring& error)
{
    return L"Thread solving problem " + std::to_wstring(problemId) + L". \"" + description + L"\" completed with error:\n\n" + error;
}

std::wstring FormatKeyMovesText(const TChessboard& board, const std::vector<TMove>& keys, const std::vector<u8>* kinds)
{
    std::wstring text;
    for (size_t i = 0; i < keys.size(); ++i) {
        const TMove& move = keys[i];
        if (i) text += L", ";
        text += PlainMoveText(board, move) + AnsiToWide(GetWhiteMoveMark(board, move));
        // `kinds` runs parallel to `keys` by index and may be shorter; keys beyond its end get no
        // kind. Values 0 and 1 add nothing, 3 is an ideal mate, and other values from 2 up read as
        // a model mate.
        if (kinds && i < kinds->size() && (*kinds)[i] >= 2)
            text += (*kinds)[i] == 3 ? SelectLanguageText(L" mat idealny", L" ideal mate", L" \u0456\u0434\u0435\u0430\u043b\u044c\u043d\u0438\u0439 \u043c\u0430\u0442")
                                     : SelectLanguageText(L" mat wzorcowy", L" model mate", L" \u0447\u0438\u0441\u0442\u0438\u0439 \u043c\u0430\u0442");
    }
    return text;
}

std::wstring BuildNotFoundText(int moves, bool bRelaxationOff, bool bPass2Skipped, bool bQuickModeNote)
{
    std::wstring text = SelectLanguageText(L"Nie znaleziono \u017cadnych rozwi\u0105za\u0144 dla #", L"Not found any solutions for #",
                                           L"\u041d\u0435 \u0437\u043d\u0430\u0439\u0434\u0435\u043d\u043e \u0436\u043e\u0434\u043d\u043e\u0433\u043e \u0440\u0456\u0448\u0435\u043d\u043d\u044f \u0434\u043b\u044f #") +
                        std::to_wstring(moves);
    // Without this return the "Note:" heading would stand with nothing below it. The three notes
    // are independent and may appear together.
    if (!bRelaxationOff && !bPass2Skipped && !bQuickModeNote) return text;
    text += SelectLanguageText(L"\n\nUwaga:\n", L"\n\nNote:\n", L"\n\n\u0423\u0432\u0430\u0433\u0430:\n");
    if (bRelaxationOff)
        text += SelectLanguageText(L"\t* by\u0142 tylko jeden przebieg z heurystykami (rozlu\u017anianie heurystyk wy\u0142\u0105czone na \u017cyczenie u\u017cytkownika)\n",
                                   L"\t* there was only one pass with heuristcs (relaxation of heuristics was switched off by user's request)\n",
                                   L"\t* there was only one pass with heuristcs (relaxation of heuristics was switched off by user's request)\n");
    if (bPass2Skipped)
        text += SelectLanguageText(L"\t* przebieg bez heurystyk zosta\u0142 pomini\u0119ty (na \u017cyczenie u\u017cytkownika)\n",
                                   L"\t* pass without heuristics has been skipped (on user's request)\n",
                                   L"\t* pass without heuristics has been skipped (on user's request)\n");
    if (bQuickModeNote)
        text += SelectLanguageText(L"\t* w trybie szybkim (menu Zaawansowane->Opcje) istnieje ma\u0142e prawdopodobie\u0144stwo (~0.3%) fa\u0142szywie negatywnych wynik\u00f3w\n",
                                   L"\t* in Quick Mode (see menu Advanced->Options) there exists a small probability (~0.3%) of false negatives\n",
                                   L"\t* in Quick Mode (see menu Advanced->Options) there exists a small probability (~0.3%) of false negatives\n");
    return text;
}

std::wstring BuildSeveralSolutionsText(size_t count, bool bStopOnDual, bool bStopOnThreeSolutions)
{
    // The stop on a dual takes precedence when both options are set. The count shows only when
    // neither is.
    if (bStopOnDual)
        return SelectLanguageText(L"Poszukiwanie rozwi\u0105za\u0144 zosta\u0142o zatrzymane po wykryciu dualu.",
                                  L"Search for solutions has been stopped after detection of dual.",
                                  L"Search for solutions has been stopped after detection of dual.");
    if (bStopOnThreeSolutions)
        return SelectLanguageText(L"Poszukiwanie rozwi\u0105za\u0144 zosta\u0142o zatrzymane po znalezieniu 3 rozwi\u0105za\u0144",
                                  L"Search for solutions has been stopped after finding 3 solutions",
                                  L"Search for solutions has been stopped after finding 3 solutions");
    return SelectLanguageText(L"Znaleziono wi\u0119cej ni\u017c jedno rozwi\u0105zanie: ", L"More than one solution found: ",
                              L"\u0417\u043d\u0430\u0439\u0434\u0435\u043d\u043e \u0431\u0456\u043b\u044c\u0448\u0435 \u043e\u0434\u043d\u043e\u0433\u043e \u0440\u0456\u0448\u0435\u043d\u043d\u044f: ") +
           std::to_wstring(count);
}

const char* SolveLogFormat(bool bStopped) { return bStopped ? "Engine stopped: %s" : "Engine has completed: %s"; }

const char* LeftProblemCompletionLogFormat() { return "Engine has completed: %s\n"; }

std::string FormatProblemLogPrefix(const std::string& placement, int rootPlies, bool bAllSolutions)
{
    std::string prefix = placement;
    prefix += " #";
    // A root of 5 plies gives (5 >> 1) + 1 = 3, so the prefix reads "<placement> #3: ", or
    // "<placement> #3 (AllSolutions) : " with the mark.
    prefix += std::to_string((rootPlies >> 1) + 1);
    if (bAllSolutions) prefix += " (AllSolutions) ";
    prefix += ": ";
    return prefix;
}

std::string FormatProblemLogLine(const std::string& placement, int rootPlies, const char* format, const char* argument,
                                 bool bAllSolutions)
{
    // The caller's argument fills the caller's text only; the placement never acts as a format.
    std::string text = format ? format : "";
    // One search and one replacement: a "%s" inside the argument itself stays as text. With a null
    // argument the format's own "%s" stays too, and a null format leaves just the prefix.
    const size_t at = text.find("%s");
    if (argument && at != std::string::npos) text.replace(at, 2, argument);
    return FormatProblemLogPrefix(placement, rootPlies, bAllSolutions) + text;
}

std::wstring FormatStoredResultStamp(u32 date, u32 time, u32 revision)
{
    wchar_t text[64];
    // Date and time are decimal digits packed into one number: 20240501 splits into 2024, 05 and
    // 01, and 93005 into 09:30, its seconds dropped.
    std::swprintf(text, 64, L" (%04u-%02u-%02u, %02u:%02u", date / 10000, date / 100 % 100, date % 100, time / 10000, time / 100 % 100);
    std::wstring stamp = text;
    // The bracket is closed only after this, so the version lands inside it: " (2024-05-01, 09:30,
    // version: 12)".
    if (revision != RegisterRevisionStamp) stamp += L", version: " + std::to_wstring(revision);
    return stamp + L")";
}
