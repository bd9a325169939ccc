/*
 * Performs a blocking HTTP exchange through libcurl and gathers the answer into an HttpResponse.
 * Send shows the request to the test observer, makes a fresh handle, sets its options and runs it;
 * during the run libcurl calls WriteBody and WriteHeader, which fill the response directly.
 * Failures come back in the response's Error text, with the address passed through RedactUrl. The
 * state shared between calls is the observer, behind its own lock, and libcurl's one-time
 * initialisation.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace Engine {

namespace {

// Must run before the first handle is made. call_once makes other threads wait until the
// initialisation has finished.
void EnsureGlobalInit() {
	static std::once_flag once;
	std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool SameName(std::string_view a, std::string_view b) {
	return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
		       return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
	       });
}

// libcurl may deliver a body in many pieces, so each is appended. Returning anything but the full
// byte count would make it abort the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
	static_cast<std::string*>(user)->append(data, size * count);
	return size * count;
}

// Called once per header line. The blank line that ends a block has no colon and is passed over,
// but its size must still be returned or the transfer fails.
size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
	auto* headers = static_cast<HttpHeaderList*>(user);
	std::string_view line(data, size * count);
	// A new status line (after a redirect or a 100 answer) starts a new header block.
	if (line.rfind("HTTP/", 0) == 0) {
		headers->clear();
		return size * count;
	}
	// Splits at the first colon, so a value may hold more of them: "Host: a:80" gives "Host" and
	// "a:80".
	size_t colon = line.find(':');
	if (colon != std::string_view::npos) {
		auto trim = [](std::string_view text) {
			while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
				text.remove_prefix(1);
			while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
				text.remove_suffix(1);
			return std::string(text);
		};
		headers->emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
	}
	return size * count;
}

// Held while the observer runs, so an observer must not call Send or SetObserverForTests.
std::mutex observerLock;
std::function<void(const HttpRequest&)> observer;

struct CurlDeleter {
	void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
	void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
	for (const auto& [key, value] : Headers) {
		if (SameName(key, name))
			return value;
	}
	return std::nullopt;
}

void HttpClient::SetObserverForTests(std::function<void(const HttpRequest&)> value) {
	std::lock_guard guard(observerLock);
	observer = std::move(value);
}

HttpResponse HttpClient::Send(const HttpRequest& request) {
	{
		std::lock_guard guard(observerLock);
		if (observer)
			observer(request);
	}
	EnsureGlobalInit();
	HttpResponse response;
	std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
	if (!handle) {
		response.Error = "the HTTP transport could not be started";
		return response;
	}
	CURL* curl = handle.get();
	// Zeroed so that an empty buffer after a failure shows libcurl wrote no details, and the
	// general text for the code is used.
	char errorText[CURL_ERROR_SIZE] = {};
	curl_easy_setopt(curl, CURLOPT_URL, request.Url.c_str());
	curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
	curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
	curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
	curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 8L);
	// Keeps libcurl from using signals for time-outs, which is unsuitable when several threads
	// send at once.
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	// At least 1, because libcurl takes 0 as no time limit.
	curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(request.TimeoutMilliseconds, 1)));
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
	// Changes only the method word that is sent. Setting POSTFIELDS below switches libcurl to a
	// POST-style request, and this keeps words such as PUT or DELETE in place.
	curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
	if (request.Method == "GET") {
		curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
	}
	bool hasBody = request.Body && !request.Body->empty();
	if (hasBody) {
		// libcurl keeps the pointer without copying, so the request must stay unchanged until the
		// transfer ends. The explicit size lets a body contain zero bytes.
		curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body->data());
		curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body->size()));
	} else if (request.Method != "GET" && request.Method != "DELETE") {
		// A write without a body still says so, as the servers expect a length.
		curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
		curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
	}
	std::unique_ptr<curl_slist, ListDeleter> headerList;
	curl_slist* list = nullptr;
	// libcurl adds these by itself; an empty value suppresses its own.
	list = curl_slist_append(list, "Expect:");
	bool hasContentType = false;
	for (const auto& [name, value] : request.Headers) {
		hasContentType = hasContentType || SameName(name, "Content-Type");
		std::string line = name + ": " + value;
		list = curl_slist_append(list, line.c_str());
	}
	// Stops libcurl from labelling an empty POST as form data; a Content-Type given by the caller
	// is kept.
	if (!hasBody && !hasContentType && request.Method == "POST")
		list = curl_slist_append(list, "Content-Type:");
	// libcurl does not copy the list, so its owner must live past curl_easy_perform.
	headerList.reset(list);
	curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
	curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.Body);
	curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
	curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.Headers);

	CURLcode code = curl_easy_perform(curl);
	long status = 0;
	// Read on failure as well: a body cut short after a 200 answer leaves Status at 200 with
	// Completed false, so callers must check Completed first.
	curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
	response.Status = static_cast<int>(status);
	if (code != CURLE_OK) {
		response.Completed = false;
		std::string detail = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
		while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r'))
			detail.pop_back();
		response.Error = detail + " (" + RedactUrl(request.Url) + ")";
		return response;
	}
	response.Completed = true;
	return response;
}

// Keeps parameter names, and parts without "=", but drops a fragment after the query:
// "/p?key=abc&flag#top" becomes "/p?key=***&flag". An address without "?" is returned unchanged.
std::string HttpClient::RedactUrl(std::string_view url) {
	size_t query = url.find('?');
	if (query == std::string_view::npos)
		return std::string(url);
	size_t fragment = url.find('#', query);
	std::string_view params =
	    url.substr(query + 1, fragment == std::string_view::npos ? url.npos : fragment - query - 1);
	std::string out(url.substr(0, query + 1));
	size_t start = 0;
	while (start <= params.size()) {
		size_t end = params.find('&', start);
		std::string_view part = params.substr(start, end == std::string_view::npos ? params.npos : end - start);
		size_t eq = part.find('=');
		out += eq == std::string_view::npos ? std::string(part) : std::string(part.substr(0, eq)) + "=***";
		if (end == std::string_view::npos)
			break;
		out += '&';
		start = end + 1;
	}
	return out;
}

} // namespace Engine
