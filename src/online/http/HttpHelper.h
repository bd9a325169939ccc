#pragma once

#include "core/framework/ResultEntity.h"
#include "online/http/IHttpHelper.h"
#include "online/http/RequestMethod.h"

#include <exception>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Pelkan::Tools {

// Header and form entries in the caller's order.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
using FormParameters = std::vector<std::pair<std::string, std::string>>;

// The one HTTP client of the game: every operation turns whatever happens into a ResultEntity and
// never throws. A reply with a final status of 400 or more is a failure whose ErrorMsg is the
// reply's body; a transport failure's ErrorMsg is the exception text, which never shows the query
// of the address. The caller's headers are only read. Any thread; the blocking forms are for
// workers, and the asynchronous ones complete on a thread of their own.
class HttpHelper {
public:
	// JSON requests: content type "application/json" unless the header "ContentType" says
	// otherwise; an empty body sends nothing. timeOut is whole seconds.
	static ResultEntity Request(const std::string& url, const std::optional<std::string>& json, RequestMethod method,
	                            const HttpHeaders& headers, int timeOut);
	static std::future<ResultEntity> RequestAsync(const std::string& url, const std::optional<std::string>& json,
	                                              RequestMethod method, const HttpHeaders& headers, int timeOut);

	// Form posts: names and values percent-encoded, joined by "&" in the given order.
	static ResultEntity Post(const std::string& url, const FormParameters& parameters, const HttpHeaders& headers,
	                         int timeOut);
	static std::future<ResultEntity> PostAsync(const std::string& url, const FormParameters& parameters,
	                                           const HttpHeaders& headers, int timeOut);

	// Fetches into fname (60 s); the file is replaced only by a complete body.
	static ResultEntity DownLoadFile(const std::string& url, const std::optional<std::string>& json,
	                                 RequestMethod method, const std::string& fname);

	// A failed result for a caught exception, logged once under "HttpHelper".
	static ResultEntity ParseException(std::exception_ptr exception);

	// The form body as it goes on the wire.
	static std::string FormBody(const FormParameters& parameters);

	static constexpr const char* _LogTag = "HttpHelper";
};

// Hands the HTTP client to the lower layers that reach it through IHttpHelper.
class HttpHelperClient : public IHttpHelper {
public:
	std::future<ResultEntity> RequestAsync(const std::string& address, const std::optional<std::string>& body,
	                                       const std::string& method, const std::map<std::string, std::string>& headers,
	                                       int timeoutSeconds) override;
	// Registers one process-wide client.
	static void Install();
};

} // namespace Pelkan::Tools
