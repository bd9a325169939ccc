/*
 * Checks how the two cloud clients obtain, keep and send a service account token, using a test
 * server and a wall clock moved by hand. A client takes its config in Initial, signs an assertion
 * with the certificate, trades it at the token address for a bearer token and sends that token
 * with its requests. Request and Post log in by themselves when no valid token is held, so most
 * tests skip Login. The assertions then read back what reached the server: the last assertion, the
 * number of grants and the requests per service. The first two tests need no server and cover the
 * text encoding and the token lifetime alone.
 */
#include "OnlineTestSupport.h"
#include "online/cloud/FireBaseApi.h"
#include "online/cloud/GoogleCloudApi.h"
#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

using namespace Pelkan;
using namespace Pelkan::Tools;
using QuillTest::TestCloudServer;
using Service = TestCloudServer::Service;

namespace {

// Built on the first call and shared by the tests after it, so the certificate the server trusts
// and the one in a config are the same object.
const QuillTest::TestCertificate& Certificate() {
	static const QuillTest::TestCertificate certificate = QuillTest::TestCertificate::Make("vintorakle");
	return certificate;
}

// The ordered parser keeps members as they stand in the text. The plain json type sorts its keys,
// which would hide a wrong claim order.
std::vector<std::string> MemberNames(const std::string& json) {
	std::vector<std::string> names;
	auto document = nlohmann::ordered_json::parse(json);
	for (auto it = document.begin(); it != document.end(); ++it)
		names.push_back(it.key());
	return names;
}

class ServiceAccountTokenTest : public testing::Test {
protected:
	// Ties the certificate to this server's token address before a test logs in. A second server
	// made inside a test does not get this registration.
	void SetUp() override { server.TrustCertificate(Certificate(), server.TokenUrl()); }

	// A complete, working config aimed at the test server. Tests of a failure take this copy and
	// spoil a single field, so that field alone explains the outcome.
	FireBaseApiConfig DatabaseConfig() const {
		FireBaseApiConfig config;
		config.ServiceAccount = "game@quillmoor.test";
		config.ProjectId = "quillmoor";
		config.ApiKey = "api-key";
		config.CerFileBytes = Certificate().Pkcs12;
		config.Scope = "scope-a scope-b";
		config.DatabaseUrl = server.DatabaseUrl();
		config.TokenUrl = server.TokenUrl();
		config.CertificatePassword = Certificate().Password;
		return config;
	}

