/*
 * Runs the quotes map popup: it turns the quote levels into a scrolling list of sub-maps, moves
 * the list to the current level and answers taps on levels. Initialize makes the pools, and once
 * the levels are loaded GotoLevelMap fills the list a single time, either hidden in PreBuild or at
 * the first show. Later shows only reposition the list or play the progress sequence. Positioning
 * runs over several frames, from GotoSpecialLevel through DealScroll to a callback that starts the
 * backgrounds and, for a new player, the finger guide. BeforeHide stops these again. Coroutines
 * test a Ref to the popup after waiting, since it may have been destroyed.
 */
#include "modes/maps/QuotesLevelMapPopup.h"

#include "core/framework/Log.h"
#include "core/pages/GroupOf.h"
#include "core/pages/MsgBox.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/GameContext.h"
#include "modes/maps/QuotesLevelItemUI.h"
#include "modes/maps/QuotesLevelMapUI.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LoopVerticalScrollRect.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"

#include <algorithm>

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
namespace Format = Engine::Format;
namespace Kit = ViewKit;

namespace {

QuotesGameHandler& Quotes() {
	return QuotesGameHandler::Instance();
}

} // namespace

// The list puts its row 0 at the bottom edge; the map's data is kept top first, so row r shows entry
// count - 1 - r and sub-map c (counted from the bottom) is row c.
class QuotesLevelMapPopup::BottomUp : public Engine::IScrollRectDataProvider {
public:
	// Holds a reference, so the provider must outlive this adapter. Both belong to the popup.
	explicit BottomUp(Pelkan::LoopScrollDataProvider& data) : data(data) {}
	// With 4 entries, row 0 asks for entry 3 and row 3 for entry 0.
	GameObject* GetObject(int row) override { return data.GetObject(data.GetTotalCount() - 1 - row); }
	void ReturnObject(Engine::Transform* go) override { data.ReturnObject(go); }
	int GetTotalCount() override { return data.GetTotalCount(); }

private:
	Pelkan::LoopScrollDataProvider& data;
};

QuotesLevelMapPopup::QuotesLevelMapPopup() = default;
// Defined here, where BottomUp is a complete type, because destroying the unique_ptr that holds it
// needs the full class.
QuotesLevelMapPopup::~QuotesLevelMapPopup() = default;

int QuotesLevelMapPopup::_LastLevelNum() const {
	return Quotes().MaxLevelNumber();
}

// Sibling order is the layering: the guide mask comes after the list and so covers it, and the
// go-to-current and close buttons come after the mask.
void QuotesLevelMapPopup::BuildView() {
	GameObject* self = gameObject();
	Kit::AddPanel(Kit::Fill("Background", self), Color::FromRgb(0x23344F));
	GameObject* view = Kit::Fill("LevelMap", self);
	Kit::AddPanel(view, Color{1, 1, 1, 0.01f});
	view->AddComponent<Engine::RectMask2D>();
	scrollRect = view->AddComponent<Engine::LoopVerticalScrollRect>();
	scrollRect->reverseDirection = true;
	scrollRect->contentMargin = 200;
	GameObject* content = Engine::RectTransform::Create("Content", view);
	scrollRect->SetContent(Engine::RectTransform::Of(content));

	levelMapBottomContainer = Kit::Rect("Bottom", self, {0.5f, 0}, {0, 40}, {1080, 80});
	templateHolder = Kit::Rect("Templates", self, {0.5f, 0.5f}, {}, {1080, 1800});
	// The holder is inactive, so the sample sub-maps that Initialize creates under it are not
	// seen.
	templateHolder->SetActive(false);
	// The index is captured by value, so each template function keeps its own after the loop ends.
	for (int i = 0; i < LevelMapSubMapTemplateNum; ++i)
		quotesLevelItemUIs.push_back([i](GameObject* parent) { return QuotesLevelMapUI::BuildTemplate(i, parent); });

	guideMask = Kit::Fill("GuideMask", self);
	Kit::AddPanel(guideMask, Color{0, 0, 0, 0.6f});
	guideMask->SetActive(false);
	guideFinger = Kit::Rect("GuideFinger", self, {0.5f, 0.5f}, {}, {110, 110});
	Kit::AddImage(guideFinger, Kit::Icon("Play"), Color::White())->SetRaycastTarget(false);
	// The finger lies right on the level 1 slot, so it must let the tap through to it.
	GroupOf(guideFinger)->blocksRaycasts = false;
	// Sorted above the level-1 slot, which the guide raises above the mask.
	auto* fingerCanvas = guideFinger->AddComponent<Engine::Canvas>();
	fingerCanvas->SetOverrideSorting(true);
	fingerCanvas->SetSortingOrder(2);
	guideFinger->SetActive(false);
	guideTextContainer = Kit::Rect("GuideText", self, {0.5f, 0.5f}, {0, 200}, {900, 160});
	Kit::AddImage(guideTextContainer, Kit::Icon("panel"), Color::White())->SetRaycastTarget(false);
	Kit::AddLabel(guideTextContainer, "Tap a level to play it", 52, Color::FromRgb(0x3B2A1A))->SetRaycastTarget(false);
	GroupOf(guideTextContainer)->blocksRaycasts = false;
	guideTextContainer->SetActive(false);

	gotoCurrentLevelButton = Kit::MakeButton<KvButton>("GotoCurrentLevel", self, {1, 0}, {-120, 220}, {160, 160},
	                                                   Kit::Icon("button_gold"), "", 0);
	GameObject* arrow = Kit::Rect("Icon", gotoCurrentLevelButton->gameObject(), {0.5f, 0.5f}, {}, {90, 90});
	Kit::AddImage(arrow, Kit::Icon("Star"), Color::White())->SetRaycastTarget(false);
	GroupOf(gotoCurrentLevelButton->gameObject());
	closeButton = Kit::MakeButton<KvButton>("Close", self, {1, 1}, {-80, -200}, {110, 110}, Kit::Icon("Close"), "", 0)
	                  ->gameObject();
}

