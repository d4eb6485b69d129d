// One small HTTP client for the few requests the program sends (the online tablebase service): a GET of one
// path on one host, bounded in time and size, answering with the status and the body.
//
// WinINet on Windows (HTTPS included), libcurl elsewhere. The caller builds the path; the host, scheme and port
// are checked here once, so that nothing read from outside can turn a request into another one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct THttpTarget {
    std::string Scheme = "http";  // "http" or "https"
    std::string Host;             // a host name or an IPv4 address: letters, digits, '.', '-'
    uint16_t Port = 80;
};

struct THttpLimits {
    uint32_t ConnectTimeoutMs = 5000;
    uint32_t TotalTimeoutMs = 10000;  // the whole request, connect and every read included
    size_t MaxBodyBytes = 256 * 1024;
};

enum class THttpOutcome : uint8_t {
    Ok,           // a complete answer arrived (any status)
    NotOpen,      // the connection could not be set up: nothing was sent
    Failed,       // connect or transfer failed, or the body ended early
    TimedOut,
    TooLarge,     // the body passed MaxBodyBytes; what arrived is dropped
};

struct THttpResponse {
    THttpOutcome Outcome = THttpOutcome::Failed;
    int Status = 0;  // the HTTP status code, 0 when none arrived
    std::string Body;

    bool IsOkWithStatus200() const { return Outcome == THttpOutcome::Ok && Status == 200; }
};

// True for a target that HttpConnection accepts (known scheme, plain host text, port above 0).
bool IsValidHttpTarget(const THttpTarget& target);
// True for a path that may be sent as it is: starts with '/', printable ASCII without blanks, quotes or '#'.
bool IsValidHttpPath(const std::string& path);

// One connection to one host. Requests are serialised inside; Get may be called from any thread.
class THttpConnection {
public:
    THttpConnection(const THttpTarget& target, const char* userAgent);
    ~THttpConnection();
    THttpConnection(const THttpConnection&) = delete;
    THttpConnection& operator=(const THttpConnection&) = delete;

    // False when the target was refused or the platform's client could not be opened.
    bool IsOpen() const;
    const THttpTarget& GetTarget() const { return m_Target; }

    // GET of the path (see IsValidHttpPath); a refused path gives Failed without sending anything.
    THttpResponse Get(const std::string& path, const THttpLimits& limits);

    struct TImpl;

private:
    THttpTarget m_Target;
    std::unique_ptr<TImpl> m_Impl;
};
