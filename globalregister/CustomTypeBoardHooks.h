// What the custom position types ask of the search's board tests, which stand above the register: whether a
// position is a blockade with the white queen lifted, and the blocking units of a single-queen-mate position.
// The search installs both before the program entry (search/boardmeasures/GlobalRegisterHookInstall.cpp); a
// program without them recognises no blockade and finds no blocking unit, so no position is of a custom type.
#pragma once
#include "core/FieldList.h"

struct TChessboard;

struct TCustomTypeBoardHooks {
    bool (*IsBlockadeWithoutWhiteQueen)(const TChessboard& board, int variant) = nullptr;
    void (*CollectBlockingUnitSquares)(const TChessboard& board, TFieldList<64>& fixed, TFieldList<64>& undefended) = nullptr;
};

extern TCustomTypeBoardHooks CustomTypeBoardHooks;
