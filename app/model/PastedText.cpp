#include "app/model/PastedText.h"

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

// The start board as it was, put back whatever a reader left on it.
// Puts the start board back, and what an award note writes into the problem (stipulation, description and
// prize tag), unless the paste is kept: an award note whose position is refused changes nothing.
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

// A FEN whose placement was read but whose position cannot be played: its check's message.
void ThrowIfRefusedFEN(TChessboard& start, const TChessboard& before, const std::string& text)
{
    TChessboard scratch = before;
    bool restricted = false, enPassant = false;
    if (ParseFEN(scratch, text.c_str(), restricted, enPassant)) return;
    if (std::memcmp(scratch.Fields, before.Fields, 64) == 0) return;
    (void)start;
    scratch.CheckPositionValidity(false);  // throws the reason
}

}  // namespace

TPasteOutcome InterpretPastedText(TProblemContext& problem, const std::string& text, bool bUnicodeOffered,
                                  const std::wstring& unicodeText)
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
            // A first token that starts with no figure letter ("#2" of a problem text) is no move list;
            // a move that names its figure and squares but cannot be made ends the paste with its message.
            if (error.rfind("Unknown figure letter", 0) != 0) throw;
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
    // A problem text brings its own variants; any other form replaces only the position.
    bool bProblemText = false;
    try {
        bool restricted = false, enPassant = false;
        if (ParseFEN(start, text.c_str(), restricted, enPassant)) {
            outcome.bFenFlags = restricted || enPassant;
        } else {
            start = guard.Saved;
            u8 squares[64];
            std::memcpy(squares, start.Fields, 64);
            if (ParsePositionIdText(squares, text.c_str())) {
                std::memcpy(start.Fields, squares, 64);
                start.CheckPositionValidity(true);
            } else {
                ThrowIfRefusedFEN(start, guard.Saved, text);
                try {
                    outcome.Comment = ParseProblemText(start, DropLeadingProblemNumber(text).c_str());
                    bProblemText = true;
                } catch (...) {
                    if (!bUnicodeOffered) throw;
                    start = guard.Saved;
                    const TAwardRecord record = ParseAwardText(unicodeText);
                    if (!record.Found) throw;
                    ComposeSourceAndPrizeTags(start, record);
                    if (std::memcmp(start.Fields, guard.Saved.Fields, 64) == 0) throw;
                    outcome.Comment.clear();
                }
            }
        }
    } catch (...) {
        RedoMoveLists = savedRedo;
        throw;
    }
    GetRedoMoveList(problem.Id).clear();
    guard.bKeep = true;
    if (std::memcmp(start.Fields, guard.Saved.Fields, 64) != 0) ForgetAnswersOfReplacedPosition(problem, !bProblemText);
    problem.DisplayedBoard = &start;
    outcome.Board = &start;
    return outcome;
}

void ForgetAnswersOfReplacedPosition(TProblemContext& problem, bool bForgetVariants)
{
    ForgetPositionAnswers(problem);
    if (bForgetVariants) problem.Variants.clear();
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
    TChessboard trial = *problem.StartBoard;
    std::memcpy(trial.Fields, squares, 64);
    trial.CheckPositionValidity(true);
    *problem.StartBoard = trial;
}
