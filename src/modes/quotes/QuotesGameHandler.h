#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "play/game/IGamePlay.h"

#include <memory>
#include <optional>
#include <vector>

namespace Gridwell {

// The quotes source in the registry: its identity and an empty catalogue. It has no level files
// to offer yet, so start-up reports it as not loaded and its mode stays without levels.
class QuotesGameHandler : public Pelkan::SingleInstanceBase<QuotesGameHandler>, public IGamePlay {
public:
	// Identity.
	GameCategory Category() const override { return GameCategory::Quotes; }
	PlayMode Mode() const override { return PlayMode::Normal; }

	// Loading.
	bool LoadLevelsCompleted() const override { return false; }
	const std::function<void()>& LoadLevelsCompletedAction() const override { return loadLevelsCompletedAction; }
	void SetLoadLevelsCompletedAction(std::function<void()> action) override {
		loadLevelsCompletedAction = std::move(action);
	}
	Engine::Event<std::shared_ptr<PackInfo>>& AfterLoadLevelPackN() override { return afterLoadLevelPackN; }
	std::optional<LevelFiles> ReadLevelFiles() override { return std::nullopt; }
	bool LoadLevelData(const LevelFiles&) override { return false; }
	const std::vector<std::shared_ptr<PackInfo>>& GetAllLevelData() override { return packs; }

	// Play: nothing to play.
	std::shared_ptr<ActiveLevel> GetActiveLevel(const std::shared_ptr<LevelData>&) override { return nullptr; }
	void BackupMaxLevelPlayData() override {}
	void BeforePlay(const std::shared_ptr<ActiveLevel>&) override {}
	void PlayOver(const std::shared_ptr<ActiveLevel>&) override {}
	std::shared_ptr<ActiveLevel> CurrentActiveLevel() const override { return nullptr; }
	void SetNextLevelIndices() override {}
	std::shared_ptr<ActiveLevel> GetMaxLevelInfo() override { return nullptr; }
	std::shared_ptr<LevelData> GetNextLevel() override { return nullptr; }
	// Throws std::logic_error: quotes have no category names.
	std::string GetCategoryName(const LevelData& levelData) override;
	// Throws std::logic_error.
	bool CanPlay() override;
	int MaxLevelNumber() override { return 0; }
	int GetCurrentLevel() override { return 0; }

	// Saved state: none of its own yet.
	nlohmann::ordered_json GetSaveData() override { return nlohmann::ordered_json::object(); }
	bool LoadData(const nlohmann::ordered_json&) override { return false; }

	// View hooks.
	GameBase* GameView() const override { return gameView; }
	void SetGameView(GameBase* view) override { gameView = view; }
	void AfterCreateLayout() override {}
	void DoWhenLevelInitiaCompleted() override {}

private:
	std::vector<std::shared_ptr<PackInfo>> packs;
	std::function<void()> loadLevelsCompletedAction;
	Engine::Event<std::shared_ptr<PackInfo>> afterLoadLevelPackN;
	GameBase* gameView = nullptr;
};

} // namespace Gridwell
