/*
 * Runs the banner as one coroutine per showing. BeforeShow picks the plain tip or the
 * found-letters sequence by the number of arguments; both lay out the word, fill the slots from
 * the pool, slide the banner in, wait, and end in SlideAwayAndClose. BuildView has to run before
 * Initialize, because the pool is created under the letters container.
 */
#include "play/words/TipFindingSecretWordPopup.h"

#include "core/framework/ObjPool.h"
#include "core/pages/ViewKit.h"
#include "data/hub/CommHelper.h"
#include "economy/rewards/IRewardCollection.h"
#include "platform/base/Args.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardData.h"
#include "play/words/SecretCharacterItem.h"
#include "play/words/SecretWordLayout.h"

#include <algorithm>

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;

namespace {

constexpr double SLIDE_SECONDS = 0.3;
constexpr double TIP_SECONDS = 2;

} // namespace

void TipFindingSecretWordPopup::BuildView(IRewardItemUI* row, Engine::GameObject* rowObject) {
	Engine::GameObject* self = gameObject();
	Engine::RectTransform* rect = Engine::RectTransform::Of(self);
	// Anchor and pivot both sit at the top centre, so y = 0 puts the banner flush with the
	// parent's top edge and a positive y lifts it above.
	rect->SetAnchorMin({0.5f, 1});
	rect->SetAnchorMax({0.5f, 1});
	rect->SetPivot({0.5f, 1});
	rect->SetSizeDelta({1000, 420});
	Kit::AddImage(self, Kit::Icon("panel"), Color::White());
	Kit::AddLabel(Kit::Rect("Title", self, {0.5f, 1}, {0, -50}, {900, 80}), "SECRET WORD", 54,
	              Color::FromRgb(0x3B2A1A));
	itemContianer = Kit::Rect("Letters", self, {0.5f, 0}, {0, 240}, {960, 150});
	gridLayout = itemContianer->AddComponent<Engine::GridLayoutGroup>();
	gridLayout->SetChildAlignment(Engine::TextAnchor::MiddleCenter);
	// The banner is no taller than its slide (out of view 454 above); the reward row, icon over count, is
	// drawn smaller to stay on it under the letters.
	Engine::GameObject* reward = Kit::Rect("Reward", self, {0.5f, 0}, {0, 85}, {600, 110});
	reward->GetTransform()->SetLocalScale(Engine::Vector3{0.7f, 0.7f, 1});
	rowObject->SetParent(reward, false);
	rewardItem = row;
	animType = AnimType::None;
	animOutType = AnimType::None;
}

void TipFindingSecretWordPopup::Initialize() {
	Pelkan::Popup::Initialize();
	// A second Initialize keeps the existing pool and its items.
	if (!itemPool)
		itemPool = std::make_unique<Pelkan::ObjPool>(
		    [](Engine::GameObject* parent) { return SecretCharacterItem::Create(parent); }, 1,
		    Pelkan::ObjPool::CreatePoolContainer(itemContianer->GetTransform(), std::string(Id()) + "Pool"));
}

void TipFindingSecretWordPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	const auto* context = Engine::ArgAt<std::shared_ptr<SecretWordContext>>(inData, 0);
	// A routine left over from the previous showing would otherwise reach its own Hide and close
	// this one early.
	if (running.IsRunning())
		StopCoroutine(running);
	if (!context || !*context) {
		Hide(false, {});
		return;
	}
	// Three or more arguments select the found-letters sequence. If the letter list cannot be
	// read, it runs with no fresh letters and marks nothing new.
	if (inData.size() >= 3) {
		const auto* fresh = Engine::ArgAt<std::vector<char16_t>>(inData, 1);
		running = StartCoroutine(FoundLetters(**context, fresh ? *fresh : std::vector<char16_t>{}));
	} else {
		running = StartCoroutine(TipFinding(**context));
	}
}

