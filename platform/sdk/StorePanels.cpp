/*
 * Builds one confirm panel in code, keeps it hidden and reuses it for one purchase question at a
 * time. Awake makes the tree and only then registers with StoreSdk, whose buyProduct calls
 * AskToConfirm with an answer function. Both buttons lead to Close, which hides the panel and
 * hands true or false to that function. The stored function also marks that a question is open.
 */
#include "platform/sdk/StorePanels.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace Engine {

namespace {

constexpr Color SHADE = Color{0.03f, 0.04f, 0.08f, 0.85f};
constexpr Color CARD = Color::FromRgb(0xF4F6FB);
constexpr Color INK = Color::FromRgb(0x1E2433);
constexpr Color BUY = Color::FromRgb(0x2F8F4E);
// Deep enough for white on it and for small text in it on the card.
constexpr Color CANCEL = Color::FromRgb(0x5B6478);
// The sandbox note, darker than the cancel button's grey so its small text reads on the card.
constexpr Color NOTE = Color::FromRgb(0x434B5C);

RectTransform* Box(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                   Vector2 size) {
	// Equal anchors pin the box to one point of the parent and make size its real size; anchors
	// {0, 0} and {1, 1} stretch it, so an empty size then fills the parent.
	RectTransform* rect = RectTransform::Of(RectTransform::Create(name, parent));
	rect->SetAnchorMin(anchorMin);
	rect->SetAnchorMax(anchorMax);
	rect->SetPivot({0.5f, 0.5f});
	rect->SetAnchoredPosition(position);
	rect->SetSizeDelta(size);
	return rect;
}

Text* Label(GameObject* parent, const std::string& text, int size, Color color) {
	RectTransform* rect = Box("Text", parent, {0, 0}, {1, 1}, {}, {});
	auto* label = rect->gameObject()->AddComponent<Text>();
	label->SetFontSize(size);
	label->SetColor(color);
	label->SetAlignment(TextAnchor::MiddleCenter);
	// The text lies over the button it names, so it must not take the pointer hits meant for that
	// button.
	label->SetRaycastTarget(false);
	label->SetText(text);
	return label;
}

// The card is laid out for a 1080 x 1920 screen and shrinks or grows with the window, as the game's popups do.
void FitToScreen(GameObject* canvasObject, RectTransform* box) {
	const RectF screen = RectTransform::Of(canvasObject)->rect();
	// The smaller ratio makes the card fit both ways: in a 1920 x 1080 window min(1.78, 0.5625)
	// gives 0.5625, and the 860 wide card shows about 484 wide.
	const float scale = std::min(screen.width / 1080, screen.height / 1920);
	box->SetLocalScale({scale, scale, 1});
}

} // namespace

void StorePanels::Awake() {
	auto* canvas = gameObject()->AddComponent<Canvas>();
	canvas->SetOverrideSorting(true);
	canvas->SetSortingOrder(1001);
	RectTransform* shade = Box("StorePanel", gameObject(), {0, 0}, {1, 1}, {}, {});
	shade->gameObject()->AddComponent<Image>()->SetColor(SHADE);
	panel = shade->gameObject();
	RectTransform* card = Box("Card", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {860, 620});
	card->gameObject()->AddComponent<Image>()->SetColor(CARD);
	Label(Box("Title", card->gameObject(), {0.5f, 1}, {0.5f, 1}, {0, -90}, {800, 100})->gameObject(),
	      "Confirm purchase", 62, INK);
	product = Label(Box("Product", card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {800, 80})->gameObject(),
	                "", 44, INK);
	price = Label(Box("Price", card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 80})->gameObject(), "", 52,
	              INK);
	Label(Box("Sandbox", card->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -80}, {800, 60})->gameObject(),
	      "Test store: no money is charged", 32, NOTE);
	RectTransform* cancel = Box("StoreCancelButton", card->gameObject(), {0.5f, 0}, {0.5f, 0}, {-200, 100}, {340, 120});
	cancel->gameObject()->AddComponent<Image>()->SetColor(CANCEL);
	Label(cancel->gameObject(), "Cancel", 48, CARD);
	cancel->gameObject()->AddComponent<Button>()->onClick.Add([this] { Close(false); });
	cancelButton = cancel->gameObject();
	RectTransform* buy = Box("StoreBuyButton", card->gameObject(), {0.5f, 0}, {0.5f, 0}, {200, 100}, {340, 120});
	buy->gameObject()->AddComponent<Image>()->SetColor(BUY);
	Label(buy->gameObject(), "Buy", 48, CARD);
	buy->gameObject()->AddComponent<Button>()->onClick.Add([this] { Close(true); });
	buyButton = buy->gameObject();
	panel->SetActive(false);
	// Comes last, since AskToConfirm uses the panel, texts and card made above.
	StoreSdk::Instance().SetPresenter(this);
}

void StorePanels::OnDestroy() {
	// Another presenter may have been set since Awake; that one must stay.
	if (StoreSdk::Instance().Presenter() == this)
		StoreSdk::Instance().SetPresenter(nullptr);
}

void StorePanels::AskToConfirm(const std::string& productId, const std::string& priceText,
                               std::function<void(bool)> onAnswer) {
	// A question still open is answered with false first; overwriting it would leave the earlier
	// purchase without an outcome.
	if (answer)
		Close(false);
	answer = std::move(onAnswer);
	product->SetText(productId);
	price->SetText(priceText.empty() ? "Price as listed in the game" : priceText);
	FitToScreen(gameObject(), RectTransform::Of(panel->Find("Card")));
	panel->SetActive(true);
}

void StorePanels::Close(bool buy) {
	panel->SetActive(false);
	// The answer is taken out and cleared before it runs, so a new question asked from inside it
	// finds nothing open and is not wiped afterwards. The explicit null is needed because a
	// moved-from std::function need not be empty.
	auto done = std::move(answer);
	answer = nullptr;
	if (done)
		done(buy);
}

GameObject* StorePanels::BuyButton() const {
	return panel && panel->ActiveSelf() ? buyButton : nullptr;
}

GameObject* StorePanels::CancelButton() const {
	return panel && panel->ActiveSelf() ? cancelButton : nullptr;
}

} // namespace Engine
