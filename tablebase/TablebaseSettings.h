// Settings of the online tablebase client, with their defaults. The program copies the options file's values
// in after reading it; tests set them directly.
#pragma once
#include <cstdint>
#include <string>

#include "platform/HttpClient.h"

struct TTablebaseSettings {
    // The service: scheme, host and port (the options file's "TablebaseService", "http://host:port").
    THttpTarget Service{"http", "tablebase.lichess.ovh", 80};
    // "LichessLevels": negative switches the look-ups off (unless a problem asks for its own levels).
    int16_t LichessLevels = 1;
    // "WarningOnLichessDataRepetition": warn about a key found twice while a cache file is read.
    bool WarningOnLichessDataRepetition = false;
    // Another instance of the program runs: the cache files are read but never written.
    bool IsSecondInstance = false;
    // Bounds of one request; the engine waits for the request slot far shorter than this (about 1.5 s).
    THttpLimits Limits{4000, 8000, 256 * 1024};
    // A position whose request failed may be asked again after this long (0: at once on the next look-up).
    uint32_t RetryFailedAfterMs = 60000;
};

extern TTablebaseSettings TablebaseSettings;

// Reads "scheme://host[:port]" (scheme http or https; the port defaults to 80 or 443); false, and the target
// untouched, for any other text.
bool ParseTablebaseServiceAddress(const std::string& text, THttpTarget& target);
std::string FormatTablebaseServiceAddress(const THttpTarget& target);
