/*
 * Turns HTTP calls into ResultEntity values. A public call first builds the whole request, as JSON
 * or as a form, then hands it to Run or RunAsync, which send it through Exchange. Exchange reports
 * failure only by throwing, and ParseException makes the failed result, so blocking, asynchronous
 * and download calls share one error path. No request leaves state behind for the next; the one
 * lasting object is the client that Install registers for callers of IHttpHelper.
 */
#include "online/http/HttpHelper.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "platform/base/Format.h"
#include "platform/device/AtomicFile.h"
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Pelkan::Tools {

// A final status of 400 or more, carrying the error reply.
class HttpStatusError : public std::runtime_error {
public:
	// The base text is built from the status alone. The body is kept apart so that ParseException
	// can hand it on as ErrorMsg in place of what().
	HttpStatusError(int status, std::string body)
	    : std::runtime_error("The remote server returned an error: (" + std::to_string(status) + ")"),
	      body(std::move(body)) {}
	std::string body;
};

class HttpTransportError : public std::runtime_error {
public:
	using std::runtime_error::runtime_error;
};

namespace {

// Ignores case, so "get" matches "GET". The lengths are compared first because this form of
// std::equal reads as many characters from w as name has. The casts keep tolower defined for bytes
// above 127.
bool Named(const std::string& name, const char* wanted) {
	std::string_view w(wanted);
	return name.size() == w.size() && std::equal(name.begin(), name.end(), w.begin(), [](char a, char b) {
		       return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
	       });
}

// Text of a body: a UTF-8 byte-order mark is dropped; everything else is taken as UTF-8.
std::string DecodeBody(std::string body) {
	// Left in place, the mark would become the first character of Data or ErrorMsg, since good
	// replies and error bodies both pass through here.
	if (body.size() >= 3 && body.compare(0, 3, "\xEF\xBB\xBF") == 0)
		body.erase(0, 3);
	return body;
}

Engine::HttpRequest JsonRequest(const std::string& url, const std::optional<std::string>& json, RequestMethod method,
                                const HttpHeaders& headers, int timeOut) {
	Engine::HttpRequest request;
	request.Url = url;
	request.Method = RequestMethodName(method);
	// Seconds become milliseconds, and a negative time-out counts as 0: 60 gives 60000, -5 gives
	// 0. A 32-bit int holds the product up to 2,147,483 seconds.
	request.TimeoutMilliseconds = std::max(timeOut, 0) * 1000;
	std::string contentType = "application/json";
	Engine::HttpHeaderList special;
	Engine::HttpHeaderList rest;
	// The caller's list is copied, never changed: the six named headers are taken out of the copy.
	for (const auto& [name, value] : headers) {
		// The names are matched exactly, case included. If "ContentType" occurs twice, the last
		// value wins.
		if (name == "ContentType")
			contentType = value;
		else if (name == "Host" || name == "Connection" || name == "Authorization" || name == "User-Agent" ||
		         name == "Referer")
			special.emplace_back(name, value);
		else
			rest.emplace_back(name, value);
	}
	// The caller's order survives only within each group: X-A, Host, X-B is listed as
	// Content-Type, Host, X-A, X-B.
	request.Headers.emplace_back("Content-Type", contentType);
	request.Headers.insert(request.Headers.end(), special.begin(), special.end());
	request.Headers.insert(request.Headers.end(), rest.begin(), rest.end());
	if (json && !json->empty())
		request.Body = *json;
	return request;
}

Engine::HttpRequest FormRequest(const std::string& url, const FormParameters& parameters, const HttpHeaders& headers,
                                int timeOut) {
	Engine::HttpRequest request;
	request.Url = url;
	request.Method = "POST";
	request.TimeoutMilliseconds = std::max(timeOut, 0) * 1000;
	request.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
	request.Headers.emplace_back("Accept", "application/json");
	// Appended as given, after the two fixed headers; the "ContentType" key has no special meaning
	// for a form.
	request.Headers.insert(request.Headers.end(), headers.begin(), headers.end());
	if (!parameters.empty())
		request.Body = HttpHelper::FormBody(parameters);
	return request;
}

// Throws for every failure, so that all of them take the one conversion path.
std::string Exchange(const Engine::HttpRequest& request) {
	Engine::HttpResponse response = Engine::HttpClient::Send(request);
	if (!response.Completed)
		throw HttpTransportError(response.Error);
	// Status 399 still returns its body as a success, while 400 throws with it.
	if (response.Status >= 400)
		throw HttpStatusError(response.Status, DecodeBody(std::move(response.Body)));
	return DecodeBody(std::move(response.Body));
}

ResultEntity Run(const Engine::HttpRequest& request) {
	try {
		ResultEntity result;
		result.Data = Exchange(request);
		return result;
	} catch (...) {
		// Must be called inside the handler, because std::current_exception is null once it has
		// ended.
		return HttpHelper::ParseException(std::current_exception());
	}
}

std::future<ResultEntity> RunAsync(Engine::HttpRequest request) {
	// The task owns its request, so nothing of the caller's has to outlive the call. The future of
	// std::async waits in its destructor, so a caller that drops the result blocks until the
	// exchange ends.
	return std::async(std::launch::async, [request = std::move(request)] { return Run(request); });
}

} // namespace

std::string HttpHelper::FormBody(const FormParameters& parameters) {
	std::string body;
	for (const auto& [name, value] : parameters) {
		// Each pair adds at least "=", so the body is empty only before the first one. The pairs
		// (a, 1) and (b, x&y) give "a=1&b=x%26y"; encoding before joining keeps the inner "&" from
		// reading as a separator.
		if (!body.empty())
			body += '&';
		body += Engine::Format::PercentEncode(name) + "=" + Engine::Format::PercentEncode(value);
	}
	return body;
}

ResultEntity HttpHelper::Request(const std::string& url, const std::optional<std::string>& json, RequestMethod method,
                                 const HttpHeaders& headers, int timeOut) {
	return Run(JsonRequest(url, json, method, headers, timeOut));
}

std::future<ResultEntity> HttpHelper::RequestAsync(const std::string& url, const std::optional<std::string>& json,
                                                   RequestMethod method, const HttpHeaders& headers, int timeOut) {
	return RunAsync(JsonRequest(url, json, method, headers, timeOut));
}

ResultEntity HttpHelper::Post(const std::string& url, const FormParameters& parameters, const HttpHeaders& headers,
                              int timeOut) {
	return Run(FormRequest(url, parameters, headers, timeOut));
}

std::future<ResultEntity> HttpHelper::PostAsync(const std::string& url, const FormParameters& parameters,
                                                const HttpHeaders& headers, int timeOut) {
	return RunAsync(FormRequest(url, parameters, headers, timeOut));
}

ResultEntity HttpHelper::DownLoadFile(const std::string& url, const std::optional<std::string>& json,
                                      RequestMethod method, const std::string& fname) {
	try {
		// Exchange throws on an error status before the write is reached, so an error page never
		// replaces the file. The whole body is held in memory until then.
		std::string body = Exchange(JsonRequest(url, json, method, {}, 60));
		// A body cut short never arrives here, so the old file stays until a whole one replaces it.
		if (!Engine::WriteFileAtomic(fname, body))
			throw std::runtime_error("the file " + fname + " could not be written");
		return ResultEntity{};
	} catch (...) {
		return ParseException(std::current_exception());
	}
}

ResultEntity HttpHelper::ParseException(std::exception_ptr exception) {
	ResultEntity result;
	result.Success = false;
	// Rethrowing lets the catch clauses sort the exception by type. The status error needs its own
	// clause ahead of the general one, which would report the exception text and lose the reply's
	// body. A null pointer gives "unknown failure".
	try {
		if (exception)
			std::rethrow_exception(exception);
		result.ErrorMsg = "unknown failure";
	} catch (const HttpStatusError& error) {
		result.ErrorMsg = error.body;
	} catch (...) {
		result.ErrorMsg = EventLog::ExceptionText(std::current_exception());
	}
	result.ErrorCode.reset();
	Log::Error(_LogTag, result.ErrorMsg);
	return result;
}

std::future<ResultEntity> HttpHelperClient::RequestAsync(const std::string& address,
                                                         const std::optional<std::string>& body,
                                                         const std::string& method,
                                                         const std::map<std::string, std::string>& headers,
                                                         int timeoutSeconds) {
	// The fallback for a name that matches none of the five: "post" becomes Post, "HEAD" becomes
	// Get.
	RequestMethod kind = RequestMethod::Get;
	for (RequestMethod candidate :
	     {RequestMethod::Get, RequestMethod::Put, RequestMethod::Patch, RequestMethod::Post, RequestMethod::Delete}) {
		if (Named(RequestMethodName(candidate), method.c_str()))
			kind = candidate;
	}
	return HttpHelper::RequestAsync(address, body, kind, HttpHeaders(headers.begin(), headers.end()), timeoutSeconds);
}

void HttpHelperClient::Install() {
	// SetCurrent keeps a bare pointer, so the client has to be static. A second Install stores the
	// same address again.
	static HttpHelperClient client;
	IHttpHelper::SetCurrent(&client);
}

} // namespace Pelkan::Tools
