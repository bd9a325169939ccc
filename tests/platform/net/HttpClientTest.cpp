/*
 * Checks an HTTP client against a local test server. An answer with any status, even 500, counts
 * as completed, while a timeout or a refused connection does not.
 */
#include "platform/net/HttpClient.h"

#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

using Engine::HttpClient;
using Engine::HttpRequest;
using QuillTest::TestCloudServer;

namespace {

TEST(HttpClient, RedactUrlHidesEveryQueryValue) {
	// A fragment is dropped, and a parameter without "=" has no value to hide, so ?flag stays as
	// it is.
	const std::pair<const char*, const char*> cases[] = {
	    {"https://h/p", "https://h/p"},
	    {"https://h/p?key=abc", "https://h/p?key=***"},
	    {"https://h/p?print=silent&auth=tok#frag", "https://h/p?print=***&auth=***"},
	    {"https://h/p?flag", "https://h/p?flag"},
	};
	for (const auto& [url, redacted] : cases)
		EXPECT_EQ(HttpClient::RedactUrl(url), redacted);
}

TEST(HttpClient, StatusHeadersAndFailures) {
	TestCloudServer server;
	server.SetDateHeader("Sun, 06 Nov 1994 08:49:37 GMT");
	auto time = HttpClient::Send({.Url = server.TimeUrl()});
	EXPECT_TRUE(time.Completed);
	EXPECT_EQ(time.Status, 200);
	// The server's header is found whatever the case of the name asked for.
	EXPECT_EQ(time.Header("DATE"), "Sun, 06 Nov 1994 08:49:37 GMT");

	server.SetBehaviour(TestCloudServer::Service::GeoIp, {.FailStatus = 500});
	auto failed = HttpClient::Send({.Url = server.GeoIpUrl()});
	EXPECT_TRUE(failed.Completed);
	EXPECT_EQ(failed.Status, 500);

	server.SetBehaviour(TestCloudServer::Service::GeoIp, {.DelayMilliseconds = 1500});
	// The server waits 1500 ms against a limit of 300 ms, so the client gives up first, and its
	// error text must not repeat the token.
	auto late = HttpClient::Send({.Url = server.GeoIpUrl() + "?token=abc", .TimeoutMilliseconds = 300});
	EXPECT_FALSE(late.Completed);
	EXPECT_EQ(late.Error.find("abc"), std::string::npos) << late.Error;

	auto refused = HttpClient::Send({.Url = "http://127.0.0.1:9/x"});
	EXPECT_FALSE(refused.Completed);
	EXPECT_EQ(refused.Status, 0);
}

} // namespace