// Makes one pool per template, in template order. CreateLevelMapData pairs the pools with the
// sub-maps' level counts by index, so that order must not change.
void QuotesLevelMapPopup::Initialize() {
	if (!scrollRect)
		BuildView();
	Pelkan::Popup::Initialize();
	// Made before any list data exists. The scroll list later receives only a bare pointer to it.
	bottomUp = std::make_unique<BottomUp>(provider);
	gotoCurrentLevelButton->RemoveAllListeners();
	gotoCurrentLevelButton->AddListener([this] { OnGotoCurrent(); });
	const auto& context = Pelkan::Model::GameContext::Instance();
	for (size_t i = 0; i < quotesLevelItemUIs.size(); ++i) {
		const Engine::ObjectTemplate& base = quotesLevelItemUIs[i];
		Engine::ObjectTemplate copy = base;
		if (context.AspectMode() == Pelkan::Model::AspectMode::WidthControlsHeight) {
			const float stretch = context.GameAreaWidth() / context.ReferenceResolutionX();
			// On screens where the width controls the height, the background is widened as each
			// sub-map is made. A game area 1200 wide against a reference of 1000 multiplies the x
			// scale by 1.2 and leaves y and z alone. Base and stretch are captured by value
			// because the pool calls this long after the loop.
			copy = [base, stretch](GameObject* parent) {
				GameObject* made = base(parent);
				if (auto* map = made ? made->GetComponent<QuotesLevelMapUI>() : nullptr; map && map->animBg) {
					Engine::Vector3 scale = map->animBg->GetTransform()->LocalScale();
					map->animBg->GetTransform()->SetLocalScale({scale.x * stretch, scale.y, scale.z});
				}
				return made;
			};
		}
		// Made only to read the template's mapId, which names the pool's container. Without a map
		// component the index serves instead.
		GameObject* sample = copy(templateHolder);
		auto* map = sample ? sample->GetComponent<QuotesLevelMapUI>() : nullptr;
		const std::string mapId = map ? map->mapId : std::to_string(i);
		Engine::Transform* container =
		    Pelkan::ObjPool::CreatePoolContainer(scrollRect->transform(), "quotes_level_item_pool_container_" + mapId);
		quotesLevelItemUIPool.push_back(std::make_unique<Pelkan::ObjPool>(copy, 3, container));
	}
	loadedToken = Quotes().LoadLevelsCompletedAction().Add(
	    Engine::Delegate<>(std::function<void()>([ref = Engine::Ref<QuotesLevelMapPopup>(this)] {
		    if (QuotesLevelMapPopup* map = ref.Get())
			    map->OnQuotesLoaded();
	    })));
}

