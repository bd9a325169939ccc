#pragma once

#include "core/framework/EventEntity.h"
#include "core/framework/SingletonComponent.h"
#include "data/cache/CacheQueue.h"
#include "data/levels/WordDictionaryEntity.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Resources.h"
#include "platform/routine/Routine.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace Gridwell {

enum class LoadingStatus { Initial = 0, Loading = 1, LoadCompleted = 2, Error = 3 };

// The sink of all telemetry and the owner of the content downloads. Events and exception reports
// are queued from any thread (under one lock) and a pump, every 5 s of real time while the network
// is reachable, drains them one per frame to the backend and uploads warehouse rows in batches of
// at most 51. Rows are built when an event is logged, from a copy of the profile's columns taken on
// the main thread, so a worker never reads the profile. A scene component living for the run.
class CacheHelper : public Pelkan::SingletonComponent<CacheHelper> {
public:
	using Row = nlohmann::ordered_json;
	struct ExceptionItem {
		std::string Title;
		std::exception_ptr Exception;
		std::shared_ptr<Pelkan::EventParameters> Parameters;
	};

	// Telemetry hooks; any thread.
	void UploadEvent(std::shared_ptr<Pelkan::EventEntity> entity);
	void UpLoadException(const std::string& title, std::exception_ptr ex,
	                     std::shared_ptr<Pelkan::EventParameters> parameters);
	// Cancels the downloads and, with the warehouse on, uploads one batch at once.
	void Quit();

	// Content. Schedules the check for missing chapter files (from the second launch on).
	void Initial();
	// The check for chapter files missing for the passed level, hosted by whoever starts it.
	Engine::Routine CheckLevelData();
	// None while the dictionary loads; a word it lacks comes back without definitions.
	std::optional<WordDictionaryEntity> GetWordDefination(const std::string& word);
	void LoadWordDictionary();
	// One line of the dictionary file; throws when it is not an entry.
	static WordDictionaryEntity ReadDictionaryLine(const std::string& line);
	// The insert errors of a warehouse reply, none when every row went in; throws when the reply
	// is not JSON.
	static std::optional<std::string> ReadInsertErrors(const std::string& reply);
	LoadingStatus DictionaryStatus() const { return dictionary->_LoadWordDictionaryStatus.load(); }
	std::stop_source& Cancellation() { return cancellation; }

	// Asset caches; main thread.
	using SpriteRef = std::shared_ptr<const Engine::Sprite>;
	SpriteRef GetProductImage(const std::string& name);
	// None while the file is missing: the first request starts its download, a later one finds it.
	SpriteRef GetHeadImage(const std::string& module_, const std::string& id, const std::string& url, int width,
	                       int height, const std::string& suffix);
	// Releases one module's head images one frame later.
	void DestroyHeadImage(const std::string& module_);
	SpriteRef GetInnerHeaImage(const std::string& name);
	std::vector<SpriteRef> GetInnerHeaImages();
	// Only what the cache holds; nothing fills it.
	Engine::ObjectTemplate GetParticleEffect(const std::string& name);
	const std::vector<std::pair<std::string, SpriteRef>>& InnerHeadImage() const { return innerHeadImage; }
	void SetInnerHeadImage(std::vector<std::pair<std::string, SpriteRef>> images) {
		innerHeadImage = std::move(images);
	}
	Pelkan::CacheQueue<SpriteRef>& HeadImageCache() { return _HeadImageCacheQueue; }

	// Inspection (tests and the benchmark).
	size_t EventQueueSize() const;
	size_t ExceptionQueueSize() const;
	std::vector<Row> LogQueue() const;
	int ContinusErrorTimes() const { return shared->_ContinusErrorTimes.load(); }
	bool IsBusy() const { return shared->_IsBusy.load(); }
	// The rows of an event and of an exception, as queued.
	Row EventRow(const Pelkan::EventEntity& entity) const;
	Row ExceptionRow(const std::string& title, std::exception_ptr ex, const Pelkan::EventParameters& parameters) const;

