// Move shares of a one-thread solve.
//
// A depth-first search can sink its time into one White move whose refutation is deep, while a later
// move of the same list mates at once; several threads find such a mate because they search the moves
// side by side. On one thread a White node near the root can do the same in turns: it gives each move a share
// of the thread's work, measured in polls of the solve state. A move that uses up its share is put off
// and searched again later with a larger one; its last turn has no share at all, so every move is
// searched to its end at last.
//
// A move cut short proves nothing: when its share runs out the thread stops itself with the share mark
// (OwnStop 2), and every node under it leaves without storing anything, as for any other stop. What the
// searches below proved before the cut stays in the registers, so the next turn of the move starts from
// there. The node that granted the share lifts the mark and puts the move off. Shares nest: a share
// never reaches beyond the one around it, and when the outer one is used up, the inner node leaves and
// the outer node puts off its own move.
#pragma once
#include <algorithm>
#include <cstring>

#include "core/PlyStack.h"
#include "search/searchstate/MoveListCapacity.h"

// Counts one poll of the thread against the share that runs; true when the share is used up (the thread has
// then stopped itself with the share mark). Without a share nothing is written: another thread may poll a
// worker's record.
inline bool CountPollAgainstShare(TSearchStateData& s)
{
    if (s.ShareEnd == 0 || ++s.WorkPolls < s.ShareEnd) return false;
    s.OwnStop = OwnStopShareUsedUp;
    return true;
}

class TMoveRotation {
public:
    // Turns of a move with a share before its last turn, which has none.
    static constexpr int SharedTurns = 2;
    // Each turn of a move gets this many times the share of its previous one.
    static constexpr u64 ShareGrowth = 8;
    // Moves that are in turns at the same time.
    static constexpr int Window = 2;

    enum class TEnd { Done, PutOff, Leave };

    TMoveRotation(TSearchStateData& s, int count, u64 firstShare)
        : S(s), Count(std::min(count, WhiteMoveListCapacity)), FirstShare(firstShare), Enclosing(s.ShareEnd)
    {
        std::memset(Turns, 0, sizeof Turns);
    }

    // The index of the move to search next, -1 when every move has had its last turn. A new move joins
    // while fewer than Window moves are in turns; otherwise the move with the fewest turns goes on.
    int Next()
    {
        if (Waiting < Window && Joined < Count) {
            Current = Joined++;
            return Current;
        }
        int best = -1;
        for (int k = 0; k < Waiting; ++k)
            if (best < 0 || Turns[Put[k]] < Turns[Put[best]]) best = k;
        if (best < 0) return Current = -1;
        const int i = Put[best];
        std::copy(Put + best + 1, Put + Waiting, Put + best);
        --Waiting;
        return Current = i;
    }

    // The share of the current move's turn starts.
    void BeginShare()
    {
        Active = true;
        if (Turns[Current] >= SharedTurns) {
            S.ShareEnd = Enclosing;
            return;
        }
        u64 share = FirstShare;
        for (int k = 0; k < Turns[Current]; ++k) share *= ShareGrowth;
        const u64 end = S.WorkPolls + share;
        S.ShareEnd = Enclosing != 0 ? std::min(Enclosing, end) : end;
    }

    // The turn of the current move ended: Done when its search ended by itself (its answer stands),
    // PutOff when its share ran out (the move comes back later), Leave when the share around this node ran
    // out (the node leaves at once; its answer is no verdict).
    TEnd EndShare()
    {
        if (!Active) return TEnd::Done;
        Active = false;
        S.ShareEnd = Enclosing;
        if (S.OwnStop != OwnStopShareUsedUp) return TEnd::Done;
        if (Enclosing != 0 && S.WorkPolls >= Enclosing) return TEnd::Leave;
        S.OwnStop = 0;
        if (Turns[Current] < 255) ++Turns[Current];
        Put[Waiting++] = (u16)Current;
        return TEnd::PutOff;
    }

private:
    TSearchStateData& S;
    const int Count;
    const u64 FirstShare;
    const u64 Enclosing;
    int Joined = 0;
    int Current = -1;
    int Waiting = 0;
    bool Active = false;
    u8 Turns[WhiteMoveListCapacity];
    u16 Put[WhiteMoveListCapacity];
};
