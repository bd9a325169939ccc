/*
 * Prepares launches of the whole game against a local cloud server and counts what reached its
 * database. The certificate has to be written into the package before a server can be told to
 * trust it, and both steps take the password from the same configuration.
 */
#include "CloudPlay.h"

#include "app/ServiceLoader.h"
#include "data/settings/ConfigHelper.h"
#include "platform/device/AtomicFile.h"
#include "tests/support/TestCloudServer.h"

namespace QuillTest {

namespace {

const std::string& CertificatePassword() {
	return Gridwell::ConfigHelper::Instance().CertificatePassword;
}

} // namespace

void PackageCertificate(const std::filesystem::path& package) {
	std::filesystem::create_directories(package / "cloud");
	const auto certificate = TestCertificate::Make(CertificatePassword());
	Engine::WriteFileAtomic(package / "fbi.p12", std::string(certificate.Pkcs12.begin(), certificate.Pkcs12.end()));
}

void TrustPackagedCertificate(TestCloudServer& server, const std::filesystem::path& package) {
	// A missing file gives an empty certificate here instead of stopping at the read.
	auto bytes = Engine::ReadFile(package / "fbi.p12").value_or("");
	TestCertificate packaged{Engine::Bytes(bytes.begin(), bytes.end()), CertificatePassword()};
	server.TrustCertificate(packaged, server.TokenUrl());
}

void UseCloud(TestCloudServer& server) {
	Gridwell::ConfigHelper& config = Gridwell::ConfigHelper::Instance();
	config.FirebaseDatabaseUrl = server.DatabaseUrl();
	config.OAuthTokenUrl = server.TokenUrl();
	config.FireBaseServiceAccount = "game@quillmoor.test";
	// This id becomes part of the record's path, as in /UserInfo/player-1.json.
	Gridwell::ServiceLoader::AdvertiserIdSource = [] { return std::string("player-1"); };
}

int DatabasePatches(const TestCloudServer& server, const std::string& path) {
	int count = 0;
	// Each matching request adds 1; a given path must match in full, including its .json ending.
	for (const auto& request : server.RequestsTo(TestCloudServer::Service::Database))
		count += request.Method == "PATCH" && (path.empty() || request.Path == path);
	return count;
}

} // namespace QuillTest
