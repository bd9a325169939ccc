/*
 * Builds one slot of a quotes sub-map and redraws it from the player's progress. Build creates the
 * parts, SetData decides whether the slot is a level, a gift or a "Coming Soon" place, and Initial
 * then picks which parts show by comparing the slot's number with the unlocked, passed and current
 * levels. Because Initial first resets the parts, SetData applies its own exceptions after calling
 * it. A tap goes out through the event handed to SetData, and GetDataForAnim lends the parts to
 * the map's progress sequence. The static stop event ends the glow pulse of the subscribed slots
 * at once.
 */
#include "modes/maps/QuotesLevelItemUI.h"

#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/cache/CacheHelper.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "modes/hooks/ModesHooks.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

Engine::Event<> QuotesLevelItemUI::StopActiveLevelIndicatorAnim;

namespace {

// A null object is skipped, so a slot that lacks some parts can still be set up.
void Show(GameObject* object, bool show) {
	if (object)
		object->SetActive(show);
}

void Show(Engine::Component* part, bool show) {
	if (part)
		part->gameObject()->SetActive(show);
}

// Reuses the group already on the object and adds one only when there is none, so repeated calls
// share it. The object must not be null.
Engine::CanvasGroup* GroupOf(GameObject* object) {
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	return group ? group : object->AddComponent<Engine::CanvasGroup>();
}

} // namespace

// Children made later draw over earlier ones, so the order here is the layering: wave and glow
// under the button, mask over it, then number, gift parts, lock and lotus. The mask, number and
// gift images lie over the button, so their raycast target is off to let the tap reach it.
QuotesLevelItemUI* QuotesLevelItemUI::Build(GameObject* parent, const std::string& name, Engine::Vector2 position) {
	GameObject* root = Kit::Rect(name, parent, {0.5f, 0.5f}, position, {170, 170});
	GroupOf(root);
	auto* slot = root->AddComponent<QuotesLevelItemUI>();
	GameObject* wave = Kit::Rect("Wave", root, {0.5f, 0.5f}, {}, {260, 260});
	Kit::AddImage(wave, Kit::Icon("dot"), Color{1, 1, 1, 0.8f})->SetRaycastTarget(false);
	// WaveAnim fades this group and returns at once if the wave has none.
	GroupOf(wave);
	wave->SetActive(false);
	slot->wave = wave;
	GameObject* glow = Kit::Rect("ActiveLevelIndicator", root, {0.5f, 0.5f}, {}, {240, 240});
	slot->activeLevelIndicator = Kit::AddImage(glow, Kit::Icon("dot"), Color::FromRgb(0xFFE27A));
	slot->activeLevelIndicator->SetRaycastTarget(false);
	slot->button = Kit::MakeButton<KvButton>("Button", root, {0.5f, 0.5f}, {}, {170, 170}, Kit::Icon("dot"), "", 0);
	Kit::AddImage(slot->button->gameObject(), Kit::Icon("dot"), Color::FromRgb(0x3E7BD6));
	GameObject* mask = Kit::Rect("Mask", root, {0.5f, 0.5f}, {}, {170, 170});
	slot->maskImage = Kit::AddImage(mask, Kit::Icon("dot"), Color{0.15f, 0.15f, 0.2f, 0.55f});
	slot->maskImage->SetRaycastTarget(false);
	// Over the locked slot's dimming, so its number still reads.
	GameObject* number = Kit::Rect("Number", root, {0.5f, 0.5f}, {}, {170, 150});
	slot->buttonText = Kit::AddLabel(number, "", 50, Color::White());
	slot->buttonText->SetRaycastTarget(false);
	GameObject* gift = Kit::Rect("Gift", root, {0.5f, 0.5f}, {0, 10}, {150, 150});
	slot->giftImage = gift;
	slot->giftImageBox = Kit::Rect("Box", gift, {0.5f, 0.5f}, {0, -15}, {130, 110});
	Kit::AddImage(slot->giftImageBox, Kit::Icon("Gift"), Color::White())->SetRaycastTarget(false);
	slot->giftImageLid = Kit::Rect("Lid", gift, {0.5f, 0.5f}, {0, 50}, {150, 36});
	Kit::AddPanel(slot->giftImageLid, Color::FromRgb(0xE0A030))->SetRaycastTarget(false);
	slot->giftImageOpened = Kit::Rect("GiftOpened", root, {0.5f, 0.5f}, {0, 10}, {150, 150});
	Kit::AddImage(slot->giftImageOpened, Kit::Icon("Chest"), Color::White())->SetRaycastTarget(false);
	slot->giftImageEdgeLight = Kit::Rect("GiftEdgeLight", root, {0.5f, 0.5f}, {0, 10}, {200, 200});
	Kit::AddImage(slot->giftImageEdgeLight, Kit::Icon("Star"), Color{1, 0.95f, 0.6f, 0.9f})->SetRaycastTarget(false);
	slot->giftImageEdgeLight->SetActive(false);
	slot->openBoxParticle = Kit::Rect("OpenBoxParticle", root, {0.5f, 0.5f}, {0, 60}, {240, 120});
	Kit::AddImage(slot->openBoxParticle, Kit::Icon("Star"), Color::FromRgb(0xFFD84A))->SetRaycastTarget(false);
	slot->openBoxParticle->SetActive(false);
	slot->levelLockIcon = Kit::Rect("Lock", root, {0.5f, 0.5f}, {55, -55}, {70, 70});
	Kit::AddImage(slot->levelLockIcon, Kit::Icon("Lock"), Color::White())->SetRaycastTarget(false);
	slot->lotus = Kit::Rect("Lotus", root, {0.5f, 0.5f}, {0, 120}, {110, 110});
	Kit::AddImage(slot->lotus, Kit::Icon("Star"), Color::FromRgb(0xF27BB0))->SetRaycastTarget(false);
	// A child of the lotus, so it disappears with it whatever its own state.
	slot->lotusEdgeLight = Kit::Rect("LotusEdgeLight", slot->lotus, {0.5f, 0.5f}, {}, {130, 130});
	slot->lotusEdgeLight->SetActive(false);
	slot->friendContianer = Kit::Rect("Friend", root, {0.5f, 0.5f}, {-120, 70}, {90, 90});
	slot->friendHeadImage = Kit::AddImage(slot->friendContianer, Kit::Icon("dot"), Color::White());
	GameObject* friendName = Kit::Rect("FriendName", slot->friendContianer, {0.5f, 0}, {0, -20}, {200, 40});
	slot->friendText = Kit::AddLabel(friendName, "", 28, Color::White());
	slot->friendContianer->SetActive(false);
	// With no Data yet this leaves the slot transparent and not interactable until SetData is
	// called.
	slot->Initial();
	return slot;
}

