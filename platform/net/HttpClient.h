#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

// Header lines in the order they are sent or were received; names compare without case.
using HttpHeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
	std::string Method = "GET";
	std::string Url;
	HttpHeaderList Headers;
	// None or empty: no body and no content length.
	std::optional<std::string> Body;
	// The whole exchange, connection to last byte.
	int TimeoutMilliseconds = 10000;
};

struct HttpResponse {
	// False when no complete answer arrived (resolve, connect, TLS, time-out, a body cut short).
	bool Completed = false;
	// The final status after redirects; 0 without an answer.
	int Status = 0;
	std::string Body;
	HttpHeaderList Headers;
	// The transport's own text when Completed is false; it never carries the query of the address.
	std::string Error;

	// The first header of that name, ignoring case.
	std::optional<std::string> Header(std::string_view name) const;
};

// One blocking HTTP/1.1 exchange over libcurl that follows redirects (at most 8). Keeps no state
// between calls, so any thread may use it; callers run it on worker threads.
class HttpClient {
public:
	static HttpResponse Send(const HttpRequest& request);

	// The address with the value of every query parameter replaced by "***", so a key or a token
	// in a query never reaches a log line.
	static std::string RedactUrl(std::string_view url);

	// Sees every request before it is sent (tests that prove the game stays offline).
	static void SetObserverForTests(std::function<void(const HttpRequest&)> observer);
};

} // namespace Engine
