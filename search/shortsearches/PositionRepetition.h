// The repetition test of a child that White's move made: whether the line has come back to an
// earlier position of the same side to move.
#pragma once
#include "core/Chessboard.h"

// (child after White's move, plies of the node that made it): true when the child counts as a
// repetition; earlierPlies then receives the plies still to search of the earlier position.
// Quick mode counts every return within the stipulation; safe mode only below 14 plies never, then
// close returns (at most 4 plies apart) or, above 15 plies, any return, else a third occurrence.
bool IsRepetitionOfEarlierPosition(const TChessboard& child, u16 nodePlies, u16& earlierPlies);
// The plain repetition rule of the short probes: the child equals a board 4, 6, 8 ... plies up its
// line over reversible moves only (same squares, same black castling rights), with the same side to
// move and between 1 and the stipulation's plies left.
bool RepeatsEarlierPosition(const TChessboard& child);
// The FindForcedMate step's form of the same rule, after White's move and after Black's reply: the walk goes
// over quiet moves (no pawn on the to square after the move, that square empty before), a promotion without
// capture among them.
bool IsRepeatedInLine(const TChessboard& board);
// The queen return search's form of the same rule: the black castling values compared count every move of
// the line, the last move of its topmost board included.
bool RepeatsEarlierPositionOverWholeLine(const TChessboard& child);
// The same walk with the limit given: an earlier board counts with between 1 and `horizon` plies left. A
// caller that only sorts may pass the stipulation's plies, so that a return to the search root counts too.
bool RepeatsEarlierPosition(const TChessboard& child, u16 horizon);
bool RepeatsEarlierPositionOverWholeLine(const TChessboard& child, u16 horizon);
// The same walk for a caller whose answer only sorts moves: an equal earlier board counts with between 1 and
// `horizon` plies left, whatever their parity (a board a nested search numbered afresh included).
bool RepeatsEarlierPositionForOrdering(const TChessboard& child, u16 horizon);
// (child after Black's reply) The earlier position of the line that the child repeats (same test as
// above: 4, 6, 8 ... plies up over reversible moves, same side to move, within the stipulation), or
// null; steps receives the plies walked up to it.
const TChessboard* FindRepeatedPositionOfLine(const TChessboard& child, int& steps);
// The board's squares stood 3, 5, 7 or 9 plies up its line with the other side to move (a tempo
// lost), over reversible moves only (a promotion counts as one): 1 and `equal` the first such board;
// 0 all four differ; -1 a board is missing or a move irreversible before an equal one was met. With
// `ownMoveWaivedAtRoot`, a board at the search root's plies need not have reached it by a reversible move.
// A pass starts on the white king's field, which the king held: it is no quiet move and ends the walk.
int FindTempoLossOfLine(const TChessboard& board, const TChessboard*& equal, bool ownMoveWaivedAtRoot = false);

class TGrandchildRepetitionLine;

// The earlier positions that the children of one node can repeat, walked up once for all of them:
// FindRepeatedPositionOfChild gives for every child of the node the position that
// FindRepeatedPositionOfLine gives (steps as there when there is one). An earlier position equals a
// child only when it differs from the node in just the squares the child's move changed, so the walk
// keeps only the positions that differ from the node in a few squares, and a child looks at those
// alone. The node and the line above it must stay as they were between the calls (a reply filter's
// node does).
class TChildRepetitionCandidates {
public:
    TChildRepetitionCandidates() = default;
    // With the line above the node's parent, kept by the parent for all its children: the walk takes its
    // boards from there instead of going up the line again for every child of the parent. The line holds
    // the boards the walk meets, 2, 4, 6 ... plies above the parent, which are those 3, 5, 7 ... above the
    // node.
    explicit TChildRepetitionCandidates(TGrandchildRepetitionLine* lineAboveParent) : LineAboveParent(lineAboveParent) {}

    // The cheap answers come first, inline: a capture or a pawn move repeats nothing, nor does any child
    // of a node whose walk kept no earlier position.
    const TChessboard* FindRepeatedPositionOfChild(const TChessboard& child, int& steps)
    {
        const TChessboard* node = child.Parent;
        if (node && node != &child && (!IsReversibleLastMove(child) || (node == Node && Count == 0 && !Overflow && FitsGuards(child)))) {
            steps = 0;
            return nullptr;
        }
        return FindAmongCandidates(child, steps);
    }

    // True when the child repeats nothing without a look at the candidates: the first test of
    // FindRepeatedPositionOfChild.
    bool RepeatsNothing(const TChessboard& child) const
    {
        const TChessboard* node = child.Parent;
        return node && node != &child && (!IsReversibleLastMove(child) || (node == Node && Count == 0 && !Overflow && FitsGuards(child)));
    }

    // The same for a child that MakeBlackMove or MakeWhiteMove made from a copy of its node (a reply
    // filter's child): the move changed its own squares only (two, four when castling), the from- and
    // the to-square among them, so only an earlier position that differs from the node in both of
    // them can equal the child, and the squares of the child need not be compared with the node's.
    const TChessboard* FindRepeatedPositionOfMadeChild(const TChessboard& child, int& steps)
    {
        const TChessboard* found = nullptr;
        if (!ReadyFor(child, found, steps)) return found;
        // Equal squares give equal differences from the node, and those hold the move's two squares.
        const u64 moveSquares = (1ull << child.LastMove.From) | (1ull << child.LastMove.To);
        for (int i = 0; i < Count; ++i)
            if ((Candidates[i].DifferingSquares & moveSquares) == moveSquares && EqualsCandidate(i, child, found, steps)) return found;
        return nullptr;
    }

