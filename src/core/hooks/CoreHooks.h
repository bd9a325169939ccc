#pragma once

#include "data/save/ISaveable.h"
#include "platform/base/DateTime.h"

#include <nlohmann/json.hpp>

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Pelkan {

// What core needs from the layers above it. Every slot is filled once, by the composition of the scene,
// before the start-up driver runs; CoreHooks::EmptySlots names the ones still empty, and the start-up
// check reports them. While a slot is unset its feature degrades as its comment says, with a log line.

// The save store (data layer): SaveManager's Register and LoadSave. Unset: a participant loads no
// record and is not saved.
struct SaveStoreHook {
	static inline std::function<void(ISaveable*)> Register;
	// The record loaded at start-up under that id, or null.
	static inline std::function<nlohmann::ordered_json(std::string_view saveId)> LoadSave;
};

// The timed-task service (data layer): TaskManager's Add with a repeating task, and Remove. Unset: a
// countdown draws once and does not tick.
struct TimedTaskHook {
	// Adds a repeating task under name, replacing one of that name: action(parameter) at every pass until
	// the UTC end time has passed, then completed once.
	static inline std::function<void(const std::string& name, Engine::DateTime begin, Engine::DateTime end,
	                                 std::function<void(const std::any&)> action, std::any parameter,
	                                 std::function<void()> completed)>
	    AddRepeating;
	// Takes the repeating task out without running its completion; false when there was none.
	static inline std::function<bool(std::string_view name)> Remove;
};

struct CoreHooks {
	// The names of the slots above that are still empty.
	static std::vector<std::string> EmptySlots() {
		std::vector<std::string> empty;
		auto check = [&empty](bool isSet, const char* name) {
			if (!isSet)
				empty.push_back(name);
		};
		check(static_cast<bool>(SaveStoreHook::Register), "SaveStoreHook::Register");
		check(static_cast<bool>(SaveStoreHook::LoadSave), "SaveStoreHook::LoadSave");
		check(static_cast<bool>(TimedTaskHook::AddRepeating), "TimedTaskHook::AddRepeating");
		check(static_cast<bool>(TimedTaskHook::Remove), "TimedTaskHook::Remove");
		return empty;
	}
};

} // namespace Pelkan
