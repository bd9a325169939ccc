#pragma once

#include "platform/crypto/CryptoError.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuillTest {

// A service-account certificate made at run time: PKCS#12 bytes (self-signed certificate and RSA
// key) under a password. No key is ever stored with the sources.
struct TestCertificate {
	Engine::Bytes Pkcs12;
	std::string Password;
	static TestCertificate Make(const std::string& password, int bits = 1024);
};

// One local HTTP server on 127.0.0.1 (an ephemeral port) that stands in for every cloud service
// the game speaks to: the JWT-bearer token endpoint, the realtime database, the warehouse insert,
// remote configuration, cloud storage, internet time and geo-IP. Each service can be told to fail,
// wait, answer garbage or cut its body short. Runs its own threads; all members lock.
class TestCloudServer {
public:
	enum class Service { Token, Database, Warehouse, Config, Storage, Time, GeoIp, Graph };

	// What a service does with the next requests.
	struct Behaviour {
		int FailStatus = 0;        // answer this status with an error body
		int DelayMilliseconds = 0; // wait before answering (bounded to 3 s)
		bool Held = false;         // answer once the service's behaviour is set again (bounded to 8 s)
		bool Garbage = false;      // a body that is not JSON
		bool CutShort = false;     // announce a longer body than is sent
	};

	struct Request {
		Service Kind;
		std::string Method;
		std::string Path;
		std::string Query;
		std::map<std::string, std::string> Headers;
		std::map<std::string, std::string> Form;
		std::string Body;
	};

	TestCloudServer();
	~TestCloudServer();
	TestCloudServer(const TestCloudServer&) = delete;
	TestCloudServer& operator=(const TestCloudServer&) = delete;

	// "http://127.0.0.1:<port>".
	std::string BaseUrl() const;
	std::string TokenUrl() const { return BaseUrl() + "/token"; }
	std::string DatabaseUrl() const { return BaseUrl() + "/"; }
	std::string WarehouseUrl() const { return BaseUrl() + "/warehouse/insertAll"; }
	std::string ConfigUrl() const { return BaseUrl() + "/config"; }
	std::string StorageUrl() const { return BaseUrl() + "/storage/"; }
	std::string TimeUrl() const { return BaseUrl() + "/time"; }
	std::string GeoIpUrl() const { return BaseUrl() + "/geoip"; }
	std::string GraphUrl() const { return BaseUrl() + "/graph/"; }

	void SetBehaviour(Service service, Behaviour behaviour);

	// Token endpoint: assertions must be signed by the certificate's key for this audience.
	void TrustCertificate(const TestCertificate& certificate, const std::string& audience);
	// The reply of a good grant; "{token}" in it is replaced by a fresh token.
	void SetTokenReply(std::string json);
	int Grants() const;
	// The JSON texts of the last verified assertion's header and claim set.
	std::string LastJwtHeader() const;
	std::string LastJwtClaims() const;
	std::string LastIssuedToken() const;
	// Database requests must carry "Bearer <token>" of an issued token.
	void SetRequireBearer(bool require);

	// Database content.
	void SetNode(const std::string& path, nlohmann::json value);
	nlohmann::json Node(const std::string& path) const;

	// Warehouse: the next n inserts answer with "insertErrors".
	void FailNextInserts(int n);
	std::vector<nlohmann::json> InsertedRows() const;

	void SetRemoteConfig(nlohmann::json values);
	void SetStorageFile(const std::string& folder, const std::string& name, std::string bytes);
	void SetDateHeader(std::string value);
	void SetGeoIp(nlohmann::json answer);
	// The social graph: the answer to a path under GraphUrl ("me", "me/friends"), or to one page of it
	// ("me/friends?page=2"); other query parameters are ignored. Unknown paths answer 404.
	void SetGraph(const std::string& pathAndPage, nlohmann::json answer);

	std::vector<Request> Requests() const;
	std::vector<Request> RequestsTo(Service service) const;
	void ClearRequests();

private:
	struct State;
	std::unique_ptr<State> state;
};

} // namespace QuillTest
