// Links from a problem's description to its entry in an outside problem database: a key letter and a
// number ("Y123" for Yacpdb), "YACPDB=" and a number, or a whole web address. The description line draws
// them as links; a click opens the page in the browser and the link's menu copies the address.
#pragma once
#include <cstddef>
#include <filesystem>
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

// The host of each database ("host" or "host:port"); settings of the options file, with these defaults.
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
// digits), the only kind of address the program hands to the browser. Web addresses written into a
// description are shown and can be copied, but they are free text of a problem file and are not opened.
bool IsDatabasePatternUrl(const std::string& url);

// Makes the segments spell `text` (the line as drawn, shortened with "..."): the segment where they part
// takes the rest of the text and the ones after it go. Without `force` a cut that would drop a later link
// is refused (false, nothing changed).
bool FitSegmentsToText(std::vector<TDescriptionSegment>& segments, const std::wstring& text, bool force);
// Every link's text becomes its first character and "..."; `text` gets the segments' texts joined.
void AbbreviateDescriptionLinks(std::vector<TDescriptionSegment>& segments, std::wstring& text);

// Reads the database hosts from the options file (keys "AlbrechtHost", "GameknotHost", "MesonHost", "PdbHost",
// "ChessStarHost", "YacpdbHost"); a missing key, or a value that is no plain host name with an optional port and
// path, keeps the default.
void ApplyDatabaseHostOptions(const std::filesystem::path& optionsFile);
// A host value the addresses may be built from: letters, digits, '.', '-', ':' and '/' only, not empty.
bool IsPlainHostText(const std::string& host);
