/*
 * Shows dictionary entries for a list of words, one page per word, with a row of dots below.
 * BeforeShow takes the list and starts Display, which covers the pages, polls the cache for each
 * word, fills pages and dots from two pools and then fades the cover out. Page changes come back
 * through OnPageChanged, which keeps the title and the dots in step with _WordList. Closing sets
 * _IsCancel, which the polling checks. Initialize and BeforeFirstShow must run earlier, since they
 * provide the parts and the pools.
 */
#include "play/words/DictionaryPopup.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/lists/PageView.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/cache/CacheHelper.h"
#include "data/hub/CommHelper.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/words/WordDictionaryItemUI.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
namespace Kit = ViewKit;

namespace {

// The first showing of a popup waits longer before its pages are filled than later ones, told
// apart by shownBefore.
constexpr float FIRST_WAIT_SECONDS = 0.5f;
constexpr float LATER_WAIT_SECONDS = 0.2f;
constexpr float POLL_SECONDS = 0.3f;
constexpr float REVEAL_WAIT_SECONDS = 0.2f;
constexpr float COVER_FADE_SECONDS = 0.3f;
constexpr Engine::Vector2 PANEL_SIZE = {920, 1300};
constexpr float PAGE_WIDTH = 920;
constexpr float DOT_SIZE = 28;
constexpr Color TITLE_COLOR = Color::FromRgb(0x3B2A1A);

// Used for the log and the event: "cat" and "dog" give "cat,dog", and an empty list gives an empty
// string.
std::string Join(const std::vector<std::string>& words) {
	std::string joined;
	for (const std::string& word : words)
		joined += (joined.empty() ? "" : ",") + word;
	return joined;
}

// A dot starts in the faint shade of an unselected page; OnPageChanged darkens the current one.
GameObject* BuildDot(GameObject* parent) {
	GameObject* dot = Engine::RectTransform::Create("PageIndex", parent);
	Engine::RectTransform::Of(dot)->SetSizeDelta({DOT_SIZE, DOT_SIZE});
	Kit::AddImage(dot, Kit::Icon("dot"), Color{0, 0, 0, 30 / 255.0f});
	return dot;
}

} // namespace

// Runs only when no pager was supplied. Besides the objects it sets both templates, which
// BeforeFirstShow needs for its pools.
void DictionaryPopup::BuildView() {
	GameObject* self = gameObject();
	maskLayer = Kit::Fill("Mask", self);
	Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.6f});
	GameObject* panel = Kit::Rect("Panel", self, {0.5f, 0.5f}, {0, 0}, PANEL_SIZE);
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	animContainer = Engine::RectTransform::Of(panel);
	GameObject* title = Kit::Rect("Title", panel, {0.5f, 1}, {0, -90}, {700, 110});
	word = Kit::AddLabel(title, "DICTIONARY", 70, TITLE_COLOR);
	closeButton = Kit::MakeButton<KvButton>("Close", panel, {1, 1}, {-70, -70}, {100, 100}, Kit::Icon("Close"), "", 0)
	                  ->gameObject();

	// The pager fills the panel below the title; it sizes its own bottom edge for the dots.
	GameObject* body = Kit::Fill("Body", panel);
	// Keeps 170 units free for the title and the close button, which leaves 1130 of the panel's
	// 1300 for the body.
	Engine::RectTransform::Of(body)->SetOffsetMax({0, -170});
	GameObject* view = Kit::Fill("PageView", body);
	Kit::AddPanel(view, Color{1, 1, 1, 0.01f});
	view->AddComponent<Engine::RectMask2D>();
	pageView = view->AddComponent<Pelkan::PageView>();
	pageView->vertical = false;
	GameObject* pages = Engine::RectTransform::Create("Pages", view);
	Engine::RectTransform* content = Engine::RectTransform::Of(pages);
	// Anchored and pivoted at its left edge, the strip grows to the right, so the first page stays
	// in place when Display widens it.
	content->SetAnchorMin({0, 0});
	content->SetAnchorMax({0, 1});
	content->SetPivot({0, 0.5f});
	content->SetSizeDelta({0, 0});
	auto* grid = pages->AddComponent<Engine::GridLayoutGroup>();
	grid->SetCellSize({PAGE_WIDTH, 925});
	grid->SetConstraint(Engine::GridLayoutGroup::Constraint::FixedRowCount);
	grid->SetConstraintCount(1);
	pageView->SetContent(content);
	itemTemplate = &WordDictionaryItemUI::Build;

	GameObject* dots = Kit::Rect("PageIndexes", panel, {0.5f, 0}, {0, 60}, {600, 40});
	auto* row = dots->AddComponent<Engine::HorizontalLayoutGroup>();
	row->SetSpacing(20);
	row->SetChildAlignment(Engine::TextAnchor::MiddleCenter);
	// The row only spaces and centers the dots; with size control off they keep their own 28
	// units.
	row->SetChildControlWidth(false);
	row->SetChildControlHeight(false);
	row->SetChildForceExpandWidth(false);
	row->SetChildForceExpandHeight(false);
	pageIndexContainer = Engine::RectTransform::Of(dots);
	pageIndexTemplate = &BuildDot;

	// The cover hides the pages while the dictionary loads.
	maskLayerContainer = Kit::Fill("Cover", body);
	Kit::AddImage(maskLayerContainer, Kit::Icon("panel"), Color::White());
}