// These events can outlive the popup, so its tokens are removed before the base class tears down.
// The list is tested because it is missing if the view was never built.
void QuotesLevelMapPopup::OnDestroy() {
	Quotes().LoadLevelsCompletedAction().RemoveToken(loadedToken);
	QuotesLevelMapUI::OnLevelItemClicked.RemoveToken(clickToken);
	if (scrollRect)
		scrollRect->onVisibleItemsChanged.RemoveToken(viewToken);
	Pelkan::Popup::OnDestroy();
}

void QuotesLevelMapPopup::OnQuotesLoaded() {
	// Once the map has been shown, BeforeShow has already started the build, and PreBuild would
	// end by hiding a map the player is looking at.
	if (_HasInitial) {
		Log::Info(_LogTag, "名言关卡数据加载完成,但是已初始化");
		return;
	}
	Log::Info(_LogTag, "名言关卡数据加载完成,初始化地图...");
	StartCoroutine(PreBuild(), true);
}

// Fills the list ahead of the first show. The popup has to be active for this, so it is made
// transparent and shrunk to nothing meanwhile. No positioning is asked for, since the first show
// does that itself.
Engine::Routine QuotesLevelMapPopup::PreBuild() {
	const Engine::Ref<QuotesLevelMapPopup> self(this);
	CanvasGroup()->alpha = 0;
	transform()->SetLocalScale({0, 0, 0});
	gameObject()->SetActive(true);
	co_await GotoLevelMap(!_Data.CompletedNewLevel, false);
	// If the player opened the map during the wait, BeforeShow has taken it over and it must stay
	// active.
	if (!self || _HasInitial)
		co_return;
	gameObject()->SetActive(false);
	transform()->SetLocalScale(Engine::Vector3::One());
	IsActive = false;
}

// Stretches the popup over the notch areas. With a top notch of 80 the upper edge rises by 80 and
// takes the close button along, so the button is moved down by 80 to stay where it was.
void QuotesLevelMapPopup::BeforeFirstShow() {
	Pelkan::Popup::BeforeFirstShow();
	const auto& context = Pelkan::Model::GameContext::Instance();
	if (!context.IsNotchScreen())
		return;
	auto* rect = Engine::RectTransform::Of(gameObject());
	if (context.TopNotchHeight() > 0) {
		rect->SetOffsetMax(rect->offsetMax() + Engine::Vector2{0, context.TopNotchHeight()});
		if (auto* close = Engine::RectTransform::Of(closeButton))
			close->SetAnchoredPosition(close->anchoredPosition() - Engine::Vector2{0, context.TopNotchHeight()});
	}
	if (context.BottomNotchHeight() > 0)
		rect->SetOffsetMin(rect->offsetMin() - Engine::Vector2{0, context.BottomNotchHeight()});
}

void QuotesLevelMapPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	const auto* parameters = Engine::ArgAt<std::shared_ptr<QuotesMapParameters>>(inData, 0);
	// Copied, with defaults when no parameters came, so nothing from an earlier show is left over.
	_Data = parameters && *parameters ? **parameters : QuotesMapParameters{};
	// Set before the coroutine starts, so that a pre-build still waiting sees it and leaves the
	// popup alone.
	_HasInitial = true;
	// A pre-build still running left the map transparent and shrunk.
	CanvasGroup()->alpha = 1;
	transform()->SetLocalScale(Engine::Vector3::One());
	Log::Info(_LogTag, "进入地图");
	StartCoroutine(GotoLevelMap(!_Data.CompletedNewLevel, true));
}

// The first call after loading builds the list whatever the flags say. On later calls, forceRenew
// false hands over to LevelChangeAnim and skips the positioning, while forceRenew true goes on to
// it if location is set.
Engine::Routine QuotesLevelMapPopup::GotoLevelMap(bool forceRenew, bool location) {
	const Engine::Ref<QuotesLevelMapPopup> self(this);
	// The levels may still be loading when the map opens, so this looks again every 0.2 seconds.
	while (!Quotes().LoadLevelsCompleted()) {
		co_await Engine::Wait::Seconds(0.2);
		if (!self)
			co_return;
	}
	if (_IsFirstUpdatePackLevel) {
		CreateLevelMapData();
		_IsFirstUpdatePackLevel = false;
	} else if (!forceRenew) {
		StartCoroutine(LevelChangeAnim(), true);
		co_return;
	}
	// Level 0 stands for the current level.
	if (location)
		StartCoroutine(GotoSpecialLevel(
		    0, [this] { AfterPositioned(); }, false));
}

