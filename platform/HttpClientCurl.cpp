// The HTTP client of the POSIX build over libcurl: one easy handle per request, so that nothing of a failed
// request is carried into the next one.
#include <curl/curl.h>

#include <mutex>

#include "platform/HttpClient.h"

struct THttpConnection::TImpl {
    std::mutex RequestLock;
    std::string UserAgent;
    std::string BaseUrl;
    bool bOpen = false;
};

namespace {

bool InitCurlOnce()
{
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

struct TBodySink {
    std::string* Body;
    size_t Limit;
    bool bTooLarge = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<TBodySink*>(user);
    const size_t bytes = size * count;
    // The body is bounded: a peer that sends without end would otherwise exhaust memory.
    if (sink->Body->size() + bytes > sink->Limit) {
        sink->bTooLarge = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    sink->Body->append(data, bytes);
    return bytes;
}

THttpOutcome OutcomeOf(CURLcode code, const TBodySink& sink)
{
    if (code == CURLE_OK) return THttpOutcome::Ok;
    if (sink.bTooLarge) return THttpOutcome::TooLarge;
    if (code == CURLE_OPERATION_TIMEDOUT) return THttpOutcome::TimedOut;
    return THttpOutcome::Failed;
}

}  // namespace

THttpConnection::THttpConnection(const THttpTarget& target, const char* userAgent)
    : m_Target(target), m_Impl(std::make_unique<TImpl>())
{
    m_Impl->UserAgent = userAgent ? userAgent : "";
    if (!IsValidHttpTarget(target) || !InitCurlOnce()) return;
    m_Impl->BaseUrl = target.Scheme + "://" + target.Host + ":" + std::to_string(target.Port);
    m_Impl->bOpen = true;
}

THttpConnection::~THttpConnection() = default;

bool THttpConnection::IsOpen() const { return m_Impl->bOpen; }

THttpResponse THttpConnection::Get(const std::string& path, const THttpLimits& limits)
{
    THttpResponse response;
    if (!m_Impl->bOpen) {
        response.Outcome = THttpOutcome::NotOpen;
        return response;
    }
    if (!IsValidHttpPath(path)) return response;
    std::lock_guard guard(m_Impl->RequestLock);
    CURL* curl = curl_easy_init();
    if (!curl) return response;
    const std::string url = m_Impl->BaseUrl + path;
    TBodySink sink{&response.Body, limits.MaxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // No redirect is followed: it would let the peer steer where the request goes.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, (long)limits.ConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, (long)limits.TotalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, m_Impl->UserAgent.c_str());
    // The loopback address never goes through a proxy named in the environment.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    response.Outcome = OutcomeOf(code, sink);
    response.Status = (int)status;
    if (response.Outcome != THttpOutcome::Ok) response.Body.clear();
    return response;
}
