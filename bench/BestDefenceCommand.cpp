/*
 * Runs one best-defence analysis from the command line and prints its outcome.
 * RunBestDefenceCommand reads the position, the depth and the options, puts the precalculated data
 * in place, sets up the problem with its temporary register, and only then starts the clock and
 * the analysis. The outcome goes through FormatBestDefenceOutcome, which writes a dash for empty
 * values so that the line keeps its fields. The exit code is 2 for wrong usage, 1 for a failed
 * set-up or analysis, and 0 otherwise.
 */
#include "bench/BestDefenceCommand.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "bench/SolveCommands.h"
#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"

namespace {

constexpr const char* Usage =
    "usage: kvbench best-defence \"<FEN, Black to move>\" <n | Np> [--all] [--corner] [--threads N] [--precalc DIR]\n";

const char* EndName(TBestDefenceEnd end)
{
    switch (end) {
    case TBestDefenceEnd::Presented: return "presented";
    case TBestDefenceEnd::NoPliesLeft: return "noplies";
    case TBestDefenceEnd::RepetitionBefore: return "repetition";
    case TBestDefenceEnd::StoppedByUser: return "stopped";
    case TBestDefenceEnd::NoMove: return "nomove";
    case TBestDefenceEnd::Undecided: return "undecided";
    default: return "error";
    }
}

// The moves are alternatives in the same position, not a line of play, so each text is made from
// the same board.
std::string JoinTexts(const TChessboard& board, const std::vector<TMove>& moves)
{
    std::string text;
    for (const TMove& m : moves) {
        if (!text.empty()) text += ',';
        text += MoveTextInPosition(board, m);
    }
    return text.empty() ? "-" : text;
}

// With a precalculated-data folder: a global register over that folder's "Precalc", read into memory.
class TPrecalcFolder {
public:
    explicit TPrecalcFolder(const std::string& folder)
    {
        // Without a folder the engine settings and the global register instance stay as they are.
        if (folder.empty()) return;
        // The settings are written before the register is created, so that it starts with them.
        // The absolute path does not depend on later changes of the working folder.
        EngineSettings.ProgramFolder = std::filesystem::absolute(folder).wstring();
        EngineSettings.GlobalRegisterForceDiskAccess = false;
        m_Register = std::make_unique<TGlobalRegister>();
        GlobalRegisterInstance = m_Register.get();
    }
    ~TPrecalcFolder()
    {
        // The global pointer is cleared while the register still exists; the member is destroyed
        // only after this body.
        if (m_Register) GlobalRegisterInstance = nullptr;
    }
    TPrecalcFolder(const TPrecalcFolder&) = delete;
    TPrecalcFolder& operator=(const TPrecalcFolder&) = delete;

private:
    std::unique_ptr<TGlobalRegister> m_Register;
};

}  // namespace

bool ParseBestDefencePlies(const std::string& text, int& plies)
{
    if (text.empty()) return false;
    const bool bPlies = text.back() == 'p';
    const std::string digits = bPlies ? text.substr(0, text.size() - 1) : text;
    // At most four digits are taken, which keeps the number well inside the range of atoi and of
    // the doubling below.
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const int value = std::atoi(digits.c_str());
    // "3" and "6p" both give 6 plies. "5p" fails as odd and "0" as too small, though plies has
    // been written by then.
    plies = bPlies ? value : 2 * value;
    return plies >= 2 && plies % 2 == 0;
}

std::string FormatBestDefenceOutcome(const TChessboard& board, int plies, const TBestDefenceOutcome& outcome,
                                     unsigned long long nodes, unsigned long long milliseconds)
{
    const char* verdict = outcome.Verdict == BDV_MATE ? "mate" : outcome.Verdict == BDV_REFUTED ? "refuted" : "undecided";
    std::string global = "-";
    // Two values are not lengths: 0x7FFF stands for a defence, and 0xFFFF leaves the dash.
    if (outcome.GlobalLength == 0x7FFF) global = "defence";
    else if (outcome.GlobalLength != 0xFFFF) global = std::to_string(outcome.GlobalLength);
    std::string equivalent;
    for (const TMoveText& m : outcome.Equivalent) {
        if (!equivalent.empty()) equivalent += ',';
        equivalent += m.Text;
    }
    if (equivalent.empty()) equivalent = "-";
    // The best move is the first of the list, so it appears again at the head of "moves".
    const std::string best = outcome.Moves.empty() ? "-" : MoveTextInPosition(board, outcome.Moves[0]);
    return "best-defence plies " + std::to_string(plies) + " verdict " + verdict + " end " + EndName(outcome.End) + " best " + best +
           " moves " + JoinTexts(board, outcome.Moves) + " equivalent " + equivalent + " global " + global + " nodes " +
           std::to_string(nodes) + " ms " + std::to_string(milliseconds);
}

int RunBestDefenceCommand(int argc, char** argv)
{
    int plies = 0;
    // The arguments start after the command name: argv[0] is the FEN, argv[1] the depth.
    if (argc < 2 || !ParseBestDefencePlies(argv[1], plies)) {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    TBestDefenceRequest request;
    std::string precalc;
    int threads = 1;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--all") == 0) {
            request.bAllSolutions = true;
        } else if (std::strcmp(argv[i], "--corner") == 0) {
            request.bUseSolvedPositions = true;
        } else if (std::strcmp(argv[i], "--precalc") == 0 && i + 1 < argc) {
            precalc = argv[++i];
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // A rest after the digits, as in "4x", is refused; an empty text reads as 0 and fails
            // the lower limit.
            if (!end || *end || value < 1 || value > 64) {
                std::fprintf(stderr, "%s", Usage);
                return 2;
            }
            threads = (int)value;
        } else {
            std::fprintf(stderr, "%s", Usage);
            return 2;
        }
    }
    // Declared before the problem and so destroyed after it: the global register outlives the
    // problem that may use it.
    TPrecalcFolder precalcFolder(precalc);
    TFenProblem fen;
    std::string error;
    // The set-up takes moves instead of plies; plies is even here, so the division loses nothing.
    if (!fen.SetUpBlackToMove(argv[0], plies / 2, error)) {
        std::fprintf(stderr, "kvbench best-defence: %s\n", error.c_str());
        return 1;
    }
    TProblemContext& problem = fen.Problem();
    SetUpTemporaryRegisterForSolve(problem);
    problem.Threads = (u8)threads;
    problem.SolveState.BeginSolve();
    TChessboard& board = *problem.StartBoard;
    // The data of the position's own type are read at once: the look-ups of short positions take only data
    // that are loaded already.
    if (!precalc.empty()) ReleaseGlobalSubregister(GetOrLoadSubregisterUnfiltered(board));
    // The analysis gets the board itself. This copy keeps the position as it was, which the move
    // texts below need.
    const TChessboard position = board;
    // The clock starts after the set-up and the loading of data, so neither counts in the reported
    // time.
    const auto start = std::chrono::steady_clock::now();
    const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem, board, request);
    const auto ms = (unsigned long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s\n", FormatBestDefenceOutcome(position, plies, outcome, problem.NodeCounter.load() + problem.DefenceNodeCounter.load(), ms).c_str());
    // After an error the message takes the place of the headline, so the second output line is
    // printed in either case.
    const std::wstring headline = outcome.End == TBestDefenceEnd::Error ? L"An error occurred: " + outcome.Message : outcome.Headline;
    std::printf("headline %s\n", WideToAnsi(headline).c_str());
    if (!outcome.Warning.empty()) std::printf("warning %s\n", WideToAnsi(outcome.Warning).c_str());
    return outcome.End == TBestDefenceEnd::Error ? 1 : 0;
}
