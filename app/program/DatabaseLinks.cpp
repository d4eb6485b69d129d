/*
 * Finds references to outside problem databases in a description, turns them into link addresses,
 * and tests or rebuilds addresses for the browser. The search runs on an ASCII upper-cased copy of
 * the same length, so a position found there also holds in the text as written. BuildDatabaseLink
 * repeats search, parse and cut until no reference is left; SplitFirstUrl covers descriptions in
 * which it found none. The pattern table and DatabaseHosts feed both the building of addresses and
 * IsDatabasePatternUrl, so the two agree only while the hosts stay the same.
 */
#include "app/program/DatabaseLinks.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <string_view>

#include "platform/TextUtils.h"

TDatabaseHosts DatabaseHosts;

namespace {

struct TDatabasePattern {
    wchar_t key;                       // the key letter at the reference ('Y' also for "YACPDB=")
    const char* scheme;
    // A pointer to a member lets the table be constexpr while the host is read from DatabaseHosts
    // at each use.
    std::string TDatabaseHosts::*host;
    const char* pathAndQuery;
    const char* suffix;
};

// The digits go between path and suffix, so in the P row they end up between the two quotes.
constexpr TDatabasePattern Patterns[] = {
    {L'A', "http", &TDatabaseHosts::Albrecht, "/search5.php?spalten=ProblemNr&search=", ""},
    {L'G', "https", &TDatabaseHosts::Gameknot, "/comment.pl?t=2&k=", ""},
    {L'M', "http", &TDatabaseHosts::Meson, "/meson/pidsearch.pl?pid=", "&type=search"},
    {L'P', "https", &TDatabaseHosts::Pdb, "/search.jsp?expression=PROBID='P", "'"},
    {L'S', "https", &TDatabaseHosts::ChessStar, "/en/competitions/standard/annual/annual.php?ELEMENT_ID=", ""},
    {L'Y', "http", &TDatabaseHosts::Yacpdb, "/?id=", ""},
};

// The keys in the order they are searched; the earliest occurrence wins, so the order only matters for
// keys that start at the same place ("YACPDB=" before "Y").
constexpr const wchar_t* Keys[] = {L"YACPDB=", L"P", L"A", L"M", L"Y", L"HTTP", L"G", L"S"};

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Rule 1 treats any letter or digit, ASCII or not, as glued to the key.
bool IsWordCharacter(wchar_t c) { return std::iswalnum((wint_t)c) != 0; }

// A web address runs on over letters or digits of any script, and the signs below.
bool IsUrlCharacter(wchar_t c)
{
    if (std::iswalnum((wint_t)c) != 0) return true;
    for (const wchar_t sign : std::wstring_view(L"!#$%&'()*+-./=?_"))
        if (c == sign) return true;
    return false;
}

std::wstring UpperAscii(const std::wstring& text)
{
    std::wstring upper = text;
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z') c = (wchar_t)(c - L'a' + L'A');
    return upper;
}

std::string PatternPrefix(const TDatabasePattern& pattern)
{
    return std::string(pattern.scheme) + "://" + DatabaseHosts.*pattern.host + pattern.pathAndQuery;
}

// Whether the occurrence of `key` at `at` is a reference; on failure `skip` is how far the search moves on.
bool IsValidOccurrence(const std::wstring& key, size_t at, const std::wstring& upper, const std::wstring& description,
                       size_t& skip, bool& stop)
{
    // The Y of "BY12" is part of a word, so the search goes on one character later.
    if (at > 0 && IsWordCharacter(upper[at - 1])) {
        skip = 1;
        return false;
    }
    const size_t after = at + key.size();
    // The key ends the text, so nothing follows it and no later occurrence of the key can fit.
    if (after >= upper.size()) {
        stop = true;
        return false;
    }
    if (key == L"HTTP") {
        skip = 4;
        const size_t colon = upper[after] == L'S' ? after + 1 : after;
        return upper.compare(colon, 3, L"://") == 0;
    }
    if (key == L"YACPDB=") {
        skip = 8;
        return IsAsciiDigit(upper[after]);
    }
    // Skipping the next character loses nothing: if it were the key letter again, it would be
    // glued to this one.
    skip = 2;
    // The letter must be a capital in the text as written: "Y123" counts, "y123" doesn't, while
    // the longer keys match in either case.
    return IsAsciiDigit(upper[after]) && description[at] == key[0];
}

// The address of the reference at `position`; empty when the key has no pattern.
std::string AddressOf(const std::wstring& upper, const std::wstring& linkText, size_t position,
                      const TDatabaseReference& reference)
{
    if (upper.compare(position, 4, L"HTTP") == 0) return WideToAnsi(linkText);
    for (const TDatabasePattern& pattern : Patterns)
        if (pattern.key == upper[position]) return PatternPrefix(pattern) + reference.Digits + pattern.suffix;
    return {};
}

}  // namespace

