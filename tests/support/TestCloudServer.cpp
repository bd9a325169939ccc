#include "TestCloudServer.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/RsaKey.h"

// The packaged library is built with these; its header must be read the same way.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <thread>

namespace QuillTest {

namespace {

using Service = TestCloudServer::Service;

std::optional<std::string> DecodeUrlBase64(std::string text) {
	std::replace(text.begin(), text.end(), '-', '+');
	std::replace(text.begin(), text.end(), '_', '/');
	while (text.size() % 4 != 0)
		text += '=';
	auto bytes = Engine::Base64::Decode(text);
	if (!bytes)
		return std::nullopt;
	return std::string(bytes->begin(), bytes->end());
}

std::vector<std::string> SplitPath(const std::string& path) {
	std::vector<std::string> parts;
	size_t start = 0;
	while (start < path.size()) {
		size_t end = path.find('/', start);
		std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
		if (!part.empty())
			parts.push_back(part);
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	return parts;
}

} // namespace

TestCertificate TestCertificate::Make(const std::string& password, int bits) {
	EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned>(bits));
	if (!key)
		throw std::runtime_error("test key generation failed");
	X509* cert = X509_new();
	ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
	X509_gmtime_adj(X509_getm_notBefore(cert), 0);
	X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
	X509_set_pubkey(cert, key);
	X509_NAME* name = X509_get_subject_name(cert);
	X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test"), -1, -1, 0);
	X509_set_issuer_name(cert, name);
	X509_sign(cert, key, EVP_sha256());
	PKCS12* p12 = PKCS12_create(password.c_str(), "privatekey", key, cert, nullptr, 0, 0, 0, 0, 0);
	TestCertificate made;
	made.Password = password;
	if (p12) {
		int length = i2d_PKCS12(p12, nullptr);
		made.Pkcs12.resize(static_cast<size_t>(std::max(length, 0)));
		unsigned char* out = made.Pkcs12.data();
		i2d_PKCS12(p12, &out);
		PKCS12_free(p12);
	}
	X509_free(cert);
	EVP_PKEY_free(key);
	if (made.Pkcs12.empty())
		throw std::runtime_error("test certificate could not be packed");
	return made;
}

struct TestCloudServer::State {
	httplib::Server server;
	std::thread thread;
	int port = 0;

	mutable std::mutex mutex;
	std::condition_variable behaviourChanged;
	bool stopping = false;
	std::map<Service, Behaviour> behaviours;
	std::vector<Request> requests;
	std::optional<Engine::RsaKey> trustedKey;
	std::string audience;
	std::string tokenReply = R"({"access_token":"{token}","token_type":"Bearer","expires_in":3599})";
	int grants = 0;
	std::string lastHeader;
	std::string lastClaims;
	std::string lastToken;
	std::vector<std::string> issuedTokens;
	bool requireBearer = true;
	nlohmann::json root = nullptr;
	int failInserts = 0;
	std::vector<nlohmann::json> rows;
	nlohmann::json remoteConfig = nlohmann::json::object();
	std::map<std::string, std::string> files;
	std::string dateHeader = "Sun, 06 Nov 1994 08:49:37 GMT";
	nlohmann::json geoIp = {{"ip", "203.0.113.9"}, {"countryCode", "NZ"}};
	std::map<std::string, nlohmann::json> graph;

	static Service KindOf(const std::string& path) {
		if (path == "/token")
			return Service::Token;
		if (path.rfind("/warehouse", 0) == 0)
			return Service::Warehouse;
		if (path == "/config")
			return Service::Config;
		if (path.rfind("/storage/", 0) == 0)
			return Service::Storage;
		if (path == "/time")
			return Service::Time;
		if (path == "/geoip")
			return Service::GeoIp;
		if (path.rfind("/graph/", 0) == 0)
			return Service::Graph;
		return Service::Database;
	}