void QuotesLevelItemUI::Awake() {
	Pelkan::BaseBehaviour::Awake();
	Group();
}

// Taken on first use too: a slot of a template waiting inactive is set up before its creation hook.
Engine::CanvasGroup* QuotesLevelItemUI::Group() {
	if (!cg)
		cg = GroupOf(gameObject());
	return cg;
}

// The static event outlives the slot, so the subscription is removed here, and the endless pulse
// is killed before the image it fades goes away.
void QuotesLevelItemUI::OnDestroy() {
	StopActiveLevelIndicatorAnim.RemoveToken(stopToken);
	StopPulse();
	Pelkan::BaseBehaviour::OnDestroy();
}

std::string QuotesLevelItemUI::NumberText() const {
	return buttonText ? buttonText->text() : std::string{};
}

// Can be called again on the same slot with another level. The clicked event is kept as a bare
// pointer, so it must outlive the slot or be replaced by a later call.
void QuotesLevelItemUI::SetData(std::shared_ptr<LevelData> levelData, Clicked* clicked, bool giftFlag) {
	if (!levelData) {
		Data = nullptr;
		if (button)
			button->RemoveAllListeners();
		gameObject()->SetName("Coming Soon");
		if (buttonText) {
			buttonText->SetFontSize(38);
			buttonText->SetText("Coming\nSoon");
		}
		Show(maskImage, true);
		// With Data null, Initial hides the slot, shows the lock and leaves the mask alone. The
		// lines after it therefore bring the alpha back and take the lock off, and must stay after
		// it.
		Initial();
		if (button)
			button->SetInteractable(false);
		Show(levelLockIcon, false);
		Group()->alpha = 1;
		transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
		return;
	}
	if (giftFlag) {
		Data = std::move(levelData);
		gameObject()->SetName("Gift");
		Hide(true);
		Group()->alpha = 1;
		// Set before Initial, which reads it to choose the gift parts instead of the level look.
		_GiftFlag = true;
		// No click handler is added for a gift, so a tap on it raises no level click.
		if (button)
			button->RemoveAllListeners();
		transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
		Initial();
		// Initial has just turned the number on. The text is hidden but keeps its value, the
		// category's last level, because GetDataForAnim finds the gift by it.
		Show(buttonText, false);
		return;
	}
	Group()->alpha = 1;
	Group()->interactable = true;
	// The number is read before the move below empties levelData. The map popup also looks a slot
	// up by this object name, so it has to stay the plain number.
	gameObject()->SetName(std::to_string(levelData->GameLevelNumber));
	Data = std::move(levelData);
	OnListItemClicked = clicked;
	if (button) {
		button->SetInteractable(true);
		// Old listeners go first, otherwise a slot set up twice would report one tap twice.
		button->RemoveAllListeners();
		button->AddListener([this] { OnButtonClicked(); });
	}
	if (buttonText)
		buttonText->SetFontSize(50);
	Hide(false);
	Initial();
}

