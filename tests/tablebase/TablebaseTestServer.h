// The tests' tablebase service: the server that the CTest fixture starts on 127.0.0.1 (tablebase_test_server.py),
// found through the port file in the test's working directory, and the requests that steer it.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/HttpClient.h"
#include "tablebase/TablebaseSettings.h"

class TTablebaseTestServer {
public:
    // Reads the port once; later calls give the same answer.
    static uint16_t GetPort()
    {
        static const uint16_t port = ReadPort();
        return port;
    }
    static THttpTarget GetTarget() { return THttpTarget{"http", "127.0.0.1", GetPort()}; }

    // "normal", "slow", "hold" (until Release), "stall", "truncated", "huge", "status500", "garbage", "badnumber", "manymoves", "deep".
    static void SetMode(const std::string& mode) { Control("/control?mode=" + mode + "&reset=1"); }
    // Lets the answers held back in mode "hold" go (they fail with status 500).
    static void Release() { Control("/control?release=1"); }
    static int GetRequestCount() { return std::stoi(Control("/count")); }
    static std::string GetLastFen() { return Control("/last"); }

    // Points the tablebase client's settings at the server, with short bounds, and switches the look-ups
    // on (the test programs start offline).
    static void UseForTablebase()
    {
        EngineSettings.LichessLevels = 1;
        EngineSettings.Tablebase.Service = GetTarget();
        EngineSettings.Tablebase.Limits = THttpLimits{2000, 2000, 256 * 1024};
    }

private:
    static uint16_t ReadPort()
    {
        std::ifstream in(std::filesystem::current_path() / "tablebase_server.port");
        unsigned port = 0;
        in >> port;
        if (port == 0 || port > 65535) {
            ADD_FAILURE() << "no tablebase test server: tablebase_server.port is missing in "
                          << std::filesystem::current_path().string() << " (ctest starts the server)";
            return 1;
        }
        return (uint16_t)port;
    }

    static std::string Control(const std::string& path)
    {
        THttpConnection connection(GetTarget(), "KvTests");
        const THttpResponse response = connection.Get(path, THttpLimits{3000, 5000, 4096});
        EXPECT_TRUE(response.IsOkWithStatus200()) << path;
        return response.Body.empty() ? std::string("0") : response.Body;
    }
};
