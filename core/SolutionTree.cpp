/*
 * Builds a tree of moves in which each node owns its children, and appends it to a text log as
 * indented lines. Taking the tree down uses a work list instead of recursion, while writing it
 * recurses once per level.
 */
#include "core/SolutionTree.h"

TSolutionNode& TSolutionNode::AddChild(u8 from, u8 to)
{
    // The vector holds pointers, so the returned reference stays valid when later siblings make it
    // grow, until the parent's children are cleared.
    Children.push_back(std::make_unique<TSolutionNode>(from, to));
    return *Children.back();
}

TSolutionNode& TSolutionNode::AddFromTemporaryRegisterChild()
{
    return AddChild(RegisterSquare, RegisterSquare);
}

void TSolutionNode::ClearChildren()
{
    // Deepest lines first, so a long line is freed without one destructor frame per ply.
    std::vector<std::unique_ptr<TSolutionNode>> pending;
    pending.swap(Children);
    while (!pending.empty()) {
        std::unique_ptr<TSolutionNode> node = std::move(pending.back());
        pending.pop_back();
        // Each node gives up its children before it dies, so the ClearChildren in its destructor
        // finds nothing to do.
        for (auto& child : node->Children) pending.push_back(std::move(child));
        node->Children.clear();
    }
}

void TSolutionNode::DumpToFile(const char* path) const
{
    if (Children.empty() || !path) return;
    FILE* file = std::fopen(path, "at");
    if (!file) return;
    std::fputs("----------------------------------------------------------\n", file);
    DumpNode(file, 0);
    std::fclose(file);
}

void TSolutionNode::DumpNode(FILE* file, u16 level) const
{
    if (IsContainer()) {
        for (const auto& child : Children) child->DumpNode(file, level);
        return;
    }
    for (u16 i = 0; i < level; ++i) std::fputc('\t', file);
    // Tested before the move is printed, since squares 9 and 9 would come out as b2-b2.
    if (IsFromTemporaryRegister()) {
        std::fputs("From temporary register\n", file);
        return;
    }
    // From 12 and To 28 give e2-e4.
    std::fprintf(file, "%c%d-%c%d\n", 'a' + SquareFile(From), SquareRank(From) + 1, 'a' + SquareFile(To),
                 SquareRank(To) + 1);
    for (const auto& child : Children) child->DumpNode(file, (u16)(level + 1));
}
