/*
 * Builds one tile of the sentence board and changes its look by switching child containers on and
 * off. Those active flags are the tile's state: IsFocused and IsFound read them back, with no
 * separate field to keep in step. Create comes first, because it fills the part pointers that the
 * other methods use unchecked; Initial then gives the tile its token and width. From there
 * SetFocus, LostFocus and SetFoundStatus move a hidden word between blank, focused and found,
 * while DealHintAnim plays a timed hint that ends in a callback.
 */
#include "modes/quotes/SentenceTile.h"

#include "core/framework/ObjPool.h"
#include "core/pages/ViewKit.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <memory>

namespace Gridwell {

namespace {

constexpr float TILE_HEIGHT = 80;
constexpr int FONT_SIZE = 52;
const Engine::Color INK{0.12f, 0.14f, 0.22f, 1};
const Engine::Color FOUND_INK{0.07f, 0.55f, 0.45f, 1};
const Engine::Color SLOT{0.82f, 0.85f, 0.9f, 1};
const Engine::Color FOCUS{1.0f, 0.84f, 0.35f, 1};
constexpr float FOUND_OVERSHOOT = 3;

// The out-back curve with its overshoot as a parameter.
float OutBack(float t, float overshoot) {
	// With an overshoot of 3 the curve starts at 1 - 4 + 3 = 0, peaks at t = 0.5 with 1 - 0.5 +
	// 0.75 = 1.25, and ends at exactly 1.
	const float u = t - 1;
	return 1 + (overshoot + 1) * u * u * u + overshoot * u * u;
}

Engine::Text* Label(Engine::GameObject* parent, Engine::Color color) {
	Engine::Text* text = ViewKit::AddLabel(parent, "", FONT_SIZE, color);
	text->SetRaycastTarget(false);
	return text;
}

// A bar along the bottom edge, as wide as the tile.
void Underline(Engine::GameObject* object) {
	Engine::RectTransform* rect = Engine::RectTransform::Of(object);
	// The anchors span the parent's full width, so a width delta of 0 keeps the bar as wide as the
	// tile when Initial resizes it.
	rect->SetAnchorMin({0, 0});
	rect->SetAnchorMax({1, 0});
	rect->SetSizeDelta({0, 8});
	rect->SetAnchoredPosition({0, 6});
}

} // namespace

Engine::GameObject* SentenceTile::Create(Engine::GameObject* parent) {
	Engine::GameObject* root = Engine::RectTransform::Create("SentenceTile", parent);
	// The width of 100 holds until Initial sets the real one; the height stays.
	Engine::RectTransform::Of(root)->SetSizeDelta({100, TILE_HEIGHT});
	auto* tile = root->AddComponent<SentenceTile>();

	tile->normalContainer = ViewKit::Fill("normalContainer", root);
	tile->normalText = Label(tile->normalContainer, INK);

	tile->answerContainer = ViewKit::Fill("answerContainer", root);
	tile->answerDefaultContainer =
	    ViewKit::Rect("answerDefaultContainer", tile->answerContainer, {0.5f, 0}, {0, 6}, {0, 8});
	Underline(tile->answerDefaultContainer);
	ViewKit::AddPanel(tile->answerDefaultContainer, SLOT);
	tile->foundContainer = ViewKit::Fill("foundContainer", tile->answerContainer);
	tile->foundText = Label(tile->foundContainer, FOUND_INK);
	tile->selectedContainer = ViewKit::Fill("selectedContainer", tile->answerContainer);
	tile->selectedBackground = ViewKit::Fill("selectedBackground", tile->selectedContainer);
	ViewKit::AddImage(tile->selectedBackground, ViewKit::Icon("panel"), FOCUS);
	tile->selectedUnderLine = ViewKit::Rect("selectedUnderLine", tile->selectedContainer, {0.5f, 0}, {0, 6}, {0, 8});
	Underline(tile->selectedUnderLine);
	ViewKit::AddPanel(tile->selectedUnderLine, FOCUS);
	tile->selectedText = Label(tile->selectedContainer, INK);
	return root;
}

void SentenceTile::Initial(const QuoteSentenceEntity& token, float width) {
	data = token;
	if (token.IsAnswer) {
		foundText->SetText(token.DisplayText);
		answerContainer->SetActive(true);
		normalContainer->SetActive(false);
		// A word that was found earlier starts in its found look without the pop. The found
		// container and the blank slot are opposites, so one of them shows at a time.
		foundContainer->SetActive(token.HasFound);
		answerDefaultContainer->SetActive(!token.HasFound);
		// A pooled tile may still be focused from its last use, so the focus is cleared here.
		selectedContainer->SetActive(false);
	} else {
		normalText->SetText(token.DisplayText);
		normalContainer->SetActive(true);
		answerContainer->SetActive(false);
	}
	Engine::RectTransform* rect = RectT();
	rect->SetSizeDelta({width, rect->sizeDelta().y});
}

void SentenceTile::SetFocus(const std::optional<std::string>& letters) {
	// No value and an empty string are treated alike: both show the "?" on the coloured background
	// instead of underlined letters.
	const bool hasLetters = letters && !letters->empty();
	selectedText->SetText(hasLetters ? *letters : "?");
	// Revealed letters stand where they will stand in the found word; the "?" sits in the middle.
	selectedText->SetAlignment(hasLetters ? Engine::TextAnchor::MiddleLeft : Engine::TextAnchor::MiddleCenter);
	selectedUnderLine->SetActive(hasLetters);
	selectedBackground->SetActive(!hasLetters);
	selectedContainer->SetActive(true);
	answerDefaultContainer->SetActive(false);
}

void SentenceTile::LostFocus() {
	selectedContainer->SetActive(false);
	// The blank slot comes back only for a word not yet found; otherwise it would show under the
	// found text.
	answerDefaultContainer->SetActive(!foundContainer->ActiveSelf());
}

void SentenceTile::SetFoundStatus(Engine::Vector3) {
	Engine::Transform* found = foundContainer->GetTransform();
	// The scale is zeroed before the container is switched on, so the word does not flash at full
	// size before the tween starts.
	found->SetLocalScale({0, 0, 1});
	foundContainer->SetActive(true);
	// A back ease with a strong overshoot, so the word visibly pops into its slot.
	auto progress = std::make_shared<float>(0);
	// The tween outlives this call, so it checks this reference at every step before touching the
	// object.
	Engine::Ref<Engine::GameObject> target(foundContainer);
	// The tween itself runs linearly because OutBack already bends the progress; a second ease
	// would distort the pop. The scale passes 1.25 after 0.15 s and settles at 1 after 0.3 s.
	Engine::Tweens::To<float>([progress] { return *progress; },
	                          [progress, target](float p) {
		                          *progress = p;
		                          if (target) {
			                          const float scale = OutBack(p, FOUND_OVERSHOOT);
			                          target->GetTransform()->SetLocalScale({scale, scale, 1});
		                          }
	                          },
	                          1.0f, 0.3)
	    ->SetEase(Engine::Ease::Linear)
	    .SetTarget(found);
	answerDefaultContainer->SetActive(false);
	auto* group = selectedContainer->GetComponent<Engine::CanvasGroup>();
	// The group is added at the first find and reused by later ones.
	if (!group) {
		group = selectedContainer->AddComponent<Engine::CanvasGroup>();
	}
	Engine::Ref<Engine::GameObject> focus(selectedContainer);
	// When the fade ends the container is switched off and its alpha goes back to 1. Without that
	// reset the next SetFocus on this tile would show nothing.
	Engine::UiTweens::Fade(group, 0, 0.2)->OnComplete([focus, group] {
		if (focus) {
			focus->SetActive(false);
			group->alpha = 1;
		}
	});
}

// Stays true while SetFoundStatus fades the focus out, so for about 0.2 s a tile can be focused
// and found at once.
bool SentenceTile::IsFocused() const {
	return selectedContainer->ActiveSelf();
}

bool SentenceTile::IsFound() const {
	return foundContainer->ActiveSelf();
}

std::string SentenceTile::FocusText() const {
	return selectedText->text();
}

Engine::Routine SentenceTile::DealHintAnim(Engine::GameObject* burst, Engine::GameObject* moving,
                                           std::function<void()> completed) {
	co_await Engine::Wait::NextFrame();
	// The target is read a frame after the start and then fixed; the particles do not follow a
	// tile that moves during the flight.
	const Engine::Vector3 target = selectedContainer->GetTransform()->Position();
	if (moving) {
		moving->SetActive(true);
		Engine::TransformTweens::Move(moving->GetTransform(), target, 0.3);
	}
	if (burst) {
		Engine::TransformTweens::Move(burst->GetTransform(), target, 0.3);
	}
	// Matches the 0.3 s of both moves, so the fade and the burst begin on arrival.
	co_await Engine::Wait::Seconds(0.3);
	if (moving) {
		auto* group = moving->GetComponent<Engine::CanvasGroup>();
		Engine::UiTweens::Fade(group ? group : moving->AddComponent<Engine::CanvasGroup>(), 0, 0.2);
	}
	if (burst) {
		burst->SetActive(true);
	}
	co_await Engine::Wait::Seconds(0.1);
	// Runs about 0.4 s after the flight starts, while the burst is still showing; the particles go
	// back to the pool half a second later. Either particle may be null and is then skipped.
	if (completed) {
		completed();
	}
	co_await Engine::Wait::Seconds(0.5);
	for (Engine::GameObject* particle : {burst, moving}) {
		if (particle) {
			Pelkan::ObjPool::ReturnObjectToPool(particle);
		}
	}
}

void SentenceTile::Shake() {
	ShakeContainer(RectT(), 5);
}

} // namespace Gridwell
