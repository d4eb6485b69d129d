// The host of the online tablebase service as the options file gives it. The client's settings are part of the
// settings record (EngineSettings.Tablebase, EngineSettings.LichessLevels).
#pragma once
#include <string>

#include "platform/EngineSettings.h"
#include "platform/HttpClient.h"

// The service of a host name: asked in plain HTTP on port 80. The text is taken as it is; a text that is no
// host name gives a target the connection refuses, so that every request fails without being sent.
THttpTarget TablebaseServiceOfHost(const std::string& host);
