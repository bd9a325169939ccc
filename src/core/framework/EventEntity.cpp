/*
 * Turns analytics events into text and into one flat parameter list. Values come in through
 * AddParameter and end in EventParameters, where a linear search by name finds the entry to
 * replace. GetAllParameters lays the event's own fields over a copy of that list, while ToString
 * prints only what was added, using EventCategoryName and EventValueText.
 */
#include "core/framework/EventEntity.h"

#include "platform/base/Format.h"

#include <algorithm>

namespace Pelkan {

std::string_view EventCategoryName(EventCategory category) {
	// Indexed by the enum's number, so the order must follow EventCategory: Purchase is 7 and
	// finds the eighth name. A new category needs its name at the matching position.
	static constexpr std::string_view NAMES[] = {
	    "FistOpen",        "OpenApp",        "QuitApp",          "Mark",
	    "StartPlay",       "EndPlay",        "OpenStore",        "Purchase",
	    "PurchaseSuccess", "PurchaseFailed", "IAPInitialFailed", "SynchronizedData",
	    "UseTool",         "ShowAdBegin",    "ShowAdEnd",        "RewardByWatchAd",
	    "ClickAd",         "Exception",      "Feedback",         "ShortageOfCoin",
	    "PageSwitching",   "Share",          "Reward",           "QuestCompleted",
	};
	auto index = static_cast<int32_t>(category);
	if (index < 0 || index >= static_cast<int32_t>(std::size(NAMES))) {
		// The returned view needs storage that outlives the call. The buffer is per thread and
		// holds its text until the next unlisted category on that thread: 99 gives "99".
		static thread_local std::string number;
		number = std::to_string(index);
		return number;
	}
	return NAMES[index];
}

std::string EventValueText(const EventValue& value) {
	return std::visit(
	    [](const auto& v) -> std::string {
		    using T = std::decay_t<decltype(v)>;
		    if constexpr (std::is_same_v<T, std::string>) {
			    return v;
		    } else {
			    return Engine::Format::ToText(v);
		    }
	    },
	    value);
}

void EventParameters::Set(std::string_view name, EventValue value) {
	auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.first == name; });
	if (found != entries.end()) {
		found->second = std::move(value);
	} else {
		entries.emplace_back(std::string(name), std::move(value));
	}
}

const EventValue* EventParameters::Find(std::string_view name) const {
	auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.first == name; });
	return found != entries.end() ? &found->second : nullptr;
}

EventEntity::EventEntity() : Time(Engine::DateTime::UtcNow()) {}

void EventEntity::AddParameter(std::string_view name, EventValue value) {
	Parameters.Set(name, std::move(value));
}

EventParameters EventEntity::GetAllParameters() const {
	EventParameters all = Parameters;
	// Set replaces, so an added parameter named "UserId" loses its value here but keeps its
	// position. The stored Parameters stay untouched.
	all.Set("UserId", UserId);
	all.Set("EventSubCategory", SubCategory);
	all.Set("ThirdCategory", ThirdCategory);
	all.Set("EventTimStamp", EventTimeStamp(Time));
	all.Set("EventTime", Time);
	all.Set("Remark", Remark);
	all.Set("Module", Module);
	return all;
}

std::string EventEntity::ToString() const {
	std::string text = "EventType:";
	text += EventCategoryName(EventCategory);
	text += ",Parameters:";
	bool first = true;
	for (const auto& [name, value] : Parameters) {
		if (!first) {
			text += ',';
		}
		first = false;
		text += name;
		text += ':';
		text += EventValueText(value);
	}
	return text;
}

int64_t EventTimeStamp(const Engine::DateTime& time) {
	constexpr int64_t TICKS_PER_MS = Engine::TimeSpan::TICKS_PER_MILLISECOND;
	int64_t ticks = time.Ticks() - Engine::DateTime::UNIX_EPOCH_TICKS;
	// Division truncates towards zero, so the half takes the sign of the ticks: 2.5 ms gives 3 and
	// -2.5 ms gives -3.
	return ticks >= 0 ? (ticks + TICKS_PER_MS / 2) / TICKS_PER_MS : (ticks - TICKS_PER_MS / 2) / TICKS_PER_MS;
}

} // namespace Pelkan
