#include "search/shortsearches/CheckingMateSearch.h"

#include <algorithm>
#include <vector>

#include "core/PlyStack.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/shortsearches/FullMoveLists.h"

namespace {

// The thread is asked whether it is called back once in so many moves made: well under a millisecond of work.
constexpr u64 PollInterval = 2048;
// The most nodes the tree keeps (28 bytes each, some 56 MB in all); the search ends when it is full.
constexpr size_t TreeCapacity = (size_t)1 << 21;
constexpr u32 Infinite = 1u << 30;
constexpr u32 NoNode = 0xFFFFFFFFu;

u32 Add(u32 a, u32 b) { return std::min<u32>(Infinite, a + b); }

} // namespace

// A node is a position on a line from the root: White to move (it needs one proved child) or Black to move
// after a check (it needs all). Proof number: how many leaves at least must still be proved to prove the node;
// disproof number: to disprove it. 0 and Infinite are the proved and disproved ends.
struct TCheckingMateSearch::TTree {
    struct TNode {
        u32 Parent;
        u32 FirstChild;  // NoNode until expanded
        u32 Proof;
        u32 Disproof;
        TMove Move;      // the move that made the position (none at the root)
        u16 ChildCount;
        u16 Plies;       // plies still allowed at the node
        bool WhiteToMove;
    };
    std::vector<TNode> Nodes;

    u32 AddNode(u32 parent, const TMove& move, u16 plies, bool white, u32 proof, u32 disproof)
    {
        Nodes.push_back(TNode{parent, NoNode, proof, disproof, move, 0, plies, white});
        return (u32)(Nodes.size() - 1);
    }
};

TCheckingMateSearch::TCheckingMateSearch(TChessboard& board, u64 nodeBudget) : Root(board), Budget(nodeBudget), Tree(std::make_unique<TTree>())
{
}

TCheckingMateSearch::~TCheckingMateSearch() = default;

bool TCheckingMateSearch::CountNode()
{
    if (Ended) return false;
    ++NodesUsed;
    if (NodesUsed > Budget || ((NodesUsed % PollInterval) == 0 && ShouldLeaveProbe(Root))) Ended = true;
    return !Ended;
}

// Plays the node's line from the root in the ply stack's slots; the board of the node, or null when a move of
// the line can no longer be made (it always can: the same moves were made when the node was added).
TChessboard* TCheckingMateSearch::PlayLine(u32 node)
{
    TMove line[PlyStackSlots];
    int length = 0;
    for (u32 n = node; n != 0; n = Tree->Nodes[n].Parent) line[length++] = Tree->Nodes[n].Move;
    TChessboard* board = &Root;
    for (int i = length - 1; i >= 0; --i) {
        TChessboard& next = CopyIntoChildSlot(*board);
        if (board == &Root) {
            next.Heur = 0;
            next.HeurParams = 0;
        }
        TMove move = line[i];
        const bool white = next.IsWhiteToMove();
        if (white ? !next.MakeWhiteMove(&move) : next.MakeBlackMove(&move, false) <= 0) return nullptr;
        board = &next;
    }
    return board;
}

// White to move: the checks, each a child with Black's legal replies as its proof number. A check that mates
// proves the node; a node without checks is disproved.
void TCheckingMateSearch::ExpandWhite(u32 node, TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    const u16 plies = Tree->Nodes[node].Plies;
    const u32 first = (u32)Tree->Nodes.size();
    for (int i = 0; i < n; ++i) {
        if (!CountNode()) return;
        TChessboard& child = CopyIntoChildSlot(board);
        if (&board == &Root) {
            child.Heur = 0;
            child.HeurParams = 0;
        }
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move) || child.BlackKingChecker < 0) continue;
        TMove replies[MaxMovesPerPosition];
        const u8 r = GenerateFullBlackMoveList(child, replies);
        u32 legal = 0;
        bool defended = false;
        for (int j = 0; j < r && !defended; ++j) {
            if (!CountNode()) return;
            TChessboard& next = CopyIntoChildSlot(child);
            TMove reply = replies[j];
            const i8 made = next.MakeBlackMove(&reply, false);
            if (made < 0) defended = true;
            else if (made > 0) ++legal;
        }
        // A check Black survives, or one that leaves no plies for White's next check, is of no use.
        if (defended || (legal > 0 && plies < 3)) continue;
        if (Tree->Nodes.size() >= TreeCapacity) {
            Ended = true;
            return;
        }
        Tree->AddNode(node, moves[i], (u16)(plies - 1), false, legal == 0 ? 0 : legal, legal == 0 ? Infinite : 1);
    }
    Tree->Nodes[node].FirstChild = first;
    Tree->Nodes[node].ChildCount = (u16)(Tree->Nodes.size() - first);
}