void TipFindingSecretWordPopup::SetLayout(const SecretWordContext& context) {
	// The old slots go back to the pool before the list is cleared, so FillSlots can take them
	// again for the new word.
	if (itemPool)
		itemPool->ReturnAllObjectsToPool();
	slots.clear();
	// The size follows the number of board letters, not the bytes of the stored word.
	const SecretWordLayout layout = SecretWordLayout::For(BoardData::ToBoardWord(context.CurrentWord).size());
	gridLayout->SetCellSize({layout.cellSize, layout.cellSize});
	gridLayout->SetSpacing({layout.spacing, 0});
	IRewardItemUI::Counts counts;
	counts[context.RewardType] = context.RewardQuantity;
	rewardItem->Initial(counts);
}

void TipFindingSecretWordPopup::FillSlots(const SecretWordContext& context, const std::vector<char16_t>& fresh) {
	for (char16_t letter : BoardData::ToBoardWord(context.CurrentWord)) {
		auto* item = itemPool->GetObject<SecretCharacterItem>(itemContianer->GetTransform());
		if (!item)
			continue;
		// A fresh letter is drawn as not found even when the context already holds it, so that
		// FoundLetters can reveal it afterwards.
		const bool isNew = std::find(fresh.begin(), fresh.end(), letter) != fresh.end();
		item->Initial(letter, context.FoundCharacters.count(letter) > 0 && !isNew);
		slots.push_back(item);
	}
}

void TipFindingSecretWordPopup::SetBannerY(float y) {
	Engine::RectTransform::Of(gameObject())->SetAnchoredPosition({0, y});
}

// The context is taken by value, so the coroutine has its own copy across its waits.
Engine::Routine TipFindingSecretWordPopup::TipFinding(SecretWordContext context) {
	SetLayout(context);
	FillSlots(context, {});
	SetBannerY(OUT_OF_VIEW);
	Engine::UiTweens::AnchorPosY(Engine::RectTransform::Of(gameObject()), 0, SLIDE_SECONDS);
	// The wait starts together with the slide, so the banner rests for about 2 - 0.3 = 1.7
	// seconds.
	co_await Engine::Wait::Seconds(TIP_SECONDS);
	co_await SlideAwayAndClose();
}

Engine::Routine TipFindingSecretWordPopup::FoundLetters(SecretWordContext context, std::vector<char16_t> fresh) {
	// The banner is lifted out almost at once, and the new word is laid out while it is above the
	// view.
	Engine::UiTweens::AnchorPosY(Engine::RectTransform::Of(gameObject()), OUT_OF_VIEW, 0.01);
	SetLayout(context);
	co_await Engine::Wait::Seconds(SLIDE_SECONDS);
	Engine::UiTweens::AnchorPosY(Engine::RectTransform::Of(gameObject()), 0, SLIDE_SECONDS);
	FillSlots(context, fresh);
	co_await Engine::Wait::Seconds(0.2);
	// No letter flies here: each new letter is marked found at its turn, and the tip keeps its length.
	bool marked = false;
	const std::u16string word = BoardData::ToBoardWord(context.CurrentWord);
	// Slots follow the word's letter order, so index i serves both. A repeated letter marks each
	// of its places: for BANANA, a fresh A marks slots 1, 3 and 5.
	for (char16_t letter : fresh)
		for (size_t i = 0; i < word.size() && i < slots.size(); ++i)
			if (word[i] == letter) {
				slots[i]->Initial(letter, true);
				marked = true;
			}
	// One sound covers the whole batch, however many slots changed.
	if (marked)
		CommHelper::PlayAudio("quest_complete");
	co_await Engine::Wait::Seconds(1);
	co_await SlideAwayAndClose();
}

Engine::Routine TipFindingSecretWordPopup::SlideAwayAndClose() {
	Engine::UiTweens::AnchorPosY(Engine::RectTransform::Of(gameObject()), OUT_OF_VIEW, SLIDE_SECONDS);
	// Hiding waits for the slide to end; sooner, the banner would vanish halfway.
	co_await Engine::Wait::Seconds(SLIDE_SECONDS);
	Hide(false, {});
}

} // namespace Gridwell
