#pragma once

#include "core/framework/SingletonComponent.h"

#include <functional>
#include <map>
#include <string>

namespace Pelkan {

// Hook points the start-up code calls at fixed moments; in this game they do nothing, and the remote
// configuration hook lets the fetch go on.
class TestData : public SingletonComponent<TestData> {
public:
	using ConfigMap = std::map<std::string, std::string>;

	void BeforeInitial() {}
	void AfterLoadSaveData() {}
	void AfterInitalCompleted() {}
	// False would skip the fetch; afterGetConfig is not used.
	bool GetRemoteAppConfig(const std::function<void(const ConfigMap&)>& afterGetConfig) { return true; }
};

} // namespace Pelkan
