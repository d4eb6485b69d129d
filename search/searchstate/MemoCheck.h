// The self-check of the search's memos: with KV_MEMO_CHECK=1 in the environment (read once), every memo hit is
// computed again and the run aborts where the two answers differ.
#pragma once

#include <cstdlib>

inline bool IsMemoCheckOn()
{
    static const bool on = [] {
        const char* v = std::getenv("KV_MEMO_CHECK");
        return v && v[0] == '1';
    }();
    return on;
}
