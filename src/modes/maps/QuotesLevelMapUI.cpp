/*
 * Builds the sub-map templates and runs a sub-map as a row of the recycling list. SetUp hands
 * level entries to the slots and restarts the floating routine, or leaves that to OnEnable when
 * the row is still inactive. Data that is empty or of another type turns the row into the
 * coming-soon map. The floating routine moves the slots by relative steps, so it must not start on
 * a slot that is still moving.
 */
#include "modes/maps/QuotesLevelMapUI.h"

#include "core/framework/EventManager.h"
#include "core/pages/ViewKit.h"
#include "data/levels/LevelData.h"
#include "modes/maps/QuotesLevelItemUI.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <limits>

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

// One event serves all sub-maps, so a listener need not follow rows as they are recycled; the
// progress sequence raises it too.
Engine::Event<std::shared_ptr<LevelData>> QuotesLevelMapUI::OnLevelItemClicked;

namespace {

struct Look {
	const char* mapId;
	uint32_t ground;
	uint32_t path;
};

// BuildTemplate wraps its index over this table, so index 4 takes entry 1, the shore.
constexpr Look LOOKS[] = {{"QuotesMapMeadow", 0x3F7D5A, 0xE8D7A6},
                          {"QuotesMapShore", 0x2F6F8F, 0xF0E2B8},
                          {"QuotesMapDusk", 0x5B4A86, 0xE9CFE0}};

constexpr float HEIGHT = 1800;

// The index must be below the six entries of posArr; there is no check here.
Engine::Vector2 RestOf(size_t i) {
	return {QuotesLevelMapUI::posArr[i][0], QuotesLevelMapUI::posArr[i][1]};
}

} // namespace

// Slots are added in posArr order, lowest first, and SetUp and ButtonAnim rely on slot i resting
// at entry i.
GameObject* QuotesLevelMapUI::BuildTemplate(int index, GameObject* parent) {
	const Look& look = LOOKS[static_cast<size_t>(index) % std::size(LOOKS)];
	GameObject* root = Kit::Rect(look.mapId, parent, {0.5f, 0.5f}, {}, {1080, HEIGHT});
	Kit::AddPanel(root, Color::FromRgb(look.ground))->SetRaycastTarget(false);
	auto* map = root->AddComponent<QuotesLevelMapUI>();
	map->mapId = look.mapId;
	map->levelCount = static_cast<int>(posArr.size());
	map->animBg = Kit::Fill("AnimBg", root);
	for (int i = 0; i < 9; ++i) {
		// The remainder scatters the sparks without random numbers, so each build looks the same:
		// spark 3 gives 933 % 840 = 93, which puts it at x -327, y -200.
		const float x = -420.0f + static_cast<float>((i * 311) % 840);
		const float y = -800.0f + static_cast<float>(i) * 200.0f;
		GameObject* spark = Kit::Rect("Spark", map->animBg, {0.5f, 0.5f}, {x, y}, {40, 40});
		Kit::AddImage(spark, Kit::Icon("Star"), Color{1, 1, 1, 0.35f})->SetRaycastTarget(false);
	}
	map->animBg->SetActive(false);
	// The path: stepping stones from each slot to the next, and from the edges into the neighbours.
	auto stones = [root, &look](Engine::Vector2 from, Engine::Vector2 to) {
		// Three stones stand at a quarter, half and three quarters of the way, leaving both ends
		// free for the slots. From slot 0 at (161, -760) to slot 1 at (-221, -503) the middle
		// stone lies at (-30, -631.5).
		for (int s = 1; s < 4; ++s) {
			const float f = static_cast<float>(s) / 4;
			GameObject* stone = Kit::Rect("Path", root, {0.5f, 0.5f}, from + (to - from) * f, {44, 30});
			Kit::AddImage(stone, Kit::Icon("dot"), Color::FromRgb(look.path))->SetRaycastTarget(false);
		}
	};
	stones({RestOf(5).x, HEIGHT / 2}, RestOf(5));
	for (size_t i = 0; i + 1 < posArr.size(); ++i)
		stones(RestOf(i), RestOf(i + 1));
	stones({RestOf(0).x, -HEIGHT / 2}, RestOf(0));
	for (size_t i = 0; i < posArr.size(); ++i)
		map->slots.push_back(QuotesLevelItemUI::Build(root, "Slot" + std::to_string(i), RestOf(i)));
	return root;
}

