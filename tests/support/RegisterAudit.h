// The audit of the register of solved sub-problems: after a solve, every fact the register holds is
// re-checked by a search of its own that starts at the entry's position, with no register and no line
// above it. A "no mate" that a repetition of some line made true for that line only, stored as if it held
// for the position, shows up here as a position the fresh search mates.
#pragma once
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Fen.h"
#include "temporaryregister/TemporaryRegister.h"
#include "tests/search/SearchTestSupport.h"

struct TRegisterAuditFinding {
    std::string Fen;
    u16 Plies = 0;
    bool ClaimedMate = false;  // the entry said mate within Plies; the search found none (else the reverse)
};

struct TRegisterAuditReport {
    size_t Entries = 0;   // facts in the register
    size_t Checked = 0;   // facts re-checked (those within the ply limit)
    std::vector<TRegisterAuditFinding> Wrong;
};

// A White-to-move FEN of the squares; castling is left out, so positions whose kings and rooks stand at
// home (where the register's key would also carry rights) are skipped by the audit.
inline bool RegisterEntryFen(const u8* fields, std::string& fen)
{
    if ((fields[4] == WKING && (fields[0] == WROOK || fields[7] == WROOK)) ||
        (fields[60] == BKING && (fields[56] == BROOK || fields[63] == BROOK)))
        return false;
    TChessboard board{};
    std::copy(fields, fields + 64, board.Fields);
    fen = GetFENString(board, true) + " w - - 0 1";
    return true;
}

// White mates within `plies` (odd) from the position, by the exact search alone. One problem object
// serves every question: each starts from a fresh position and search state.
inline bool FreshSearchMates(TSearchProblem& p, const std::string& fen, u16 plies, bool& usable)
{
    std::string error;
    usable = p.SetUp(fen, (plies + 1) / 2, error);
    if (!usable) return false;
    ResetSearchState(p.Root().PlyStack->SearchState, true);
    p.Problem.SafeMode = 0;
    // The audit searches without a register: the problem's own goes (and with it what it held).
    delete p.Problem.TemporaryRegister;
    p.Problem.TemporaryRegister = nullptr;
    return FindMate<SM_SOLVE, false>(p.Root(), false) == SR_MATE;
}

// One fact of the register's own table (the exact results; sub-registers hold the heuristic ones).
struct TRegisterFact {
    TChessboardRegisterItem Position;
    TRegisterCounts Counts;
};

// The facts the register's own table holds now.
inline std::vector<TRegisterFact> CollectRegisterFacts(const TAggregatedTemporaryChessboardRegister& reg)
{
    std::vector<TRegisterFact> facts;
    TSharedSpinLockGuard guard(reg.TableLock);
    reg.Table.ForEachEntry([&](const TChessboardRegisterItem& position, const TRegisterCounts& counts) {
        facts.push_back({position, counts});
        return true;
    });
    return facts;
}

// Re-checks the given facts with at most maxPlies plies.
inline TRegisterAuditReport AuditRegisterFacts(const std::vector<TRegisterFact>& facts, u16 maxPlies)
{
    TRegisterAuditReport report;
    report.Entries = facts.size();
    TSearchProblem p;
    for (const TRegisterFact& f : facts) {
        std::string fen;
        if (!RegisterEntryFen(f.Position.Fields, fen)) continue;
        const auto check = [&](u16 plies, bool claimedMate) {
            if (plies == 0 || plies > maxPlies || (plies & 1) == 0) return;
            bool usable = false;
            const bool mates = FreshSearchMates(p, fen, plies, usable);
            if (!usable) return;
            ++report.Checked;
            if (mates != claimedMate) report.Wrong.push_back({fen, plies, claimedMate});
        };
        check(f.Counts.MovesNoMate, false);
        check(f.Counts.MovesMate, true);
    }
    return report;
}

// Re-checks every fact of the register's own table with at most maxPlies plies.
inline TRegisterAuditReport AuditTemporaryRegister(const TAggregatedTemporaryChessboardRegister& reg, u16 maxPlies)
{
    return AuditRegisterFacts(CollectRegisterFacts(reg), maxPlies);
}

inline std::string DescribeFindings(const TRegisterAuditReport& report, size_t shown = 10)
{
    std::string text;
    for (size_t i = 0; i < report.Wrong.size() && i < shown; ++i) {
        const TRegisterAuditFinding& w = report.Wrong[i];
        char line[200];
        std::snprintf(line, sizeof line, "  %s: register says %s within %u plies\n", w.Fen.c_str(),
                      w.ClaimedMate ? "mate" : "no mate", (unsigned)w.Plies);
        text += line;
    }
    return text;
}