// Runs when the list has reached its place, so the backgrounds start on the rows that are really
// there. The flag then lets OnViewChanged start them for rows scrolled in later.
void QuotesLevelMapPopup::AfterPositioned() {
	ShowSubMapAnimBg(true);
	_ScrollShowAnimBgFlag = true;
	// The guide points at level 1, so it is offered only while no quote level has been passed.
	if (!UserInfo::Instance().GuidContext().HasTipQuotesMapOperateGuide &&
	    UserInfo::Instance().PassedQuoteLevelNum() <= 0)
		FirstEnterGuide();
}

void QuotesLevelMapPopup::OnGotoCurrent() {
	StartCoroutine(GotoSpecialLevel(0, nullptr, true));
	ShowSubMapAnimBg(true);
	_ScrollShowAnimBgFlag = true;
}

// Flattens packs and categories into one run of levels and cuts it into sub-maps, using the
// templates in turn. It also records in _LevelDic which sub-map holds each level. The levels must
// be loaded and the pools made before this is called.
void QuotesLevelMapPopup::CreateLevelMapData() {
	Log::Info(_LogTag, "正在准备关卡地图数据...");
	QuotesGameHandler& quotes = Quotes();
	std::vector<std::shared_ptr<LevelData>> levels;
	for (const auto& pack : quotes.PackInfos) {
		if (!pack)
			continue;
		for (const CategoryInfo& category : pack->CategoryInfos)
			for (const LevelData& level : category.LevelDatas) {
				// The dictionary's own object is preferred, so the map shares it with the handler.
				// A copy is made only for a level that is not listed there.
				const auto known = quotes.LevelDictionary.find(level.GameLevelNumber);
				levels.push_back(known != quotes.LevelDictionary.end() && known->second
				                     ? known->second
				                     : std::make_shared<LevelData>(level));
			}
	}
	// The value 1 means not read yet. The floor of 1 matters because the click rule divides by
	// this number.
	if (_LevelsCountPerCategory == 1 && !quotes.PackInfos.empty() && quotes.PackInfos.front() &&
	    !quotes.PackInfos.front()->CategoryInfos.empty())
		_LevelsCountPerCategory =
		    std::max(1, static_cast<int>(quotes.PackInfos.front()->CategoryInfos.front().LevelDatas.size()));
	std::vector<int> counts;
	for (const auto& pool : quotesLevelItemUIPool) {
		// One sub-map is borrowed from each pool to read how many slots its template has, and is
		// given back at once.
		GameObject* sample = pool->GetObject();
		const auto* map = sample ? sample->GetComponent<QuotesLevelMapUI>() : nullptr;
		counts.push_back(map ? map->levelCount : 0);
		if (sample)
			Pelkan::ObjPool::ReturnObjectToPool(sample);
	}
	std::vector<Pelkan::LoopScrollDataProvider::Entry> entries;
	_LevelDic.clear();
	const size_t total = levels.size();
	const size_t templates = std::min<size_t>(counts.size(), LevelMapSubMapTemplateNum);
	size_t a = 0;
	int c = 0;
	while (templates > 0 && a < total) {
		const size_t t = static_cast<size_t>(c) % templates;
		// A template needs a level slot besides its gift slot.
		const size_t count = static_cast<size_t>(std::max(2, counts[t]));
		const size_t taken = std::min(count, total - a);
		QuotesLevelMapUI::Entry entry(levels.begin() + static_cast<std::ptrdiff_t>(a),
		                              levels.begin() + static_cast<std::ptrdiff_t>(a + taken));
		size_t used = taken;
		// A full sub-map keeps its last place for the gift, which repeats the level before it.
		// With 6 slots and 12 levels the sub-maps hold 1 to 5 plus gift, 6 to 10 plus gift, then
		// 11 and 12 without one. The level pushed out by the gift opens the next sub-map, hence
		// one fewer is used. The minimum of 2 slots keeps the index valid and the loop moving.
		if (taken == count) {
			entry.back() = entry[taken - 2];
			used = taken - 1;
		}
		// The gift's place is left out, as its level is already recorded. The stored index counts
		// from the bottom and is passed to the list as a row number.
		for (size_t i = 0; i < used; ++i)
			_LevelDic[entry[i]->GameLevelNumber] = c;
		entries.emplace_back(std::any(std::move(entry)), quotesLevelItemUIPool[t].get());
		a += used;
		++c;
	}
	// One entry without levels goes above the last sub-map, drawn with the last template.
	if (!quotesLevelItemUIPool.empty())
		entries.emplace_back(std::any(QuotesLevelMapUI::Entry{}), quotesLevelItemUIPool.back().get());
	if (clickToken == 0)
		clickToken = QuotesLevelMapUI::OnLevelItemClicked.Add(
		    Engine::Delegate<std::shared_ptr<LevelData>>(std::function<void(std::shared_ptr<LevelData>)>(
		        [ref = Engine::Ref<QuotesLevelMapPopup>(this)](std::shared_ptr<LevelData> level) {
			        if (QuotesLevelMapPopup* map = ref.Get())
				        map->OnLevelClicked(std::move(level));
		        })));
	// Entries were gathered from the first level up, but the provider keeps them top first.
	// BottomUp turns them round again: with 4 entries, sub-map 0 now sits at entry 3, which is row
	// 0.
	std::reverse(entries.begin(), entries.end());
	provider.SetData(std::move(entries));
	if (viewToken == 0)
		viewToken =
		    scrollRect->onVisibleItemsChanged.Add(Engine::MakeDelegate(this, &QuotesLevelMapPopup::OnViewChanged));
	// Comes after SetData, so the list starts with the finished entries.
	scrollRect->Initialize(bottomUp.get());
	const Engine::RectF band = Engine::RectTransform::Of(scrollRect->gameObject())->rect();
	Log::Info(_LogTag, Format::Fill("可视区域:{0}~{1}", band.y, band.y + band.height));
	Log::Info(_LogTag, Format::Fill("准备关卡地图数据完成,关卡总数:{0}", total));
}

