#include "search/boardfacts/MovesLog.h"

#include <cstdio>
#include <string>

#include "core/ChessboardId.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "platform/Sync.h"
#include "problems/ProblemContext.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/SpecialHeuristicsDescription.h"

namespace {

// The context number as the log names and records it: a signed 16-bit number (65535 is written -1).
i32 LoggedContext(const TSearchStateData& d) { return (i16)d.ContextNumber; }

// One lock for every log of the process, held for a whole line: lines of threads that share a file
// (a worker writes into its launcher's file until it opens its own) never interleave.
TPlatformLock& MovesLogLock()
{
    static TPlatformLock lock(1000);
    return lock;
}

constexpr u16 MaxLoggedDistance = 600;

// The two nesting counters of the auxiliary searches silence the log: the deepening count (the iterative
// deepenings nested in the search and the quicker-mate analyses) and the count of the position tests of the
// special heuristics. The mate probes' counter and the reply filters' flag are no such counters: the searches
// they mark write their lines as any search of the thread does.
// No line inside a nested search (a deepening or a special-heuristics test), whose moves are not the search's
// own. The two counts are the ones the move-line writer is defined by: the deepening count, which the
// quicker-mate analyses raise too, and the count of special-heuristics position tests. The material-gain mate
// probe's count is not one of them (the definitions of the result and text writers name no counts of their
// own, and all three writers keep one rule, so that a node's result line never stands without its move line).
bool IsInAuxiliarySearch(const TSearchStateData& d)
{
    return d.DeepeningNesting != 0 || d.SpecialHeuristicsTestDepth != 0;
}

void WriteTabs(FILE* f, int count)
{
    for (int i = 0; i < count; ++i) std::fputc('\t', f);
}

std::string NumberText(u16 m)
{
    char text[24];
    const int n = m / 2 + 1;
    if (m % 2 == 0) std::snprintf(text, sizeof text, "%d.", n);
    else std::snprintf(text, sizeof text, "%d ... ", n);
    return text;
}

std::string ChildMoveText(const TChessboard& board)
{
    const TMove& m = board.LastMove;
    char text[16] = {};
    // A board whose last move names no square (a root, a board set up by hand) has no move text: read as
    // squares, its fields would index past the board.
    if (m.From > 63 || m.To > 63) return "-";
    if (board.Parent) {
        const u8 figure = board.Parent->Fields[m.From];
        const u8 now = board.Fields[m.To];
        const bool capture = board.Parent->Fields[m.To] != EMPTY ||
                             (FigureType(now) == FT_PAWN && SquareFile(m.From) != SquareFile(m.To));
        Move2String(m, text, figure, capture);
    } else {
        Move2String(m, text, board.Fields[m.To], false);
    }
    return text;
}

std::string PositionIdText(const TChessboard& board)
{
    // The id coder refuses a board it cannot code (it throws); the log line is written all the same, with "?"
    // for the id, rather than the error ending the search that writes it.
    try {
        TChessboardId id;
        id.FromChessboard(board.Fields);
        return ToAlphanum6(id);
    } catch (...) {
        return "?";
    }
}

std::string PassText(const TChessboard& board, const TSearchStateData& d)
{
    char text[1024];
    if (board.Pass != 1) {
        std::snprintf(text, sizeof text, "%d", (int)board.Pass);
        return text;
    }
    // The letter counts the relaxations of the pass's heuristics ('a' as they were chosen). The description is
    // cut to the buffer; a long list of heuristics loses its tail, not the line.
    std::snprintf(text, sizeof text, "1%c Heur=%d HeurParams=%d %s", (char)('a' + d.RelaxationStep), (i32)board.Heur,
                  (i32)board.HeurParams, GetSpecialHeuristicsDescription(board).c_str());
    return text;
}

std::string ResultText(u16 m, TSearchResult result, u32 reason)
{
    const int n = m / 2 + 1;
    const char* sep = m % 2 == 0 ? "." : " ...";
    char text[160];
    switch (result) {
    case SR_MATE: std::snprintf(text, sizeof text, "%d%smate", n, sep); break;
    case SR_NOMATE: std::snprintf(text, sizeof text, "%d%sno mate", n, sep); break;
    case SR_REPETITION: std::snprintf(text, sizeof text, "%d%sposition repetition", n, sep); break;
    case SR_ENDOFFFMDEPTH: std::snprintf(text, sizeof text, "%d%send of FindForcedMate depth", n, sep); break;
    case SR_DOUBTFUL:
        if (reason == 0 || reason == 0xFFFFFFFFu)
            std::snprintf(text, sizeof text, "%d%sdoubtful (%d (temp.reg.))", n, sep, (i32)reason);
        else if (reason < 0xFFFFFFE0u)
            std::snprintf(text, sizeof text, "%d%sdoubtful (%s)", n, sep, GetSpecialHeuristicName(reason));
        else
            std::snprintf(text, sizeof text, "%d%sdoubtful/impossible (%d)", n, sep, (i32)reason);
        break;
    default: std::snprintf(text, sizeof text, "%d%sresult error", n, sep); break;
    }
    return text;
}

u16 DistanceFromRoot(const TChessboard& board) { return (u16)(board.RootPliesLeft - board.PliesLeft); }

} // namespace

