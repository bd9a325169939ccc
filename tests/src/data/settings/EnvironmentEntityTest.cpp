/*
 * Checks how the system version is cut out of the OS text and how the entity is written as one
 * line.
 */
#include "data/settings/EnvironmentEntity.h"

#include <gtest/gtest.h>

namespace Pelkan::Model {
namespace {

TEST(EnvironmentEntity, OSVersionIsTheLastWordBeforeTheSlash) {
	// The first slash counts, and a space must set off the word before it: "Android OS 10 /
	// API-29" gives 10, "a/b" gives nothing.
	const std::pair<const char*, const char*> cases[] = {
	    {"Android OS 10 / API-29 (QKQ1.190910.002/V11.0.5.0)", "10"},
	    {"Linux 6.1 / x86_64", "6.1"},
	    {"", ""},
	    {"no slash at all", ""},
	    {"a/b", ""},
	    {" / API", ""},
	};
	for (const auto& [os, version] : cases) {
		EnvironmentEntity entity;
		entity.SetOS(os);
		EXPECT_EQ(entity.OSVersion(), version) << os;
	}
}

TEST(EnvironmentEntity, TextFormNamesTheDeviceFacts) {
	EnvironmentEntity entity;
	entity.SetDeviceId("d1");
	entity.SetDeviceName("Pad");
	entity.SetOS("OS 1 / x");
	entity.SetLanguage("English");
	entity.SetAppName("Quillmoor");

	// Fields never set, here DeviceType and PackageName, keep their label with an empty value.
	EXPECT_EQ(entity.ToString(),
	          "DeviceId:d1,DeviceName:Pad,DeviceType:,OS:OS 1 / x,AppName:Quillmoor,PackageName:,Language:English");
}

} // namespace
} // namespace Pelkan::Model
