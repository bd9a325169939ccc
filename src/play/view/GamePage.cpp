/*
 * Hosts the game views and routes each show to one of them. BeforeShow resolves a view and a
 * source from the given parameters, starts the level and only then sets _ActiveGame, which Show
 * and BeforeHide forward to; any failure goes through Refuse, which returns to Home. For saving,
 * it merges the data of all sources into one object and falls back on earlier data for a source
 * that throws.
 */
#include "play/view/GamePage.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/MsgBox.h"
#include "core/pages/ScreenManager.h"
#include "data/hub/CommHelper.h"
#include "data/save/SaveManager.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "play/game/GameRecords.h"
#include "play/game/IGamePlay.h"
#include "play/view/ConnectGame.h"
#include "play/view/CrossGame.h"
#include "play/view/CrushGame.h"
#include "play/view/GameViewHooks.h"

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;

void GamePage::Initialize() {
	Pelkan::Screen::Initialize();
	Pelkan::SaveManager::Instance().Register(this);
	_GameList.clear();
	// Absent views are dropped here, so the loops over _GameList need no null checks.
	for (GameBase* view : std::initializer_list<GameBase*>{crushGame, crossGame, connectGame, quotesGame})
		if (view)
			_GameList.push_back(view);
	Log::Info(_LogTag, Fill("当前支持的游戏类别数:{0}", _GameList.size()));
	for (GameBase* view : _GameList) {
		view->Initial();
		// Views are inactive from the start, and nothing in this class turns one back on; that is
		// left to the view.
		view->gameObject()->SetActive(false);
	}
}

void GamePage::BeforeFirstShow() {
	Pelkan::Screen::BeforeFirstShow();
	for (GameBase* view : _GameList)
		view->BeforeFirstShow();
}

// The mode plays no part in the choice. An unknown category also yields crushGame, but SourceFor
// has no source for it, so the show is still refused.
GameBase* GamePage::ViewFor(GameCategory category, PlayMode mode) const {
	switch (category) {
	case GameCategory::Cross:
		return crossGame;
	case GameCategory::Connect:
		return connectGame;
	case GameCategory::Quotes:
		return quotesGame;
	case GameCategory::Crush:
	default:
		return crushGame;
	}
}

IGamePlay* GamePage::SourceFor(GameCategory category, PlayMode mode) {
	// Three pairs are playable: Crush with Normal or DailyChallenge, and Quotes with Normal.
	// Cross, for instance, is refused even when its view is present.
	const bool known =
	    (category == GameCategory::Crush && (mode == PlayMode::Normal || mode == PlayMode::DailyChallenge)) ||
	    (category == GameCategory::Quotes && mode == PlayMode::Normal);
	if (!known || !GameViewHooks::Games)
		return nullptr;
	for (IGamePlay* source : GameViewHooks::Games())
		if (source && source->Category() == category && source->Mode() == mode)
			return source;
	return nullptr;
}

void GamePage::BeforeShow(const Engine::Args& inData) {
	Pelkan::Screen::BeforeShow(inData);
	// Cleared first, so after a refusal Show and BeforeHide do not drive the view of the previous
	// show.
	_ActiveGame = nullptr;
	const auto* given = Engine::ArgAt<std::shared_ptr<GameParameters>>(inData, 0);
	if (!given || !*given) {
		Refuse("进入游戏缺少关卡参数");
		return;
	}
	const GameParameters& parameters = **given;
	Log::Info(_LogTag, Fill("进入游戏,来源:{0},类别:{1},模式:{2}", parameters.Source,
	                        GameCategoryName(parameters.Category), PlayModeName(parameters.PlayMode)));
	GameBase* view = ViewFor(parameters.Category, parameters.PlayMode);
	IGamePlay* source = SourceFor(parameters.Category, parameters.PlayMode);
	// Done before the refusal below, so the last view does not stay visible while Home is pending.
	for (GameBase* each : _GameList)
		each->gameObject()->SetActive(false);
	if (!view || !source) {
		Refuse(Fill("类别{0}-模式{1}没有可用的游戏界面或关卡来源", GameCategoryName(parameters.Category),
		            PlayModeName(parameters.PlayMode)));
		return;
	}
	// Named before StartLevel, so that CurrentActiveLevel answers for this source while the level
	// starts.
	if (GameViewHooks::SetGamePlay)
		GameViewHooks::SetGamePlay(source);
	if (!view->StartLevel(parameters.Data, parameters.PlayMode, parameters.Source)) {
		Refuse("关卡无法开始");
		return;
	}
	_ActiveGame = view;
	if (GameViewHooks::RenewThemeContext)
		GameViewHooks::RenewThemeContext();
	view->BeforeShow();
	CommHelper::ChangeBackgroundMusic(Id());
}

