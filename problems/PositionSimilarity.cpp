#include "problems/PositionSimilarity.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Code of a letter that is no figure: it differs from every square and is not among the twelve.
constexpr u8 kUnknownFigure = 0x3F;

u8 LetterToFigureCode(char c)
{
    const bool upper = c >= 'A' && c <= 'Z';
    const char lower = upper ? (char)(c - 'A' + 'a') : c;
    u8 type;
    switch (lower) {
    case 'k': type = FT_KING; break;
    case 'p': type = FT_PAWN; break;
    case 'b': case 'g': type = FT_BISHOP; break;
    case 'r': case 'w': type = FT_ROOK; break;
    case 'q': case 'h': type = FT_QUEEN; break;
    case 'n': case 's': type = FT_KNIGHT; break;
    default: return kUnknownFigure;
    }
    return (u8)((upper ? FC_WHITE : FC_BLACK) | type);
}

std::vector<std::string> SplitRanks(const char* placement)
{
    std::vector<std::string> ranks(1);
    for (const char* p = placement; *p; ++p) {
        if (*p == '/') ranks.emplace_back();
        else ranks.back().push_back(*p);
    }
    return ranks;
}

std::string JoinRanks(const std::vector<std::string>& ranks)
{
    std::string out;
    for (size_t i = 0; i < ranks.size(); ++i) {
        if (i) out.push_back('/');
        out += ranks[i];
    }
    return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One rank one file to the right, as a text: the first character, a digit d, becomes d + 1 (an '8' stays '8');
// a figure gets a "1" in front. The last character, a digit d, becomes d - 1 and goes when d is 1; a figure
// goes and counts as lost. Characters between them are copied.
std::string ShiftRankRight(const std::string& rank, u8& lost)
{
    if (rank.empty()) return rank;
    std::string out;
    const char first = rank.front();
    if (IsDigit(first)) out.push_back(first == '8' ? '8' : (char)(first + 1));
    else out = std::string("1") + first;
    // A rank of one character is its first one only (the empty rank "8").
    if (rank.size() == 1) return out;
    out.append(rank, 1, rank.size() - 2);
    const char last = rank.back();
    if (IsDigit(last)) {
        if (last != '1') out.push_back((char)(last - 1));
    } else {
        ++lost;
    }
    return out;
}

// One rank one file to the left, as a text: the first character, a digit d, becomes d - 1 and goes when d is 1
// (an '8' that is the whole rank stays '8'); a figure goes and counts as lost. The last character, a digit d,
// becomes d + 1; a figure gets a "1" after it. Characters between them are copied.
std::string ShiftRankLeft(const std::string& rank, u8& lost)
{
    if (rank.empty()) return rank;
    if (rank.size() == 1) {
        if (rank == "8") return rank;
        if (IsDigit(rank.front())) return rank.front() == '1' ? std::string() : std::string(1, (char)(rank.front() - 1));
        ++lost;
        return std::string();
    }
    std::string out;
    const char first = rank.front();
    if (IsDigit(first)) {
        if (first != '1') out.push_back((char)(first - 1));
    } else {
        ++lost;
    }
    out.append(rank, 1, rank.size() - 2);
    const char last = rank.back();
    if (IsDigit(last)) {
        out.push_back((char)(last + 1));
    } else {
        out.push_back(last);
        out.push_back('1');
    }
    return out;
}

// Shifts every rank of the placement with `shiftRank`; '/' is copied.
std::string ShiftRanks(const char* placement, u8& lost, std::string (*shiftRank)(const std::string&, u8&))
{
    lost = 0;
    std::vector<std::string> ranks = SplitRanks(placement);
    for (std::string& rank : ranks) rank = shiftRank(rank, lost);
    return JoinRanks(ranks);
}

u8 CountNonDigits(const std::string& rank)
{
    return (u8)std::count_if(rank.begin(), rank.end(), [](char c) { return !(c >= '0' && c <= '9'); });
}

std::string MirrorPlacement(const char* placement)
{
    std::vector<std::string> ranks = SplitRanks(placement);
    for (std::string& rank : ranks) std::reverse(rank.begin(), rank.end());
    return JoinRanks(ranks);
}

} // namespace

