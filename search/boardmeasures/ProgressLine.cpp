/*
 * Turns the chain of parent boards behind a search position into a readable line of moves, either
 * as console progress text or as a list of entries. Both forms first collect the moves into a
 * per-thread array, root move first, and then cut the line to a cap that grows with the search
 * depth. The text form adds pass, heuristics, register counts, percentage and node count; the list
 * form adds a copy of the fields after each move.
 */
#include "search/boardmeasures/ProgressLine.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardmeasures/SearchNodeSupport.h"
#include "core/SpecialHeuristicNames.h"

namespace {

// After points into the live chain of boards, so an entry is usable only as long as those boards
// exist and stay unchanged.
struct TLineMove {
    const TChessboard* After;  // the board after the move
    TMove Move;
    u8 Figure;
    bool Capture;
};

constexpr int MaxLineMoves = 600;

// The moves from the search root down to `last` (the board after the line's last move), next to the root
// first; returns their number.
int CollectLine(const TChessboard* last, TLineMove* out)
{
    int n = 0;
    // The root position itself gives no entry, since its LastMove was not made by this search. A
    // null `last` yields 0 moves.
    for (const TChessboard* b = last; b && b->Parent && b->PliesLeft != b->RootPliesLeft; b = b->Parent) {
        // If a limit stops the walk, the moves nearest the root are the ones lost, because it
        // starts at the far end.
        if (n > b->RootPliesLeft || n >= MaxLineMoves) break;
        const TMove& m = b->LastMove;
        const u8 figure = m.To < 64 ? (u8)(b->Fields[m.To] & 0x3F) : 0;
        // A pawn that changes file has captured even if its target field was empty before, as with
        // en passant. A capturing promotion shows another figure on the field and is caught by the
        // parent's occupied field instead.
        const bool pawnChangedFile = FigureType(figure) == FT_PAWN && m.From < 64 && m.To < 64 && SquareFile(m.From) != SquareFile(m.To);
        const bool capture = (m.To < 64 && b->Parent->Fields[m.To] != EMPTY) || pawnChangedFile;
        out[n++] = TLineMove{b, m, figure, capture};
    }
    for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(out[i], out[j]);
    return n;
}

u32 MoveAsU32(const TMove& m)
{
    u32 v;
    std::memcpy(&v, &m, sizeof v);
    return v;
}

void AppendText(char* buffer, size_t size, size_t& used, const char* text)
{
    const size_t length = std::strlen(text);
    // One byte is kept for the terminator: with size 10 and used 7, two characters fit. Longer
    // text is cut silently, and `used` must start below `size`.
    const size_t room = used + 1 < size ? size - used - 1 : 0;
    const size_t n = length < room ? length : room;
    std::memcpy(buffer + used, text, n);
    used += n;
    buffer[used] = '\0';
}

} // namespace

int ProgressLineMoveCap(u16 rootPlies)
{
    // The steps give caps of 24, 48, 144 and 288 moves; 40 root plies still give 24, while 41 give
    // 48.
    const int factor = rootPlies <= 40 ? 1 : rootPlies <= 80 ? 2 : rootPlies <= 140 ? 6 : 12;
    return 24 * factor;
}

std::string& FormatThreadsAndSolutionsText(std::string& out, u8 solvingMode, size_t threads)
{
    char threadText[16];
    // The count is padded to two places, so mode 1 with 4 threads gives "SnglSolution, 4thrd(s)".
    // Modes not listed below leave just the thread part.
    std::snprintf(threadText, sizeof threadText, "%2zdthrd(s)", threads);
    const char* mode = "";
    if (solvingMode == 1 || solvingMode == 5) mode = "SnglSolution,";
    else if (solvingMode == 2 || solvingMode == 6) mode = "AllSolutions,";
    out = std::string(mode) + threadText;
    return out;
}

