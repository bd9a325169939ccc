#pragma once

#include "core/framework/EventCategory.h"
#include "core/framework/EventPriority.h"
#include "platform/base/DateTime.h"
#include "platform/base/Decimal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Pelkan {

// One value of an event or report parameter.
using EventValue = std::variant<std::string, int32_t, int64_t, float, double, Engine::Decimal, bool, Engine::DateTime>;

// The value's text as the parameter lists print it (invariant numbers, "True"/"False",
// "yyyy-MM-dd HH:mm:ss" dates).
std::string EventValueText(const EventValue& value);

// Named parameters in insertion order; setting an existing name replaces its value in place.
class EventParameters {
public:
	using Entry = std::pair<std::string, EventValue>;

	void Set(std::string_view name, EventValue value);
	// Plain strings would otherwise turn into bool.
	void Set(std::string_view name, const char* text) { Set(name, EventValue(std::string(text))); }
	const EventValue* Find(std::string_view name) const;
	bool Contains(std::string_view name) const { return Find(name) != nullptr; }
	bool Empty() const { return entries.empty(); }
	std::size_t Size() const { return entries.size(); }

	std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
	std::vector<Entry>::const_iterator end() const { return entries.end(); }

private:
	std::vector<Entry> entries;
};

// One analytics event. Built by the event factory, filled with AddParameter, handed to
// EventLog::Info and then shared (by pointer) with the subscribers and their queues.
class EventEntity {
public:
	EventEntity();

	Pelkan::EventPriority EventPriority = Pelkan::EventPriority::Normal;
	Pelkan::EventCategory EventCategory = Pelkan::EventCategory::FistOpen;
	std::string Module;
	std::string SubCategory;
	std::string ThirdCategory;
	std::string UserId;
	std::string DeviceId;
	// UTC moment of construction, read from the wall clock.
	Engine::DateTime Time;
	std::string Remark;
	EventParameters Parameters;

	void AddParameter(std::string_view name, EventValue value);
	void AddParameter(std::string_view name, const char* text) { AddParameter(name, EventValue(std::string(text))); }

	// A copy of Parameters with the entity's own fields laid over it under their parameter names.
	EventParameters GetAllParameters() const;

	// "EventType:<category>,Parameters:<name>:<value>,..." in insertion order.
	std::string ToString() const;
};

// Milliseconds from 1970-01-01 00:00 to the time taken as UTC, half a millisecond away from zero.
int64_t EventTimeStamp(const Engine::DateTime& time);

} // namespace Pelkan
