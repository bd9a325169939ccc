/*
 * Builds the guide popup's pages and runs one showing at a time. BuildView makes a hidden page per
 * guide id; BeforeShow picks one by the id it is given, sizes that page's placeholder to the real
 * control and stretches a look-alike over it. A tap on the look-alike goes through OnCopyClicked,
 * which runs the caller's actions around the closing. The copy is dropped both on closing and
 * before a new showing, so at most one is current.
 */
#include "play/guide/GuidPopup.h"

#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/guide/GuidId.h"
#include "play/guide/GuidParameters.h"

#include <utility>

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
namespace Kit = ViewKit;

namespace {

constexpr float COPY_LIFE_SECONDS = 0.5f;
constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);

struct PageText {
	const char* title;
	const char* text;
};

// A page: a card with its title and text, and the placeholder the copy is laid into when it has one.
GameObject* BuildPage(GameObject* parent, const std::string& id, PageText words, GameObject** placeholder) {
	GameObject* page = Kit::Fill(id + "Page", parent);
	GameObject* card = Kit::Rect("Card", page, {0.5f, 0.5f}, {0, 420}, {860, 420});
	Kit::AddImage(card, Kit::Icon("panel"), Color::White());
	GameObject* title = Kit::Rect("Title", card, {0.5f, 1}, {0, -80}, {780, 100});
	Kit::AddLabel(title, words.title, 64, TEXT_COLOR);
	GameObject* body = Kit::Rect("Text", card, {0.5f, 0.5f}, {0, -50}, {780, 220});
	Kit::AddLabel(body, words.text, 46, TEXT_COLOR, Engine::Text::FontStyle::Normal);
	if (placeholder)
		*placeholder = Kit::Rect("Placeholder", page, {0.5f, 0.5f}, {0, -200}, {400, 200});
	page->SetActive(false);
	return page;
}

// The placeholder takes the control's place on screen, so the copy covers the real control.
void CoverControl(GameObject* placeholder, GameObject* control) {
	Engine::RectTransform* to = Engine::RectTransform::Of(placeholder);
	Engine::RectTransform* from = Engine::RectTransform::Of(control);
	if (!to || !from)
		return;
	// The placeholder is anchored to a single point, so its size delta is its full size.
	to->SetSizeDelta(from->Size());
	to->SetPosition(from->Position());
	// The control's pivot may sit off its centre; the placeholder's is centred.
	const Engine::Vector2 size = from->Size();
	const Engine::Vector2 pivot = from->pivot();
	// Moves from pivot to centre: a control 200 by 100 with its pivot at (0, 0.5) shifts the
	// placeholder by (100, 0).
	to->SetLocalPosition(to->LocalPosition() +
	                     Engine::Vector3{(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0});
}

} // namespace

// The mask is made before the pages so that it lies behind them. The inbox and wheel pages get no
// placeholder; the other five keep theirs in the matching member for BeforeShow.
void GuidPopup::BuildView() {
	GameObject* self = gameObject();
	maskLayer = Kit::Fill("Mask", self);
	Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.7f});
	GameObject* pages = Kit::Fill("Pages", self);
	animContainer = Engine::RectTransform::Of(pages);
	questContainer =
	    BuildPage(pages, GuidId::Quests, {"QUESTS", "Finish quests to earn coins and tools. Tap to see them."},
	              &questButtonContainer);
	innerboxContainer =
	    BuildPage(pages, GuidId::SystemMessage, {"INBOX", "Gifts and messages wait for you here."}, nullptr);
	lotteryContainer = BuildPage(pages, GuidId::Lottery, {"LUCKY WHEEL", "Spin the wheel to win prizes."}, nullptr);
	playDailuPuzzleContainer =
	    BuildPage(pages, GuidId::PlayDailyPuzzle,
	              {"DAILY PUZZLE", "A new puzzle every day. Tap to play today's puzzle."}, &dailyPuzzleButtonContainer);
	changeThemeContainer =
	    BuildPage(pages, GuidId::ChangeSkin, {"NEW THEME", "You unlocked a new look. Tap to choose a theme."},
	              &changeThemeButtonContainer);
	groupLeaderboardContainer = BuildPage(pages, GuidId::GroupLeaderboardNickName,
	                                      {"YOUR NAME", "Tap your picture to choose the name and picture the other players see."},
	                                      &groupLeaderboardButtonContainer);
	playQuotesContainer =
	    BuildPage(pages, GuidId::PlayQuotes, {"QUOTES", "Fill in famous quotes with the letter wheel. Tap to play."},
	              &quotesButtonContainer);
}

