/*
 * Builds and runs one word slot, which holds two overlapping layers: a row for letter tiles and a
 * plate carrying the whole word. Initial puts a slot into a definite state and wipes what an
 * earlier use left behind, so it comes before SetFound. SetFound flips IsFound at once and hands
 * the visible change to the FoundReveal routine, or sets the end state directly when the slot is
 * inactive. IsFound also gates OnClick, which takes the word from the plate's label and queues the
 * dictionary popup.
 */
#include "play/words/WordContainer.h"

#include "core/framework/Log.h"
#include "core/pages/PageId.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <vector>

namespace Gridwell {

namespace {

constexpr const char* LOG_TAG = "WordContainer";
// The swiped letters fly into the slot meanwhile.
constexpr double REVEAL_WAIT_SECONDS = 0.6;
// Shared by the plate's fade, its scaling and the letters' fade, so the three start and end
// together.
constexpr double REVEAL_SECONDS = 0.3;
constexpr Engine::Color PLATE_COLOR = Engine::Color::FromRgb(0xF6C453);
constexpr Engine::Color SHADOW_COLOR{0.2f, 0.12f, 0.05f, 0.45f};
constexpr Engine::Color WORD_COLOR = Engine::Color::FromRgb(0x3B2A1A);

} // namespace

Engine::GameObject* WordContainer::MakeTemplate(Engine::GameObject* parent) {
	Engine::GameObject* root = Engine::RectTransform::Create("WordContainer", parent);
	Engine::RectTransform::Of(root)->SetSizeDelta({100, 66});
	// Presses anywhere on the slot reach the button.
	ViewKit::AddPanel(root, Engine::Color{1, 1, 1, 0});

	Engine::GameObject* letters = ViewKit::Fill("letters", root);
	letters->AddComponent<Engine::CanvasGroup>();
	// The row only centres its children and leaves their sizes alone, because the word list gives
	// each letter placeholder its own square size.
	auto* row = letters->AddComponent<Engine::HorizontalLayoutGroup>();
	row->SetChildAlignment(Engine::TextAnchor::MiddleCenter);
	row->SetChildControlWidth(false);
	row->SetChildControlHeight(false);
	row->SetChildForceExpandWidth(false);
	row->SetChildForceExpandHeight(false);

	Engine::GameObject* found = ViewKit::Fill("found", root);
	found->AddComponent<Engine::CanvasGroup>();
	// The shadow is created before the plate so that it lies behind it in sibling order. Neither
	// of them nor the label takes raycasts, which leaves presses to the root panel.
	Engine::GameObject* shadow = ViewKit::Fill("shadow", found);
	ViewKit::AddImage(shadow, ViewKit::Icon("panel"), SHADOW_COLOR)->SetRaycastTarget(false);
	Engine::GameObject* plate = ViewKit::Fill("plate", found);
	Engine::Image* plateImage = ViewKit::AddImage(plate, ViewKit::Icon("panel"), PLATE_COLOR);
	plateImage->SetRaycastTarget(false);
	Engine::Text* text = ViewKit::AddLabel(plate, "", 40, WORD_COLOR);
	text->SetRaycastTarget(false);
	found->SetActive(false);

	// The button wakes after its parts are set.
	root->SetActive(false);
	auto* slot = root->AddComponent<WordContainer>();
	slot->lettersContainer = letters;
	slot->foundWordContainer = found;
	slot->foundWordBkgImage = plateImage;
	slot->foundWordText = text;
	slot->_Shadow = Engine::RectTransform::Of(shadow);
	root->SetActive(true);
	return root;
}

// Listeners are cleared before OnClick is added, so a tap runs it once. A shadow that was not
// wired is looked up by name next to the plate, under their common parent.
void WordContainer::Awake() {
	KvButton::Awake();
	RemoveAllListeners();
	AddListener([this] { OnClick(); });
	if (!_Shadow && foundWordBkgImage)
		if (Engine::GameObject* plate = foundWordBkgImage->gameObject()->Parent())
			if (Engine::GameObject* shadow = plate->Find("shadow"))
				_Shadow = Engine::RectTransform::Of(shadow);
}

// Looked up on first use and then cached. Without a letters container it returns null, and the
// lookup is tried again on the next call, so callers check the result.
Engine::HorizontalLayoutGroup* WordContainer::LettersLayoytGroup() {
	if (!_LettersLayoytGroup && lettersContainer)
		_LettersLayoytGroup = lettersContainer->GetComponent<Engine::HorizontalLayoutGroup>();
	return _LettersLayoytGroup.Get();
}

Engine::RectTransform* WordContainer::Rect() const {
	return Engine::RectTransform::Of(gameObject());
}

Engine::CanvasGroup* WordContainer::LettersContainerCG() {
	if (!_LettersContainerCG && lettersContainer)
		_LettersContainerCG = lettersContainer->GetComponent<Engine::CanvasGroup>();
	return _LettersContainerCG.Get();
}

Engine::CanvasGroup* WordContainer::FoundWordContainerCG() {
	if (!_FoundWordContainerCG && foundWordContainer)
		_FoundWordContainerCG = foundWordContainer->GetComponent<Engine::CanvasGroup>();
	return _FoundWordContainerCG.Get();
}

Engine::Transform* WordContainer::LettersContainer() const {
	return lettersContainer ? lettersContainer->GetTransform() : nullptr;
}

void WordContainer::Initial(const std::string& word, bool isFound, int lettersSpacing, float width, float height,
                            std::shared_ptr<const Engine::Sprite> plate, std::shared_ptr<const Engine::Sprite> border) {
	// The reveal is stopped before anything is reset. A routine still in its wait would otherwise
	// wake later and play the reveal on the new word.
	if (revealing.IsRunning())
		StopCoroutine(revealing);
	revealing = {};
	if (foundWordText)
		foundWordText->SetText(word);
	IsFound = isFound;
	if (Engine::HorizontalLayoutGroup* row = LettersLayoytGroup())
		row->SetSpacing(static_cast<float>(lettersSpacing));
	Rect()->SetSizeDelta({width, height});
	if (plate && foundWordBkgImage)
		foundWordBkgImage->SetSprite(std::move(plate));
	if (foundWordborderImage)
		foundWordborderImage->SetSprite(std::move(border));
	if (foundWordContainer) {
		foundWordContainer->SetActive(isFound);
		// Tweens are killed before scale and alpha are written, since a running one would
		// overwrite the values on its next step. The full scale set here is also what FoundReveal
		// later reads as its target.
		Engine::Tweens::Kill(foundWordContainer->GetTransform());
		foundWordContainer->GetTransform()->SetLocalScale({1, 1, 1});
	}
	if (Engine::CanvasGroup* plateGroup = FoundWordContainerCG()) {
		Engine::Tweens::Kill(plateGroup);
		plateGroup->alpha = 1;
	}
	if (Engine::CanvasGroup* letters = LettersContainerCG()) {
		Engine::Tweens::Kill(letters);
		letters->alpha = isFound ? 0 : 1;
	}
	// The shadow drops by a tenth of the slot height, rounded up to a whole unit, and keeps its x.
	// A height of 66 gives ceil(6.6) = 7, so y becomes -7.
	if (_Shadow)
		_Shadow->SetAnchoredPosition({_Shadow->anchoredPosition().x, -std::ceil(height / 10)});
}

// IsFound changes before any animation, so a tap during the reveal already opens the dictionary. A
// reveal still running is stopped first, which leaves one at a time.
void WordContainer::SetFound() {
	IsFound = true;
	if (revealing.IsRunning())
		StopCoroutine(revealing);
	revealing = {};
	if (gameObject()->ActiveInHierarchy()) {
		revealing = StartCoroutine(FoundReveal());
		return;
	}
	// Off screen there is nothing to animate: the slot simply shows its plate.
	if (foundWordContainer)
		foundWordContainer->SetActive(true);
	if (Engine::CanvasGroup* letters = LettersContainerCG())
		letters->alpha = 0;
}

Engine::Routine WordContainer::FoundReveal() {
	co_await Engine::Wait::Seconds(REVEAL_WAIT_SECONDS);
	if (!foundWordContainer)
		co_return;
	// Components are fetched after the wait, because the plate may have gone during it.
	Engine::Transform* plate = foundWordContainer->GetTransform();
	Engine::CanvasGroup* plateGroup = FoundWordContainerCG();
	if (plateGroup)
		plateGroup->alpha = 0;
	// The scale is read before it is zeroed, as it is the value the tween grows back to. Alpha and
	// scale are both zero before the plate is activated, so it does not flash at full size.
	const Engine::Vector3 scale = plate->LocalScale();
	plate->SetLocalScale({0, 0, 0});
	foundWordContainer->SetActive(true);
	if (plateGroup)
		Engine::UiTweens::Fade(plateGroup, 1.0f, REVEAL_SECONDS);
	Engine::TransformTweens::Scale(plate, scale, REVEAL_SECONDS)->SetEase(Engine::Ease::OutBack);
	if (Engine::CanvasGroup* letters = LettersContainerCG())
		Engine::UiTweens::Fade(letters, 0.0f, REVEAL_SECONDS);
}

Engine::Vector2 WordContainer::Center() const {
	return Rect()->anchoredPosition();
}

// A slot without a label, or with an empty one, logs the tap and opens nothing. The popup takes a
// list of words, here holding just this one.
void WordContainer::OnClick() {
	if (!IsFound)
		return;
	const std::string word = foundWordText ? foundWordText->text() : std::string();
	Pelkan::Log::Info(LOG_TAG, "单词" + word);
	if (word.empty())
		return;
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Insert(Pelkan::PageId::WordDictionaryPopup(), Engine::MakeArgs(std::vector<std::string>{word}));
}

} // namespace Gridwell