// Starts from a neutral look and then switches parts on. With 10 levels unlocked, 4 passed and 5
// current: slot 3 is plain, slot 5 has the lotus and glow, slot 7 is masked without a lock, and
// slot 11 is masked with a lock. The mask is not part of the reset because each path with Data
// sets it.
void QuotesLevelItemUI::Initial() {
	IsMyFacebookItem = false;
	Show(friendContianer, false);
	Show(activeLevelIndicator, false);
	StopPulse();
	// Initial runs at each set-up, so the token check keeps the slot to one subscription. The
	// handler goes through a Ref and does nothing once the slot is gone.
	if (stopToken == 0)
		stopToken = StopActiveLevelIndicatorAnim.Add(
		    Engine::Delegate<>(std::function<void()>([ref = Engine::Ref<QuotesLevelItemUI>(this)] {
			    if (QuotesLevelItemUI* slot = ref.Get())
				    slot->StopPulse();
		    })));
	Show(giftImage, false);
	Show(giftImageOpened, false);
	Show(lotus, false);
	Show(buttonText, true);
	Show(levelLockIcon, true);
	if (!Data) {
		Hide(true);
		return;
	}
	Hide(false);
	const int n = Data->GameLevelNumber;
	if (buttonText)
		buttonText->SetText(std::to_string(n));
	QuotesGameHandler& quotes = QuotesGameHandler::Instance();
	// The value 1 means the size has not been read yet. It is taken from the first category of the
	// first pack and used for all of them.
	if (_LevelsNumberPerCategory == 1 && !quotes.PackInfos.empty() && !quotes.PackInfos.front()->CategoryInfos.empty())
		_LevelsNumberPerCategory = static_cast<int>(quotes.PackInfos.front()->CategoryInfos.front().LevelDatas.size());
	if (_GiftFlag)
		Show(levelLockIcon, false);
	const int P = UserInfo::Instance().PassedQuoteLevelNum();
	const int C = quotes.GetCurrentLevel();
	// A setting of 0 or less unlocks nothing instead of dividing by zero.
	const int U = QuotesGameHandler::UnlockedLevels(UserInfo::Instance().PassedLevel(),
	                                                ConfigHelper::Instance().CrushGameLevelsNumberPerQuotesGameCategory,
	                                                _LevelsNumberPerCategory);
	// Beyond the unlocked levels the lock set above stays on for a level. A gift carries its
	// category's last level, so it stays masked here until that level is unlocked.
	if (n > U) {
		Show(maskImage, true);
		if (_GiftFlag)
			Show(giftImage, true);
	} else if (n != C || _GiftFlag) {
		// Unlocked but not the level to play, or a gift. For a gift with n = 10, 9 passed levels
		// give the closed gift under the mask and 10 give the opened one without it.
		Show(levelLockIcon, false);
		Show(maskImage, n > P);
		if (_GiftFlag)
			Show(n > P ? giftImage : giftImageOpened, true);
	} else {
		Show(levelLockIcon, false);
		Show(maskImage, false);
		// The current level can already be passed, and then it gets no lotus or glow.
		if (n > P) {
			Show(lotus, true);
			Show(activeLevelIndicator, true);
			ActiveLevelIndicatorAnim();
		}
	}
	// Comes last because the reset above has taken the friend badge off.
	ShowFriend();
}