void LogMoveToMovesLog(const TChessboard& board, const TMove& move, u8 boardHoldsMove)
{
    if (!board.PlyStack) return;
    TSearchState& state = board.PlyStack->SearchState;
    TSearchStateData& d = state.Data;
    if (IsInAuxiliarySearch(d)) return;
    TPlatformLockGuard<TPlatformLock> guard(MovesLogLock());
    const u16 dist = DistanceFromRoot(board);
    const u16 m = boardHoldsMove ? (u16)(dist - 1) : dist;
    if (m > MaxLoggedDistance) return;
    if (!d.MovesLogFile || d.MovesLogContext != LoggedContext(d)) OpenMovesLog(state);
    FILE* f = d.MovesLogFile;
    if (!f) return;
    WriteTabs(f, dist + (boardHoldsMove ? 0 : 1));
    const std::string number = NumberText(m);
    if (boardHoldsMove) {
        const std::string moveText = ChildMoveText(board);
        const std::string id = PositionIdText(board);
        if (m == 0) std::fprintf(f, "%s%s %s Pass %s\n", number.c_str(), moveText.c_str(), id.c_str(), PassText(board, d).c_str());
        else std::fprintf(f, "%s%s %s\n", number.c_str(), moveText.c_str(), id.c_str());
    } else {
        std::fprintf(f, "%s%c%d-%c%d\n", number.c_str(), (char)('a' + move.From % 8), move.From / 8 + 1, (char)('a' + move.To % 8),
                     move.To / 8 + 1);
    }
}

void LogNodeResultToMovesLog(const TChessboard& board, TSearchResult result)
{
    if (!board.PlyStack) return;
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    if (IsInAuxiliarySearch(d)) return;
    TPlatformLockGuard<TPlatformLock> guard(MovesLogLock());
    const u16 dist = DistanceFromRoot(board);
    if ((u16)(dist - 1) >= MaxLoggedDistance + 1 || !d.MovesLogFile) return;
    WriteTabs(d.MovesLogFile, dist);
    std::fprintf(d.MovesLogFile, "%s\n", ResultText((u16)(dist - 1), result, d.DoubtfulReason).c_str());
}

void LogLineToMovesLog(const TChessboard& board, const char* text)
{
    if (!board.PlyStack || !text) return;
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    if (IsInAuxiliarySearch(d)) return;
    TPlatformLockGuard<TPlatformLock> guard(MovesLogLock());
    const u16 dist = DistanceFromRoot(board);
    if ((u16)(dist - 1) >= MaxLoggedDistance + 1 || !d.MovesLogFile) return;
    WriteTabs(d.MovesLogFile, dist);
    std::fprintf(d.MovesLogFile, "%s\n", text);
}

void OpenMovesLog(TSearchState& state)
{
    TSearchStateData& d = state.Data;
    if (d.MovesLogFile && d.MovesLogContext == LoggedContext(d)) return;
    const bool otherThreadsFile = d.MovesLogFile != nullptr;
    const TProblemContext* problem = d.OwnerBoard ? d.OwnerBoard->Problem : nullptr;
    char name[96];
    std::snprintf(name, sizeof name, "./MovesLogger_problem%d_thread%d.log", problem ? (int)problem->Id : 0,
                  (int)LoggedContext(d));
    d.MovesLogContext = LoggedContext(d);
    // The handle held so far belongs to the ply stack this one was copied from: it stays open there.
    d.MovesLogFile = std::fopen(name, "at");
    if (!d.MovesLogFile) return;
    d.MovesLogOwner = &state;
    std::fputs("----------------------------------------------------\n", d.MovesLogFile);
    if (otherThreadsFile) std::fputs("NextMultithreadingLevel analysis...\n", d.MovesLogFile);
}
