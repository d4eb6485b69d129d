#include "tablebase/LiChessAnswerParser.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>

using TJson = nlohmann::json;

namespace {

// The service's answers nest three levels deep; a text nested deeper is refused before it is parsed, so that
// no hostile answer can make the parser recurse without bound.
bool IsNestingShallow(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<long long> ReadInteger(const TJson& value)
{
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        if (u <= (unsigned long long)INT64_MAX) return (long long)u;
    }
    return std::nullopt;
}

// The value of the side to move: "wdl" (a signed number or null) before "category" (a word).
std::optional<i8> ReadValue(const TJson& object)
{
    if (const auto wdl = object.find("wdl"); wdl != object.end()) {
        if (wdl->is_null()) return kLiChessNoValue;
        const auto n = ReadInteger(*wdl);
        if (!n) return std::nullopt;
        return (i8)(*n > 0 ? kLiChessWin : *n < 0 ? kLiChessLoss : kLiChessDraw);
    }
    if (const auto category = object.find("category"); category != object.end()) {
        if (!category->is_string()) return kLiChessNoValue;
        return ParseLiChessCategory(category->get_ref<const std::string&>());
    }
    return std::nullopt;
}

// A number of the answer: the leading decimal integer of its value. A JSON integer is taken as it is, a
// floating-point number by its integer part, a string by its leading digits (after white space and an optional
// sign); any other value, and a string without digits, is 0.
struct TAnswerNumber {
    long long Value = 0;  // the number, held at the bounds of 64 bits beyond them
    u16 Low16 = 0;        // the low 16 bits of the number itself (two's complement)
};

TAnswerNumber ReadLeadingDigits(const std::string& text)
{
    TAnswerNumber number;
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    unsigned long long magnitude = 0;
    bool beyond = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const unsigned digit = (unsigned)(text[at] - '0');
        number.Low16 = (u16)(number.Low16 * 10u + digit);
        if (magnitude > (UINT64_MAX - digit) / 10) beyond = true;
        else magnitude = magnitude * 10 + digit;
    }
    if (negative) number.Low16 = (u16)(0u - number.Low16);
    if (beyond || magnitude > (unsigned long long)INT64_MAX) number.Value = negative ? INT64_MIN : INT64_MAX;
    else number.Value = negative ? -(long long)magnitude : (long long)magnitude;
    return number;
}

TAnswerNumber ReadNumber(const TJson& value)
{
    TAnswerNumber number;
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        number.Value = u > (unsigned long long)INT64_MAX ? INT64_MAX : (long long)u;
        number.Low16 = (u16)u;
    } else if (value.is_number_integer()) {
        number.Value = value.get<long long>();
        number.Low16 = (u16)number.Value;
    } else if (value.is_number_float()) {
        const double whole = std::trunc(value.get<double>());
        if (!std::isfinite(whole)) {
            number.Value = whole < 0 ? INT64_MIN : INT64_MAX;
        } else if (std::fabs(whole) < 9.2e18) {
            number.Value = (long long)whole;
            number.Low16 = (u16)number.Value;
        } else {
            number.Value = whole < 0 ? INT64_MIN : INT64_MAX;
            double low = std::fmod(whole, 65536.0);  // exact for every finite number
            if (low < 0) low += 65536.0;
            number.Low16 = (u16)low;
        }
    } else if (value.is_string()) {
        number = ReadLeadingDigits(value.get_ref<const std::string&>());
    }
    return number;
}

// "dtm" must be there: null means none, any other value is read as a number. A distance beyond +-32767 is
// refused rather than cut to its low 16 bits: those can be 32768, the marker of no distance, or another
// distance, and either would rate the position or the move wrongly.
std::optional<u16> ReadDtm(const TJson& object)
{
    const auto dtm = object.find("dtm");
    if (dtm == object.end()) return std::nullopt;
    if (dtm->is_null()) return kLiChessNoDtm;
    const TAnswerNumber n = ReadNumber(*dtm);
    if (n.Value < -32767 || n.Value > 32767) return std::nullopt;
    return n.Low16;
}