u8 DecodeFENRank(const char* placement, u8 start, u8 fields[8])
{
    const size_t length = std::strlen(placement);
    size_t i = start;
    int filled = 0;
    while (filled < 8 && i < length && placement[i] != '/') {
        const char c = placement[i++];
        if (c >= '0' && c <= '9') {
            for (int k = 0; k < c - '0' && filled < 8; ++k) fields[filled++] = EMPTY;
        } else {
            fields[filled++] = LetterToFigureCode(c);
        }
    }
    while (filled < 8) fields[filled++] = EMPTY;
    if (i < length && placement[i] == '/') ++i;
    return (u8)std::min<size_t>(i, 255);
}

std::string ShiftFENUp(const char* placement, u8& lost)
{
    std::vector<std::string> ranks = SplitRanks(placement);
    lost = CountNonDigits(ranks.front());
    ranks.erase(ranks.begin());
    ranks.push_back("8");
    return JoinRanks(ranks);
}

std::string ShiftFENDown(const char* placement, u8& lost)
{
    std::vector<std::string> ranks = SplitRanks(placement);
    lost = CountNonDigits(ranks.back());
    ranks.pop_back();
    ranks.insert(ranks.begin(), "8");
    return JoinRanks(ranks);
}

std::string ShiftFENRight(const char* placement, u8& lost)
{
    return ShiftRanks(placement, lost, ShiftRankRight);
}

std::string ShiftFENLeft(const char* placement, u8& lost)
{
    return ShiftRanks(placement, lost, ShiftRankLeft);
}

u8 CountPositionDifferences(const TChessboard& board, const char* placement, bool withTransforms)
{
    if (!placement) return 255;
    int best = 255, shiftBest = 255;
    if (withTransforms) {
        best = CountPositionDifferences(board, MirrorPlacement(placement).c_str(), false) + 1;
        u8 l1 = 0, l2 = 0;
        const auto measure = [&](const std::string& text, int cost) {
            shiftBest = std::min(shiftBest, CountPositionDifferences(board, text.c_str(), false) + cost);
        };
        // Each shift is made before its cost is added up: the second file's losses are known only then.
        std::string once = ShiftFENLeft(placement, l1);
        measure(once, l1);
        std::string twice = ShiftFENLeft(once.c_str(), l2);
        measure(twice, l1 + l2);
        once = ShiftFENRight(placement, l1);
        measure(once, l1);
        twice = ShiftFENRight(once.c_str(), l2);
        measure(twice, l1 + l2);
        measure(ShiftFENUp(placement, l1), l1);
        measure(ShiftFENDown(placement, l1), l1);
    }
    char own[TChessboard::FenBufferSize];
    board.WriteFENChars(own, true, 0);
    int diff = 0;
    int onlyOnBoard[256] = {}, onlyInText[256] = {};
    u8 ownIndex = 0, textIndex = 0;
    const size_t textLength = std::strlen(placement);
    for (int rank = 0; rank < 8; ++rank) {
        u8 ownRank[8], textRank[8];
        ownIndex = DecodeFENRank(own, ownIndex, ownRank);
        if (textIndex < textLength) textIndex = DecodeFENRank(placement, textIndex, textRank);
        else std::memset(textRank, EMPTY, sizeof textRank);
        for (int f = 0; f < 8; ++f) {
            if (ownRank[f] == textRank[f]) continue;
            ++diff;
            if (textRank[f] == EMPTY) ++onlyOnBoard[ownRank[f]];
            else if (ownRank[f] == EMPTY) ++onlyInText[textRank[f]];
        }
    }
    static constexpr u8 kFigureCodes[12] = {WKING, WPAWN, WBISHOP, WROOK, WQUEEN, WKNIGHT,
                                            BKING, BPAWN, BBISHOP, BROOK, BQUEEN, BKNIGHT};
    for (const u8 code : kFigureCodes) diff -= std::min(onlyOnBoard[code], onlyInText[code]);
    return (u8)std::min({diff, best, shiftBest, 255});
}