void QuotesLevelMapUI::Start() {
	Pelkan::BaseBehaviour::Start();
	auto& bus = Pelkan::EventManager::Instance();
	// Each handler is removed before it is added, so running this again would not register it
	// twice.
	bus.UnRegisterEventHandler("EditProfile", Engine::MakeDelegate(this, &QuotesLevelMapUI::ChangeProfile));
	bus.RegisterEventHandler("EditProfile", Engine::MakeDelegate(this, &QuotesLevelMapUI::ChangeProfile));
	bus.UnRegisterEventHandler("InitQuotesLevelMap", Engine::MakeDelegate(this, &QuotesLevelMapUI::SetAnimBgFlag));
	bus.RegisterEventHandler("InitQuotesLevelMap", Engine::MakeDelegate(this, &QuotesLevelMapUI::SetAnimBgFlag));
}

void QuotesLevelMapUI::OnEnable() {
	Pelkan::BaseBehaviour::OnEnable();
	if (!pendingFloat)
		return;
	// The request is used up here, so a later enable without a new SetUp doesn't start a second
	// routine.
	pendingFloat = false;
	floating = StartCoroutine(ButtonAnim(true, pendingPreAnimState));
}

void QuotesLevelMapUI::OnDestroy() {
	// The bus is shared and outlives the sub-map, so it must not keep delegates to a destroyed
	// object.
	auto& bus = Pelkan::EventManager::Instance();
	bus.UnRegisterEventHandler("EditProfile", Engine::MakeDelegate(this, &QuotesLevelMapUI::ChangeProfile));
	bus.UnRegisterEventHandler("InitQuotesLevelMap", Engine::MakeDelegate(this, &QuotesLevelMapUI::SetAnimBgFlag));
	Pelkan::BaseBehaviour::OnDestroy();
}

void QuotesLevelMapUI::ChangeProfile(const Engine::Args&) {
	if (_MyFacebookItem)
		_MyFacebookItem->RenewInfo();
}

void QuotesLevelMapUI::SetAnimBgFlag(const Engine::Args& data) {
	// A missing argument leaves the flag as it was. SetComingSoonMap reads it, and filling the row
	// with levels sets it back to true.
	if (const bool* show = Engine::ArgAt<bool>(data, 0))
		_ShowAnimBg = *show;
}

GameObject* QuotesLevelMapUI::GetItemObject() {
	return gameObject();
}

GameObject* QuotesLevelMapUI::GetSubItem(Engine::Vector3 point) {
	GameObject* nearest = nullptr;
	float best = std::numeric_limits<float>::max();
	for (QuotesLevelItemUI* slot : slots) {
		// Only height counts, since the slots climb the path one above another. For slots at
		// heights 134 and 529 and a point at 300, the squares are 27556 and 52441, so the lower
		// slot wins. A tie keeps the earlier slot, and no slots give null.
		const float dy = slot->transform()->Position().y - point.y;
		const float distance = dy * dy;
		if (distance < best) {
			best = distance;
			nearest = slot->gameObject();
			if (distance == 0)
				break;
		}
	}
	return nearest;
}

void QuotesLevelMapUI::SetUp(const std::any& data) {
	// The pointer form of any_cast gives null for another type instead of throwing.
	const auto* levels = std::any_cast<Entry>(&data);
	if (!levels || levels->empty()) {
		SetComingSoonMap();
		return;
	}
	ShowBgAnim(false);
	_MyFacebookItem = nullptr;
	for (size_t i = 0; i < slots.size(); ++i) {
		QuotesLevelItemUI* slot = slots[i];
		if (i >= levels->size()) {
			slot->SetData(nullptr, nullptr, false);
			continue;
		}
		// The last slot gets no click event and is marked as the gift. Six entries fill five
		// clickable slots and the gift; four entries fill four clickable slots and empty the other
		// two.
		if (i + 1 == slots.size())
			slot->SetData((*levels)[i], nullptr, true);
		else
			slot->SetData((*levels)[i], &OnLevelItemClicked, false);
		if (slot->IsMyFacebookItem)
			_MyFacebookItem = slot;
	}
	// The old state is saved before it is cleared: ButtonAnim returns at once while the flag is
	// set, yet it must know that tweens of the earlier run may still be moving the slots.
	const bool wasRunning = _BtnAnimating;
	_BtnAnimating = false;
	if (floating.IsRunning())
		StopCoroutine(floating);
	// The list fills a row while it still waits in its pool; it floats once the row is in the list.
	if (gameObject()->ActiveInHierarchy()) {
		floating = StartCoroutine(ButtonAnim(true, wasRunning));
	} else {
		pendingFloat = true;
		pendingPreAnimState = wasRunning;
	}
	_ShowAnimBg = true;
}

