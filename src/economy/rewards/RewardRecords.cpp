/*
 * Turns reward keys and counts into key:count text, joining a bundle's entries with commas in the
 * order they were added.
 */
#include "economy/rewards/RewardRecords.h"

namespace Gridwell {

std::string RewardText::SubTitle(const RewardBundle& rewards) {
	std::string text;
	for (const auto& [key, count] : rewards)
		text += (text.empty() ? "" : ",") + SubTitle(key, count);
	return text;
}

std::string RewardText::SubTitle(const std::string& key, int count) {
	return key + ":" + std::to_string(count);
}

} // namespace Gridwell