// Jumps to the row that holds the level and leaves the fine scroll to DealScroll on a later frame.
// Level 0 means the current one.
Engine::Routine QuotesLevelMapPopup::GotoSpecialLevel(int levelNum, std::function<void()> callback,
                                                      bool fromGoToCurBtn) {
	const Engine::Ref<QuotesLevelMapPopup> self(this);
	co_await Engine::Wait::NextFrame();
	if (!self)
		co_return;
	if (levelNum == 0)
		levelNum = Quotes().GetCurrentLevel();
	Log::Info(_LogTag, Format::Fill("定位到指定关卡:{0}", levelNum));
	const auto found = _LevelDic.find(levelNum);
	if (found == _LevelDic.end()) {
		Log::Warn(_LogTag, Format::Fill("Quote level {0} is not on the map.", levelNum));
		// The callback still runs for a level that is not on the map, because the backgrounds and
		// the guide wait for it.
		if (callback)
			callback();
		co_return;
	}
	Engine::RectTransform* content = nullptr;
	// The lambda writes to a local by reference, so it has to run before RefillCells returns. The
	// content it delivers is used for the slot search in DealScroll.
	scrollRect->RefillCells(found->second, [&content](Engine::RectTransform* body) { content = body; });
	// The pools may hand out the same row objects for the new place, which the list does not count as a
	// change of the rows in view.
	OnViewChanged(scrollRect->VisibleRows());
	// Started, not awaited: this compiler's coroutines may destroy a callback handed through an awaited
	// call twice.
	// The check above saw the slots where the old rows had put them; once the fine scroll has run on the
	// laid-out rows, the go-to-current button follows where the current level really is.
	auto settled = std::function<void()>([self, callback = std::move(callback)] {
		if (QuotesLevelMapPopup* map = self.Get())
			map->OnViewChanged(map->scrollRect->VisibleRows());
		if (callback)
			callback();
	});
	StartCoroutine(DealScroll(levelNum, content, std::move(settled), fromGoToCurBtn), true);
}