	QuillTest::ManualWallClock clock;
	TestCloudServer server;
};

TEST(ServiceAccountToken, Base64UrlHasNoPaddingAndNoUnsafeLetters) {
	// Lengths 0 to 4 cover each possible remainder after division by three. The last two inputs
	// reach the letters that differ from plain base64: fb ff fe splits into 62, 63, 63, 62 and
	// gives "-__-".
	const std::string inputs[] = {"", "f", "fo", "foo", "foob", std::string("\xfb\xff\xfe", 3), "\x3e\x3f\xff"};
	for (const std::string& input : inputs) {
		std::string encoded = ServiceAccountToken::Base64UrlEncode(input);
		EXPECT_EQ(encoded.find_first_of("+/="), std::string::npos) << encoded;
		Engine::Bytes decoded = ServiceAccountToken::Base64UrlDecode(encoded);
		EXPECT_EQ(std::string(decoded.begin(), decoded.end()), input);
	}
	// The bits of fb ff split into 62, 63 and 60, the last group filled up with two zero bits,
	// which gives "-", "_" and "8" with no padding after them.
	EXPECT_EQ(ServiceAccountToken::Base64UrlEncode("\xfb\xff"), "-_8");
	try {
		// Four letters decode to three bytes. The fifth holds six bits, too few for another byte,
		// so the text must be refused and not cut short.
		ServiceAccountToken::Base64UrlDecode("abcde");
		ADD_FAILURE() << "a text of length 4k + 1 was accepted";
	} catch (const std::invalid_argument& error) {
		EXPECT_STREQ(error.what(), "Illegal base64url string!");
	}
}

TEST(ServiceAccountToken, TheReplysLifetimeIsCappedAndTheTypeKept) {
	QuillTest::ManualWallClock clock;
	struct Case {
		const char* reply;
		double seconds;
		std::string type;
	};
	// A lifetime above 3500 seconds is cut to 3500 and a shorter positive one is kept, so 3599
	// gives 3500 and 100 stays 100. Zero, negative and missing values get the full 3500. A missing
	// type becomes "Bearer".
	const Case cases[] = {
	    {R"({"access_token":"t","expires_in":3599})", 3500, "Bearer"},
	    {R"({"access_token":"t","expires_in":100,"token_type":"Mac"})", 100, "Mac"},
	    {R"({"access_token":"t","expires_in":0})", 3500, "Bearer"},
	    {R"({"access_token":"t","expires_in":-5})", 3500, "Bearer"},
	    {R"({"access_token":"t"})", 3500, "Bearer"},
	    // Past every whole number: the reply's lifetime is unusable, the cap stands.
	    {R"({"access_token":"t","expires_in":1e300})", 3500, "Bearer"},
	    {R"({"access_token":"t","expires_in":99999999999999999999})", 3500, "Bearer"},
	};
	for (const Case& c : cases) {
		ServiceAccountToken token;
		EXPECT_FALSE(token.IsLogin());
		Engine::DateTime expiry = token.Store(*ServiceAccountToken::Entity::Parse(c.reply));
		// An exact comparison works because the manual clock stands still between Store and this
		// call to Now.
		EXPECT_EQ(expiry, Engine::DateTime::Now().AddSeconds(c.seconds)) << c.reply;
		EXPECT_EQ(token.TokenType(), c.type) << c.reply;
		EXPECT_TRUE(token.IsLogin());
	}
}

TEST_F(ServiceAccountTokenTest, TheAssertionIsSignedWithClaimsInOrder) {
	FireBaseApi database;
	database.Initial(DatabaseConfig());
	ASSERT_TRUE(database.Login());
	// Compared as raw text, because the signature covers the exact bytes: another member order or
	// an added space would be a different header.
	EXPECT_EQ(server.LastJwtHeader(), R"({"alg":"RS256","typ":"JWT"})");
	EXPECT_EQ(MemberNames(server.LastJwtClaims()),
	          (std::vector<std::string>{"iss", "scope", "aud", "iat", "exp", "uid"}));
	auto claims = nlohmann::json::parse(server.LastJwtClaims());
	EXPECT_EQ(claims["exp"].get<int64_t>() - claims["iat"].get<int64_t>(), 3500);
	// Integer division drops the milliseconds, as the claim counts whole seconds.
	EXPECT_EQ(claims["iat"].get<int64_t>(), Engine::Format::EpochMillis(Engine::DateTime::UtcNow()) / 1000);
	EXPECT_EQ(claims["iss"], "game@quillmoor.test");
	EXPECT_EQ(claims["uid"], "Pelkan");

	// The second client signs with the same certificate but adds no uid claim. Its login replaces
	// the server's record of the last claims, so the database claims must be checked before this
	// point.
	GoogleCloudApi warehouse;
	warehouse.Initial(
	    {"rows@quillmoor.test", Certificate().Pkcs12, "insert", "k", server.TokenUrl(), Certificate().Password});
	ASSERT_TRUE(warehouse.Login().get());
	EXPECT_EQ(MemberNames(server.LastJwtClaims()), (std::vector<std::string>{"iss", "scope", "aud", "iat", "exp"}));
}

TEST_F(ServiceAccountTokenTest, TenRequestsAfterExpiryShareOneGrant) {
	FireBaseApi database;
	database.Initial(DatabaseConfig());
	ASSERT_TRUE(database.Login());
	// An hour is longer than the 3500 second cap, so the token has expired whatever lifetime the
	// server granted.
	clock.Advance(3600);
	ASSERT_FALSE(database.IsLogin());
	// The login above has already been counted, so the test compares against this number and not
	// against zero.
	int before = server.Grants();

	std::vector<std::thread> workers;
	// Sized before the threads start, so the vector does not move while they run. Each thread
	// writes its own slot and needs no lock, and i is captured by value because the loop goes on
	// changing it.
	std::vector<ResultEntity> results(10);
	for (int i = 0; i < 10; ++i)
		workers.emplace_back(
		    [&, i] { results[i] = database.Request("UserInfo/k.json", std::nullopt, RequestMethod::Get).get(); });
	for (auto& worker : workers)
		worker.join();
	// One thread logs in while the others wait, and those must then find the fresh token and not
	// ask for another.
	EXPECT_EQ(server.Grants(), before + 1);
	for (const ResultEntity& result : results) {
		EXPECT_TRUE(result.Success) << result.ErrorMsg;
		EXPECT_EQ(result.Data, "null");
	}
}

TEST_F(ServiceAccountTokenTest, AFailedGrantLetsEveryWaitingRequestTryInTurn) {
	FireBaseApi database;
	database.Initial(DatabaseConfig());
	// The token service answers 503 while the database stays reachable, so a failed result can
	// come from the login alone.
	server.SetBehaviour(Service::Token, {.FailStatus = 503});
	std::vector<std::thread> workers;
	for (int i = 0; i < 4; ++i)
		workers.emplace_back([&] {
			ResultEntity result = database.Request("UserInfo/k.json", std::nullopt, RequestMethod::Get).get();
			EXPECT_FALSE(result.Success);
			EXPECT_EQ(result.ErrorMsg, "登陆FireBase API失败");
		});
	for (auto& worker : workers)
		worker.join();
	// A failure is not handed on to the waiting requests: four requests make four attempts at a
	// grant. Without a token none of them goes on to the database.
	EXPECT_EQ(server.RequestsTo(Service::Token).size(), 4u);
	EXPECT_TRUE(server.RequestsTo(Service::Database).empty());
}

TEST_F(ServiceAccountTokenTest, AReplyWithoutATokenChangesNothing) {
	const char* replies[] = {"{}", "not json", R"({"access_token":""})"};
	for (const char* reply : replies) {
		// A new client per reply, so that no token or expiry from the previous reply can affect
		// the comparison with the earlier state.
		FireBaseApi database;
		database.Initial(DatabaseConfig());
		server.SetTokenReply(reply);
		Engine::DateTime before = database.TokenState().ExpireTime();
		// Must exist before Login runs, as the message is printed during the call.
		Engine::Console::Capture capture;
		EXPECT_FALSE(database.Login()) << reply;
		EXPECT_TRUE(capture.Contains("Token is empty")) << reply;
		EXPECT_EQ(database.TokenState().ExpireTime(), before);
		EXPECT_FALSE(database.TokenState().Token().has_value());
	}
}

TEST_F(ServiceAccountTokenTest, AnUnusableCertificateFaultsTheRequest) {
	FireBaseApi database;
	FireBaseApiConfig config = DatabaseConfig();
	config.CertificatePassword = "wrong";
	database.Initial(config);
	auto request = database.Request("UserInfo/k.json", std::nullopt, RequestMethod::Get);
	// The error is stored in the future and surfaces at get(), not at the call to Request. Signing
	// comes before sending, so the server sees no request.
	EXPECT_THROW(request.get(), Engine::CryptoError);
	EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ServiceAccountTokenTest, WithoutACertificateNothingIsSent) {
	FireBaseApi database;
	FireBaseApiConfig config = DatabaseConfig();
	// A missing certificate is an ordinary failed result, unlike a wrong password, which throws.
	config.CerFileBytes.reset();
	database.Initial(config);
	ResultEntity result = database.Request("UserInfo/k.json", std::nullopt, RequestMethod::Patch).get();
	EXPECT_FALSE(result.Success);
	EXPECT_EQ(result.ErrorMsg, "登陆FireBase API失败");

	GoogleCloudApi warehouse;
	warehouse.Initial({"rows@quillmoor.test", std::nullopt, "insert", "k", server.TokenUrl(), "vintorakle"});
	ResultEntity post = warehouse.Post(server.WarehouseUrl(), R"({"rows":[]})").get();
	EXPECT_FALSE(post.Success);
	EXPECT_EQ(post.ErrorMsg, "Login failed");
	EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ServiceAccountTokenTest, DatabaseAddressForms) {
	FireBaseApi database;
	FireBaseApiConfig config = DatabaseConfig();
	// With no address configured, the host is built from ProjectId: "quillmoor" becomes
	// quillmoor.firebaseio.com.
	config.DatabaseUrl.clear();
	database.Initial(config);
	EXPECT_EQ(database.Address("UserInfo/k.json", RequestMethod::Get),
	          "https://quillmoor.firebaseio.com/UserInfo/k.json");
	EXPECT_EQ(database.Address("UserInfo/k.json", RequestMethod::Patch),
	          "https://quillmoor.firebaseio.com/UserInfo/k.json?print=silent");
	// A second Initial on the same client replaces the derived address with the configured one.
	database.Initial(DatabaseConfig());
	const std::pair<RequestMethod, const char*> cases[] = {{RequestMethod::Get, ""},
	                                                       {RequestMethod::Post, ""},
	                                                       {RequestMethod::Put, "?print=silent"},
	                                                       {RequestMethod::Patch, "?print=silent"},
	                                                       {RequestMethod::Delete, "?print=silent"}};
	for (const auto& [method, query] : cases)
		EXPECT_EQ(database.Address("a.json", method), server.DatabaseUrl() + "a.json" + query);
}

TEST_F(ServiceAccountTokenTest, MergeSemanticsOfTheDatabase) {
	FireBaseApi database;
	database.Initial(DatabaseConfig());
	// A null body is turned into an absent one, which is not the same as sending an empty string.
	auto send = [&](RequestMethod method, const char* body) {
		return database.Request("UserInfo/k.json", body ? std::optional<std::string>(body) : std::nullopt, method)
		    .get();
	};
	// Put and Patch ask for a silent reply, so success comes with empty Data.
	EXPECT_EQ(send(RequestMethod::Put, R"({"a":1,"b":2})").Data, "");
	EXPECT_EQ(send(RequestMethod::Patch, R"({"b":3,"c":4})").Data, "");
	// Patch overwrites b, adds c and leaves a alone. Both sides are parsed so that member order
	// does not matter.
	EXPECT_EQ(nlohmann::json::parse(send(RequestMethod::Get, nullptr).Data),
	          nlohmann::json::parse(R"({"a":1,"b":3,"c":4})"));
	EXPECT_TRUE(send(RequestMethod::Delete, nullptr).Success);
	EXPECT_EQ(send(RequestMethod::Get, nullptr).Data, "null");
	// The last issued token must match on the first request as well as the last, so the whole
	// sequence runs on one login. The loop copies each request because the header lookup needs a
	// non-const object.
	for (auto request : server.RequestsTo(Service::Database))
		EXPECT_EQ(request.Headers["Authorization"], "Bearer " + server.LastIssuedToken());
}

TEST_F(ServiceAccountTokenTest, AWarehouseInsertCarriesTheKeyAndTheBearer) {
	GoogleCloudApi warehouse;
	warehouse.Initial({"rows@quillmoor.test", Certificate().Pkcs12, "insert", "the-api-key", server.TokenUrl(),
	                   Certificate().Password});
	// No login happens beforehand; Post has to fetch the token itself, as the last line of the
	// test confirms.
	EXPECT_FALSE(warehouse.IsLogin());
	ResultEntity result = warehouse.Post(server.WarehouseUrl(), R"({"rows":[{"json":{"UserId":"u"}}]})").get();
	ASSERT_TRUE(result.Success) << result.ErrorMsg;
	auto inserts = server.RequestsTo(Service::Warehouse);
	ASSERT_EQ(inserts.size(), 1u);
	EXPECT_EQ(inserts[0].Query, "key=the-api-key");
	EXPECT_EQ(inserts[0].Headers["Authorization"], "Bearer " + server.LastIssuedToken());
	EXPECT_TRUE(warehouse.IsLogin());
}

TEST_F(ServiceAccountTokenTest, AMovedWarehouseAddressGetsNeitherTheOldTokenNorTheKey) {
	GoogleCloudApi warehouse;
	warehouse.Initial({"rows@quillmoor.test", Certificate().Pkcs12, "insert", "the-api-key", server.TokenUrl(),
	                   Certificate().Password});
	ASSERT_TRUE(warehouse.Post(server.WarehouseUrl(), R"({"rows":[]})").get().Success);
	// Copied before the move, since a later login at this server would change what LastIssuedToken
	// returns.
	const std::string first = server.LastIssuedToken();
	TestCloudServer moved;
	// The result is ignored, as the test looks at what the new address received. It rules out the
	// old token and the key without fixing what is sent in their place.
	warehouse.Post(moved.WarehouseUrl(), R"({"rows":[]})").get();
	auto inserts = moved.RequestsTo(Service::Warehouse);
	ASSERT_EQ(inserts.size(), 1u);
	EXPECT_EQ(inserts[0].Query.find("the-api-key"), std::string::npos) << inserts[0].Query;
	EXPECT_NE(inserts[0].Headers["Authorization"], "Bearer " + first);
}

} // namespace
