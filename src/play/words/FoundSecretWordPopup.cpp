/*
 * Lays out a completed word letter by letter beside its reward and, on the claim, passes that
 * reward on to the collection popup. BuildView has to run before Initialize, which hangs the pool
 * and the click on the objects it makes. Each showing stores the context in BeforeShow, ShowWord
 * fills the reward row and the letters from it a frame later, and Collect reads the same context
 * when the player claims.
 */
#include "play/words/FoundSecretWordPopup.h"

#include "core/framework/ObjPool.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "economy/rewards/IRewardCollection.h"
#include "platform/base/Args.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardData.h"
#include "play/words/SecretCharacterItem.h"
#include "play/words/SecretWordLayout.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;

void FoundSecretWordPopup::BuildView(IRewardItemUI* row, Engine::GameObject* rowObject) {
	Engine::GameObject* self = gameObject();
	maskLayer = Kit::Fill("Mask", self);
	Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.6f});
	Engine::GameObject* panel = Kit::Rect("Panel", self, {0.5f, 0.5f}, {}, {960, 820});
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	animContainer = Engine::RectTransform::Of(panel);
	Kit::AddLabel(Kit::Rect("Title", panel, {0.5f, 1}, {0, -100}, {880, 110}), "SECRET WORD FOUND!", 62,
	              Color::FromRgb(0x3B2A1A));
	itemContianer = Kit::Rect("Letters", panel, {0.5f, 0.5f}, {0, 120}, {920, 150});
	gridLayout = itemContianer->AddComponent<Engine::GridLayoutGroup>();
	gridLayout->SetChildAlignment(Engine::TextAnchor::MiddleCenter);
	rowObject->SetParent(Kit::Rect("Reward", panel, {0.5f, 0.5f}, {0, -90}, {600, 130}), false);
	rewardItem = row;
	_ClamButton = Kit::MakeButton<KvButton>("Claim", panel, {0.5f, 0}, {0, 120}, {420, 130}, Kit::Icon("button_green"),
	                                        "CLAIM", 56);
	clamButton = _ClamButton->gameObject();
}

// The pool and the click are each set up once, so a repeated call adds neither a second pool nor a
// second listener that would run Collect twice for a tap.
void FoundSecretWordPopup::Initialize() {
	Pelkan::Popup::Initialize();
	if (!itemPool)
		itemPool = std::make_unique<Pelkan::ObjPool>(
		    [](Engine::GameObject* parent) { return SecretCharacterItem::Create(parent); }, 1,
		    Pelkan::ObjPool::CreatePoolContainer(itemContianer->GetTransform(), std::string(Id()) + "Pool"));
	if (!collectBound)
		collectBound = AddClickListener(clamButton, [this] { Collect(); });
}

// Without a context in the first argument the last one stays in place. The button is enabled again
// here because Collect leaves it disabled.
void FoundSecretWordPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	if (const auto* context = Engine::ArgAt<std::shared_ptr<SecretWordContext>>(inData, 0); context && *context)
		_Context = *context;
	if (_ClamButton)
		_ClamButton->SetInteractable(true);
	StartCoroutine(ShowWord());
}

Engine::Routine FoundSecretWordPopup::ShowWord() {
	co_await Engine::Wait::NextFrame();
	if (!_Context)
		co_return;
	// Slots from an earlier showing go back to the pool first; the list holds only borrowed
	// pointers, so it is emptied with them.
	itemPool->ReturnAllObjectsToPool();
	slots.clear();
	// The cells are sized by board letters, not by UTF-8 bytes: a seven-letter word takes cells of
	// 120 with gaps of 18.
	const std::u16string word = BoardData::ToBoardWord(_Context->CurrentWord);
	const SecretWordLayout layout = SecretWordLayout::For(word.size());
	gridLayout->SetCellSize({layout.cellSize, layout.cellSize});
	gridLayout->SetSpacing({layout.spacing, 0});
	IRewardItemUI::Counts counts;
	counts[_Context->RewardType] = _Context->RewardQuantity;
	rewardItem->Initial(counts);
	for (char16_t letter : word)
		if (auto* item = itemPool->GetObject<SecretCharacterItem>(itemContianer->GetTransform())) {
			item->Initial(letter, true);
			slots.push_back(item);
		}
}

Engine::RectTransform* FoundSecretWordPopup::GetAnimTransform(const std::string& key) {
	// The row has a slot for the four reward keys only; any other key starts from nowhere.
	return rewardItem ? rewardItem->GetAnimTransform(key) : nullptr;
}

// The button's interactable state doubles as the once-only guard: it is switched off before the
// reward is passed on, so a second tap during the hide returns at the first test.
void FoundSecretWordPopup::Collect() {
	if (!_ClamButton || !_ClamButton->Interactable() || !_Context)
		return;
	_ClamButton->SetInteractable(false);
	auto reward = std::make_shared<RewardEntity>();
	reward->RewardType = _Context->RewardType;
	reward->RewardQuantity = _Context->RewardQuantity;
	reward->CollectAnimTrans = GetAnimTransform(_Context->RewardType);
	auto context = std::make_shared<CollectRewardContext>();
	context->Rewards[_Context->RewardType] = reward;
	context->Title = "SecretWord";
	// A reward of 20 coins reads "Coin:20".
	context->SubTitle = Engine::Format::Fill("{0}:{1}", _Context->RewardType, _Context->RewardQuantity);
	context->Remark = "找到秘密单词";
	// Paid and saved when the word was handed over; the collection only shows it.
	context->Credited = true;
	if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance())
		popups->Show("ToolsContainerPopup", Engine::MakeArgs(context));
	Hide(false, {});
}

} // namespace Gridwell
