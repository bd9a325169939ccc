/*
 * Builds the chapter map's view and drives the passes that aim its list at the current level. A
 * levels-loaded callback, a data sync or a first completion goes through StartRenew, which raises
 * _HasRenew and starts Display. Display waits for the levels if needed, gives the level rows back
 * to the pool, expands the right chapter and ends by showing or deactivating the popup, as
 * _ClickMapButton says. BeforeShow sets that flag when the player opens the map; if the list is
 * not ready, ShowLoading covers it and polls _HasInitialPopup. Both routines and BeforeHide share
 * these flags, so their order matters.
 */
#include "modes/maps/LevelMapPopup.h"

#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/GroupOf.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/levels/LevelData.h"
#include "modes/maps/LevelListItem.h"
#include "modes/maps/PackListItem.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "play/game/GameEnums.h"
#include "play/sources/ActiveLevel.h"
#include "play/sources/CrushGameNormalHandler.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
namespace Format = Engine::Format;
namespace Kit = ViewKit;

namespace {

CrushGameNormalHandler& Levels() {
	return CrushGameNormalHandler::Instance();
}

} // namespace

void LevelMapPopup::BuildView() {
	GameObject* self = gameObject();
	maskLayer = Kit::Fill("Mask", self);
	Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.6f});
	GameObject* panel = Kit::Rect("Panel", self, {0.5f, 0.5f}, {0, -60}, {1060, 1700});
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	animContainer = Engine::RectTransform::Of(panel);
	GameObject* title = Kit::Rect("Title", panel, {0.5f, 1}, {0, -80}, {700, 100});
	Kit::AddLabel(title, "CHAPTERS", 72, Color::FromRgb(0x3B2A1A));
	closeButton = Kit::MakeButton<KvButton>("Close", panel, {1, 1}, {-70, -70}, {100, 100}, Kit::Icon("Close"), "", 0)
	                  ->gameObject();

	contentContainer = Kit::Rect("Content", panel, {0.5f, 0}, {0, 780}, {1020, 1520});
	GroupOf(contentContainer);
	GameObject* view = Kit::Fill("Scroll", contentContainer);
	// The nearly invisible panel gives the scroll area a graphic of its own, so a drag that starts
	// between the rows still has something to hit.
	Kit::AddPanel(view, Color{1, 1, 1, 0.01f});
	view->AddComponent<Engine::RectMask2D>();
	scrollRect = view->AddComponent<Engine::ScrollRect>();
	scrollRect->horizontal = false;
	GameObject* column = Engine::RectTransform::Create("Chapters", view);
	packListContainer = Engine::RectTransform::Of(column);
	// Anchored across the top edge with a top pivot: the column takes the width of the view and
	// grows downwards as rows are added or expanded.
	packListContainer->SetAnchorMin({0, 1});
	packListContainer->SetAnchorMax({1, 1});
	packListContainer->SetPivot({0.5f, 1});
	packListContainer->SetSizeDelta({0, 0});
	Kit::Column(column, 0);
	scrollRect->SetContent(packListContainer);

	loadingMaskContainer = Kit::Rect("Loading", panel, {0.5f, 0}, {0, 780}, {1020, 1520});
	GroupOf(loadingMaskContainer);
	loadingMaskContainer->SetActive(false);

	packListItemTemplate = &PackListItem::Build;
	levelListItemTemplate = &LevelListItem::Build;
}

void LevelMapPopup::Initialize() {
	// A set container means the creator has already called BuildView; a second call would build a
	// second view.
	if (!packListContainer)
		BuildView();
	Pelkan::Popup::Initialize();
	auto& bus = Pelkan::EventManager::Instance();
	bus.RegisterEventHandler("SynchronizedData", Engine::MakeDelegate(this, &LevelMapPopup::OnSynchronizedData));
	bus.RegisterEventHandler("LevelCompelted", Engine::MakeDelegate(this, &LevelMapPopup::OnLevelCompelted));
	// The token is kept because a wrapped lambda cannot be rebuilt as an equal delegate later;
	// OnDestroy removes the callback by it. The Ref turns null with the popup, so a late call does
	// nothing.
	levelsLoadedToken = Levels().LoadLevelsCompletedAction().Add(
	    Engine::Delegate<>(std::function<void()>([ref = Engine::Ref<LevelMapPopup>(this)] {
		    if (LevelMapPopup* map = ref.Get())
			    map->OnLevelsLoaded();
	    })));
}

