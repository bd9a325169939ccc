/*
 * Builds and runs one chapter row: a header that toggles it, category tabs and a list of pooled
 * level rows. Initialize and Renew bind the row to a chapter; BeforeExpand chooses the tab to open
 * at, and SelectCategory marks it, refills the list and corrects the row's height. Lock and
 * completion are worked out from the passed level on each call, not stored. SetLevelItemPool must
 * come before a category is selected, or the list stays empty. Collapsing folds the row after a
 * delay and returns its level rows, and a picked level is passed to the game screen.
 */
#include "modes/maps/PackListItem.h"

#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/framework/ObjPool.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "modes/maps/CategoryButton.h"
#include "modes/maps/LevelListItem.h"
#include "platform/base/Format.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"

#include <algorithm>
#include <cctype>

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
namespace Format = Engine::Format;
namespace Kit = ViewKit;

namespace {

constexpr float ROW_WIDTH = 1000;
constexpr float HEADER_HEIGHT = 200;
// The tabs sit in the top padding of the level list, so the list's height covers them.
constexpr int TABS_HEIGHT = 130;
// The button sprites are shaded down so white captions read on every tab and header state.
constexpr Color SHADE{0.72f, 0.72f, 0.72f, 1};
constexpr Color TEXT_COLOR = Color::White();

int PassedLevel() {
	return UserInfo::Instance().PassedLevel();
}

// FirstLevel and LastLevel take the two ends of the list, so the levels must be in ascending
// order. An empty category gives 0 for both, which makes it unlocked and completed for a passed
// level of 0 or more.
int FirstLevel(const CategoryInfo& category) {
	return category.LevelDatas.empty() ? 0 : category.LevelDatas.front().GameLevelNumber;
}

int LastLevel(const CategoryInfo& category) {
	return category.LevelDatas.empty() ? 0 : category.LevelDatas.back().GameLevelNumber;
}

std::string Upper(std::string text) {
	// The unsigned char parameter matters: std::toupper is undefined for negative values, which
	// the bytes of a multi-byte character can be where char is signed.
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
	return text;
}

// An overlay over a whole tab, drawn under its caption.
GameObject* TabLayer(const char* name, GameObject* tab, const std::string& sprite, Color color) {
	// Raycasts are off so that a tap on an overlay still reaches the tab's button below it.
	GameObject* layer = Kit::Fill(name, tab);
	(sprite.empty() ? Kit::AddPanel(layer, color) : Kit::AddImage(layer, sprite, color))->SetRaycastTarget(false);
	return layer;
}

CategoryButton* BuildTab(GameObject* parent, int index) {
	auto* tab = Kit::MakeButton<CategoryButton>(Format::Fill("Tab{0}", index), parent, {0.5f, 0.5f}, {0, 0}, {128, 100},
	                                            Kit::Icon("button_blue"), "", 0);
	GameObject* object = tab->gameObject();
	if (auto* background = object->GetComponent<Engine::Image>())
		background->SetColor(SHADE);
	tab->completedContainer = TabLayer("Completed", object, Kit::Icon("button_green"), SHADE);
	tab->activedContainer = TabLayer("Actived", object, Kit::Icon("button_gold"), SHADE);
	tab->lockedContainer = TabLayer("Locked", object, "", Color{0.25f, 0.25f, 0.3f, 0.85f});
	GameObject* selected = Kit::Rect("Selected", object, {0.5f, 0}, {0, -10}, {116, 14});
	Kit::AddPanel(selected, Color::FromRgb(0xE0584A))->SetRaycastTarget(false);
	tab->selectedContainer = selected;
	// Created after the overlays, since later siblings are drawn on top. Renew writes the
	// category's level range into it.
	GameObject* caption = Kit::Rect("Range", object, {0.5f, 0.5f}, {0, 0}, {124, 60});
	Kit::AddLabel(caption, "", 30, TEXT_COLOR);
	return tab;
}

} // namespace

// A chapter opens once the level before its first one is passed. For levels 21 to 40, a passed
// level of 19 is locked (19 < 20) and 20 is open.
bool PackListItem::IsLock(const PackInfo& pack) {
	return PassedLevel() < pack.StartLevelNumber - 1;
}

bool PackListItem::IsLock(const CategoryInfo& category) {
	return PassedLevel() < FirstLevel(category) - 1;
}

bool PackListItem::IsCompleted(const PackInfo& pack) {
	return PassedLevel() >= pack.EndLevelNumber;
}

bool PackListItem::IsCompleted(const CategoryInfo& category) {
	return PassedLevel() >= LastLevel(category);
}