size_t FindNextDatabaseReference(size_t from, const std::wstring& upper, const std::wstring& description)
{
    size_t best = std::wstring::npos;
    for (const wchar_t* keyText : Keys) {
        const std::wstring key = keyText;
        size_t position = from;
        while (position < upper.size()) {
            const size_t at = upper.find(key, position);
            // A hit at or behind the best one can't win any more, so this key is given up.
            if (at == std::wstring::npos || at >= best) break;
            size_t skip = 1;
            bool stop = false;
            if (IsValidOccurrence(key, at, upper, description, skip, stop)) {
                best = at;
                break;
            }
            if (stop) break;
            position = at + skip;
        }
    }
    return best;
}

// Expects a position that FindNextDatabaseReference returned and doesn't test the reference again.
TDatabaseReference ParseDatabaseReference(const std::wstring& description, size_t position)
{
    const std::wstring head = UpperAscii(description.substr(position, 5));
    TDatabaseReference reference;
    size_t start = position + 1;
    // Two letters suffice, since a single Y has a digit behind it; 7 is the length of "YACPDB=".
    if (head.compare(0, 2, L"YA") == 0) {
        start = position + 7;
    } else if (head.compare(0, 4, L"HTTP") == 0) {
        size_t end = position + (head.size() > 4 && head[4] == L'S' ? 8 : 7);
        while (end < description.size() && IsUrlCharacter(description[end])) ++end;
        reference.End = std::min(end, description.size());
        return reference;
    }
    size_t end = std::min(start, description.size());
    while (end < description.size() && IsAsciiDigit(description[end])) ++end;
    // The digits stay text, so a long number can't overflow and leading zeros survive.
    for (size_t i = start; i < end; ++i) reference.Digits += (char)description[i];
    reference.End = end;
    return reference;
}

bool BuildDatabaseLink(const std::wstring& description, std::vector<TDescriptionSegment>& segments)
{
    // The vector may already hold segments, so only those added from here on count for the result.
    const size_t firstAppended = segments.size();
    std::wstring working = description;
    for (;;) {
        const std::wstring upper = UpperAscii(working);
        const size_t at = FindNextDatabaseReference(0, upper, working);
        if (at == std::wstring::npos) {
            // Without a link nothing is appended, which leaves the vector unchanged for
            // SplitFirstUrl.
            if (segments.size() > firstAppended) segments.push_back({working, {}});
            break;
        }
        const TDatabaseReference reference = ParseDatabaseReference(working, at);
        const std::wstring linkText = working.substr(at, reference.End - at);
        // "See Y12 now" becomes "See ", the link "Y12" and " now"; joined, the pieces give the
        // description again.
        if (at > 0) segments.push_back({working.substr(0, at), {}});
        segments.push_back({linkText, AddressOf(upper, linkText, at, reference)});
        if (reference.End >= working.size()) break;
        // The rest after the link is searched again as a text of its own.
        working = working.substr(reference.End);
    }
    return segments.size() > firstAppended;
}

bool SplitFirstUrl(const std::wstring& description, std::vector<TDescriptionSegment>& segments)
{
    const std::wstring upper = UpperAscii(description);
    size_t at = upper.find(L"HTTP://");
    if (at == std::wstring::npos) at = upper.find(L"HTTPS://");
    if (at == std::wstring::npos) return false;
    size_t end = description.find(L' ', at);
    if (end == std::wstring::npos) end = description.size();
    if (at > 0) segments.push_back({description.substr(0, at), {}});
    const std::wstring linkText = description.substr(at, end - at);
    segments.push_back({linkText, WideToAnsi(linkText)});
    if (end < description.size()) segments.push_back({description.substr(end), {}});
    return true;
}