// Waits a frame so the refilled rows are laid out, then shifts the list according to where the
// level lies. Past the check on self, each way out calls done exactly once, which the waiting
// callback relies on.
Engine::Routine QuotesLevelMapPopup::DealScroll(int level, Engine::RectTransform* content,
                                                std::function<void()> callback, bool fromGoToCurBtn) {
	const Engine::Ref<QuotesLevelMapPopup> self(this);
	co_await Engine::Wait::NextFrame();
	if (!self)
		co_return;
	const int s = GetLevelButtonPosition(std::to_string(level), content);
	const int M = _LastLevelNum();
	const int L = _LevelsCountPerCategory;
	auto scroll = [this](float offset) {
		// Set before scrolling, because OnViewChanged may have left the list clamped at one of its
		// ends.
		scrollRect->SetMovementType(Engine::ScrollRect::MovementType::Elastic);
		Log::Info(_LogTag, Format::Fill("移动距离:{0}", offset));
		scrollRect->ScrollBy(offset);
	};
	auto done = [&callback] {
		if (callback)
			callback();
	};
	// With 100 levels in categories of 10, levels 91 to 100 take this short way. It is tested
	// first, so it also wins when a map is so small that the level belongs to the first category
	// too.
	if (level > M - L) {
		scroll(5);
		done();
		co_return;
	}
	if (level <= L)
		scroll(-5);
	if (!fromGoToCurBtn) {
		// The first three slots need no further shift, and neither does a level whose slot was not
		// found, which gives -1. From the fourth slot on the list moves by half the height of the
		// first child row, or by 960 if there is no row to measure.
		if (s < 4) {
			done();
			co_return;
		}
		float h = -960;
		if (content && !content->gameObject()->Children().empty())
			h = -Engine::RectTransform::Of(content->gameObject()->Children().front())->rect().height / 2;
		scroll(h);
		done();
		co_return;
	}
	// A level of the first category has already been shifted by -5 above, so it must not get the
	// second shift below.
	if (level <= L) {
		done();
		co_return;
	}
	scroll(-5);
	done();
}

// Gives the slot's place in its sub-map counted from 1, or -1 if it is not found. It compares
// object names, which QuotesLevelItemUI::SetData sets to the level number. Gifts are named "Gift"
// and so cannot match, even though they carry a level.
int QuotesLevelMapPopup::GetLevelButtonPosition(const std::string& levelNumText, Engine::RectTransform* content) const {
	if (!content)
		return -1;
	const auto& children = content->gameObject()->Children();
	for (auto child = children.rbegin(); child != children.rend(); ++child) {
		const auto* map = (*child)->GetComponent<QuotesLevelMapUI>();
		if (!map)
			continue;
		for (size_t i = 0; i < map->slots.size(); ++i)
			if (map->slots[i]->gameObject()->Name() == levelNumText)
				return static_cast<int>(i) + 1;
	}
	return -1;
}

// Lists the sub-maps currently active in the list, skipping inactive children and those without a
// map component. Before the view is built the result is empty.
std::vector<QuotesLevelMapUI*> QuotesLevelMapPopup::SubMapsInContent() const {
	std::vector<QuotesLevelMapUI*> maps;
	if (!scrollRect || !scrollRect->content())
		return maps;
	for (GameObject* child : scrollRect->content()->gameObject()->Children())
		if (auto* map = child->GetComponent<QuotesLevelMapUI>(); map && child->ActiveSelf())
			maps.push_back(map);
	return maps;
}

void QuotesLevelMapPopup::ShowSubMapAnimBg(bool show) {
	for (QuotesLevelMapUI* map : SubMapsInContent())
		map->ShowBgAnim(show);
}

void QuotesLevelMapPopup::ShowSubMapBtnAnim(bool show) {
	for (QuotesLevelMapUI* map : SubMapsInContent())
		StartCoroutine(map->ButtonAnim(show, false));
}

