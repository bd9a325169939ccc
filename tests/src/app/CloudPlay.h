#pragma once

#include "Launch.h"

#include <filesystem>
#include <string>

namespace QuillTest {

class TestCloudServer;

// Plays of the whole game against the local cloud stand-in. The backend starts from the certificate in the
// package folder: the parent writes a fresh one before the launches, each child's server trusts it.

// Writes a fresh service-account certificate as the package's fbi.p12, beside an empty shipped cloud folder.
void PackageCertificate(const std::filesystem::path& package);
// Makes the server trust the certificate the package holds, for its own token address.
void TrustPackagedCertificate(TestCloudServer& server, const std::filesystem::path& package);
// Points the backend at the server (database, token, service account) and names the player "player-1".
// Called before the scene is built (Options::beforeCompose).
void UseCloud(TestCloudServer& server);
// The PATCH requests the database received, to the given path (any path when empty).
int DatabasePatches(const TestCloudServer& server, const std::string& path = "");

// A test whose launches share one fresh data folder with a package folder holding the certificate.
class CloudLaunchTest : public LaunchTest {
protected:
	explicit CloudLaunchTest(std::string prefix) : LaunchTest(std::move(prefix)) {}

	void SetUp() override {
		LaunchTest::SetUp();
		if (InChildProcess())
			return;
		PackageCertificate(Package());
	}

	std::filesystem::path Package() const { return folder / "package"; }
};

} // namespace QuillTest