void QuotesLevelItemUI::ShowFriend() {
	if (!ModesHooks::FriendOnLevel || !Data)
		return;
	const auto found = ModesHooks::FriendOnLevel(Data->GameLevelNumber);
	if (!found)
		return;
	if (friendText)
		friendText->SetText(found->Name);
	SetHead(found->UserId, found->HeadImage);
	Show(friendContianer, true);
	IsMyFacebookItem = found->IsMe;
}

void QuotesLevelItemUI::SetHead(const std::string& userId, const std::string& headImage) {
	CacheHelper* cache = CacheHelper::Instance();
	if (!friendHeadImage || !cache)
		return;
	// A picture still downloading keeps the one shown.
	if (auto sprite = cache->GetHeadImage("LevelMap", userId, headImage, 100, 100, ".jpg"))
		friendHeadImage->SetSprite(sprite);
}

// Acts only while the badge is up, and replaces the picture and name that ShowFriend put there
// with those from OwnHead.
void QuotesLevelItemUI::RenewInfo() {
	if (!friendContianer || !friendContianer->ActiveSelf() || !ModesHooks::OwnHead)
		return;
	const auto own = ModesHooks::OwnHead();
	SetHead(own.UserId, own.HeadImage);
	if (friendText)
		friendText->SetText(own.Name);
}

// Hiding works through the group's alpha, so the object stays active and keeps its place in the
// sub-map.
void QuotesLevelItemUI::Hide(bool isHide) {
	Group()->alpha = isHide ? 0.0f : 1.0f;
	Group()->interactable = !isHide;
}

void QuotesLevelItemUI::SetEnable(bool) {
	if (button)
		button->SetInteractable(_Enabled);
}

void QuotesLevelItemUI::OnButtonClicked() {
	if (_Enabled && OnListItemClicked)
		OnListItemClicked->Invoke(Data);
}

// The pointer is cleared after the kill, so calling this with no pulse running does nothing.
void QuotesLevelItemUI::StopPulse() {
	if (sequence) {
		sequence->Kill();
		sequence = nullptr;
	}
}

// Goes to full alpha almost at once, then fades to 0.5 and back in 2 seconds each, a 4 second
// cycle without end. It runs until StopPulse kills the outer sequence, which holds the loop.
void QuotesLevelItemUI::ActiveLevelIndicatorAnim() {
	StopPulse();
	if (!activeLevelIndicator)
		return;
	auto pulse = Engine::Tweens::MakeSequence();
	pulse->Append(Engine::UiTweens::Fade(activeLevelIndicator, 1.0f, 0.01));
	auto loop = Engine::Tweens::MakeSequence();
	loop->Append(Engine::UiTweens::Fade(activeLevelIndicator, 0.5f, 2));
	loop->Append(Engine::UiTweens::Fade(activeLevelIndicator, 1.0f, 2));
	loop->SetLoops(-1);
	pulse->Append(loop);
	sequence = pulse;
}

