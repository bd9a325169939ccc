/*
 * Drives HttpHelper against a local test server and fixes what a caller gets back in the
 * ResultEntity. A test sets how the server should behave, sends a request that answers through its
 * return value, then compares the result with the request the server recorded and with captured
 * console output. The server is a fixture member, so GoogleTest gives each fixture test a new one
 * with an empty request log. One test aims at a closed port instead, and the last checks
 * ResultEntity alone.
 */
#include "online/http/HttpHelper.h"

#include "platform/base/Console.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

using namespace Pelkan;
using namespace Pelkan::Tools;
using QuillTest::TestCloudServer;
using Service = TestCloudServer::Service;

namespace {

class HttpHelperTest : public testing::Test {
protected:
	TestCloudServer server;
};

// The status decides success, not the content: a 404 puts the reply body in ErrorMsg and leaves
// Data empty, while an unparsable body sent with a good status comes back untouched as Data.
TEST_F(HttpHelperTest, RepliesBecomeResultsByStatus) {
	struct Case {
		const char* name;
		RequestMethod method;
		const char* path;
		std::optional<std::string> body;
		TestCloudServer::Behaviour behaviour;
		bool success;
		std::string data;
		std::string errorMsg;
	};
	const Case cases[] = {
	    {"absent node", RequestMethod::Get, "/a/b.json", std::nullopt, {}, true, "null", ""},
	    {"silent write", RequestMethod::Patch, "/a/b.json?print=silent", R"({"x":1})", {}, true, "", ""},
	    {"refused",
	     RequestMethod::Get,
	     "/a/b.json",
	     std::nullopt,
	     {.FailStatus = 401},
	     false,
	     "",
	     R"({"error":"refused by the test server"})"},
	    {"missing",
	     RequestMethod::Get,
	     "/a/b.json",
	     std::nullopt,
	     {.FailStatus = 404},
	     false,
	     "",
	     R"({"error":"refused by the test server"})"},
	    {"garbage is still an answer",
	     RequestMethod::Get,
	     "/a/b.json",
	     std::nullopt,
	     {.Garbage = true},
	     true,
	     "<html>not json",
	     ""},
	};
	// The requests below pass no headers, so the server must not insist on a bearer token.
	server.SetRequireBearer(false);
	for (const Case& c : cases) {
		server.SetBehaviour(Service::Database, c.behaviour);
		// Created per case, so the line logged by the "missing" case cannot make the successful
		// case after it fail its console check.
		Engine::Console::Capture capture;
		ResultEntity result = HttpHelper::Request(server.BaseUrl() + c.path, c.body, c.method, {}, 5);
		EXPECT_EQ(result.Success, c.success) << c.name;
		EXPECT_EQ(result.Data, c.data) << c.name;
		EXPECT_EQ(result.ErrorMsg, c.errorMsg) << c.name;
		// An HTTP refusal does not fill ErrorCode: the 401 case leaves it as empty as the
		// successes do.
		EXPECT_FALSE(result.ErrorCode.has_value()) << c.name;
		EXPECT_EQ(capture.Contains("[HttpHelper]"), !c.success) << c.name;
	}
}

TEST_F(HttpHelperTest, ABodyCutShortOrTooLateIsAFailure) {
	server.SetRequireBearer(false);
	// The 1600 ms delay outlasts the limit of 1 passed below, so the second case ends by timeout.
	const TestCloudServer::Behaviour cases[] = {{.CutShort = true}, {.DelayMilliseconds = 1600}};
	for (const auto& behaviour : cases) {
		server.SetBehaviour(Service::Database, behaviour);
		ResultEntity result =
		    HttpHelper::Request(server.BaseUrl() + "/a.json", std::nullopt, RequestMethod::Get, {}, 1);
		EXPECT_FALSE(result.Success);
		EXPECT_FALSE(result.ErrorMsg.empty());
	}
	// One request each: nothing is retried.
	EXPECT_EQ(server.RequestsTo(Service::Database).size(), 2u);
}

TEST_F(HttpHelperTest, AGetSendsNoBodyAndTheCallersHeadersStayAsTheyWere) {
	server.SetRequireBearer(false);
	const HttpHeaders headers = {{"Authorization", "Bearer abc"}, {"X-Trace", "7"}};
	// A separate copy goes into the call, so the untouched original can show afterwards whether
	// the helper wrote its own headers into the caller's map.
	HttpHeaders callers = headers;
	// The body is an empty string rather than nullopt, which checks that a GET drops a body that
	// is present but empty.
	ResultEntity result = HttpHelper::Request(server.BaseUrl() + "/a.json", "", RequestMethod::Get, callers, 5);
	ASSERT_TRUE(result.Success);
	EXPECT_EQ(callers, headers);
	auto seen = server.Requests().back();
	EXPECT_EQ(seen.Method, "GET");
	EXPECT_EQ(seen.Headers["Authorization"], "Bearer abc");
	EXPECT_EQ(seen.Headers["X-Trace"], "7");
	// The caller did not supply this header; the helper adds it to what it sends.
	EXPECT_EQ(seen.Headers["Content-Type"], "application/json");
	// Asked with count because operator[] would insert an empty entry and hide the difference
	// between absent and empty.
	EXPECT_EQ(seen.Headers.count("Content-Length"), 0u);
	EXPECT_TRUE(seen.Body.empty());
}

TEST_F(HttpHelperTest, FormFieldsArePercentEncodedInTheirOrder) {
	const FormParameters form = {{"grant_type", "urn:a:b"}, {"assertion", "x&y=z +"}};
	// Separators inside a value must be escaped or they would split the field: "x&y=z +" becomes
	// x%26y%3Dz%20%2B, with the space as %20 and the plus sign as %2B.
	EXPECT_EQ(HttpHelper::FormBody(form), "grant_type=urn%3Aa%3Ab&assertion=x%26y%3Dz%20%2B");
	ResultEntity result = HttpHelper::Post(server.TokenUrl(), form, {}, 5);
	EXPECT_FALSE(result.Success); // the test server refuses an assertion it cannot verify
	auto seen = server.RequestsTo(Service::Token).back();
	EXPECT_EQ(seen.Form["grant_type"], "urn:a:b");
	EXPECT_EQ(seen.Form["assertion"], "x&y=z +");
	EXPECT_EQ(seen.Headers["Content-Type"], "application/x-www-form-urlencoded");
	EXPECT_EQ(seen.Headers["Accept"], "application/json");
}

TEST_F(HttpHelperTest, TransportFailuresNeverShowTheQuery) {
	Engine::Console::Capture capture;
	// Port 9 on loopback has no listener: the connection is refused at once.
	ResultEntity result =
	    HttpHelper::Request("http://127.0.0.1:9/insert?key=SECRET-KEY", std::nullopt, RequestMethod::Post, {}, 2);
	EXPECT_FALSE(result.Success);
	// The query can carry a key, so neither the message handed to the caller nor the console line
	// may repeat the URL's query.
	EXPECT_EQ(result.ErrorMsg.find("SECRET-KEY"), std::string::npos) << result.ErrorMsg;
	EXPECT_FALSE(capture.Contains("SECRET-KEY"));
	EXPECT_TRUE(capture.Contains("[HttpHelper]"));
}

TEST_F(HttpHelperTest, ADownloadReplacesTheFileOnlyWhenComplete) {
	// The process id keeps test processes running at the same time out of each other's folder.
	auto folder = std::filesystem::temp_directory_path() / ("quill-download-" + std::to_string(::getpid()));
	std::filesystem::create_directories(folder);
	auto file = folder / "Word_1.json";
	server.SetStorageFile("LevelData", "Word_1.json", "{\"whole\":true}");
	std::string url = server.StorageUrl() + "LevelData/Word_1.json";

	// A reply that breaks off must leave nothing at the target path, since a partial file would
	// look like a finished download.
	server.SetBehaviour(Service::Storage, {.CutShort = true});
	EXPECT_FALSE(HttpHelper::DownLoadFile(url, std::nullopt, RequestMethod::Get, file.string()).Success);
	EXPECT_FALSE(std::filesystem::exists(file));

	server.SetBehaviour(Service::Storage, {});
	ResultEntity result = HttpHelper::DownLoadFile(url, std::nullopt, RequestMethod::Get, file.string());
	EXPECT_TRUE(result.Success);
	// The content goes to disk and not into Data; the file must hold all 14 bytes.
	EXPECT_TRUE(result.Data.empty());
	EXPECT_EQ(std::filesystem::file_size(file), std::string("{\"whole\":true}").size());
	std::filesystem::remove_all(folder);
}

TEST(ResultEntity, SetValueAndTextForm) {
	ResultEntity fresh;
	EXPECT_EQ(fresh.ToString(), "Success:True,ErrorMsg:,ErrorCode:,Remark:,Data:");
	ResultEntity& same = fresh.SetValue(false, "x", std::nullopt);
	EXPECT_EQ(&same, &fresh);
	EXPECT_EQ(fresh.ToString(), "Success:False,ErrorMsg:x,ErrorCode:,Remark:,Data:");
	// A code of "0" is printed, while nullopt prints nothing, so the text form keeps "code zero"
	// apart from "no code".
	fresh.SetValue(false, "down", "0");
	EXPECT_EQ(fresh.ToString(), "Success:False,ErrorMsg:down,ErrorCode:0,Remark:,Data:");
}

} // namespace
