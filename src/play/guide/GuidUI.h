#pragma once

#include "core/framework/SingletonComponent.h"
#include "platform/scene/Vector.h"

#include <functional>
#include <string>

namespace Engine {
class GameObject;
} // namespace Engine

namespace Gridwell {

class GuidWidget;

// The nine tip bubbles the game views show over the board, the tool buttons and the word list. Each
// operation shows its bubble when asked to show and hides it otherwise. Main thread only.
class GuidUI : public Pelkan::SingletonComponent<GuidUI> {
public:
	GuidWidget* commonMsgGuid = nullptr;
	GuidWidget* shuffleToolGuid = nullptr;
	GuidWidget* lettersToolButtonGuid = nullptr;
	GuidWidget* extrawordGuid = nullptr;
	GuidWidget* watchAdGuid = nullptr;
	GuidWidget* removeAdGuid = nullptr;
	GuidWidget* searchToolGuid = nullptr;
	GuidWidget* quotesCommonMsgGuid = nullptr;
	GuidWidget* quotesShuffleToolGuid = nullptr;

	// Builds the nine bubbles under layer, a rectangle over the game screen.
	void BuildView(Engine::GameObject* layer);

	// Tutorials of the word-search view.
	void FirstLevelGuid(bool show, const std::string& text, Engine::Vector3 position, bool animate);
	void ShowShuffleToolGuid(bool show, std::function<void()> click);
	void ShowLettersToolButtonGuid(bool show, std::function<void()> click);
	void ShowSearchToolGuid(bool show, std::function<void()> click);
	void ShowCommonMsg(const std::string& text, bool showButton, std::function<void()> click, Engine::Vector3 position,
	                   float delay, float fade);
	void HideCommonMsg();
	// The view base's tips.
	void ShowExtraWordTip(bool show, std::function<void()> click);
	void ShowWatchAdTip(bool show, std::function<void()> click);
	void ShowRemoveAdTip(bool show, std::function<void()> click);
	// The quotes view.
	void QuotesFirstLevelGuid(bool show, const std::string& text, Engine::Vector3 position, float delay, bool animate);
	void QuotesShowShuffleToolGuid(bool show, std::function<void()> click, float delay);
	void ClearAllTip();

	// The name of the first bubble up (its field name without "Guid"), empty for none.
	std::string Shown() const;
	// Taps the button of the bubble up.
	void Click();

private:
	// Shows or hides one bubble; a missing bubble is skipped.
	static void Toggle(GuidWidget* widget, bool show, const std::string& text, std::function<void()> click,
	                   Engine::Vector3 position, bool showButton, float delay, float fade);
};

} // namespace Gridwell