	void Handle(const httplib::Request& req, httplib::Response& res) {
		Service kind = KindOf(req.path);
		Behaviour behaviour;
		{
			std::lock_guard lock(mutex);
			Request seen{kind, req.method, req.path, {}, {}, {}, req.body};
			for (const auto& [name, value] : req.headers)
				seen.Headers[name] = value;
			if (kind == Service::Token) {
				for (const auto& [name, value] : req.params)
					seen.Form[name] = value;
			} else {
				std::string query;
				for (const auto& [name, value] : req.params)
					query += (query.empty() ? "" : "&") + name + "=" + value;
				seen.Query = query;
			}
			requests.push_back(std::move(seen));
			behaviour = behaviours[kind];
		}
		if (behaviour.Held) {
			// Bounded below the clients' 10 s time-out, so a play that never lets go still ends.
			std::unique_lock lock(mutex);
			behaviourChanged.wait_for(lock, std::chrono::seconds(8),
			                          [&] { return stopping || !behaviours[kind].Held; });
			behaviour = behaviours[kind];
		}
		if (behaviour.DelayMilliseconds > 0)
			std::this_thread::sleep_for(std::chrono::milliseconds(std::min(behaviour.DelayMilliseconds, 3000)));
		if (behaviour.FailStatus != 0) {
			res.status = behaviour.FailStatus;
			res.set_content(R"({"error":"refused by the test server"})", "application/json");
			return;
		}
		if (behaviour.Garbage) {
			res.set_content("<html>not json", "text/html");
			return;
		}
		std::lock_guard lock(mutex);
		switch (kind) {
		case Service::Token:
			Token(req, res);
			break;
		case Service::Database:
			Database(req, res);
			break;
		case Service::Warehouse:
			Warehouse(req, res);
			break;
		case Service::Config:
			res.set_content(remoteConfig.dump(), "application/json");
			break;
		case Service::Storage:
			Storage(req, res);
			break;
		case Service::Time:
			res.set_header("Date", dateHeader);
			res.set_content("", "text/plain");
			break;
		case Service::GeoIp:
			res.set_content(geoIp.dump(), "application/json");
			break;
		case Service::Graph: {
			std::string key = req.path.substr(7);
			if (req.has_param("page"))
				key += "?page=" + req.get_param_value("page");
			auto it = graph.find(key);
			if (it == graph.end()) {
				res.status = 404;
				res.set_content(R"({"error":{"message":"Unknown path"}})", "application/json");
			} else {
				res.set_content(it->second.dump(), "application/json");
			}
			break;
		}
		}
		if (behaviour.CutShort) {
			std::string body = res.body;
			body = body.substr(0, body.size() / 2);
			size_t announced = res.body.size() + 64;
			std::string type = res.get_header_value("Content-Type");
			res.body.clear();
			res.set_content_provider(announced, type.empty() ? "application/octet-stream" : type,
			                         [body](size_t, size_t, httplib::DataSink& sink) {
				                         sink.write(body.data(), body.size());
				                         return false;
			                         });
		}
	}

	void Token(const httplib::Request& req, httplib::Response& res) {
		auto refuse = [&](const std::string& why) {
			res.status = 400;
			res.set_content(nlohmann::json{{"error", "invalid_grant"}, {"error_description", why}}.dump(),
			                "application/json");
		};
		if (req.get_param_value("grant_type") != "urn:ietf:params:oauth:grant-type:jwt-bearer")
			return refuse("grant type");
		std::string assertion = req.get_param_value("assertion");
		size_t first = assertion.find('.');
		size_t second = first == std::string::npos ? first : assertion.find('.', first + 1);
		if (second == std::string::npos || !trustedKey)
			return refuse("assertion shape");
		auto header = DecodeUrlBase64(assertion.substr(0, first));
		auto claims = DecodeUrlBase64(assertion.substr(first + 1, second - first - 1));
		auto signature = DecodeUrlBase64(assertion.substr(second + 1));
		if (!header || !claims || !signature)
			return refuse("encoding");
		Engine::Bytes signatureBytes(signature->begin(), signature->end());
		if (!trustedKey->VerifySha256(assertion.substr(0, second), signatureBytes))
			return refuse("signature");
		auto claimSet = nlohmann::json::parse(*claims, nullptr, false);
		if (claimSet.is_discarded() || claimSet.value("aud", "") != audience)
			return refuse("audience");
		lastHeader = *header;
		lastClaims = *claims;
		++grants;
		lastToken = "token-" + std::to_string(grants);
		issuedTokens.push_back(lastToken);
		std::string reply = tokenReply;
		size_t at = reply.find("{token}");
		if (at != std::string::npos)
			reply.replace(at, 7, lastToken);
		res.set_content(reply, "application/json");
	}

	bool BearerAccepted(const httplib::Request& req) const {
		if (!requireBearer)
			return true;
		std::string value = req.get_header_value("Authorization");
		return std::any_of(issuedTokens.begin(), issuedTokens.end(),
		                   [&](const std::string& token) { return value == "Bearer " + token; });
	}

