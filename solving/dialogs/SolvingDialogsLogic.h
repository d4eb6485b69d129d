// What the sort-indications and register-save dialogs do with their text, apart from the window.
#pragma once
#include <cstdint>
#include <string>

#include "problems/SortIndications.h"

// The register-save dialog's size field, read by its leading number (blanks, an optional sign, digits; 0
// without digits): false for a size below 1; else the size in MB, at most the largest int32_t.
bool ParseRegisterSaveSize(const std::string& text, uint32_t& sizeMB);

// Replaces the map by the hints of the text (trimmed of blanks). On a refused text the map keeps its hints
// and `error` receives the parser's message (narrow, in the ANSI code page); false then.
bool ApplySortIndicationsText(TSortIndicationMap& map, const std::string& text, std::string& error);
