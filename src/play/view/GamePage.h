#pragma once

#include "core/pages/Screen.h"
#include "data/save/ISaveable.h"
#include "platform/base/Args.h"
#include "play/game/GameEnums.h"

#include <map>
#include <vector>

namespace Gridwell {

class ConnectGame;
class CrossGame;
class CrushGame;
class GameBase;
class IGamePlay;

// The screen "Game", where every level is played. Each show reads the GameParameters it was given, picks
// the view by category and the source by category and play mode, names the source in play and has the
// view start the level before the screen shows. An opener without parameters, or a category and mode
// without a view or source, gets an error line and Home back. It is also the save participant of
// "save_data_grid", the union of every source's keys, built afresh at every save. Main thread only.
class GamePage : public Pelkan::Screen, public Pelkan::ISaveable {
public:
	// Scene references; the placeholder views may be absent.
	CrushGame* crushGame = nullptr;
	CrossGame* crossGame = nullptr;
	ConnectGame* connectGame = nullptr;
	GameBase* quotesGame = nullptr;

	// The views present, crush, cross, connect, quotes; and the view of the last show.
	std::vector<GameBase*> _GameList;
	GameBase* _ActiveGame = nullptr;

	// Page.
	std::string Id() const override { return "Game"; }
	bool EnableShowStore() const override { return true; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;
	void Show(bool back, bool immediate) override;
	void BeforeHide() override;

	// The view and the source a category and mode play with; either may be none.
	GameBase* ViewFor(GameCategory category, PlayMode mode) const;
	static IGamePlay* SourceFor(GameCategory category, PlayMode mode);

	// Save participant.
	std::string SaveId() const override;
	nlohmann::ordered_json GetSaveData() override;

	static constexpr const char* _LogTag = "GamePage";

private:
	void Refuse(const std::string& reason);

	// Each source's keys as last read or written, kept for a save in which that source fails.
	std::map<const IGamePlay*, nlohmann::ordered_json> _LastSourceData;
};

} // namespace Gridwell
