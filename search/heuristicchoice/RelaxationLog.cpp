#include "search/heuristicchoice/RelaxationLog.h"

#include <cstdio>

#include "core/PlyStack.h"
#include "platform/EngineSettings.h"
#include "platform/Files.h"
#include "platform/Sync.h"
#include "platform/System.h"
#include "search/boardfacts/SpecialHeuristicsDescription.h"

void FormatRelaxationLogTime(const std::tm& time, char (&stamp)[RelaxationLogTimeSize])
{
    std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                  time.tm_hour, time.tm_min, time.tm_sec);
}

namespace {

// Keeps each line whole while every solve thread writes: created with the program's start (spin count
// 2000) and deleted at its exit.
TPlatformLock RelaxationLogSection(2000);

TPlatformLock& RelaxationLogLock() { return RelaxationLogSection; }

int ContextNumberOf(const TChessboard& board)
{
    return board.PlyStack ? (int)(i16)board.PlyStack->SearchState.Data.ContextNumber : 0;
}

const char* StepText(bool before) { return before ? "BEFORE" : "AFTER "; }

// "<time> BEFORE th=<n> " into a fixed buffer: no memory is taken.
void FormatHead(char (&head)[96], bool before, int context)
{
    std::tm now{};
    GetLocalTimeNow(now);
    char stamp[RelaxationLogTimeSize];
    FormatRelaxationLogTime(now, stamp);
    std::snprintf(head, sizeof head, "%s %s th=%d ", stamp, StepText(before), context);
}

}  // namespace

void LogTryRelaxSpecialHeuristics(const TChessboard& board, bool before)
{
    if (!EngineSettings.TryRelaxSpecialHeuristicsLog.load(std::memory_order_relaxed)) return;
    // The description, the time stamp and the context number are all taken under the lock, so that the
    // stamps of the file run in the order of its lines. A description that cannot be built leaves the lock
    // with its exception before anything is written.
    const TPlatformLockGuard<TPlatformLock> guard(RelaxationLogLock());
    std::string line = GetSpecialHeuristicsDescription(board);
    line += '\n';
    char head[96];
    FormatHead(head, before, ContextNumberOf(board));
    line.insert(0, head);
    AppendTextToFile(RelaxationLogPath, line.c_str());
}

TRelaxationLogGuard::TRelaxationLogGuard(const TChessboard& board) : m_Board(board) {}

TRelaxationLogGuard::~TRelaxationLogGuard()
{
    if (!EngineSettings.TryRelaxSpecialHeuristicsLog.load(std::memory_order_relaxed)) return;
    // The line is built (and may fail) before anything is written, so a failure here loses nothing but itself.
    try {
        LogTryRelaxSpecialHeuristics(m_Board, false);
        return;
    } catch (...) {
    }
    // The description could not be had (no memory, perhaps while the relaxation is being left by that very
    // failure): the line says the heuristics as numbers, formatted without taking memory.
    const TPlatformLockGuard<TPlatformLock> guard(RelaxationLogLock());
    char head[96];
    FormatHead(head, false, ContextNumberOf(m_Board));
    char line[160];
    std::snprintf(line, sizeof line, "%sHeur=%u HeurParams=%u\n", head, (unsigned)m_Board.Heur, (unsigned)m_Board.HeurParams);
    AppendTextToFile(RelaxationLogPath, line);
}
