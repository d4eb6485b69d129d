// The HTTP client of the Windows build over WinINet: one internet handle and one connection handle per
// connection object, one request handle per GET.
#include <windows.h>

#include <wininet.h>

#include "platform/HttpClient.h"

struct THttpConnection::TImpl {
    HINTERNET Internet = nullptr;
    HINTERNET Connection = nullptr;
    bool bSecure = false;
};

namespace {

// WinINet reports a failed open with a null handle; an all-ones handle is no handle either.
bool IsValidInternetHandle(HINTERNET handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

class TInternetHandle {
public:
    explicit TInternetHandle(HINTERNET handle) : m_Handle(handle) {}
    ~TInternetHandle()
    {
        if (IsValidInternetHandle(m_Handle)) InternetCloseHandle(m_Handle);
    }
    TInternetHandle(const TInternetHandle&) = delete;
    TInternetHandle& operator=(const TInternetHandle&) = delete;
    HINTERNET Get() const { return m_Handle; }

private:
    HINTERNET m_Handle;
};

void SetTimeouts(HINTERNET handle, const THttpLimits& limits)
{
    DWORD connect = limits.ConnectTimeoutMs;
    DWORD transfer = limits.TotalTimeoutMs;
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    InternetSetOptionA(handle, INTERNET_OPTION_SEND_TIMEOUT, &transfer, sizeof transfer);
    InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &transfer, sizeof transfer);
    DWORD retries = 1;
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof retries);
}

THttpOutcome FailureOf(DWORD error)
{
    return error == ERROR_INTERNET_TIMEOUT ? THttpOutcome::TimedOut : THttpOutcome::Failed;
}

int QueryStatus(HINTERNET request)
{
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) return 0;
    return (int)status;
}

// Reads the body in chunks until its end, the size limit or the overall deadline; the limit keeps a peer that
// sends without end from exhausting memory.
THttpOutcome ReadBody(HINTERNET request, const THttpLimits& limits, ULONGLONG deadline, std::string& body)
{
    char buffer[4096];
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(request, buffer, sizeof buffer, &read)) return FailureOf(GetLastError());
        if (read == 0) return THttpOutcome::Ok;
        if (body.size() + read > limits.MaxBodyBytes) return THttpOutcome::TooLarge;
        // Every byte is kept, a NUL too: cutting a chunk at its first NUL and appending the next chunk behind it
        // would splice two pieces of the body into one text, which the reader could then take for an answer
        // (values nobody computed); kept whole, a body with a NUL is no JSON and the answer fails.
        body.append(buffer, read);
        if (GetTickCount64() > deadline) return THttpOutcome::TimedOut;
    }
}

// A body shorter than its announced length means the peer closed the connection early: the part that came
// holds only the first of the answer's moves, and read as the whole answer it would give the position fewer
// moves than the service listed.
bool IsShorterThanAnnounced(HINTERNET request, size_t received)
{
    DWORD length = 0;
    DWORD size = sizeof length;
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr))
        return false;
    return received < length;
}

}  // namespace

THttpConnection::THttpConnection(const THttpTarget& target, const char* userAgent)
    : m_Target(target), m_Impl(std::make_unique<TImpl>())
{
    if (!IsValidHttpTarget(target)) return;
    m_Impl->bSecure = target.Scheme == "https";
    m_Impl->Internet = InternetOpenA(userAgent ? userAgent : "", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!IsValidInternetHandle(m_Impl->Internet)) {
        m_Impl->Internet = nullptr;
        return;
    }
    // A single blank as user name and as password: a placeholder, no account is used.
    m_Impl->Connection = InternetConnectA(m_Impl->Internet, target.Host.c_str(), target.Port, " ", " ",
                                          INTERNET_SERVICE_HTTP, 0, 0);
    if (!IsValidInternetHandle(m_Impl->Connection)) m_Impl->Connection = nullptr;
}

THttpConnection::~THttpConnection()
{
    if (m_Impl->Connection) InternetCloseHandle(m_Impl->Connection);
    if (m_Impl->Internet) InternetCloseHandle(m_Impl->Internet);
}

bool THttpConnection::IsOpen() const { return m_Impl->Connection != nullptr; }

THttpResponse THttpConnection::Get(const std::string& path, const THttpLimits& limits)
{
    THttpResponse response;
    if (!IsOpen()) {
        response.Outcome = THttpOutcome::NotOpen;
        return response;
    }
    if (!IsValidHttpPath(path)) return response;
    const ULONGLONG deadline = GetTickCount64() + limits.TotalTimeoutMs;
    // No redirect is followed: it would let the peer (over plain HTTP, anyone on the way) send the request to any
    // host and port. The answer is always fetched
    // from the peer (RELOAD): served from the system's internet cache, a position asked again after the answer
    // cache was emptied would get the stored body of an earlier request (a failed or outdated answer) instead of
    // the service's. No dialog is raised (NO_UI): the requests run on search and look-up threads with no window,
    // and a box waiting there for the user (a proxy's log-on, a certificate question) that nobody sees would hang
    // the search thread, stopped or not.
    DWORD flags = INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT |
                  INTERNET_FLAG_NO_UI;
    if (m_Impl->bSecure) flags |= INTERNET_FLAG_SECURE;
    TInternetHandle request(
        HttpOpenRequestA(m_Impl->Connection, "GET", path.c_str(), nullptr, nullptr, nullptr, flags, 0));
    if (!IsValidInternetHandle(request.Get())) return response;
    SetTimeouts(request.Get(), limits);
    if (!HttpSendRequestA(request.Get(), nullptr, 0, nullptr, 0)) {
        response.Outcome = FailureOf(GetLastError());
        return response;
    }
    response.Status = QueryStatus(request.Get());
    response.Outcome = ReadBody(request.Get(), limits, deadline, response.Body);
    if (response.Outcome == THttpOutcome::Ok && IsShorterThanAnnounced(request.Get(), response.Body.size()))
        response.Outcome = THttpOutcome::Failed;
    if (response.Outcome != THttpOutcome::Ok) response.Body.clear();
    return response;
}