// The parts are built before the base class initializes, so it finds a complete popup.
void DictionaryPopup::Initialize() {
	if (!pageView)
		BuildView();
	Pelkan::Popup::Initialize();
}

// Both pools share one container and are made once. Display uses them without a null check, so
// this has to come before any showing.
void DictionaryPopup::BeforeFirstShow() {
	Pelkan::Popup::BeforeFirstShow();
	_CanvasGroup = maskLayerContainer->GetComponent<Engine::CanvasGroup>();
	if (!_CanvasGroup)
		_CanvasGroup = maskLayerContainer->AddComponent<Engine::CanvasGroup>();
	Engine::Transform* container = Pelkan::ObjPool::CreatePoolContainer(gameObject()->GetTransform(), "DictionaryPool");
	itemPool = std::make_unique<Pelkan::ObjPool>(itemTemplate, 1, container);
	pageIndexPool = std::make_unique<Pelkan::ObjPool>(pageIndexTemplate, 1, container);
}

// A missing word list is logged and treated as an empty one, so the popup still opens.
void DictionaryPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	_IsCancel = false;
	const auto* words = Engine::ArgAt<std::vector<std::string>>(inData, 0);
	std::vector<std::string> list = words ? *words : std::vector<std::string>{};
	if (!words)
		Log::Warn(_LogTag, "打开词典时没有单词列表");
	// A single word can be the title right away; for several, the general title stands until
	// Display knows which word comes first.
	word->SetText(list.size() == 1 ? list[0] : "DICTIONARY");
	// A routine of an earlier showing may still poll: this showing owns the pages now.
	if (display.IsRunning())
		StopCoroutine(display);
	display = StartCoroutine(Display(list));
	auto entity = CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Feedback, "ScanDictionary", "",
	                                            "查看词典", Pelkan::EventPriority::Normal);
	entity->AddParameter("Words", Join(list));
	Pelkan::EventLog::Instance().Info(entity);
}

// Stops a fade still in progress before setting the value, because the tween would otherwise
// overwrite it on its next step.
void DictionaryPopup::SetCoverAlpha(float alpha) {
	if (auto running = coverFade.lock())
		running->Kill();
	if (_CanvasGroup) {
		_CanvasGroup->alpha = alpha;
		// A faded cover must let the swipes through to the pages under it.
		_CanvasGroup->blocksRaycasts = alpha > 0;
	}
}

