#pragma once

#include <string>
#include <vector>

namespace Pelkan {

// Names of the usage counters in the profile's "OtherInfo" map.
class OtherItem {
public:
	static inline const std::string OpenStoreTimes = "OpenStoreTimes";
	static inline const std::string UseShuffleToolTimes = "UseShuffleToolTimes";
	static inline const std::string UseSearchToolTimes = "UseSearchToolTimes";
	static inline const std::string UseLettersHintTimes = "UseLettersHintTimes";
	static inline const std::string UseBeeTimes = "UseBeeTimes";
	// The five names above, in this order.
	static inline const std::vector<std::string> All = {OpenStoreTimes, UseShuffleToolTimes, UseSearchToolTimes,
	                                                    UseLettersHintTimes, UseBeeTimes};
};

} // namespace Pelkan