void GuidPopup::Initialize() {
	// questContainer doubles as the mark that the view exists, so a popup whose creator has
	// already built it is not built twice.
	if (!questContainer)
		BuildView();
	Pelkan::Popup::Initialize();
}

void GuidPopup::Clear() {
	for (GameObject* page : {questContainer, innerboxContainer, lotteryContainer, playDailuPuzzleContainer,
	                         changeThemeContainer, groupLeaderboardContainer, playQuotesContainer})
		if (page)
			page->SetActive(false);
}

void GuidPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	closing = false;
	DropCopy();
	const auto* given = Engine::ArgAt<std::shared_ptr<GuidParameters>>(inData, 0);
	std::shared_ptr<GuidParameters> parameters = given ? *given : nullptr;
	Clear();
	GameObject* page = nullptr;
	GameObject* placeholder = nullptr;
	const std::string id = parameters ? parameters->GuidId : "";
	if (id == GuidId::Quests) {
		page = questContainer;
		placeholder = questButtonContainer;
	} else if (id == GuidId::SystemMessage) {
		page = innerboxContainer;
	} else if (id == GuidId::Lottery) {
		page = lotteryContainer;
	} else if (id == GuidId::PlayDailyPuzzle) {
		page = playDailuPuzzleContainer;
		placeholder = dailyPuzzleButtonContainer;
	} else if (id == GuidId::ChangeSkin) {
		page = changeThemeContainer;
		placeholder = changeThemeButtonContainer;
	} else if (id == GuidId::GroupLeaderboardNickName) {
		page = groupLeaderboardContainer;
		placeholder = groupLeaderboardButtonContainer;
	} else if (id == GuidId::PlayQuotes) {
		page = playQuotesContainer;
		placeholder = quotesButtonContainer;
	}
	// An unknown id or missing input ends here. A page is found only through the input's id, so
	// parameters is not null below.
	if (!page) {
		Log::Error(_LogTag, "引导页面传值错误");
		Hide(true, {});
		return;
	}
	if (parameters->CloneObj) {
		if (placeholder)
			CoverControl(placeholder, parameters->CloneObj);
		GameObject* made = Kit::CopyLook(parameters->CloneObj, placeholder);
		Engine::RectTransform* rect = Engine::RectTransform::Of(made);
		rect->SetLocalScale({1, 1, 1});
		// Corner anchors with zero offsets make the copy fill the placeholder: a 300 by 120
		// control gives a 300 by 120 copy.
		rect->SetAnchorMin({0, 0});
		rect->SetAnchorMax({1, 1});
		rect->SetOffsetMin({0, 0});
		rect->SetOffsetMax({0, 0});
		rect->SetLocalPosition({0, 0, 0});
		made->SetActive(true);
		if (auto* button = made->GetComponent<KvButton>()) {
			button->SetAnimationType(KvButton::AnimType::None);
			// Leaves this popup's handler as the copy's sole listener. The lambda shares ownership
			// of parameters, which keeps the actions alive until the tap.
			button->RemoveAllListeners();
			button->AddListener([this, parameters] { OnCopyClicked(parameters); });
		}
		copy = Engine::Ref<GameObject>(made);
	}
	page->SetActive(true);
}

// Takes the pointer by value: dropping the copy removes the listener that held the other
// reference, yet AfterHideAction is still read after Hide. The closing flag is set before
// ClickAction, so a tap arriving while the actions run is ignored. BeforeShow clears it for the
// next showing.
void GuidPopup::OnCopyClicked(std::shared_ptr<GuidParameters> parameters) {
	if (closing)
		return;
	closing = true;
	if (parameters->ClickAction)
		parameters->ClickAction();
	Hide(false, {});
	if (parameters->AfterHideAction)
		parameters->AfterHideAction();
}

void GuidPopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	DropCopy();
}

void GuidPopup::DropCopy() {
	if (GameObject* made = copy.Get()) {
		// Kept a moment, so the closing guide still shows what was tapped; a second tap does nothing.
		if (auto* button = made->GetComponent<KvButton>())
			button->RemoveAllListeners();
		// The routine gets its own reference, so clearing the member below does not disturb the
		// delayed destruction.
		StartCoroutine(DestroyLater(copy), true);
	}
	// Cleared at once, so Copy() reports none and a second DropCopy finds nothing to do.
	copy = {};
}

Engine::Routine GuidPopup::DestroyLater(Engine::Ref<GameObject> object) {
	co_await Engine::Wait::Seconds(COPY_LIFE_SECONDS);
	// Read again after the wait, since the object may have been destroyed by then.
	if (GameObject* made = object.Get())
		GameObject::Destroy(made);
}

} // namespace Gridwell