// Called by the list when its visible rows change, and directly by GotoSpecialLevel after a jump.
// It keeps three things in step with the view: the backgrounds, the go-to-current button and the
// way the list behaves at its ends.
void QuotesLevelMapPopup::OnViewChanged(std::vector<GameObject*> rows) {
	if (_ScrollShowAnimBgFlag)
		ShowSubMapAnimBg(true);
	if (rows.empty())
		return;
	// Shown first and hidden again at the end if the current level is in view. When no level
	// centre lies in the band, the early return leaves it showing.
	gotoCurrentLevelButton->SetActive(true, true);
	// The band is the list's own view: a slot counts once its centre is inside it.
	Engine::RectTransform* viewport = scrollRect->viewport();
	const Engine::RectF band = viewport->rect();
	std::vector<int> inView;
	for (GameObject* row : rows) {
		const auto* map = row ? row->GetComponent<QuotesLevelMapUI>() : nullptr;
		if (!map)
			continue;
		for (const QuotesLevelItemUI* slot : map->slots) {
			// A gift repeats its category's last level and would make that level count as seen
			// when only the gift is.
			if (!slot->Data || slot->_GiftFlag)
				continue;
			// The slot's centre is brought into the viewport's own space so that it can be
			// compared with the band. The lower edge counts as inside, the upper one does not.
			const float y = viewport->InverseTransformPoint(slot->transform()->Position()).y;
			if (band.y <= y && y < band.y + band.height)
				inView.push_back(slot->Data->GameLevelNumber);
		}
	}
	if (inView.empty())
		return;
	// With the first or last level in view the list is clamped so that it cannot be pulled past
	// its end. Elsewhere it is elastic.
	const bool atEnd = inView.front() == _FirstLevelNum || inView.back() == _LastLevelNum();
	scrollRect->SetMovementType(atEnd ? Engine::ScrollRect::MovementType::Clamped
	                                  : Engine::ScrollRect::MovementType::Elastic);
	if (std::find(inView.begin(), inView.end(), Quotes().GetCurrentLevel()) != inView.end())
		gotoCurrentLevelButton->SetActive(false, true);
}

// Sorts a tap by level n, current level C and unlocked levels U. Within U, a level beyond C gets a
// toast and the others start the game, including ones already passed. Beyond U, the player is sent
// to the regular mode: by a toast while an unlocked quote level is still to be played, by the tip
// popup once there is none.
void QuotesLevelMapPopup::OnLevelClicked(std::shared_ptr<LevelData> level) {
	QuotesGameHandler& quotes = Quotes();
	// Captures nothing and finds the map by its id, so the tip can keep it and call it later
	// whatever has become of this popup.
	auto closeMap = std::function<void()>([] {
		if (auto* popups = Pelkan::PopupManager::Instance())
			popups->Hide("QuotesLevelMapPopup");
	});
	auto* popups = Pelkan::PopupManager::Instance();
	// The popups draw in the order they were made and the tip was made before the map: it is raised so
	// that it lies over the open map and its play button takes the tap.
	if (Pelkan::Popup* tip = popups ? popups->GetPopupById("BackToCrushGameTipPopup") : nullptr)
		tip->gameObject()->SetAsLastSibling();
	if (!level) {
		if (popups)
			popups->Show("BackToCrushGameTipPopup",
			             Engine::MakeArgs(closeMap, std::string("Quotes trip completed! Back to regular mode."), true));
		return;
	}
	const int n = level->GameLevelNumber;
	const int C = quotes.GetCurrentLevel();
	const int L = std::max(1, _LevelsCountPerCategory);
	const int N = ConfigHelper::Instance().CrushGameLevelsNumberPerQuotesGameCategory;
	// The one unlock rule: a setting of 0 or less unlocks nothing.
	const int U = QuotesGameHandler::UnlockedLevels(UserInfo::Instance().PassedLevel(), N, L);
	if (n <= U && C < n) {
		Pelkan::MsgBox::Toast(Format::Fill("Complete Level {0} To Enter", n - 1));
	} else if (n <= U) {
		Log::Info(_LogTag, Format::Fill("地图页面选择的关卡:{0}", n));
		auto parameters = std::make_shared<GameParameters>();
		parameters->Data = level;
		parameters->Category = GameCategory::Quotes;
		parameters->Source = "QuotesLevelMapPopup";
		if (auto* screens = Pelkan::ScreenManager::Instance())
			screens->ForceShow("Game", Engine::MakeArgs(parameters));
		if (popups)
			popups->Hide("QuotesLevelMapPopup");
	} else if (C <= U) {
		// The division rounds up to the category of the tapped level. With N = 20 and L = 10,
		// level 13 gives (13 + 9) / 10 = 2, so regular level 40 is named, while level 10 gives 1
		// and level 20.
		Pelkan::MsgBox::Toast(Format::Fill("Complete Regular Mode Level {0} To Unlock", N * ((n + L - 1) / L)));
	} else if (popups) {
		// U / L is the number of categories already unlocked, so the text names the goal of the
		// next one. With N = 20, L = 10 and U = 20 that is 20 * 3 = 60.
		popups->Show(
		    "BackToCrushGameTipPopup",
		    Engine::MakeArgs(closeMap,
		                     Format::Fill("Complete level {0} in regular mode to unlock new levels.", N * (U / L + 1)),
		                     false));
	}
}

