// Links from a problem's description to its entry in an outside problem database: a key letter and a
// number ("Y123" for Yacpdb), "YACPDB=" and a number, or a whole web address. The description line draws
// them as links; a click opens the page in the browser and the link's menu copies the address.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One piece of a description: the text as written and, for a link, its address (empty for plain text).
struct TDescriptionSegment {
    std::wstring Text;
    std::string Url;
};

// A reference found in a description: its digits (empty for a web address) and where it ends.
struct TDatabaseReference {
    std::string Digits;
    size_t End = 0;
};

// The host of each database ("host" or "host:port").
struct TDatabaseHosts {
    std::string Albrecht = "www.dieschwalbe.de";
    std::string Gameknot = "gameknot.com";
    std::string Meson = "www.bstephen.me.uk";
    std::string Pdb = "www.softdecc.com/pdb";
    std::string ChessStar = "www.chessstar.com";
    std::string Yacpdb = "www.yacpdb.org";
};
extern TDatabaseHosts DatabaseHosts;

// Cuts the description into plain and link segments (appended). True when a reference was found.
bool BuildDatabaseLink(const std::wstring& description, std::vector<TDescriptionSegment>& segments);
// The fallback of the description line: the first "http://" (else "https://") address, up to the next
// blank, as a link. True when one was found.
bool SplitFirstUrl(const std::wstring& description, std::vector<TDescriptionSegment>& segments);
// Position of the earliest valid reference in `upper` (the upper-cased description) at or after `from`;
// npos when there is none. `description` is the text as written (for the letter-case test).
size_t FindNextDatabaseReference(size_t from, const std::wstring& upper, const std::wstring& description);
// Reads the reference that starts at `position` of the description.
TDatabaseReference ParseDatabaseReference(const std::wstring& description, size_t position);

// True when the address was built from a database's pattern (a known scheme, host and path followed by
// digits): it is handed to the browser as it stands. A web address written into a description is free
// text of a problem file: it is opened only in the form MakeSafeWebAddress builds.
bool IsDatabasePatternUrl(const std::string& url);
// The form in which a web address written into a description is handed to the browser: "http://" or
// "https://" (any letter case) and a plain host (letters, digits, '.', '-', an optional ":port"; no user
// part before an '@'), the rest percent-encoded as UTF-8 wherever a character is not one of the address
// signs (blanks, quotes, '<', '>', '\', '^', '`', '{', '|', '}', control and non-ASCII characters), a '%'
// not followed by two hex digits encoded too. Empty when the text is no such address (another scheme, no
// host, or longer than 2048 characters): the program does not open it.
std::string MakeSafeWebAddress(const std::wstring& address);

// Makes the segments spell `text` (the line as drawn, shortened with "..."): the segment where they part
// takes the rest of the text and the ones after it go. Without `force` a cut that would drop a later link
// is refused (false, nothing changed).
bool FitSegmentsToText(std::vector<TDescriptionSegment>& segments, const std::wstring& text, bool force);
// Every link's text becomes its first character and "..."; `text` gets the segments' texts joined.
void AbbreviateDescriptionLinks(std::vector<TDescriptionSegment>& segments, std::wstring& text);

