#include "tablebase/LiChessAnswerParser.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/MoveText.h"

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

// A category's word is read from the characters right after its colon: with a blank (or other white space) there, the
// opening double quote is not the first character and the category is no value (-2). The JSON reader skips that
// white space, so before parsing, every key "category" whose colon is followed by white space and a string gets
// that white space moved inside the string, behind its opening quote: the answer keeps its length and stays JSON,
// and the word read (" win") is no category word.
std::string MarkSpacedCategories(std::string_view text)
{
    static constexpr std::string_view kKey = "\"category\"";
    std::string marked(text);
    bool inString = false, escaped = false;
    size_t start = 0;
    for (size_t at = 0; at < marked.size(); ++at) {
        const char c = marked[at];
        if (!inString) {
            if (c == '"') {
                inString = true;
                start = at;
            }
            continue;
        }
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == '\\') {
            escaped = true;
            continue;
        }
        if (c != '"') continue;
        inString = false;
        // A key text of exactly "category" with its colon right behind it.
        if (std::string_view(marked).substr(start, at + 1 - start) != kKey || at + 1 >= marked.size() ||
            marked[at + 1] != ':')
            continue;
        const size_t colon = at + 1;
        size_t quote = colon + 1;
        while (quote < marked.size() &&
               (marked[quote] == ' ' || marked[quote] == '\t' || marked[quote] == '\n' || marked[quote] == '\r'))
            ++quote;
        if (quote == colon + 1 || quote >= marked.size() || marked[quote] != '"') continue;
        marked[colon + 1] = '"';
        for (size_t blank = colon + 2; blank <= quote; ++blank) marked[blank] = ' ';
        // The string's own text is scanned on from behind its opening quote.
        at = colon + 1;
        inString = true;
        start = at;
    }
    return marked;
}

// A number of the answer is the leading decimal integer of its value's text: after white space, an optional
// sign and the digits; 0 when there are none. A JSON integer is taken as it is, a number written with a fraction
// or an exponent by the digits before them (its text, kept by the parser); a string, a truth value, an object or
// an array begins with no digit and reads 0.
struct TAnswerNumber {
    long long Value = 0;  // the number, held at the bounds of 64 bits beyond them
    u16 Low16 = 0;        // the low 16 bits of the number itself (two's complement)
};

TAnswerNumber ReadLeadingDigits(std::string_view text)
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
    } else if (value.is_binary()) {
        const TJson::binary_t& text = value.get_binary();
        number = ReadLeadingDigits(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    }
    return number;
}

// The value of the side to move: "wdl" before "category". A "wdl" of null is no value; any other gives the sign
// of its number (0, a draw, for a value without digits).
std::optional<i8> ReadValue(const TJson& object)
{
    if (const auto wdl = object.find("wdl"); wdl != object.end()) {
        if (wdl->is_null()) return kLiChessNoValue;
        const long long n = ReadNumber(*wdl).Value;
        return (i8)(n > 0 ? kLiChessWin : n < 0 ? kLiChessLoss : kLiChessDraw);
    }
    if (const auto category = object.find("category"); category != object.end()) {
        if (!category->is_string()) return kLiChessNoValue;
        return ParseLiChessCategory(category->get_ref<const std::string&>());
    }
    return std::nullopt;
}

// Builds the answer's tree and keeps the text of every number written with a fraction or an exponent, as bytes
// (a kind of value no JSON text holds otherwise), so that its leading integer is read from what the service wrote.
class TAnswerTreeBuilder {
public:
    explicit TAnswerTreeBuilder(TJson& root) : m_Tree(root, false) {}
    bool null() { return m_Tree.null(); }
    bool boolean(bool value) { return m_Tree.boolean(value); }
    bool number_integer(TJson::number_integer_t value) { return m_Tree.number_integer(value); }
    bool number_unsigned(TJson::number_unsigned_t value) { return m_Tree.number_unsigned(value); }
    bool number_float(TJson::number_float_t, const TJson::string_t& text)
    {
        TJson::binary_t bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
        return m_Tree.binary(bytes);
    }
    bool string(TJson::string_t& value) { return m_Tree.string(value); }
    bool binary(TJson::binary_t& value) { return m_Tree.binary(value); }
    bool start_object(std::size_t count) { return m_Tree.start_object(count); }
    bool key(TJson::string_t& value) { return m_Tree.key(value); }
    bool end_object() { return m_Tree.end_object(); }
    bool start_array(std::size_t count) { return m_Tree.start_array(count); }
    bool end_array() { return m_Tree.end_array(); }
    template <class TException>
    bool parse_error(std::size_t position, const std::string& token, const TException& error)
    {
        return m_Tree.parse_error(position, token, error);
    }
    bool IsErrored() const { return m_Tree.is_errored(); }

private:
    nlohmann::detail::json_sax_dom_parser<TJson> m_Tree;
};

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