void QuotesLevelMapUI::SetComingSoonMap() {
	ShowBgAnim(_ShowAnimBg);
	for (QuotesLevelItemUI* slot : slots)
		slot->SetData(nullptr, nullptr, false);
}

void QuotesLevelMapUI::ShowBgAnim(bool show) {
	if (animBg && animBg->ActiveSelf() != show)
		animBg->SetActive(show);
}

Engine::Routine QuotesLevelMapUI::ButtonAnim(bool show, bool preAnimState) {
	const Engine::Ref<QuotesLevelMapUI> self(this);
	if (!show) {
		for (size_t i = 0; i < slots.size() && i < posArr.size(); ++i) {
			// The tweens are killed before the slots go back to their rest places, or they would
			// carry on moving them from there.
			Engine::Tweens::Kill(slots[i]->transform());
			Engine::RectTransform::Of(slots[i]->gameObject())->SetAnchoredPosition(RestOf(i));
			slots[i]->WaveAnim(false);
		}
		_BtnAnimating = false;
		co_await Engine::Wait::NextFrame();
		co_return;
	}
	// A second run would add its relative moves to those of the first.
	if (_BtnAnimating)
		co_return;
	_BtnAnimating = true;
	if (preAnimState && !slots.empty()) {
		// The predicates hold plain pointers: the routine runs on this sub-map, which outlives them.
		Engine::Transform* first = slots[0]->transform();
		co_await Engine::Wait::Until(
		    [this, first] { return !gameObject()->ActiveInHierarchy() || !Engine::Tweens::IsTweening(first); });
		if (!self)
			co_return;
	}
	while (self && gameObject()->ActiveInHierarchy()) {
		for (size_t i = 0; i < slots.size(); ++i) {
			Engine::Transform* t = slots[i]->transform();
			// A path begun halfway through the last one would close on the wrong point and shift
			// the slot for good.
			co_await Engine::Wait::Until([t] { return !Engine::Tweens::IsTweening(t); });
			if (!self)
				co_return;
			// The legs of each triangle add up to zero. Slot 1 goes to (0, -30), then (30, 0),
			// then back to (0, 0) relative to its start.
			Engine::Vector3 legs[3];
			if (i == 1 || i == 2)
				legs[0] = {0, -30, 0}, legs[1] = {30, 30, 0}, legs[2] = {-30, 0, 0};
			else if (i == 3 || i == 4)
				legs[0] = {-30, 30, 0}, legs[1] = {0, -30, 0}, legs[2] = {30, 0, 0};
			else
				legs[0] = {0, 30, 0}, legs[1] = {-30, -30, 0}, legs[2] = {30, 0, 0};
			QuotesLevelItemUI* slot = slots[i];
			auto path = Engine::Tweens::MakeSequence();
			for (int leg = 0; leg < 3; ++leg) {
				auto move = Engine::TransformTweens::LocalMove(t, legs[leg], LEG_SECONDS);
				move->SetRelative(true).SetEase(Engine::Ease::Linear);
				// The wave starts when the second and the third leg end, not after the first.
				if (leg > 0)
					move->OnComplete([ref = Engine::Ref<QuotesLevelItemUI>(slot)] {
						if (QuotesLevelItemUI* s = ref.Get())
							s->WaveAnim(true);
					});
				path->Append(move);
			}
			// IsTweening and Kill look tweens up by the slot's transform, so the whole sequence is
			// filed under it.
			path->SetTarget(t);
			co_await Engine::Wait::Seconds(0.2);
			if (!self)
				co_return;
		}
		// Six slots have already used 1.2 s of the 7.5 s path, so this waits 6.4 s. A round thus
		// lasts 7.6 s, just longer than one path.
		co_await Engine::Wait::Seconds(LEG_SECONDS * 3 + 0.1 - static_cast<double>(slots.size()) * 0.2);
		if (!self)
			co_return;
		co_await Engine::Wait::EndOfFrame();
		if (!self)
			co_return;
	}
}

} // namespace Gridwell
