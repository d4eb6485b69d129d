// TSolutionNode: the tree of lines that the short forced-mate probe of a root position proves,
// appended to a text log of the problem.
//
// A node is one move with its owned children. A node with From = To = 0 is a container (the
// root) and writes no line of its own; a node with From = To = 9 stands for a line that the
// temporary register settled.
#pragma once
#include <cstdio>
#include <memory>
#include <vector>

#include "core/Types.h"

class TSolutionNode {
public:
    static constexpr u8 RegisterSquare = 9;

    u8 From = 0;
    u8 To = 0;
    u8 Mark = 0;
    std::vector<std::unique_ptr<TSolutionNode>> Children;

    TSolutionNode() = default;
    TSolutionNode(u8 from, u8 to) : From(from), To(to) {}
    ~TSolutionNode() { ClearChildren(); }
    TSolutionNode(const TSolutionNode&) = delete;
    TSolutionNode& operator=(const TSolutionNode&) = delete;

    TSolutionNode& AddChild(u8 from, u8 to);
    TSolutionNode& AddFromTemporaryRegisterChild();
    void ClearChildren();

    bool IsContainer() const { return From == 0 && To == 0; }
    bool IsFromTemporaryRegister() const { return From == RegisterSquare && To == RegisterSquare; }

    // Appends the tree under a dashed line; a node without children writes nothing and opens no file.
    void DumpToFile(const char* path) const;
    // One line per move, indented by `level` tabs; a container writes its children at its own level.
    void DumpNode(FILE* file, u16 level) const;
};
