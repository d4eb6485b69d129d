// The address of the online tablebase service as the options file writes it. The client's settings are
// part of the settings record (EngineSettings.Tablebase, EngineSettings.LichessLevels).
#pragma once
#include <cstdint>
#include <string>

#include "platform/EngineSettings.h"
#include "platform/HttpClient.h"


// Reads "scheme://host[:port]" (scheme http or https; the port defaults to 80 or 443); false, and the target
// untouched, for any other text.
bool ParseTablebaseServiceAddress(const std::string& text, THttpTarget& target);
std::string FormatTablebaseServiceAddress(const THttpTarget& target);
