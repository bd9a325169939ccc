#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "data/cache/CacheHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "online/cloud/ICloudServices.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/threading/Task.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A ready backend and a logged-in warehouse that answer at once, so only the main thread's share
// of the pump is measured.
class QuietCloud : public Pelkan::ICloudServices {
public:
	bool IsBackendReady() override { return true; }
	void SendEvent(const std::string&, const Pelkan::EventParameters&) override {}
	void SendException(const std::string&, std::exception_ptr, std::shared_ptr<Pelkan::EventParameters>) override {}
	void DownloadBytes(const std::string&, const std::string&, std::function<void(std::string)>,
	                   std::function<void(int, std::string)> failure) override {
		failure(0, "");
	}
	bool WarehouseInitialized() override { return true; }
	bool WarehouseLoggedIn() override { return true; }
	std::future<bool> WarehouseLogin() override {
		std::promise<bool> done;
		done.set_value(true);
		return done.get_future();
	}
	std::future<Pelkan::ResultEntity> WarehousePost(const std::string&, const std::string&) override {
		std::promise<Pelkan::ResultEntity> done;
		done.set_value(Pelkan::ResultEntity{true, std::nullopt, "", R"({"kind":"k"})", ""});
		return done.get_future();
	}
	void UploadSocialEvent(const std::shared_ptr<Pelkan::EventEntity>&) override {}
};

struct Scene {
	Scene() {
		fs::create_directories(folder);
		Engine::Device::SetPersistentDataPath(folder);
		Engine::Device::SetNetworkReachableForTests(true);
		Pelkan::Log::SetLogLevel(Pelkan::LogType::Error);
		Pelkan::ICloudServices::SetCurrent(&cloud);
		Pelkan::InvokeOnMainThread::Instance();
		Gridwell::UserInfo::Instance().SetUserId("bench-user");
		Gridwell::ConfigHelper::Instance().IsEnableBigQuery = true;
		cache = Engine::GameObject::Create("CacheHelper")->AddComponent<Gridwell::CacheHelper>();
		app.Step(0.01);
	}
	~Scene() {
		Engine::Task::WaitAllForTests();
		Pelkan::ICloudServices::SetCurrent(nullptr);
		fs::remove_all(folder);
	}
	static std::shared_ptr<Pelkan::EventEntity> Event() {
		auto entity = std::make_shared<Pelkan::EventEntity>();
		entity->EventCategory = Pelkan::EventCategory::EndPlay;
		entity->AddParameter("Level", int32_t{12});
		entity->AddParameter("Word", "CAT");
		return entity;
	}

	fs::path folder = fs::temp_directory_path() / ("quill-bench-online-" + std::to_string(::getpid()));
	QuietCloud cloud;
	Engine::App app{Engine::App::Options{.headless = true}};
	Gridwell::CacheHelper* cache = nullptr;
};

// A frame between pumps: the component only reads the clock.
void BM_FrameBetweenPumps(benchmark::State& state) {
	Scene scene;
	for (auto _ : state)
		scene.app.Step(1.0 / 60);
}
BENCHMARK(BM_FrameBetweenPumps);

// The frame on which the pump runs with a full batch of 51 rows waiting: two drains start and the
// batch is serialised and handed to a pool task.
void BM_FrameWithPumpAndFullBatch(benchmark::State& state) {
	Scene scene;
	for (auto _ : state) {
		state.PauseTiming();
		Engine::Task::WaitAllForTests();
		for (int i = 0; i < Gridwell::CacheHelper::MAX_ROWS_PER_BATCH; ++i)
			scene.cache->UploadEvent(Scene::Event());
		// Up to just before the pump, so the timed frame is an ordinary one.
		scene.app.Step(Gridwell::CacheHelper::PUMP_INTERVAL_SECONDS - 0.01);
		scene.app.Step(1.0 / 60);
		state.ResumeTiming();
		scene.app.Step(1.0 / 60);
	}
}
BENCHMARK(BM_FrameWithPumpAndFullBatch);

// A frame of a drain: one event leaves for the backend. Fewer frames than a pump period, so one
// drain runs.
void BM_FrameDrainingOneEvent(benchmark::State& state) {
	Scene scene;
	for (int i = 0; i < 3000; ++i)
		scene.cache->UploadEvent(Scene::Event());
	scene.app.Step(Gridwell::CacheHelper::PUMP_INTERVAL_SECONDS + 0.01);
	for (auto _ : state)
		scene.app.Step(1.0 / 600);
}
BENCHMARK(BM_FrameDrainingOneEvent)->Iterations(2500);

// Logging one event on the main thread: the row is built here.
void BM_UploadEventOnMainThread(benchmark::State& state) {
	Scene scene;
	for (auto _ : state)
		scene.cache->UploadEvent(Scene::Event());
}
BENCHMARK(BM_UploadEventOnMainThread);

// An empty frame of the engine without the component, for comparison.
void BM_FrameWithoutTelemetry(benchmark::State& state) {
	Engine::App app{Engine::App::Options{.headless = true}};
	for (auto _ : state)
		app.Step(1.0 / 60);
}
BENCHMARK(BM_FrameWithoutTelemetry);

} // namespace
