#pragma once

#include "play/board/EngineBoardScheduler.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QuillTest {

// The engine's board scheduler with a script: the first stalledAttempts attempts never deliver their
// search result (their workers' posts are dropped), so each ends by its time-out. Records how long each
// attempt ran before its time-out check stopped it, in seconds of the scheduler's clock.
class ScriptedBoardScheduler : public Gridwell::IBoardTaskScheduler {
public:
	explicit ScriptedBoardScheduler(int stalledAttempts) : stalledAttempts(stalledAttempts) {}

	// Stalls every attempt up to the given number, counted from the first of the run.
	void StallUpTo(int attempt) {
		std::lock_guard lock(mutex);
		stalledAttempts = attempt;
	}

	void Post(std::function<void()> action) override {
		if (std::this_thread::get_id() != mainThread) {
			std::lock_guard lock(mutex);
			if (attempts <= stalledAttempts) {
				return;
			}
		}
		inner.Post(std::move(action));
	}
	void AddRepeating(const std::string& name, std::function<void()> check) override {
		{
			std::lock_guard lock(mutex);
			++attempts;
			started[name] = inner.Now();
		}
		inner.AddRepeating(name, std::move(check));
	}
	void Remove(const std::string& name) override {
		{
			std::lock_guard lock(mutex);
			if (auto found = started.find(name); found != started.end()) {
				ran.push_back(inner.Now() - found->second);
				started.erase(found);
			}
		}
		inner.Remove(name);
	}
	double Now() const override { return inner.Now(); }

	int Attempts() {
		std::lock_guard lock(mutex);
		return attempts;
	}
	std::vector<double> Ran() {
		std::lock_guard lock(mutex);
		return ran;
	}

private:
	int stalledAttempts;
	Gridwell::EngineBoardScheduler inner;
	std::thread::id mainThread = std::this_thread::get_id();
	std::mutex mutex;
	int attempts = 0;
	std::map<std::string, double> started;
	std::vector<double> ran;
};

} // namespace QuillTest
