// Reply filter tests: one Black reply played on the child slot of a node.
#pragma once
#include <string>

#include "core/PlyStack.h"
#include "search/boardfacts/ReplyFilterNode.h"
#include "tests/support/TestBoards.h"

// Plays Black's reply `text` ("e7e5", "b2b1q") from `b` on its child slot and prepares `score` as the
// filter prepares it before its rules; false when the reply is illegal.
inline bool PlayReplyOnChildSlot(TChessboard& b, const std::string& text, TMove& reply, TReplyScore& score)
{
    reply = TMove{Sq(text.substr(0, 2).c_str()), Sq(text.substr(2, 2).c_str()), 0, 0};
    if (text.size() > 4)
        reply.Promotion = text[4] == 'q' ? FT_QUEEN : text[4] == 'r' ? FT_ROOK : text[4] == 'b' ? FT_BISHOP : FT_KNIGHT;
    TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
    child = b;
    child.Parent = &b;
    if (child.MakeBlackMove(&reply, false) <= 0) return false;
    score = TReplyScore{};
    score.Reply = &reply;
    score.Child = &child;
    score.MovingFigure = b.Fields[reply.From];
    score.CapturedType = FigureType(b.Fields[reply.To]);
    return true;
}