void LevelMapPopup::OnDestroy() {
	auto& bus = Pelkan::EventManager::Instance();
	bus.UnRegisterEventHandler("SynchronizedData", Engine::MakeDelegate(this, &LevelMapPopup::OnSynchronizedData));
	bus.UnRegisterEventHandler("LevelCompelted", Engine::MakeDelegate(this, &LevelMapPopup::OnLevelCompelted));
	Levels().LoadLevelsCompletedAction().RemoveToken(levelsLoadedToken);
	Pelkan::Popup::OnDestroy();
}

void LevelMapPopup::OnSynchronizedData(const Engine::Args&) {
	if (_HasInitialPopup)
		StartRenew(false);
}

// Argument 0 is the level, argument 1 tells a first completion and counts as false when absent.
// Replays and levels of other categories leave the list as it is.
void LevelMapPopup::OnLevelCompelted(const Engine::Args& data) {
	const auto* level = Engine::ArgAt<std::shared_ptr<ActiveLevel>>(data, 0);
	const bool firstCompletion = Engine::ArgOr<bool>(data, 1, false);
	if (!_HasInitialPopup || !firstCompletion || !level || !*level || (*level)->GameCategory != GameCategory::Crush)
		return;
	StartRenew(false);
}

// _HasRenew starts true, so the first load runs the initial pass. Display clears it, so a later
// load does nothing unless another pass is pending.
void LevelMapPopup::OnLevelsLoaded() {
	if (_HasRenew)
		StartRenew(true);
}

// The flag must be up before Display starts, since Display returns at once without it. A map the
// player has not opened is made transparent before it is activated, so the pass is not seen.
void LevelMapPopup::StartRenew(bool IsFromInitial) {
	_HasRenew = true;
	if (!_ClickMapButton)
		SetVisible(false);
	gameObject()->SetActive(true);
	StartCoroutine(Display(IsFromInitial), true);
}

void LevelMapPopup::SetVisible(bool visible) {
	Engine::CanvasGroup* group = CanvasGroup();
	group->alpha = visible ? 1.0f : 0.0f;
	group->blocksRaycasts = visible;
}

void LevelMapPopup::SetCloseInteractable(bool interactable) {
	if (KvButton* close = closeButton ? closeButton->GetComponent<KvButton>() : nullptr)
		close->SetInteractable(interactable);
}

void LevelMapPopup::BeforeFirstShow() {
	Pelkan::Popup::BeforeFirstShow();
	Log::Info(_LogTag, "首次进入地图,正在初始化数据...");
	Engine::Transform* pool = Pelkan::ObjPool::CreatePoolContainer(transform(), "pool_container");
	levelListItemPool = std::make_unique<Pelkan::ObjPool>(levelListItemTemplate, 1, pool);
	const auto& chapters = Levels().GetAllLevelData();
	Log::Info(_LogTag, Format::Fill("章节总数:{0}", chapters.size()));
	expandableListHandler = std::make_unique<ChapterList>(chapters, packListItemTemplate, packListContainer, scrollRect,
	                                                      expandAnimDuration);
	// Attached before Initial, so that a chapter row created there already has the pool; without a
	// pool PackListItem::CreateLevelItems makes no level rows.
	expandableListHandler->OnItemCreated.Add(
	    Engine::Delegate<ChapterList::Item*>(std::function<void(ChapterList::Item*)>([this](ChapterList::Item* item) {
		    if (auto* chapter = dynamic_cast<PackListItem*>(item))
			    chapter->SetLevelItemPool(levelListItemPool.get());
	    })));
	expandableListHandler->Initial();
	_HasInitialPopup = true;
}

