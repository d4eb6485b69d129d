/*
 * Builds small solution trees by hand and checks the text they append to a log file and how they
 * are emptied. AddChild returns the new node, so chained calls go one ply deeper, while repeated
 * calls on one node make siblings. The root stands for no move: its children are printed without
 * indentation.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/SolutionTree.h"
#include "tests/support/TestBoards.h"
#include "tests/support/TestFolder.h"

namespace {

const std::string kDashes(58, '-');

// A missing file also reads as empty text, which is why DumpExists is a separate test.
std::string ReadDump(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool DumpExists(const std::string& file)
{
    std::ifstream in(file);
    return in.good();
}

TEST(SolutionTree, DumpIndentsEachPly)
{
    TTestFolder folder;
    const std::string file = (folder / "tree.log").string();
    TSolutionNode root;
    TSolutionNode& e4 = root.AddChild(Sq("e2"), Sq("e4"));
    // The chain hangs e4-d5 below d7-d5, giving it two tabs; the register line added to e4 next
    // gets one.
    e4.AddChild(Sq("d7"), Sq("d5")).AddChild(Sq("e4"), Sq("d5"));
    e4.AddFromTemporaryRegisterChild();
    root.AddFromTemporaryRegisterChild();
    root.DumpToFile(file.c_str());
    EXPECT_EQ(ReadDump(file), kDashes + "\ne2-e4\n\td7-d5\n\t\te4-d5\n\tFrom temporary register\nFrom temporary register\n");

    // A second dump appends.
    TSolutionNode other;
    other.AddChild(Sq("h7"), Sq("h8"));
    other.DumpToFile(file.c_str());
    EXPECT_EQ(ReadDump(file), kDashes + "\ne2-e4\n\td7-d5\n\t\te4-d5\n\tFrom temporary register\nFrom temporary register\n" +
                              kDashes + "\nh7-h8\n");
}

// With no children not even the dashes are written, and the file is not created.
TEST(SolutionTree, EmptyRootWritesNothing)
{
    TTestFolder folder;
    const std::string file = (folder / "tree.log").string();
    TSolutionNode root;
    root.DumpToFile(file.c_str());
    EXPECT_FALSE(DumpExists(file));
}

TEST(SolutionTree, ClearingLeavesARootToReuse)
{
    TSolutionNode root;
    // A long line: clearing must not need one stack frame per ply.
    TSolutionNode* node = &root.AddChild(Sq("a2"), Sq("a3"));
    for (int i = 0; i < 200000; ++i) node = &node->AddChild(Sq("b1"), Sq("c3"));
    // A sibling of the deep line, so the root has more than one branch to clear.
    root.AddFromTemporaryRegisterChild();
    root.ClearChildren();
    EXPECT_TRUE(root.Children.empty());
    root.AddChild(Sq("g1"), Sq("f3"));
    EXPECT_EQ(root.Children.size(), 1u);
    EXPECT_EQ(root.Children[0]->From, Sq("g1"));
}

} // namespace