void FormatProgressLine(const TChessboard& board, char* out)
{
    out[0] = '\0';
    static thread_local TLineMove moves[MaxLineMoves];
    // Collection starts at the parent, so the move that led to `board` itself is not shown.
    const int n = CollectLine(board.Parent, moves);
    const int cap = ProgressLineMoveCap(board.RootPliesLeft);
    char line[ProgressLineTextSize];
    line[0] = '\0';
    size_t used = 0;
    int written = 0;
    for (int i = 0; i < n && i < cap; ++i) {
        char text[8];
        Move2String(moves[i].Move, text, moves[i].Figure, moves[i].Capture);
        // A move without text is not counted in `written`, which keeps the numbering in step with
        // the moves printed.
        if (!text[0]) continue;
        if (written % 2 == 0) {
            char number[16];
            // The number is the plies left before the move and precedes every second printed move:
            // 5 for a move that leaves 4, then 3 two plies later.
            std::snprintf(number, sizeof number, "%d. ", moves[i].After->PliesLeft + 1);
            AppendText(line, sizeof line, used, number);
        }
        AppendText(line, sizeof line, used, text);
        AppendText(line, sizeof line, used, ", ");
        ++written;
    }
    try {
        char heuristics[64] = "";
        if (board.Heur) std::snprintf(heuristics, sizeof heuristics, "SH:%xh", (unsigned)board.Heur);
        const TProblemContext* problem = board.Problem;
        if (problem && problem->TemporaryRegister) {
            const TAggregatedTemporaryChessboardRegister& reg = *problem->TemporaryRegister;
            if (reg.GetElementsCount() != 0) {
                const u32 doubtful = reg.GetDoubtfulElementsCount();
                reg.GetElementsCount();
                const u32 elements = reg.GetElementsCount();
                const size_t length = std::strlen(heuristics);
                // The bracket holds the elements that are not doubtful: 100 elements with 30
                // doubtful give ",TR:100(70)".
                std::snprintf(heuristics + length, sizeof heuristics - length, ",TR:%d(%d)", (int)elements, (int)(elements - doubtful));
            }
        }
        const float percent = problem ? problem->ProgressPercent.load() : 0.0f;
        const unsigned long long nodes = problem ? (unsigned long long)problem->NodeCounter.load() : 0ull;
        // A line longer than the buffer is cut; the text stays terminated.
        const int length = std::snprintf(out, ProgressLineSize, "Pass %d%s, %s%0.1f%% %llu             \r", (int)board.Pass,
                                         heuristics, line, (double)percent, nodes);
        if (length < 0) out[0] = '\0';
    } catch (const std::bad_alloc&) {
        // Exceptions from building the text stop here, so a failed progress line does not unwind
        // into the caller.
        CountAllocationFailure();
    } catch (...) {
    }
}

void PrintProgressLine(const TChessboard* board, unsigned long long)
{
    if (!board) return;
    char line[ProgressLineSize];
    FormatProgressLine(*board, line);
    std::fputs(line, stdout);
    // The text ends in a carriage return, not a newline, so the next one overwrites it. Without
    // the flush a line-buffered console could hold it back.
    std::fflush(stdout);
}

std::vector<TProgressLineMove> CollectProgressLine(const TChessboard* last, u16 rootPlies)
{
    std::vector<TProgressLineMove> line;
    static thread_local TLineMove moves[MaxLineMoves];
    // Unlike the text form, this includes the move that led to `last`. The cap follows the
    // caller's `rootPlies`, not the board's own value.
    const int n = CollectLine(last, moves);
    const int cap = ProgressLineMoveCap(rootPlies);
    line.reserve((size_t)std::min(n, cap));
    for (int i = 0; i < n && i < cap; ++i) {
        const TChessboard& after = *moves[i].After;
        u8 figure = moves[i].Figure;
        // In one-colour play the square of a lifted figure is empty after the move: show a pawn.
        if (figure == 0 && (after.Heur & SH_ONECOLORPLAYPOSSIBLE) && (after.ModeFlags & MF_ONE_COLOUR_MODE_MASK) != 0)
            figure = FT_PAWN;
        char text[8];
        Move2String(moves[i].Move, text, figure, moves[i].Capture);
        TProgressLineMove move;
        move.After = &after;
        TProgressLineEntry& entry = move.Entry;
        entry.Move = MoveAsU32(moves[i].Move);
        entry.Text = text;
        entry.PliesBefore = (u16)(after.PliesLeft + 1);
        // With 9 plies at the root and 6 left after the move, PliesBefore is 7 and PliesFromRoot
        // is 3.
        entry.PliesFromRoot = (u16)(after.RootPliesLeft - after.PliesLeft);
        entry.ContextNumber = after.PlyStack ? (u16)after.PlyStack->SearchState.Data.ContextNumber : 0;
        std::memcpy(entry.Fields, after.Fields, 64);
        line.push_back(std::move(move));
    }
    return line;
}