void QuotesLevelMapPopup::FirstEnterGuide() {
	// Marked before the slot is looked for, so the guide is not offered again even if level 1
	// turns out not to be among the active rows.
	UserInfo::Instance().GuidContext().HasTipQuotesMapOperateGuide = true;
	Engine::Vector3 position;
	for (QuotesLevelMapUI* map : SubMapsInContent())
		if (!map->slots.empty()) {
			// Each sub-map's first slot is asked, but only the one for level 1 answers with a
			// position. The others return zero, which is why zero is read as not found.
			const Engine::Vector3 at = map->slots.front()->SetLayerOrderForQuotesMapOperateGuide(true);
			if (at.x != 0 || at.y != 0 || at.z != 0)
				position = at;
		}
	auto* finger = GroupOf(guideFinger);
	auto* text = GroupOf(guideTextContainer);
	finger->alpha = 0;
	text->alpha = 0;
	if (position.x == 0 && position.y == 0 && position.z == 0)
		return;
	// The mask covers the list, but the raised slot has sorting order 1 and the finger 2, so both
	// stay above it.
	guideMask->SetActive(true);
	guideFinger->GetTransform()->SetPosition(position);
	guideFinger->SetActive(true);
	// Two loops running together would fade the same finger against each other.
	if (guideRoutine.IsRunning())
		StopCoroutine(guideRoutine);
	guideRoutine = StartCoroutine(GuideFingerAnim());
	guideTextContainer->SetActive(true);
	Engine::UiTweens::Fade(text, 1.0f, 1);
}

// Blinks the finger until ClearGuide stops it or the popup goes. One round lasts 2.9 seconds: 1 of
// waiting, 0.5 fading in, 0.2 held, 0.2 fading out and 1 more of waiting.
Engine::Routine QuotesLevelMapPopup::GuideFingerAnim() {
	const Engine::Ref<QuotesLevelMapPopup> self(this);
	auto* finger = GroupOf(guideFinger);
	while (self) {
		co_await Engine::Wait::Seconds(1);
		if (!self)
			co_return;
		Engine::UiTweens::Fade(finger, 1.0f, 0.5);
		co_await Engine::Wait::Seconds(0.5 + 0.2);
		if (!self)
			co_return;
		Engine::UiTweens::Fade(finger, 0.0f, 0.2);
		co_await Engine::Wait::Seconds(0.2 + 1);
	}
}

// Can be called when no guide was shown, since each step first checks its part or has nothing to
// undo.
void QuotesLevelMapPopup::ClearGuide() {
	for (GameObject* part : {guideMask, guideFinger, guideTextContainer})
		if (part && part->ActiveSelf())
			part->SetActive(false);
	// The routine is stopped before the finger's tweens are killed, otherwise it could start a new
	// fade afterwards.
	if (guideRoutine.IsRunning())
		StopCoroutine(guideRoutine);
	Engine::Tweens::Kill(GroupOf(guideFinger));
	for (QuotesLevelMapUI* map : SubMapsInContent())
		if (!map->slots.empty())
			map->slots.front()->SetLayerOrderForQuotesMapOperateGuide(false);
}

void QuotesLevelMapPopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	auto& guide = UserInfo::Instance().GuidContext();
	if (!guide.HasTipPlayQuotes)
		guide.HasTipPlayQuotes = true;
	// Reaches the subscribed slots directly, including those in rows that are not in the list's
	// content at the moment.
	QuotesLevelItemUI::StopActiveLevelIndicatorAnim.Invoke();
	ShowSubMapAnimBg(false);
	ShowSubMapBtnAnim(false);
	// Cleared so that a change of rows after closing does not start the backgrounds again.
	// AfterPositioned or the go-to-current button sets it once more.
	_ScrollShowAnimBgFlag = false;
	ClearGuide();
}

// Home is shown only on this way out. Starting a level hides the map through the popup manager
// instead, so the game screen it has just opened stays in front.
void QuotesLevelMapPopup::CloseButtonClick() {
	Pelkan::Popup::CloseButtonClick();
	if (auto* screens = Pelkan::ScreenManager::Instance())
		screens->Show("Home");
}

} // namespace Gridwell