// Black to move after a check: every legal reply a child; a reply after which White can no longer force mate
// disproves the node. A child that White mates at once is proved, one with too few plies for another check
// disproved.
void TCheckingMateSearch::ExpandBlack(u32 node, TChessboard& board)
{
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(board, replies);
    const u16 plies = Tree->Nodes[node].Plies;
    const u32 first = (u32)Tree->Nodes.size();
    bool defended = false;
    for (int i = 0; i < n && !defended; ++i) {
        if (!CountNode()) return;
        TChessboard& next = CopyIntoChildSlot(board);
        TMove reply = replies[i];
        const i8 made = next.MakeBlackMove(&reply, false);
        if (made == 0) continue;
        if (made < 0) {
            defended = true;
            break;
        }
        const u16 left = (u16)(plies - 1);
        u32 proof = 1, disproof = 1;
        if (next.HasWhiteMateInOne()) proof = 0, disproof = Infinite;
        else if (left < 3) proof = Infinite, disproof = 0;
        if (Tree->Nodes.size() >= TreeCapacity) {
            Ended = true;
            return;
        }
        Tree->AddNode(node, replies[i], left, true, proof, disproof);
    }
    // Without a legal reply Black is mated when in check (always, after a check), else stalemated.
    if (defended || (Tree->Nodes.size() == first && board.BlackKingChecker < 0)) {
        // The node is disproved whatever its other replies: its children go.
        Tree->Nodes.resize(first);
        Tree->Nodes[node].Proof = Infinite;
        Tree->Nodes[node].Disproof = 0;
        Tree->Nodes[node].FirstChild = first;
        Tree->Nodes[node].ChildCount = 0;
        return;
    }
    Tree->Nodes[node].FirstChild = first;
    Tree->Nodes[node].ChildCount = (u16)(Tree->Nodes.size() - first);
}

void TCheckingMateSearch::Expand(u32 node)
{
    TChessboard* board = PlayLine(node);
    const u32 first = (u32)Tree->Nodes.size();
    if (board && !Ended) {
        if (Tree->Nodes[node].WhiteToMove) ExpandWhite(node, *board);
        else ExpandBlack(node, *board);
    }
    if (Ended) {
        // An expansion cut short proves nothing: its children go and the node stays as it was.
        Tree->Nodes.resize(first);
        Tree->Nodes[node].FirstChild = NoNode;
        Tree->Nodes[node].ChildCount = 0;
        return;
    }
    if (!board) {
        Tree->Nodes[node].Proof = Infinite;
        Tree->Nodes[node].Disproof = 0;
        Tree->Nodes[node].FirstChild = first;
        Tree->Nodes[node].ChildCount = 0;
    }
}

// The node's numbers from its children's. An expanded White node without children (no check) is disproved;
// an expanded Black node without children (no legal reply to the check) is mated.
void TCheckingMateSearch::Update(u32 node)
{
    TTree::TNode& n = Tree->Nodes[node];
    if (n.FirstChild == NoNode) return;
    if (n.Proof == Infinite && n.Disproof == 0) return;
    u32 proof, disproof;
    if (n.WhiteToMove) {
        proof = Infinite;
        disproof = 0;
        for (u32 c = n.FirstChild; c < n.FirstChild + n.ChildCount; ++c) {
            proof = std::min(proof, Tree->Nodes[c].Proof);
            disproof = Add(disproof, Tree->Nodes[c].Disproof);
        }
        if (n.ChildCount == 0) proof = Infinite, disproof = 0;
    } else {
        proof = 0;
        disproof = Infinite;
        for (u32 c = n.FirstChild; c < n.FirstChild + n.ChildCount; ++c) {
            proof = Add(proof, Tree->Nodes[c].Proof);
            disproof = std::min(disproof, Tree->Nodes[c].Disproof);
        }
        if (n.ChildCount == 0) proof = 0, disproof = Infinite;
    }
    n.Proof = proof;
    n.Disproof = disproof;
}

int TCheckingMateSearch::ProveFirstMoves(const TMove* moves, int count, bool* proved, bool firstOnly)
{
    for (int i = 0; i < count; ++i) proved[i] = false;
    if (!Root.PlyStack || !Root.IsWhiteToMove() || Root.BlackKingChecker >= 0 || count <= 0 || Root.PliesLeft == 0 ||
        Root.PliesLeft >= PlyStackSlots)
        return 0;
    Tree->Nodes.reserve(4096);
    Tree->AddNode(NoNode, TMove{0, 0, 0, 0}, Root.PliesLeft, true, 1, 1);
    Expand(0);
    if (Ended) return 0;
    // The root's children are the checks among the given moves; a proved one is taken out of the root's
    // numbers, so that the search goes on to the others.
    const u32 first = Tree->Nodes[0].FirstChild, children = Tree->Nodes[0].ChildCount;
    int found = 0;
    auto takeProved = [&]() {
        for (u32 c = first; c < first + children; ++c) {
            TTree::TNode& child = Tree->Nodes[c];
            if (child.Proof != 0) continue;
            for (int i = 0; i < count; ++i)
                if (!proved[i] && moves[i].From == child.Move.From && moves[i].To == child.Move.To &&
                    moves[i].PromotionType() == child.Move.PromotionType()) {
                    proved[i] = true;
                    ++found;
                }
            child.Proof = Infinite;
            child.Disproof = 0;
        }
    };
    for (;;) {
        takeProved();
        if (found > 0 && firstOnly) break;
        Update(0);
        if (Tree->Nodes[0].Proof >= Infinite) break;
        // The most-proving node: at White nodes the child with the least proof number, at Black nodes the one
        // with the least disproof number.
        u32 node = 0;
        while (Tree->Nodes[node].FirstChild != NoNode && Tree->Nodes[node].ChildCount != 0) {
            const TTree::TNode& n = Tree->Nodes[node];
            u32 best = n.FirstChild;
            for (u32 c = n.FirstChild + 1; c < n.FirstChild + n.ChildCount; ++c) {
                const TTree::TNode& x = Tree->Nodes[c];
                const TTree::TNode& b = Tree->Nodes[best];
                if (n.WhiteToMove ? x.Proof < b.Proof : x.Disproof < b.Disproof) best = c;
            }
            node = best;
        }
        Expand(node);
        if (Ended) break;
        for (u32 n = node; n != NoNode; n = Tree->Nodes[n].Parent) {
            Update(n);
            if (n == 0) break;
        }
    }
    return found;
}