// Showing Home from inside this show would run its hooks in the middle of the switch, so Home follows on
// the next frame; the screen stays empty until then.
void GamePage::Refuse(const std::string& reason) {
	Log::Error(_LogTag, reason + ",返回首页");
	Pelkan::MsgBox::Toast("This level cannot be played");
	// The lambda captures nothing on purpose: it is a temporary that is gone before the coroutine
	// resumes, and captures would go with it.
	StartCoroutine([]() -> Engine::Routine {
		co_await Engine::Wait::NextFrame();
		if (auto* screens = Pelkan::ScreenManager::Instance())
			screens->Show("Home", {});
	}());
}

void GamePage::Show(bool back, bool immediate) {
	Pelkan::Screen::Show(back, immediate);
	if (_ActiveGame)
		_ActiveGame->Show(back);
}

void GamePage::BeforeHide() {
	Pelkan::Screen::BeforeHide();
	if (_ActiveGame)
		_ActiveGame->BeforeHide();
}

std::string GamePage::SaveId() const {
	return "save_data_grid";
}

// Sources are merged in registration order, so a key given twice keeps the later value. Failed
// sources are filled in afterwards, when the keys of the good ones are known.
nlohmann::ordered_json GamePage::GetSaveData() {
	nlohmann::ordered_json merged = nlohmann::ordered_json::object();
	std::vector<const IGamePlay*> failed;
	const std::vector<IGamePlay*> sources = GameViewHooks::Games ? GameViewHooks::Games() : std::vector<IGamePlay*>{};
	for (IGamePlay* source : sources) {
		if (!source)
			continue;
		// Caught per source, so one failure does not cost the other sources their save.
		try {
			nlohmann::ordered_json data = source->GetSaveData();
			if (!data.is_object())
				continue;
			// Remembered only after a successful call, which makes it the fallback for a later
			// save in which this source throws.
			_LastSourceData[source] = data;
			for (const auto& [key, value] : data.items())
				merged[key] = value;
		} catch (...) {
			Pelkan::EventLog::Instance().ReportException(_LogTag,
			                                             Fill("[{0}-{1}]保存关卡数据失败,沿用上次的数据",
			                                                  GameCategoryName(source->Category()),
			                                                  PlayModeName(source->Mode())),
			                                             std::current_exception());
			failed.push_back(source);
		}
	}
	// A failing source keeps what it last gave; before its first good save, what the save file held for
	// it: the record's keys that no other source wrote.
	bool loadedTaken = false;
	for (const IGamePlay* source : failed) {
		auto last = _LastSourceData.find(source);
		if (last != _LastSourceData.end()) {
			for (const auto& [key, value] : last->second.items())
				merged[key] = value;
		} else if (!loadedTaken) {
			// One pass adds every missing key, so further failed sources need no second one. If
			// the good sources gave a=1 and the file holds a=0 and b=2, the result is a=1, b=2.
			// Remembered data of a source later in the list still overwrites what was loaded here.
			loadedTaken = true;
			const nlohmann::ordered_json& loaded = Pelkan::SaveManager::Instance().LoadSave(this);
			if (loaded.is_object())
				for (const auto& [key, value] : loaded.items())
					if (!merged.contains(key))
						merged[key] = value;
		}
	}
	return merged;
}

} // namespace Gridwell