// For levels 21 to 40 this holds while the passed level is 20 to 39; at 40 the chapter is
// completed.
bool PackListItem::IsActive(const PackInfo& pack) {
	return !IsCompleted(pack) && !IsLock(pack);
}

void PackListItem::Initialize(const std::shared_ptr<PackInfo>& dataObject) {
	Data = dataObject;
	_LevelList.clear();
	if (button) {
		// A row can be initialized again for another chapter; without the removal one tap would
		// toggle it several times. The listener reads Data when tapped, so it follows a later
		// Renew.
		button->RemoveAllListeners();
		button->AddListener([this] {
			Log::DebugLog(_LogTag, "点击章节[" + (Data ? Data->PackName : std::string()) + "]");
			ExpandContent(false);
		});
	}
	SetFoldStatus();
}

void PackListItem::Initialize() {
	SetFoldStatus();
}

void PackListItem::SetFoldStatus() {
	if (headerBkg && foldStatusHeaderBkg)
		headerBkg->SetSprite(foldStatusHeaderBkg);
	if (categoryContainer)
		categoryContainer->SetActive(false);
}

void PackListItem::SetOpenStatus() {
	if (headerBkg && openStatusHeaderBkg)
		headerBkg->SetSprite(openStatusHeaderBkg);
	if (categoryContainer)
		categoryContainer->SetActive(true);
}

// Fills the row from a chapter and may be called again with another one, so each widget is set
// both ways, on or off. Null data is stored but leaves the widgets as they were.
void PackListItem::Renew(const std::shared_ptr<PackInfo>& dataObject) {
	Data = dataObject;
	if (!Data)
		return;
	if (packNameText)
		packNameText->SetText(Upper(Data->PackName));
	if (levelRangeText)
		levelRangeText->SetText(Format::Fill("{0} - {1}", Data->StartLevelNumber, Data->EndLevelNumber));
	const bool locked = IsLock(*Data);
	if (lockedIcon)
		lockedIcon->SetActive(locked);
	if (button)
		button->SetInteractable(!locked);
	if (completedIcon)
		completedIcon->SetActive(IsCompleted(*Data));
	if (categoryContainer && IsExpanded)
		categoryContainer->SetActive(true);
	// The loop runs over the tabs, not the categories: with 5 categories, tabs 0 to 4 are filled
	// and 5 and 6 hidden, while a category beyond the last tab would get none.
	const int categories = static_cast<int>(Data->CategoryInfos.size());
	for (int i = 0; i < static_cast<int>(categoryButtons.size()); ++i) {
		CategoryButton* tab = categoryButtons[static_cast<size_t>(i)];
		if (!tab)
			continue;
		// A tab past this chapter's categories would still show the chapter this row showed before.
		tab->gameObject()->SetActive(i < categories);
		if (i >= categories)
			continue;
		const CategoryInfo& category = Data->CategoryInfos[static_cast<size_t>(i)];
		const bool categoryLocked = IsLock(category);
		tab->Initial(IsCompleted(category), categoryLocked);
		tab->SetSelected(false);
		if (Engine::Text* caption = tab->gameObject()->GetComponentInChildren<Engine::Text>(true))
			caption->SetText(Format::Fill("{0}-{1}", FirstLevel(category), LastLevel(category)));
		// Tabs are reused too, so the old listener goes first. A locked tab gets no new one and
		// ignores taps; the others capture only their index, which is looked up in Data when
		// tapped.
		tab->RemoveAllListeners();
		if (!categoryLocked)
			tab->AddListener([this, i] { SelectCategory(i); });
	}
	// Must follow the loop, which has cleared every selection; an expanded row then picks its tab
	// and refills its list.
	if (IsExpanded)
		BeforeExpand();
}

// A completed chapter opens at its first tab, any other at the last category that is open but not
// completed. With categories 21 to 25 and 26 to 30 and a passed level of 25, the second is chosen:
// 25 is below 30 and not below 25. If none fits, nothing is selected.
void PackListItem::BeforeExpand() {
	if (!Data)
		return;
	if (IsCompleted(*Data)) {
		SelectCategory(0);
		return;
	}
	for (int i = static_cast<int>(Data->CategoryInfos.size()) - 1; i >= 0; --i) {
		const CategoryInfo& category = Data->CategoryInfos[static_cast<size_t>(i)];
		if (!IsCompleted(category) && !IsLock(category)) {
			SelectCategory(i);
			return;
		}
	}
}