bool IsDatabasePatternUrl(const std::string& url)
{
    for (const TDatabasePattern& pattern : Patterns) {
        const std::string prefix = PatternPrefix(pattern);
        const std::string suffix = pattern.suffix;
        // At least one digit is required; the size test also keeps the subtractions below from
        // wrapping round.
        if (url.size() <= prefix.size() + suffix.size() || url.compare(0, prefix.size(), prefix) != 0) continue;
        if (url.compare(url.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        bool digitsOnly = true;
        for (size_t i = prefix.size(); i < url.size() - suffix.size(); ++i)
            digitsOnly = digitsOnly && url[i] >= '0' && url[i] <= '9';
        if (digitsOnly) return true;
    }
    return false;
}

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The signs an address keeps as they stand (unreserved and reserved characters of a web address).
bool IsAddressSign(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::string_view("-._~:/?#[]@!$&'()*+,;=").find((char)c) != std::string_view::npos;
}

// An '@' is refused on either side of the colon: it is no host character, and "user:pw@host" has
// "pw@host" where the port should be.
bool IsPlainAuthority(const std::string& authority)
{
    if (authority.empty()) return false;
    const size_t colon = authority.find(':');
    const std::string host = authority.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (const char c : host)
        if (!(std::isalnum((unsigned char)c) || c == '.' || c == '-')) return false;
    if (colon == std::string::npos) return true;
    const std::string port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (const char c : port)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string MakeSafeWebAddress(const std::wstring& address)
{
    constexpr size_t kLongestAddress = 2048;
    if (address.size() > kLongestAddress) return {};
    const std::wstring upper = UpperAscii(address);
    size_t start = 0;
    std::string safe;
    if (upper.rfind(L"HTTP://", 0) == 0) {
        start = 7;
        safe = "http://";
    } else if (upper.rfind(L"HTTPS://", 0) == 0) {
        start = 8;
        safe = "https://";
    } else {
        return {};
    }
    const size_t authorityEnd = std::min(address.find_first_of(L"/?#", start), address.size());
    std::string authority;
    for (size_t i = start; i < authorityEnd; ++i) {
        // Refused, not narrowed: the cast would turn U+0161 into 'a' and so name another host.
        if (address[i] > 0x7F) return {};
        authority += (char)address[i];
    }
    if (!IsPlainAuthority(authority)) return {};
    safe += authority;
    const std::string rest = WideToUtf8(address.substr(authorityEnd));
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < rest.size(); ++i) {
        const unsigned char c = (unsigned char)rest[i];
        // A complete escape stays as it is, so "%20" doesn't grow to "%2520"; its two digits are
        // copied by the next rounds.
        if (c == '%' && i + 2 < rest.size() && IsHexDigit(rest[i + 1]) && IsHexDigit(rest[i + 2])) {
            safe += '%';
        } else if (c != '%' && IsAddressSign(c)) {
            safe += (char)c;
        } else {
            // The byte's two halves index the hex digits: a blank, 0x20, becomes "%20".
            safe += '%';
            safe += kHex[c >> 4];
            safe += kHex[c & 15];
        }
    }
    // Tested again because an encoded byte takes three characters.
    if (safe.size() > kLongestAddress) return {};
    return safe;
}

// The segment that must not be cut away is a link: a segment holds a text and an address only, and its address
// (empty for plain text) is the mark that keeps it.
bool FitSegmentsToText(std::vector<TDescriptionSegment>& segments, const std::wstring& text, bool force)
{
    // With "Mate ", the link "Y12" and " by X", the text "Mate Y1..." parts inside the link, which
    // becomes "Y1..."; the last segment goes.
    std::wstring joined;
    for (size_t i = 0; i < segments.size(); ++i) {
        const size_t before = joined.size();
        joined += segments[i].Text;
        const size_t common = std::min(joined.size(), text.size());
        if (joined.compare(0, common, text, 0, common) == 0 && text.size() >= joined.size()) continue;
        // Tested before the first change, so a refusal leaves the segments as they were. The link
        // being cut doesn't count, as it stays with a shorter text.
        if (!force)
            for (size_t later = i + 1; later < segments.size(); ++later)
                if (!segments[later].Url.empty()) return false;
        // The text may end exactly where this segment begins; the segment then stays, with an
        // empty text.
        segments[i].Text = before < text.size() ? text.substr(before) : std::wstring();
        segments.resize(i + 1);
        return true;
    }
    return true;
}

void AbbreviateDescriptionLinks(std::vector<TDescriptionSegment>& segments, std::wstring& text)
{
    text.clear();
    for (TDescriptionSegment& segment : segments) {
        // The address is kept, so the short link still leads to its page; a link emptied by
        // FitSegmentsToText gets no dots.
        if (!segment.Url.empty() && !segment.Text.empty()) segment.Text = segment.Text.substr(0, 1) + L"...";
        text += segment.Text;
    }
}
