#include "app/model/PastedText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/model/BoardTransforms.h"
#include "app/model/EditHistory.h"
#include "app/model/MoveEntry.h"
#include "app/model/MoveRedoLists.h"
#include "core/ChessException.h"
#include "platform/TextUtils.h"
#include "problems/AwardImport.h"
#include "problems/FenReader.h"
#include "problems/ProblemClipboardText.h"

std::string FilterMoveNumbers(const std::string& text)
{
    std::string filtered;
    filtered.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c >= '1' && c <= '9' && (i == 0 || text[i - 1] == ' ')) {
            const size_t end = text.find_first_of(". ", i);
            if (end == std::string::npos) break;
            i = end + 1;
            continue;
        }
        filtered += c;
        ++i;
    }
    return filtered;
}

std::string DropLeadingProblemNumber(const std::string& text)
{
    const size_t at = text.find(" #");
    if (at == std::string::npos || at == 0) return text;
    for (size_t i = 0; i < at; ++i)
        if (!std::isdigit((unsigned char)text[i])) return text;
    return text.substr(at + 1);
}

namespace {

// The first move token of a move list, read as the move reader reads it: blanks and tabs skipped, then the
// number "1." with the blanks and tabs after it, then the text up to the next blank.
std::string FirstMoveToken(const std::string& text)
{
    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    };
    skipBlanks();
    if (text.compare(at, 2, "1.") == 0) {
        at += 2;
        skipBlanks();
    }
    const size_t end = std::min(text.find(' ', at), text.size());
    return text.substr(at, end - at);
}

// Whether the move list's first word alone names an unknown figure. Tried without the redo callback: only the
// board's child slot is written, which the failed list has written already and nothing shows.
bool FirstWordNamesUnknownFigure(TChessboard& displayed, const std::string& filtered)
{
    try {
        (void)MakeMove(displayed, FirstMoveToken(filtered), nullptr);
    } catch (const std::string& error) {
        return error.rfind("Unknown figure letter", 0) == 0;
    } catch (...) {
    }
    return false;
}

// Puts the start board back, and what an award note writes into the problem (stipulation, description and
// prize tag), unless the paste is kept: a paste that fails changes nothing. Without it a reader that fails
// after writing some squares (a FEN refused at its last rank, an award note in which no position is found)
// would leave a half-written position and a changed description in the problem, while the failed paste drops
// its undo record: the user's position would be lost with nothing to take it back.
struct TStartBoardGuard {
    TProblemContext& Problem;
    TChessboard Saved;
    std::wstring SavedDescription;
    decltype(TProblemContext::Tags) SavedTags;
    decltype(TProblemContext::Plies) SavedPlies;
    decltype(TProblemContext::StipulationPlies) SavedStipulationPlies;
    bool bKeep = false;
    explicit TStartBoardGuard(TProblemContext& problem)
        : Problem(problem), Saved(*problem.StartBoard), SavedDescription(problem.Description), SavedTags(problem.Tags),
          SavedPlies(problem.Plies), SavedStipulationPlies(problem.StipulationPlies)
    {
    }
    ~TStartBoardGuard()
    {
        if (bKeep) return;
        *Problem.StartBoard = Saved;
        Problem.Description = SavedDescription;
        Problem.Tags = SavedTags;
        Problem.Plies = SavedPlies;
        Problem.StipulationPlies = SavedStipulationPlies;
    }
};

}  // namespace