Engine::Routine LevelMapPopup::Display(bool IsFromInitial) {
	const Engine::Ref<LevelMapPopup> self(this);
	if (!_HasRenew) {
		Log::Info(_LogTag, "地图无需更新");
		co_await Engine::Wait::NextFrame();
		co_return;
	}
	if (IsFromInitial) {
		while (!Levels().LoadLevelsCompleted()) {
			co_await Engine::Wait::Seconds(0.05);
			// The popup may be destroyed during a wait, so self is tested after it and before the
			// next use of a member.
			if (!self)
				co_return;
		}
		SetCloseInteractable(false);
		// The qualified call goes past this class's own BeforeShow, which would set
		// _ClickMapButton and so treat this hidden pass as an opening by the player.
		Pelkan::PageBase::BeforeShow({});
	}
	transform()->SetLocalScale(Engine::Vector3::One());
	if (levelListItemPool)
		levelListItemPool->ReturnAllObjectsToPool();
	if (!IsFromInitial && expandableListHandler)
		expandableListHandler->Reset();
	AimAtCurrentChapter();
	// Cleared before the wait: a StartRenew within the next half second raises it again, and
	// clearing it later would wipe that request.
	_HasRenew = false;
	co_await Engine::Wait::Seconds(0.5);
	if (!self)
		co_return;
	// Read only after the wait, so a map opened or closed in the meantime ends in the right state.
	if (_ClickMapButton) {
		SetVisible(true);
		if (Engine::CanvasGroup* content = GroupOf(contentContainer)) {
			content->alpha = 0;
			Engine::UiTweens::Fade(content, 1.0f, 0.5);
		}
	} else {
		// Nobody is looking: the popup goes inactive at zero scale, and the next pass sets the
		// scale back to one. The content is made opaque again for the next opening.
		gameObject()->SetActive(false);
		transform()->SetLocalScale({0, 0, 0});
		IsActive = false;
		if (Engine::CanvasGroup* content = GroupOf(contentContainer))
			content->alpha = 1;
	}
	_HasInitialPopup = true;
	SetCloseInteractable(true);
	co_await Engine::Wait::NextFrame();
}

// Looks the current level up in the catalogue to find its chapter. When the level or the list is
// missing, it logs and expands nothing.
void LevelMapPopup::AimAtCurrentChapter() {
	const int current = Levels().GetCurrentLevel();
	const auto found = Levels().LevelDictionary.find(current);
	if (found == Levels().LevelDictionary.end() || !found->second || !expandableListHandler) {
		Log::Error(_LogTag, Format::Fill("Level {0} is not in the catalogue: the map opens at the top.", current));
		return;
	}
	const int chapter = found->second->PackIndex;
	Log::Info(_LogTag, Format::Fill("定位到指定关卡:{0},章节序号:{1}", current, chapter));
	expandableListHandler->Expand(chapter);
}

void LevelMapPopup::BeforeShow(const Engine::Args& inData) {
	Log::Info(_LogTag, "进入地图");
	// Set before the readiness test, because a Display already under way reads it to decide
	// whether to show the map.
	_ClickMapButton = true;
	if (!_HasInitialPopup) {
		StartCoroutine(ShowLoading());
		return;
	}
	Pelkan::Popup::BeforeShow(inData);
	SetVisible(true);
	if (Engine::CanvasGroup* content = GroupOf(contentContainer))
		content->alpha = 1;
}

Engine::Routine LevelMapPopup::ShowLoading() {
	co_await Engine::Wait::NextFrame();
	if (Engine::CanvasGroup* content = GroupOf(contentContainer))
		content->alpha = 0;
	Engine::CanvasGroup* mask = GroupOf(loadingMaskContainer);
	if (mask)
		mask->alpha = 1;
	loadingMaskContainer->SetActive(true);
	if (Pelkan::LoadingMaskLayer* layer = Pelkan::LoadingMaskLayer::Instance()) {
		layer->Show(Engine::RectTransform::Of(loadingMaskContainer), true, nullptr);
		// Records that this popup put the mask up. Whichever of this routine and BeforeHide comes
		// first clears the flag and hides the mask, so it is hidden once.
		maskShown = true;
	}
	while (!_HasInitialPopup)
		co_await Engine::Wait::Seconds(0.1);
	if (mask) {
		// The fade runs by itself; the wait of the same 0.3 seconds keeps the container active
		// until it has ended.
		Engine::UiTweens::Fade(mask, 0.0f, 0.3);
		co_await Engine::Wait::Seconds(0.3);
	}
	loadingMaskContainer->SetActive(false);
	if (maskShown) {
		maskShown = false;
		if (Pelkan::LoadingMaskLayer* layer = Pelkan::LoadingMaskLayer::Instance())
			layer->Hide();
	}
}

void LevelMapPopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	// From here on a renewing pass runs transparent and deactivates the popup at its end.
	_ClickMapButton = false;
	if (loadingMaskContainer)
		loadingMaskContainer->SetActive(false);
	// Only the mask the map put up: another feature's mask keeps its closed callback.
	if (maskShown) {
		maskShown = false;
		if (Pelkan::LoadingMaskLayer* layer = Pelkan::LoadingMaskLayer::Instance())
			layer->Hide();
	}
}

} // namespace Gridwell