	static constexpr int MAX_ROWS_PER_BATCH = 51;
	static constexpr double PUMP_INTERVAL_SECONDS = 5.0;
	static constexpr const char* _LogTag = "CacheHelper";

protected:
	void Awake() override;
	void Start() override;
	void Update() override;
	void OnDestroy() override;

private:
	// The profile's columns of a row, copied on the main thread.
	struct ProfileColumns {
		std::string UserId;
		std::string FacebookId;
		int Coins = 0;
		int GameScore = 0;
		int PassedLevel = 0;
		std::string DeviceId, DeviceName, DeviceType, Language, OS, Region, CountryCode, IP, MacAddress;
		std::string Version;
		float Fps = 0;
		std::string CurrentPage;
	};
	void RefreshProfileColumns();
	ProfileColumns Columns() const;
	bool OnMainThread() const { return std::this_thread::get_id() == mainThread; }
	void AppendColumns(Row& row, const ProfileColumns& columns, bool withTime) const;

	void Pump();
	Engine::Routine EventDrain();
	Engine::Routine ExceptionDrain();
	void UploadLogCore(bool force);

	// What the login and upload tasks touch; they hold it, so it outlives the component.
	struct Shared {
		std::mutex _Lock;
		std::deque<std::shared_ptr<Pelkan::EventEntity>> _EventQueue;
		std::deque<ExceptionItem> _ExceptionQueue;
		std::deque<Row> _LogQueue;
		std::atomic<int> _ContinusErrorTimes = 0;
		std::atomic<bool> _IsBusy = false;
	};
	std::shared_ptr<Shared> shared = std::make_shared<Shared>();
	ProfileColumns columns;
	double _LastUpdateTime = 0;
	int _MaxErrorTimes = 50;
	// The warehouse switch, mirrored from the settings each frame for the workers that log.
	std::atomic<bool> enableBigQuery = false;
	bool bigQuerySwitchedOff = false;
	std::thread::id mainThread = std::this_thread::get_id();
	std::stop_source cancellation;

	void LoadInnerHeadImages();
	Engine::Routine ReleaseHeadImages(std::string module_);

	Pelkan::CacheQueue<SpriteRef> _ProductImageCacheQueue{100, "ProductImageCache"};
	Pelkan::CacheQueue<SpriteRef> _HeadImageCacheQueue{1000, "HeadImageCache"};
	Pelkan::CacheQueue<Engine::ObjectTemplate> _ParticleEffects{20, "ParticleEffectsCache"};
	std::vector<std::pair<std::string, SpriteRef>> innerHeadImage;

	// The dictionary, filled on the main thread or by a download's pool thread; the download holds
	// it, so it outlives the component.
	struct Dictionary {
		std::mutex lock;
		std::map<std::string, WordDictionaryEntity> WordDictionary;
		std::atomic<LoadingStatus> _LoadWordDictionaryStatus = LoadingStatus::Initial;
		// Main thread: how often a file failed to parse; after the second the run looks no more.
		int parseFailures = 0;
		// Any thread: the whole file, or the exception of its first broken line.
		static std::optional<std::map<std::string, WordDictionaryEntity>> Parse(const std::string& path,
		                                                                        std::exception_ptr& error);
		// Main thread: takes over what a worker parsed.
		void Adopt(std::map<std::string, WordDictionaryEntity> read);
	};
	// Parses on a pool task and hands the result to the main thread; a file that does not parse is set
	// aside and downloaded again once.
	static void ParseDictionary(std::shared_ptr<Dictionary> state, std::string path, std::string folder,
	                            std::stop_source stop);
	static void DownloadDictionary(std::shared_ptr<Dictionary> state, std::string path, std::string folder,
	                               std::stop_source stop);
	std::shared_ptr<Dictionary> dictionary = std::make_shared<Dictionary>();
};

} // namespace Gridwell