// Takes the words by value, since the routine goes on after BeforeShow and its local list are
// gone.
Engine::Routine DictionaryPopup::Display(std::vector<std::string> words) {
	SetCoverAlpha(1);
	Pelkan::LoadingMaskLayer* mask = Pelkan::LoadingMaskLayer::Instance();
	if (mask)
		mask->Show(Engine::RectTransform::Of(maskLayerContainer), false, nullptr);
	itemPool->ReturnAllObjectsToPool();
	pageIndexPool->ReturnAllObjectsToPool();
	_PageIndexList.clear();
	_WordList.clear();
	const float wait = shownBefore ? LATER_WAIT_SECONDS : FIRST_WAIT_SECONDS;
	shownBefore = true;
	co_await Engine::Wait::Seconds(wait);

	pageView->Initial(0, nullptr);
	for (const std::string& asked : words) {
		if (_IsCancel)
			break;
		// A missing cache counts as no answer, so it is looked up again after each 0.3 second
		// wait. An answer or a cancel ends the loop.
		std::optional<WordDictionaryEntity> entry;
		CacheHelper* cache = CacheHelper::Instance();
		// Every answerless call lets a failed dictionary start loading again.
		while (!_IsCancel && !(entry = cache ? cache->GetWordDefination(asked) : std::nullopt)) {
			co_await Engine::Wait::Seconds(POLL_SECONDS);
			cache = CacheHelper::Instance();
		}
		// A word answered without definitions gets no page, and page numbers count only the words
		// kept: if the second of three has none, page 1 shows the third.
		if (entry && entry->Definations && !entry->Definations->empty())
			_WordList.push_back(std::move(*entry));
	}
	// CloseButtonClick puts the loading mask and the cover away itself, so nothing is left to undo
	// here.
	if (_IsCancel)
		co_return;

	std::vector<std::string> shown;
	for (const WordDictionaryEntity& entry : _WordList)
		shown.push_back(entry.Word);
	Log::Info(_LogTag, Join(shown));
	_Dic.clear();
	for (const WordDictionaryEntity& entry : _WordList) {
		auto* page = itemPool->GetObject<WordDictionaryItemUI>(pageView->content());
		if (page) {
			page->Initial(entry, pageView);
			page->gameObject()->SetName(entry.Word);
			_Dic[entry.Word] = page;
		}
		if (GameObject* dot = pageIndexPool->GetObject(pageIndexContainer))
			_PageIndexList.push_back(dot->GetComponent<Engine::Image>());
	}
	if (_WordList.empty())
		co_return;

	word->SetText(_WordList.front().Word);
	// Three words make a strip of 3 * 920 = 2760. The height stays 0 because the vertical anchors
	// already stretch it to the view.
	pageView->content()->SetSizeDelta({PAGE_WIDTH * static_cast<float>(_WordList.size()), 0});
	pageView->Initial(static_cast<int>(_WordList.size()), nullptr);
	// The pager opens on its last page; the dictionary reads from the first word, reported once.
	pageView->OnPageChanged = [this](int n) { OnPageChanged(n); };
	// No page has the number -1, so going to page 0 is a change even when the list has a single
	// page.
	pageView->_CurrentPageNum = -1;
	pageView->ChangePage(0, false);
	// One page needs no dots.
	pageIndexContainer->gameObject()->SetActive(_WordList.size() >= 2);
	co_await Engine::Wait::Seconds(REVEAL_WAIT_SECONDS);
	if (mask)
		mask->Hide();
	if (_CanvasGroup) {
		Engine::CanvasGroup* group = _CanvasGroup;
		std::weak_ptr<const void> alive = gameObject()->LifeToken();
		auto tween = Engine::Tweens::To<float>(
		    [group] { return group->alpha; }, [group](float value) { group->alpha = value; }, 0.0f, COVER_FADE_SECONDS);
		// The tween writes to the group directly, so it is tied to the life of this game object
		// and stops when that ends.
		tween->SetTarget(this).SetLink([alive] { return !alive.expired(); });
		tween->OnComplete([group] { group->blocksRaycasts = false; });
		// Kept so that SetCoverAlpha can stop the fade when the popup closes or shows again.
		coverFade = tween;
	}
}

// The flag ends the polling at its next check. Dropping the callback keeps later page changes from
// reaching a closed popup, and SetCoverAlpha also stops a fade under way.
void DictionaryPopup::CloseButtonClick() {
	Hide(true, {});
	_IsCancel = true;
	if (pageView)
		pageView->OnPageChanged = nullptr;
	if (Pelkan::LoadingMaskLayer* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	SetCoverAlpha(0);
}

void DictionaryPopup::OnPageChanged(int n) {
	Log::Info(_LogTag, Engine::Format::Fill("切换:{0}", n));
	// The number comes from the pager, so it is checked against the list before it is used as an
	// index.
	if (n < 0 || n >= static_cast<int>(_WordList.size()))
		return;
	const std::string& shown = _WordList[static_cast<size_t>(n)].Word;
	word->SetText(shown);
	// Puts the page back to its starting state each time it is turned to.
	if (auto page = _Dic.find(shown); page != _Dic.end() && page->second)
		page->second->Reset();
	// The current dot gets an alpha of 120/255 and the others 30/255; with n at 1 and three pages
	// only the middle one is dark.
	for (size_t i = 0; i < _PageIndexList.size(); ++i)
		if (_PageIndexList[i])
			_PageIndexList[i]->SetColor(Color{0, 0, 0, (static_cast<int>(i) == n ? 120 : 30) / 255.0f});
}

} // namespace Gridwell