u8 ReadDtz(const TJson& object)
{
    const auto dtz = object.find("dtz");
    if (dtz == object.end() || dtz->is_null()) return kLiChessNoDtz;
    return ParseLiChessSmallNumber(ReadNumber(*dtz).Low16);
}

int ReadSquare(char file, char rank)
{
    if (file >= 'A' && file <= 'H') file = (char)(file - 'A' + 'a');
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
    return (file - 'a') + 8 * (rank - '1');
}

std::optional<u8> ReadPromotion(const std::string& uci)
{
    if (uci.size() == 4) return 0;
    switch (uci[4]) {
    case 'q': return 12;
    case 'r': return 8;
    case 'b': return 4;
    case 'n': return 16;
    default: return std::nullopt;
    }
}

// Every key of a move is read from the move's own object: one taken from a later move would give this move the
// other's value or distance.
std::optional<TLiChessMove> ReadMove(const TJson& entry)
{
    if (!entry.is_object()) return std::nullopt;
    const auto uci = entry.find("uci");
    if (uci == entry.end() || !uci->is_string()) return std::nullopt;
    const std::string& text = uci->get_ref<const std::string&>();
    if (text.size() != 4 && text.size() != 5) return std::nullopt;
    const int from = ReadSquare(text[0], text[1]);
    const int to = ReadSquare(text[2], text[3]);
    const auto promotion = ReadPromotion(text);
    const auto category = ReadValue(entry);
    const auto dtm = ReadDtm(entry);
    if (from < 0 || to < 0 || !promotion || !category || !dtm) return std::nullopt;
    TLiChessMove move;
    move.From = (u8)from;
    move.To = (u8)to;
    move.Promotion = *promotion;
    move.Category = *category;
    move.SetDtm(*dtm);
    move.Dtz = ReadDtz(entry);
    return move;
}

}  // namespace

i8 ParseLiChessCategory(std::string_view word)
{
    if (word == "win" || word == "cursed-win") return kLiChessWin;
    if (word == "loss" || word == "blessed-loss") return kLiChessLoss;
    if (word == "draw") return kLiChessDraw;
    return kLiChessNoValue;
}

u8 ParseLiChessSmallNumber(long long value)
{
    const i16 n = (i16)(u16)value;
    if (n >= 255) return 254;
    if (n >= 0) return (u8)n;
    if (n >= -255) return (u8)-n;
    return 255;
}

TLiChessResult ParseLiChessAnswer(std::string_view text)
{
    TLiChessResult result;
    if (text.empty() || !IsNestingShallow(text, 8)) return result;
    const TJson answer = TJson::parse(text.begin(), text.end(), nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) return result;
    const auto value = ReadValue(answer);
    const auto dtm = ReadDtm(answer);
    if (!value || !dtm) return TLiChessResult::Failed();
    result.Result = *value;
    result.Dtm = *dtm;
    result.Dtz = ReadDtz(answer);
    const auto moves = answer.find("moves");
    if (moves == answer.end() || !moves->is_array() || moves->size() > (size_t)kMaxLiChessMoves) return result;
    std::vector<TLiChessMove> read;
    read.reserve(moves->size());
    for (const TJson& entry : *moves) {
        const auto move = ReadMove(entry);
        if (!move) return result;  // incomplete: MoveCount stays -1
        read.push_back(*move);
    }
    result.Moves = std::move(read);
    result.MoveCount = (i16)result.Moves.size();
    return result;
}

bool IsAcceptableLiChessAnswer(const TLiChessResult& answer)
{
    if (answer.Result < kLiChessNoValue || answer.Result > kLiChessWin) return false;
    if (answer.Result == kLiChessNoValue && answer.Dtm == kLiChessNoDtm) return false;
    if (answer.MoveCount < 0 || answer.MoveCount > kMaxLiChessMoves) return false;
    if ((size_t)answer.MoveCount != answer.Moves.size()) return false;
    for (const TLiChessMove& move : answer.Moves) {
        if (move.Category < kLiChessNoValue || move.Category > kLiChessWin) return false;
        if (move.From == move.To || move.From >= 64 || move.To >= 64) return false;
    }
    return true;
}
