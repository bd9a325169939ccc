#pragma once

#include "core/framework/ObjPool.h"
#include "core/pages/Popup.h"
#include "data/levels/WordDictionaryEntity.h"
#include "platform/routine/Routine.h"
#include "platform/scene/ObjectTemplate.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Text;
class Tween;
} // namespace Engine

namespace Pelkan {
class PageView;
} // namespace Pelkan

namespace Gridwell {

class WordDictionaryItemUI;

// The definitions of found words, one word a page of a horizontal pager with page dots ("DictionaryPopup").
// Opened with a list of words as its first input; it waits for the word dictionary behind a loading mask,
// polling every 0.3 s, and leaves out words without a definition. With none left it stays on the loading
// state until closed. The screen behind stays visible. Main thread only.
class DictionaryPopup : public Pelkan::Popup {
public:
	// Scene references.
	Engine::Text* word = nullptr;
	Pelkan::PageView* pageView = nullptr;
	Engine::ObjectTemplate itemTemplate;
	Engine::GameObject* maskLayerContainer = nullptr;
	Engine::RectTransform* pageIndexContainer = nullptr;
	Engine::ObjectTemplate pageIndexTemplate;

	// State.
	std::vector<WordDictionaryEntity> _WordList;
	std::map<std::string, WordDictionaryItemUI*> _Dic;
	std::unique_ptr<Pelkan::ObjPool> itemPool;
	std::unique_ptr<Pelkan::ObjPool> pageIndexPool;
	std::vector<Engine::Image*> _PageIndexList;
	Engine::CanvasGroup* _CanvasGroup = nullptr;
	bool _IsCancel = false;

	static constexpr const char* _LogTag = "DictionaryPopup";

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();

	// Page.
	std::string Id() const override { return "DictionaryPopup"; }
	bool HideActiveScreen() const override { return false; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;
	void CloseButtonClick() override;

	// The pager turned to page n.
	void OnPageChanged(int n);

private:
	Engine::Routine Display(std::vector<std::string> words);
	void SetCoverAlpha(float alpha);

	bool shownBefore = false;
	Engine::RoutineHandle display;
	std::weak_ptr<Engine::Tween> coverFade;
};

} // namespace Gridwell