// Plays one ripple of 0.8 seconds: the scale grows to 1.2 while the alpha rises for 0.4 and falls
// for 0.4. Passing false stops it and puts the resting state back.
void QuotesLevelItemUI::WaveAnim(bool show) {
	auto* group = wave ? wave->GetComponent<Engine::CanvasGroup>() : nullptr;
	if (!group)
		return;
	// An earlier ripple is stopped first, or its tweens would go on changing the scale and alpha
	// set below.
	Engine::Tweens::Kill(wave->GetTransform());
	Engine::Tweens::Kill(group);
	Engine::Transform* t = wave->GetTransform();
	if (!show) {
		wave->SetActive(false);
		t->SetLocalScale(Engine::Vector3::One());
		group->alpha = 1;
		return;
	}
	group->alpha = 0;
	t->SetLocalScale(Engine::Vector3::One());
	wave->SetActive(true);
	Engine::TransformTweens::Scale(t, 1.2f, 0.8);
	auto fade = Engine::Tweens::MakeSequence();
	fade->Append(Engine::UiTweens::Fade(group, 1.0f, 0.4));
	fade->Append(Engine::UiTweens::Fade(group, 0.0f, 0.4));
	// Ties the sequence to the group, so that the Kill on the group above finds it at the next
	// call.
	fade->SetTarget(group);
	// The group sits on the wave object itself, so a live Ref means the bare group pointer can be
	// used as well.
	fade->OnComplete([ref = Engine::Ref<GameObject>(wave), group] {
		if (GameObject* object = ref.Get()) {
			object->SetActive(false);
			object->GetTransform()->SetLocalScale(Engine::Vector3::One());
			group->alpha = 1;
		}
	});
}

// A level slot and its category's gift carry the same number, so the number alone is not enough:
// giftFlag must match the slot's kind too. Otherwise the result is empty and the caller can try
// the next slot. The bundle holds bare pointers to the slot's parts and is usable only while the
// slot lives.
std::optional<QuotesLevelAnimItemUI> QuotesLevelItemUI::GetDataForAnim(int levelNum, bool giftFlag) const {
	if (NumberText() != std::to_string(levelNum))
		return std::nullopt;
	QuotesLevelAnimItemUI bundle;
	if (!giftFlag) {
		if (_GiftFlag)
			return std::nullopt;
		bundle.activeLevelIndicator = activeLevelIndicator ? activeLevelIndicator->gameObject() : nullptr;
		bundle.lotus = lotus;
		bundle.maskImage = maskImage ? maskImage->gameObject() : nullptr;
		bundle.wave = wave;
		bundle.maxUnlockLevel = QuotesGameHandler::UnlockedLevels(
		    UserInfo::Instance().PassedLevel(), ConfigHelper::Instance().CrushGameLevelsNumberPerQuotesGameCategory,
		    _LevelsNumberPerCategory);
		return bundle;
	}
	// A gift bundle leaves maxUnlockLevel at its default, as only the level branch computes it.
	if (!_GiftFlag)
		return std::nullopt;
	bundle.giftImage = giftImage;
	bundle.giftBox = giftImageBox;
	bundle.giftLid = giftImageLid;
	bundle.giftImageOpened = giftImageOpened;
	bundle.maskImage = maskImage ? maskImage->gameObject() : nullptr;
	bundle.openBoxParticle = openBoxParticle;
	bundle.giftImageEdgeLight = giftImageEdgeLight;
	return bundle;
}

// A zero vector means that this slot was not raised, and the map popup tests for exactly that. The
// gift check matters because a gift's hidden text could also read "1".
Engine::Vector3 QuotesLevelItemUI::SetLayerOrderForQuotesMapOperateGuide(bool show) {
	if (NumberText() != "1" || _GiftFlag)
		return {};
	auto* canvas = gameObject()->GetComponent<Engine::Canvas>();
	// Removing the canvas returns the slot to the normal drawing order of its sub-map.
	if (!show) {
		if (canvas)
			gameObject()->RemoveComponent(canvas);
		return {};
	}
	if (!canvas)
		canvas = gameObject()->AddComponent<Engine::Canvas>();
	canvas->SetOverrideSorting(true);
	canvas->SetSortingOrder(1);
	return transform()->Position();
}

// True when the mask is off or the slot has none, so it answers from the look of the last set-up
// rather than from the progress itself.
bool QuotesLevelItemUI::CanAnim() const {
	return !maskImage || !maskImage->gameObject()->ActiveSelf();
}

} // namespace Gridwell