void PackListItem::SelectCategory(int categoryNum) {
	SetOpenStatus();
	Log::DebugLog(_LogTag, Format::Fill("选择章节[{0}]-小节[{1}]", Data ? Data->PackageIndex : -1, categoryNum));
	for (size_t i = 0; i < categoryButtons.size(); ++i)
		if (categoryButtons[i])
			categoryButtons[i]->SetSelected(static_cast<int>(i) == categoryNum);
	CreateLevelItems(categoryNum);
	// The rows have just changed and layout would otherwise catch up later; GetExpandHeigh reads
	// the height of this rect, so it must be current before the row is resized.
	if (levelListContent)
		Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(levelListContent);
	// A tab with more or fewer levels than the one the chapter opened at: the row takes the new height, so
	// no level lies under the next chapter.
	if (IsExpanded)
		RenewHeight();
}

void PackListItem::CreateLevelItems(int categoryNum) {
	// Runs before the checks, so a bad index, null data or a missing pool leaves an empty list,
	// not the rows of the previous tab.
	DeleteLevelItems();
	if (!Data || !_LevelItemPool || categoryNum < 0 || categoryNum >= static_cast<int>(Data->CategoryInfos.size()))
		return;
	CategoryInfo& category = Data->CategoryInfos[static_cast<size_t>(categoryNum)];
	for (LevelData& level : category.LevelDatas) {
		auto* row = _LevelItemPool->GetObject<LevelListItem>(levelListContent);
		if (!row)
			continue;
		// The chapter owns its levels; the row shares that ownership.
		row->Initial(std::shared_ptr<LevelData>(Data, &level));
		// A pooled row may still carry the handler of the chapter that used it before; without
		// Clear a tap would also reach that one.
		row->OnLevelItemSelected.Clear();
		row->OnLevelItemSelected.Add(Engine::MakeDelegate(this, &PackListItem::OnLevelSelected));
		_LevelList.push_back(row);
	}
	Log::DebugLog(_LogTag, Format::Fill("创建小节[{0}]的关卡,关卡数:{1}", categoryNum, _LevelList.size()));
}

void PackListItem::DeleteLevelItems() {
	for (auto it = _LevelList.rbegin(); it != _LevelList.rend(); ++it)
		if (*it)
			Pelkan::ObjPool::ReturnObjectToPool((*it)->gameObject());
	_LevelList.clear();
}

// Gives the height of the level list, header not included. An empty list has only its padding, 130
// + 20 = 150, which is not above 300, so the default of 1220 is returned.
float PackListItem::GetExpandHeigh() {
	const float height = levelListContent ? levelListContent->rect().height : 0;
	if (height <= 300) {
		Log::DebugLog(_LogTag, Format::Fill("使用缺省高度:{0}", DefaultExpandHeight));
		return DefaultExpandHeight;
	}
	return height;
}

void PackListItem::Removed() {
	ExpandableListItem::Removed();
	DeleteLevelItems();
}

void PackListItem::Collapse(bool expandNewItem, bool playAnim) {
	ExpandableListItem::Collapse(expandNewItem, playAnim);
	// Restarting the routine keeps a single fold pending, counted from the latest collapse.
	if (foldRoutine.IsRunning())
		StopCoroutine(foldRoutine);
	foldRoutine = StartCoroutine(FoldAfterCollapse());
}

Engine::Routine PackListItem::FoldAfterCollapse() {
	// Equal to the default expandAnimDuration of the map, so the tabs and level rows stay in place
	// while the row closes.
	co_await Engine::Wait::Seconds(0.2);
	SetFoldStatus();
	DeleteLevelItems();
}

void PackListItem::ExpandContent(bool autoScroll) {
	// Repeats the lock test of Renew, because the passed level can have changed since the button
	// was last set.
	if (!Data || IsLock(*Data))
		return;
	if (IsExpanded)
		Collapse(false, true);
	else
		Expand(autoScroll);
}

void PackListItem::OnLevelSelected(std::shared_ptr<LevelData> level) {
	if (!level)
		return;
	Log::Info(_LogTag, Format::Fill("选择了关卡{0}", level->GameLevelNumber));
	Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Instance();
	if (!screens) {
		Log::Error(_LogTag, "No screen manager: the level cannot start.");
		return;
	}
	// A game screen already in front is told first, before ForceShow hands it the new level.
	if (screens->CurrentScreenId() == "Game")
		Pelkan::EventManager::Instance().SendEvent("StopGamePlayPageRenewUI");
	auto parameters = std::make_shared<GameParameters>();
	parameters->Data = level;
	parameters->Source = "LevelMapPage";
	screens->ForceShow("Game", Engine::MakeArgs(parameters));
	// The map is hidden last; without a screen manager the method has already returned and the map
	// stays open.
	if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance())
		popups->Hide("LevelMapPage");
}