TPasteOutcome InterpretPastedText(TProblemContext& problem, const std::string& text, bool bUnicodeOffered,
                                  const std::wstring& unicodeText, const TPasteWindowSteps& steps)
{
    TPasteOutcome outcome;
    if (!problem.StartBoard) throw std::string("No position");
    TChessboard* displayed = problem.DisplayedBoard ? problem.DisplayedBoard : problem.StartBoard;
    const std::string filtered = FilterMoveNumbers(text);
    if (!filtered.empty()) {
        TChessboard* board = nullptr;
        try {
            board = MakeMovesFromText(*displayed, filtered);
        } catch (const std::string& error) {
            // The move reader passes on every fault of a move, and a fault of a move list ends the paste with
            // its message: an unknown letter after moves that were read, a move that names its figure and
            // squares but cannot be made. But a text whose first word alone names no figure is no move list
            // at all. Ended here, it would never reach the award reader, which is made for such texts: the first
            // line of a Meson page ("Meson: 12345 (FEN)") and a note headed by an author whose initial is no
            // figure letter ("Ivanov, Ivan") would be refused with "Unknown figure letter", a note in the
            // very form the reader takes, and the award import could never work on the texts it exists for.
            // Such a text goes on to the FEN, id, problem-text and award readers.
            if (error.rfind("Unknown figure letter", 0) != 0 || !FirstWordNamesUnknownFigure(*displayed, filtered))
                throw;
        }
        if (board) {
            outcome.bMoves = true;
            outcome.Board = board;
            return outcome;
        }
    }
    TChessboard& start = *problem.StartBoard;
    TStartBoardGuard guard(problem);
    const auto savedRedo = RedoMoveLists;
    // No move list: the game played so far goes, and the start position is shown before its readers run (and
    // stays shown when none of them takes the text).
    GetRedoMoveList(problem.Id).clear();
    if (steps.ShowStartBoard) steps.ShowStartBoard();
    try {
        bool restricted = false, enPassant = false;
        // A FEN of a position that fails the position check is no FEN here: the text goes on to the other
        // readers like any text that is no FEN.
        if (ParseFEN(start, text.c_str(), restricted, enPassant)) {
            // A FEN gives the position alone: words after its six fields (a note such as "White mates in 4")
            // are not read, and the problem's description stays as it was.
            outcome.bFenFlags = restricted || enPassant;
        } else {
            start = guard.Saved;
            u8 squares[64];
            std::memcpy(squares, start.Fields, 64);
            if (ParsePositionIdText(squares, text.c_str())) {
                // An id is taken as it stands, and the derived fields follow its squares: left as they were, the
                // kings' squares, the counts of the figures and the check fields would be those of the position
                // before the paste, and the window, the tablebase look-up and a solve would read another position
                // than the one shown. Whether the position can be played is for the position-setting mode and
                // the solve to say (a solve refuses it).
                std::memcpy(start.Fields, squares, 64);
                (void)start.RecomputeFromSquares(true);
            } else {
                try {
                    outcome.Comment = ParseProblemText(start, DropLeadingProblemNumber(text).c_str());
                } catch (...) {
                    if (!bUnicodeOffered) throw;
                    start = guard.Saved;
                    const TAwardRecord record = ParseAwardText(unicodeText);
                    // A note is taken when the award reader found a position line in it, not whenever it
                    // recognised anything: its mark of that is set by a single word or number that it reads as
                    // a reference, an author or a year, and any first line that ends in a number reads as a
                    // database reference. Taken on that mark, a refused FEN ("KK6/8/8/8/8/8/8/k7 w - - 0 1")
                    // or a line of chatter with a year in it would set the description to that word, the paste
                    // would take nothing else of the text and report no failure.
                    // Nor is it taken when its position line is refused: the note goes on only with its
                    // position set on the board, and a refused one ends the paste with the problem-text
                    // reader's error, the problem as it was (its description and tags are composed only after
                    // the position has been read).
                    TChessboard position = start;
                    bool restricted = false, enPassant = false;
                    if (record.FEN.empty() || !ParseFEN(position, record.FEN.c_str(), restricted, enPassant)) {
                        if (steps.AwardNotFound) steps.AwardNotFound();
                        throw;
                    }
                    ComposeSourceAndPrizeTags(start, record);
                    outcome.Comment.clear();
                }
            }
        }
    } catch (...) {
        RedoMoveLists = savedRedo;
        throw;
    }
    guard.bKeep = true;
    if (std::memcmp(start.Fields, guard.Saved.Fields, 64) != 0) ForgetAnswersOfReplacedPosition(problem);
    problem.DisplayedBoard = &start;
    outcome.Board = &start;
    return outcome;
}

void ForgetAnswersOfReplacedPosition(TProblemContext& problem)
{
    // The expected keys, the expected order of the first moves and the keys found answer the position the
    // paste replaced: kept, a saved file would store them as the solution of the pasted position (a wrong
    // solution on disk). The variants are the user's own lines and stay (pasted as a mirror they are mirrored
    // with the position); a problem text that brings variants of its own has put them in already.
    ForgetPositionAnswers(problem);
}

std::wstring PastedDescription(const std::wstring& comment, bool bMirror)
{
    if (!bMirror) return comment;
    const std::wstring mark = L"Mirror: ";
    if (comment.rfind(mark, 0) == 0) return comment.substr(mark.size());
    return mark + comment;
}

bool MirrorSolutionList(TVariant& variant)
{
    for (size_t i = 0; i < variant.Moves.size(); ++i) {
        TVariantMove& move = variant.Moves[i];
        if (!move.Text.empty() && move.Text[0] == '0') {
            variant.Moves.resize(i);
            return false;
        }
        // Only the file letters a-h change: the other lower-case letters of a move text ("x" of a capture,
        // "e.p.", the letters of a promotion) would turn into other characters under 201 minus their code.
        for (char& c : move.Text)
            if (c >= 'a' && c <= 'h') c = (char)(201 - c);
        move.Move.From = MirrorSquareOnRank(move.Move.From);
        move.Move.To = MirrorSquareOnRank(move.Move.To);
    }
    return true;
}

bool MirrorAllVariants(TVariantMap& variants)
{
    bool whole = true;
    for (auto& [name, variant] : variants)
        if (!MirrorSolutionList(variant)) whole = false;
    return whole;
}

void ApplyRecognisedSquares(TProblemContext& problem, const u8 squares[64])
{
    TChessboard& start = *problem.StartBoard;
    std::memcpy(start.Fields, squares, 64);
    // The derived fields (king squares, figure counts) follow the squares at once; an illegal position is the
    // user's to fix in position-setting mode, and a solve refuses it.
    (void)start.RecomputeFromSquares(true);
}
