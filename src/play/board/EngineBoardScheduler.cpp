#include "play/board/EngineBoardScheduler.h"

#include "core/framework/InvokeOnMainThread.h"
#include "data/tasks/TaskManager.h"
#include "platform/app/App.h"
#include "platform/time/Time.h"

#include <any>
#include <memory>
#include <utility>
#include <vector>

namespace Gridwell {

EngineBoardScheduler::~EngineBoardScheduler() {
	if (Engine::App* app = Engine::App::Current(); app && frameHook != 0) {
		app->RemoveFrameHook(frameHook);
	}
}

void EngineBoardScheduler::Post(std::function<void()> action) {
	Pelkan::InvokeOnMainThread::Action(std::move(action));
}

void EngineBoardScheduler::AddRepeating(const std::string& name, std::function<void()> check) {
	using namespace Pelkan::TimeTask;
	if (TaskManager* manager = TaskManager::Instance()) {
		auto task = std::make_shared<TaskEntity>();
		task->TaskType = TaskType::MultiTimes;
		task->Name = name;
		task->Interval = 1;
		task->EndTime = Engine::DateTime::MaxValue();
		task->Action = [check = std::move(check)](const std::any&) { check(); };
		manager->Add(task);
		return;
	}
	checks[name] = std::move(check);
	if (frameHook == 0) {
		if (Engine::App* app = Engine::App::Current()) {
			frameHook = app->AddFrameHook(Engine::App::Phase::AfterUpdate, [this] { Visit(); });
		}
	}
}

void EngineBoardScheduler::Remove(const std::string& name) {
	checks.erase(name);
	// The check may live in the task manager; left there it would be visited at every pass for good.
	if (Pelkan::TimeTask::TaskManager::Exists())
		Pelkan::TimeTask::TaskManager::Instance()->Remove(name);
}

double EngineBoardScheduler::Now() const {
	return Engine::Time::realtimeSinceStartup();
}

void EngineBoardScheduler::Visit() {
	// A check may add or remove checks, so it runs from a list of names taken first.
	std::vector<std::string> names;
	for (const auto& entry : checks) {
		names.push_back(entry.first);
	}
	for (const std::string& name : names) {
		auto it = checks.find(name);
		if (it != checks.end()) {
			std::function<void()> check = it->second;
			check();
		}
	}
}

} // namespace Gridwell