GameObject* PackListItem::Build(GameObject* parent) {
	GameObject* row = Kit::Rect("PackListItem", parent, {0.5f, 0.5f}, {0, 0}, {ROW_WIDTH, HEADER_HEIGHT});
	auto* item = row->AddComponent<PackListItem>();

	GameObject* header = Kit::Rect("Header", row, {0.5f, 1}, {0, -HEADER_HEIGHT / 2}, {ROW_WIDTH - 20, 180});
	item->headerBkg = Kit::AddImage(header, Kit::Icon("button_blue"), SHADE);
	item->button = header->AddComponent<KvButton>();
	// The header scaled by the press would cover the rows around it.
	item->button->animType = KvButton::AnimType::None;
	item->foldStatusHeaderBkg = Engine::Resources::LoadSprite(Kit::Icon("button_blue"));
	item->openStatusHeaderBkg = Engine::Resources::LoadSprite(Kit::Icon("button_gold"));
	GameObject* name = Kit::Rect("Name", header, {0, 0.5f}, {330, 30}, {560, 80});
	item->packNameText = Kit::AddLabel(name, "", 56, Color::White());
	item->packNameText->SetAlignment(Engine::TextAnchor::MiddleLeft);
	GameObject* range = Kit::Rect("Range", header, {0, 0.5f}, {330, -40}, {560, 60});
	item->levelRangeText = Kit::AddLabel(range, "", 40, Color::White(), Engine::Text::FontStyle::Normal);
	item->levelRangeText->SetAlignment(Engine::TextAnchor::MiddleLeft);
	GameObject* lock = Kit::Rect("Lock", header, {1, 0.5f}, {-90, 0}, {100, 100});
	Kit::AddImage(lock, Kit::Icon("Lock"), Color::White())->SetRaycastTarget(false);
	item->lockedIcon = lock;
	// Shares the padlock's place. The two never show together, as a locked chapter has a passed
	// level below its first level and a completed one has reached its last.
	GameObject* done = Kit::Rect("Completed", header, {1, 0.5f}, {-90, 0}, {100, 100});
	Kit::AddImage(done, Kit::Icon("Check"), Color::White())->SetRaycastTarget(false);
	item->completedIcon = done;

	GameObject* list = Engine::RectTransform::Create("LevelList", row);
	Engine::RectTransform* content = Engine::RectTransform::Of(list);
	// The top pivot, 200 below the row's top, makes the list grow downwards from the header. Its
	// height starts at 0 and is set by the size fitter from the level rows, which keep their own
	// sizes.
	content->SetAnchorMin({0.5f, 1});
	content->SetAnchorMax({0.5f, 1});
	content->SetPivot({0.5f, 1});
	content->SetAnchoredPosition({0, -HEADER_HEIGHT});
	content->SetSizeDelta({940, 0});
	auto* layout = list->AddComponent<Engine::VerticalLayoutGroup>();
	layout->SetPadding({0, 0, TABS_HEIGHT, 20});
	layout->SetChildAlignment(Engine::TextAnchor::UpperCenter);
	layout->SetChildControlWidth(false);
	layout->SetChildControlHeight(false);
	layout->SetChildForceExpandWidth(false);
	layout->SetChildForceExpandHeight(false);
	list->AddComponent<Engine::ContentSizeFitter>()->SetVerticalFit(Engine::ContentSizeFitter::FitMode::PreferredSize);
	item->levelListContent = content;

	// Created after the list, so the tabs lie above it and get the taps. Centred 265 below the
	// row's top, the strip spans 210 to 320, within the list's top padding from 200 to 330.
	GameObject* tabs = Kit::Rect("Categories", row, {0.5f, 1}, {0, -HEADER_HEIGHT - 65}, {ROW_WIDTH - 40, 110});
	auto* tabRow = tabs->AddComponent<Engine::HorizontalLayoutGroup>();
	tabRow->SetSpacing(10);
	tabRow->SetChildAlignment(Engine::TextAnchor::MiddleCenter);
	tabRow->SetChildControlWidth(false);
	tabRow->SetChildControlHeight(false);
	tabRow->SetChildForceExpandWidth(false);
	tabRow->SetChildForceExpandHeight(false);
	// Seven tabs of 128 with six gaps of 10 take 956 of the strip's 960 units, so a wider tab or
	// an eighth one would not fit.
	for (int i = 0; i < TabCount; ++i)
		item->categoryButtons.push_back(BuildTab(tabs, i));
	item->categoryContainer = tabs;
	tabs->SetActive(false);
	return row;
}

} // namespace Gridwell
