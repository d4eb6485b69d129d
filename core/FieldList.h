// Small tools shared by the position tests and heuristics.
//
// TFieldList<N>: a set of squares of fixed capacity, without allocation, kept in insertion order.
// TRemovedFigure and TMovedFigure change a board in place for the length of a test (a figure taken
// off, or a figure moved) with the counters and tracked white figure squares kept in step, and put
// everything back when they end, so a test can look at a position one figure different without
// copying the board. Neither recomputes checker fields or flags.
#pragma once
#include <cstring>

#include "core/Chessboard.h"

template <int N>
struct TFieldList {
    u8 Fields[N];
    u8 Count = 0;

    // Appends the square unless it is a member already; a full list refuses (returns false) rather
    // than writing past its end.
    bool AddUnique(u8 square)
    {
        if (Contains(square)) return true;
        if (Count >= N) return false;
        Fields[Count++] = square;
        return true;
    }

    bool Contains(u8 square) const
    {
        for (int i = 0; i < Count; ++i)
            if (Fields[i] == square) return true;
        return false;
    }

    void Clear() { Count = 0; }

    // An empty list takes the other whole; otherwise the other's new members are appended in its order.
    void Merge(const TFieldList& other)
    {
        if (Count == 0) {
            std::memcpy(Fields, other.Fields, sizeof Fields);
            Count = other.Count;
            return;
        }
        for (int i = 0; i < other.Count; ++i) AddUnique(other.Fields[i]);
    }

    // Same members, in any order.
    bool Equals(const TFieldList& other) const
    {
        if (Count != other.Count) return false;
        for (int i = 0; i < Count; ++i)
            if (!other.Contains(Fields[i])) return false;
        return true;
    }
};

class TRemovedFigure {
public:
    TRemovedFigure(TChessboard* board, u8 square);
    ~TRemovedFigure();
    TRemovedFigure(const TRemovedFigure&) = delete;
    TRemovedFigure& operator=(const TRemovedFigure&) = delete;

private:
    TChessboard* Board;
    u8 Figure;
    u8 Square;
};

class TMovedFigure {
public:
    // A pawn reaching its last rank becomes the figure of `promotionType` (a queen when 0).
    TMovedFigure(TChessboard* board, u8 from, u8 to, u8 promotionType);
    ~TMovedFigure();
    TMovedFigure(const TMovedFigure&) = delete;
    TMovedFigure& operator=(const TMovedFigure&) = delete;

private:
    TChessboard* Board;
    u8 Moved;
    u8 Placed;
    u8 Captured;
    u8 From;
    u8 To;
    u8 TrackingValid;  // FigureFieldsValid before the move: a promotion may end the tracking
};

// Lowers the counter of a counted figure code lifted from `square`; when it was the first of two
// or more tracked white bishops, rooks or knights, the second tracked square takes its slot.
void UncountFigure(TChessboard& board, u8 code, u8 square);