// The square named by the two characters at `at`, read by the board's square reader; -1 when they name none
// (the reader's error, which ends the request as a failed one).
int ReadSquare(const std::string& text, size_t at)
{
    try {
        return String2Field(text.substr(at, 2).c_str());
    } catch (const std::string&) {
        return -1;
    }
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
// other's value or distance. A move text whose first four characters are no two squares sets badSquare: that
// is `String2Field`'s error, and it fails the whole request, not only the move list.
std::optional<TLiChessMove> ReadMove(const TJson& entry, bool& badSquare)
{
    if (!entry.is_object()) return std::nullopt;
    const auto uci = entry.find("uci");
    if (uci == entry.end() || !uci->is_string()) return std::nullopt;
    const std::string& text = uci->get_ref<const std::string&>();
    // The move is its first five characters: the squares and the promotion letter (none when the text ends after
    // the squares); anything after them is not read.
    if (text.size() < 4) return std::nullopt;
    const int from = ReadSquare(text, 0);
    const int to = ReadSquare(text, 2);
    if (from < 0 || to < 0) {
        badSquare = true;
        return std::nullopt;
    }
    const auto promotion = ReadPromotion(text);
    const auto category = ReadValue(entry);
    const auto dtm = ReadDtm(entry);
    if (!promotion || !category || !dtm) return std::nullopt;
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
    const std::string marked = MarkSpacedCategories(text);
    TJson answer;
    TAnswerTreeBuilder builder(answer);
    // A text that is not valid JSON (cut short, or no answer of the service at all) fails as a whole instead of
    // having its keys picked out one by one: a text that is not JSON is no answer the service gives, and values
    // picked out of it would be values nobody computed. A failed answer is asked again later instead.
    if (!TJson::sax_parse(marked.begin(), marked.end(), &builder) || builder.IsErrored() || !answer.is_object())
        return result;
    // The position's value, dtm and dtz are read from the top-level object only, never from the first place the
    // key occurs anywhere: a key found only inside a move is that move's value, not the position's, and taken as
    // the position's result it would be a plainly wrong result (a "win" position with no dtm of its own would
    // take the dtm -3 of its move, a "loss", and read as a win with a loser's distance).
    const auto value = ReadValue(answer);
    const auto dtm = ReadDtm(answer);
    if (!value || !dtm) return TLiChessResult::Failed();
    result.Result = *value;
    result.Dtm = *dtm;
    result.Dtz = ReadDtz(answer);
    const auto moves = answer.find("moves");
    if (moves == answer.end()) return result;  // no move list: MoveCount stays -1
    if (!moves->is_array()) {
        // An empty object or any other value that is no list holds no move record: no moves, and the list is
        // complete.
        result.MoveCount = 0;
        return result;
    }
    if (moves->size() > (size_t)kMaxLiChessMoves) return result;
    std::vector<TLiChessMove> read;
    read.reserve(moves->size());
    for (const TJson& entry : *moves) {
        // An entry without a move text is no move record: it is not counted, and the others stand.
        if (!entry.is_object() || !entry.contains("uci")) continue;
        bool badSquare = false;
        const auto move = ReadMove(entry, badSquare);
        // A square that is no square ends the request as `String2Field` raises its error: the look-up takes
        // it as a failed request, like its other failures (result -2, dtm 32768, move count -1).
        if (badSquare) return TLiChessResult::Failed();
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
