#include "app/model/BoardTransforms.h"

#include <cstring>
#include <cwchar>

#include "core/ChessException.h"
#include "problems/ProblemRegisters.h"

namespace {

// Derived fields follow the squares; a failing check leaves the position as it is.
void RecheckStartBoard(TProblemContext& problem)
{
    try {
        problem.StartBoard->CheckPositionValidity(false);
    } catch (...) {
    }
}

}  // namespace

void ShiftProblemPosition(TProblemContext& problem, int direction)
{
    if (!problem.StartBoard) return;
    u8* fields = problem.StartBoard->Fields;
    u8 shifted[64] = {};
    for (int s = 0; s < 64; ++s) {
        const int file = SquareFile(s), rank = SquareRank(s);
        switch (direction) {
        case 1: if (file > 0) shifted[s] = fields[s - 1]; break;
        case -1: if (file < 7) shifted[s] = fields[s + 1]; break;
        case 8: if (rank > 0) shifted[s] = fields[s - 8]; break;
        case -8: if (rank < 7) shifted[s] = fields[s + 8]; break;
        default: shifted[s] = fields[s]; break;
        }
    }
    std::memcpy(fields, shifted, 64);
    RecheckStartBoard(problem);
}

std::wstring RotatedDescription(const std::wstring& description)
{
    const std::wstring prefix = L"Rotated ";
    long angle = -1;  // -1 also when the mark has no degree sign
    bool marked = description.rfind(prefix, 0) == 0;
    if (marked) {
        const size_t degree = description.find(L'\u00B0');
        if (degree != std::wstring::npos) {
            const std::wstring number = description.substr(prefix.size(), degree - prefix.size());
            wchar_t* end = nullptr;
            angle = std::wcstol(number.c_str(), &end, 10);
            if (number.empty()) angle = 0;
        }
    }
    // A turn the other way round counts too: -90 goes on to 0; only a mark without a number of degrees, or one
    // that is no multiple of 90, is prefixed.
    if (!marked || angle % 90 != 0) return L"Rotated 90\u00B0: " + description;
    const size_t colon = description.find(L": ");
    if (colon == std::wstring::npos) return description;
    const std::wstring rest = description.substr(colon + 2);
    if (angle == 270) return rest;
    return L"Rotated " + std::to_wstring(angle + 90) + L"\u00B0: " + rest;
}

void RotateProblemPosition(TProblemContext& problem)
{
    if (!problem.StartBoard) return;
    u8* fields = problem.StartBoard->Fields;
    u8 turned[64] = {};
    for (int s = 0; s < 64; ++s) turned[MakeSquare(SquareRank(s), 7 - SquareFile(s))] = fields[s];
    std::memcpy(fields, turned, 64);
    problem.Description = RotatedDescription(problem.Description);
    RecheckStartBoard(problem);
}

void SwapProblemColours(TProblemContext& problem)
{
    if (!problem.StartBoard) return;
    problem.StartBoard->MirrorAndSwapColours();
    problem.Description = L"B&Wh.swapped: " + problem.Description;
    RecheckStartBoard(problem);
}

bool MirrorFiles(TChessboard& board)
{
    const u8* f = board.Fields;
    const u8 wk = FC_WHITE | FT_KING, wr = FC_WHITE | FT_ROOK, bk = FC_BLACK | FT_KING, br = FC_BLACK | FT_ROOK;
    const bool whiteCannot = (f[4] != wk && f[3] != wk) || (f[0] != wr && f[7] != wr);
    const bool blackCannot = (f[60] != bk && f[59] != bk) || (f[56] != br && f[63] != br);
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 4; ++file)
            std::swap(board.Fields[MakeSquare(file, rank)], board.Fields[MakeSquare(7 - file, rank)]);
    board.CheckPositionValidity(false);
    if (!board.Problem) return whiteCannot && blackCannot;
    for (auto& [number, hints] : board.Problem->SortIndications)
        for (SortIndication& hint : hints) {
            hint.From = MirrorSquareOnRank(hint.From);
            hint.To = MirrorSquareOnRank(hint.To);
        }
    // Last, since a contradiction in the mirrored position's solved-problem files is thrown on: the problem
    // then stands mirrored whole (a second mirror gives it back), not with its hints left unmirrored.
    TieSolvedProblemRegister(*board.Problem, board.Fields);
    return whiteCannot && blackCannot;
}