    // The move that made the board can be taken back: no pawn moved and nothing was taken.
    static bool IsReversibleLastMove(const TChessboard& board)
    {
        const TChessboard* parent = board.Parent;
        const TMove& m = board.LastMove;
        // Both squares on the board: neither has a bit above the six of a square.
        if (((m.From | m.To) & 0xC0) != 0) return false;
        return FigureType(parent->Fields[m.From]) != FT_PAWN && parent->Fields[m.To] == EMPTY;
    }

private:
    // The candidates made ready for the child's node. False when the child's answer needs none of them
    // (it is in `answer` then): a board without a node of its own, a move that cannot be taken back, or
    // more earlier positions than the candidates hold.
    bool ReadyFor(const TChessboard& child, const TChessboard*& answer, int& steps)
    {
        const TChessboard* node = child.Parent;
        if (!node || node == &child) {
            answer = FindRepeatedPositionOfLine(child, steps);
            return false;
        }
        steps = 0;
        answer = nullptr;
        if (!IsReversibleLastMove(child)) return false;
        if (node != Node) Gather(*node);
        if (!Overflow && FitsGuards(child)) return true;
        answer = FindRepeatedPositionOfLine(child, steps);
        return false;
    }
    // A reversible move changes only squares of the moving side's figures and empty squares: a child whose
    // moved figure is not of the guards' colour left the guard squares as the node has them, so the earlier
    // positions that differ from the node there cannot equal it. Another child (a pass among them) is
    // walked plainly.
    bool FitsGuards(const TChessboard& child) const { return (child.Fields[child.LastMove.To] & GuardColour) == 0; }
    const TChessboard* FindAmongCandidates(const TChessboard& child, int& steps);
    // Whether candidate i equals the child; if so, found receives it when it counts (else null) and
    // steps its distance.
    bool EqualsCandidate(int i, const TChessboard& child, const TChessboard*& found, int& steps) const;

    // A reversible move changes two squares, castling four: only positions that differ from the node in
    // at most four squares are kept.
    static constexpr int Capacity = 8;
    struct TCandidate {
        const TChessboard* Board;
        u64 DifferingSquares;  // bit s: its square s differs from the node's
        int Steps;             // plies from the child up to it
    };
    void Gather(const TChessboard& node);

    TGrandchildRepetitionLine* LineAboveParent = nullptr;
    const TChessboard* Node = nullptr;
    // More close positions than the list holds: the children are searched by the plain walk.
    bool Overflow = false;
    // The colour bit of the figures on the two guard squares (the square the node's last move entered and
    // the king of the same colour), 0 when the node's last move gives none: only earlier positions that
    // hold the node's figures on both are kept.
    u8 GuardColour = 0;
    int Count = 0;
    TCandidate Candidates[Capacity];
};

// The positions above one White node that the grandchildren of the node can repeat, walked up once for
// all of them: FindRepeatedPositionOfGrandchild gives for every child of a child of the node (a Black
// reply to one of its White moves) the position that FindRepeatedPositionOfLine gives, steps included.
// Such a walk passes the node two plies up and then goes on from it as the node's own line does, which
// does not depend on the grandchild: the boards 2, 4, 6 ... plies above the node over reversible moves
// are kept in walk order, and a grandchild only tests the two moves below the node and compares those
// boards. The node and its line must stay as they were between the calls (a depth-limited node's do).
class TGrandchildRepetitionLine {
public:
    const TChessboard* FindRepeatedPositionOfGrandchild(const TChessboard& grandchild, int& steps);
    // The boards 2, 4, 6 ... plies above the node over reversible moves, in walk order (walked up when the line
    // is not the node's yet), their number in count; null when there are more than the line holds.
    const TChessboard* const* BoardsAbove(const TChessboard& node, int& count)
    {
        if (&node != Node) Gather(node);
        count = Count;
        return Overflow ? nullptr : Boards;
    }

private:
    void Gather(const TChessboard& node);

    // Room for the boards of the longest line a solve walks (two plies each); a longer line is walked plainly.
    static constexpr int Capacity = 40;
    const TChessboard* Node = nullptr;
    bool Overflow = false;
    int Count = 0;
    const TChessboard* Boards[Capacity];
};

// IsRepetitionOfEarlierPosition for the children of one node, the line above the node walked once for
// all of them (the candidates serve that node's children only, while the node and the line stay as they are).
bool IsRepetitionOfEarlierPositionAmongCandidates(const TChessboard& child, u16 nodePlies, u16& earlierPlies,
                                                  TChildRepetitionCandidates& candidates);
// Inline: most children of the core search come from a capture, a pawn move, or a node without close
// earlier positions, and need no call.
inline bool IsRepetitionOfEarlierPosition(const TChessboard& child, u16 nodePlies, u16& earlierPlies,
                                          TChildRepetitionCandidates& candidates)
{
    if (candidates.RepeatsNothing(child)) return false;
    return IsRepetitionOfEarlierPositionAmongCandidates(child, nodePlies, earlierPlies, candidates);
}
