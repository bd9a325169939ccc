#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"

#include <set>
#include <string>

namespace Gridwell {

// The secret words hidden among the levels. Saved as "SecretWordsManager". Main thread only.
class SecretWordsManager : public Pelkan::SingleInstanceBase<SecretWordsManager>, public Pelkan::ISaveable {
public:
	void Initial();
	bool HasStart = false;
	std::set<std::string> FoundWords;
	std::set<std::string> SecretWords;

	std::string SaveId() const override { return "SecretWordsManager"; }
	nlohmann::ordered_json GetSaveData() override;

	static constexpr const char* _LogTag = "SecretWordsManager";

private:
	bool isRegistered = false;
};

} // namespace Gridwell