	nlohmann::json* Find(const std::vector<std::string>& parts, bool create) {
		nlohmann::json* node = &root;
		for (const std::string& part : parts) {
			if (!node->is_object()) {
				if (!create)
					return nullptr;
				*node = nlohmann::json::object();
			}
			auto it = node->find(part);
			if (it == node->end()) {
				if (!create)
					return nullptr;
				node = &(*node)[part];
			} else {
				node = &*it;
			}
		}
		return node;
	}

	void Remove(const std::vector<std::string>& parts) {
		if (parts.empty()) {
			root = nullptr;
			return;
		}
		std::vector<std::string> parent(parts.begin(), parts.end() - 1);
		nlohmann::json* node = Find(parent, false);
		if (node && node->is_object())
			node->erase(parts.back());
	}

	void Database(const httplib::Request& req, httplib::Response& res) {
		if (req.path.size() < 5 || req.path.compare(req.path.size() - 5, 5, ".json") != 0) {
			res.status = 404;
			res.set_content(R"({"error":"404 Not Found"})", "application/json");
			return;
		}
		if (!BearerAccepted(req)) {
			res.status = 401;
			res.set_content(R"({"error":"Unauthorized request."})", "application/json");
			return;
		}
		auto parts = SplitPath(req.path.substr(0, req.path.size() - 5));
		bool silent = req.get_param_value("print") == "silent";
		auto body = nlohmann::json::parse(req.body.empty() ? "null" : req.body, nullptr, false);
		if (req.method != "GET" && req.method != "DELETE" && body.is_discarded()) {
			res.status = 400;
			res.set_content(R"({"error":"Invalid data; couldn't parse JSON object."})", "application/json");
			return;
		}
		if (req.method == "GET") {
			nlohmann::json* node = Find(parts, false);
			res.set_content(node && !node->is_null() ? node->dump() : "null", "application/json");
			return;
		}
		if (req.method == "PUT") {
			if (body.is_null())
				Remove(parts);
			else
				*Find(parts, true) = body;
		} else if (req.method == "PATCH") {
			if (!body.is_object()) {
				res.status = 400;
				res.set_content(R"({"error":"Invalid data; couldn't parse JSON object."})", "application/json");
				return;
			}
			nlohmann::json* node = Find(parts, true);
			if (!node->is_object())
				*node = nlohmann::json::object();
			for (auto it = body.begin(); it != body.end(); ++it) {
				if (it.value().is_null())
					node->erase(it.key());
				else
					(*node)[it.key()] = it.value();
			}
		} else if (req.method == "DELETE") {
			Remove(parts);
		}
		if (silent) {
			res.status = 204;
			return;
		}
		nlohmann::json* node = Find(parts, false);
		res.set_content(node ? node->dump() : "null", "application/json");
	}

	void Warehouse(const httplib::Request& req, httplib::Response& res) {
		auto body = nlohmann::json::parse(req.body, nullptr, false);
		if (body.is_discarded() || !body.contains("rows")) {
			res.status = 400;
			res.set_content(R"({"error":{"message":"bad body"}})", "application/json");
			return;
		}
		if (failInserts > 0) {
			--failInserts;
			res.set_content(
			    R"({"kind":"bigquery#tableDataInsertAllResponse","insertErrors":[{"index":0,"errors":[{"reason":"invalid","location":"Coins","message":"no such field"}]}]})",
			    "application/json");
			return;
		}
		for (const auto& row : body["rows"])
			rows.push_back(row.value("json", nlohmann::json()));
		res.set_content(R"({"kind":"bigquery#tableDataInsertAllResponse"})", "application/json");
	}

	void Storage(const httplib::Request& req, httplib::Response& res) {
		auto it = files.find(req.path.substr(std::string("/storage/").size()));
		if (it == files.end()) {
			res.status = 404;
			res.set_content(R"({"error":{"code":404,"message":"No such object"}})", "application/json");
			return;
		}
		res.set_content(it->second, "application/octet-stream");
	}
};

TestCloudServer::TestCloudServer() : state(std::make_unique<State>()) {
	auto handler = [this](const httplib::Request& req, httplib::Response& res) { state->Handle(req, res); };
	state->server.Get(".*", handler);
	state->server.Post(".*", handler);
	state->server.Put(".*", handler);
	state->server.Patch(".*", handler);
	state->server.Delete(".*", handler);
	state->server.set_read_timeout(5, 0);
	state->server.set_write_timeout(5, 0);
	state->port = state->server.bind_to_any_port("127.0.0.1");
	if (state->port <= 0)
		throw std::runtime_error("the test server could not bind to 127.0.0.1");
	state->thread = std::thread([this] { state->server.listen_after_bind(); });
	// Bounded: the socket already listens, so this only waits for the accept loop.
	for (int i = 0; i < 2000 && !state->server.is_running(); ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestCloudServer::~TestCloudServer() {
	{
		std::lock_guard lock(state->mutex);
		state->stopping = true;
	}
	state->behaviourChanged.notify_all();
	state->server.stop();
	if (state->thread.joinable())
		state->thread.join();
}

std::string TestCloudServer::BaseUrl() const {
	return "http://127.0.0.1:" + std::to_string(state->port);
}

void TestCloudServer::SetBehaviour(Service service, Behaviour behaviour) {
	{
		std::lock_guard lock(state->mutex);
		state->behaviours[service] = behaviour;
	}
	state->behaviourChanged.notify_all();
}

void TestCloudServer::TrustCertificate(const TestCertificate& certificate, const std::string& audience) {
	Engine::RsaKey key = Engine::RsaKey::FromPkcs12(certificate.Pkcs12, certificate.Password);
	Engine::RsaComponents components = key.Components();
	Engine::RsaComponents publicPart;
	publicPart.Modulus = components.Modulus;
	publicPart.Exponent = components.Exponent;
	std::lock_guard lock(state->mutex);
	state->trustedKey = Engine::RsaKey::FromComponents(publicPart);
	state->audience = audience;
}

void TestCloudServer::SetTokenReply(std::string json) {
	std::lock_guard lock(state->mutex);
	state->tokenReply = std::move(json);
}

int TestCloudServer::Grants() const {
	std::lock_guard lock(state->mutex);
	return state->grants;
}

std::string TestCloudServer::LastJwtHeader() const {
	std::lock_guard lock(state->mutex);
	return state->lastHeader;
}

std::string TestCloudServer::LastJwtClaims() const {
	std::lock_guard lock(state->mutex);
	return state->lastClaims;
}

std::string TestCloudServer::LastIssuedToken() const {
	std::lock_guard lock(state->mutex);
	return state->lastToken;
}

void TestCloudServer::SetRequireBearer(bool require) {
	std::lock_guard lock(state->mutex);
	state->requireBearer = require;
}

void TestCloudServer::SetNode(const std::string& path, nlohmann::json value) {
	std::lock_guard lock(state->mutex);
	*state->Find(SplitPath(path), true) = std::move(value);
}

nlohmann::json TestCloudServer::Node(const std::string& path) const {
	std::lock_guard lock(state->mutex);
	nlohmann::json* node = state->Find(SplitPath(path), false);
	return node ? *node : nlohmann::json();
}

void TestCloudServer::FailNextInserts(int n) {
	std::lock_guard lock(state->mutex);
	state->failInserts = n;
}

std::vector<nlohmann::json> TestCloudServer::InsertedRows() const {
	std::lock_guard lock(state->mutex);
	return state->rows;
}

void TestCloudServer::SetRemoteConfig(nlohmann::json values) {
	std::lock_guard lock(state->mutex);
	state->remoteConfig = std::move(values);
}

void TestCloudServer::SetStorageFile(const std::string& folder, const std::string& name, std::string bytes) {
	std::lock_guard lock(state->mutex);
	state->files[folder + "/" + name] = std::move(bytes);
}

void TestCloudServer::SetDateHeader(std::string value) {
	std::lock_guard lock(state->mutex);
	state->dateHeader = std::move(value);
}

void TestCloudServer::SetGeoIp(nlohmann::json answer) {
	std::lock_guard lock(state->mutex);
	state->geoIp = std::move(answer);
}

std::vector<TestCloudServer::Request> TestCloudServer::Requests() const {
	std::lock_guard lock(state->mutex);
	return state->requests;
}

std::vector<TestCloudServer::Request> TestCloudServer::RequestsTo(Service service) const {
	std::lock_guard lock(state->mutex);
	std::vector<Request> out;
	for (const Request& request : state->requests) {
		if (request.Kind == service)
			out.push_back(request);
	}
	return out;
}

void TestCloudServer::ClearRequests() {
	std::lock_guard lock(state->mutex);
	state->requests.clear();
}

void TestCloudServer::SetGraph(const std::string& pathAndPage, nlohmann::json answer) {
	std::lock_guard lock(state->mutex);
	state->graph[pathAndPage] = std::move(answer);
}

} // namespace QuillTest
