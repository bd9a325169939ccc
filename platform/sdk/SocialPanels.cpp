/*
 * Builds one modal sheet out of UI objects and reuses it for both the login and the share
 * question. Awake creates the hierarchy hidden and then registers with the SDK; each request
 * passes through Show, which fills in the texts and stores the callback. Both buttons end in
 * Answer, which hides the sheet and hands the choice back. The stored callback marks a question as
 * open, so at most one is waiting at a time.
 */
#include "platform/sdk/SocialPanels.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace Engine {

namespace {

constexpr Color SHADE = Color{0.02f, 0.04f, 0.1f, 0.75f};
constexpr Color SHEET = Color::FromRgb(0xF4F6FB);
constexpr Color BRAND = Color::FromRgb(0x3558A8);
// Deep enough for the white caption on it.
constexpr Color GREY = Color::FromRgb(0x5B6478);
constexpr Color INK = Color::FromRgb(0x1C2233);

// Both anchors are the same point, so size is the real size and position is the offset of the
// box's centre from that point. The header, anchored at the sheet's top with y -70 and height 140,
// thus covers exactly the top 140 units.
RectTransform* Box(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 position, Vector2 size) {
	RectTransform* rect = RectTransform::Of(RectTransform::Create(name, parent));
	rect->SetAnchorMin(anchor);
	rect->SetAnchorMax(anchor);
	rect->SetPivot({0.5f, 0.5f});
	rect->SetAnchoredPosition(position);
	rect->SetSizeDelta(size);
	return rect;
}

// Stretches the text over its whole parent. It is no raycast target, so presses are left to the
// button it captions.
Text* Label(GameObject* parent, const std::string& text, int size, Color color) {
	RectTransform* rect = RectTransform::Of(RectTransform::Create("Text", parent));
	rect->SetAnchorMin({0, 0});
	rect->SetAnchorMax({1, 1});
	rect->SetSizeDelta({});
	auto* label = rect->gameObject()->AddComponent<Text>();
	label->SetFontSize(size);
	label->SetColor(color);
	label->SetAlignment(TextAnchor::MiddleCenter);
	label->SetRaycastTarget(false);
	// Account names and links are shown as they are, never as markup.
	label->SetSupportRichText(false);
	label->SetText(text);
	return label;
}

// The sheet is laid out for a 1080 x 1920 screen and shrinks or grows with the window, as the game's popups do.
void FitToScreen(GameObject* canvasObject, RectTransform* box) {
	const RectF screen = RectTransform::Of(canvasObject)->rect();
	// The smaller ratio wins so that the sheet fits both ways: a 540 x 1920 screen gives min(0.5,
	// 1) = 0.5.
	const float scale = std::min(screen.width / 1080, screen.height / 1920);
	box->SetLocalScale({scale, scale, 1});
}

// A link has no spaces to wrap at: it is broken after its separators, each line holding as much as fits.
std::string LinkLines(Text& label, const std::string& url) {
	const float width = label.rectTransform()->rect().width;
	// Measures by setting the text on the label itself, so the label is left with a trial line and
	// the caller has to set the final text.
	auto fits = [&](const std::string& line) {
		label.SetText(line);
		return label.preferredWidth() <= width;
	};
	std::string lines, line, piece;
	for (size_t i = 0; i < url.size(); ++i) {
		piece += url[i];
		const bool separator = std::string("/?&=.-_").find(url[i]) != std::string::npos;
		// A piece ends with its separator or with the end of the link, so the last piece is not
		// lost when no separator follows.
		if (!separator && i + 1 < url.size())
			continue;
		// With room for six equal characters, "ab/cd/ef" becomes "ab/cd/" and "ef". A piece too
		// wide for a line of its own is still placed whole, since an empty line is not tested.
		if (!line.empty() && !fits(line + piece)) {
			lines += line + "\n";
			line.clear();
		}
		line += piece;
		piece.clear();
	}
	return lines + line;
}

} // namespace

void SocialPanels::Awake() {
	auto* canvas = gameObject()->AddComponent<Canvas>();
	canvas->SetOverrideSorting(true);
	canvas->SetSortingOrder(1001);
	// Build comes before the registration, because the SDK may ask for a panel as soon as it has a
	// presenter, and Show needs the texts to exist.
	Build();
	SocialSdk::Instance().SetPresenter(this);
}

void SocialPanels::OnDestroy() {
	// Another presenter may have registered in the meantime; it must not be removed here.
	if (SocialSdk::Instance().Presenter() == this)
		SocialSdk::Instance().SetPresenter(nullptr);
}

void SocialPanels::Build() {
	RectTransform* shade = RectTransform::Of(RectTransform::Create("SocialPanel", gameObject()));
	shade->SetAnchorMin({0, 0});
	shade->SetAnchorMax({1, 1});
	shade->SetSizeDelta({});
	shade->gameObject()->AddComponent<Image>()->SetColor(SHADE);
	panel = shade->gameObject();
	RectTransform* sheet = Box("Sheet", panel, {0.5f, 0.5f}, {0, 0}, {860, 760});
	sheet->gameObject()->AddComponent<Image>()->SetColor(SHEET);
	RectTransform* header = Box("Header", sheet->gameObject(), {0.5f, 1}, {0, -70}, {860, 140});
	header->gameObject()->AddComponent<Image>()->SetColor(BRAND);
	title = Label(header->gameObject(), "", 56, Color::White());
	RectTransform* text = Box("Body", sheet->gameObject(), {0.5f, 0.5f}, {0, 60}, {780, 300});
	body = Label(text->gameObject(), "", 44, INK);
	// Measured from the sheet's bottom edge, this button covers 170 to 290 and the cancel button
	// 40 to 140, while the body text starts at 290.
	RectTransform* accept = Box("SocialAcceptButton", sheet->gameObject(), {0.5f, 0}, {0, 230}, {600, 120});
	accept->gameObject()->AddComponent<Image>()->SetColor(BRAND);
	acceptText = Label(accept->gameObject(), "", 50, Color::White());
	accept->gameObject()->AddComponent<Button>()->onClick.Add([this] { Answer(true); });
	acceptButton = accept->gameObject();
	RectTransform* cancel = Box("SocialCancelButton", sheet->gameObject(), {0.5f, 0}, {0, 90}, {600, 100});
	cancel->gameObject()->AddComponent<Image>()->SetColor(GREY);
	Label(cancel->gameObject(), "Cancel", 44, Color::White());
	cancel->gameObject()->AddComponent<Button>()->onClick.Add([this] { Answer(false); });
	cancelButton = cancel->gameObject();
	panel->SetActive(false);
}

void SocialPanels::Show(const std::string& heading, const std::string& text, const std::string& accept,
                        std::function<void(bool)> onAnswer) {
	// A question still open is answered with "no" first, so its caller is not left waiting when
	// the sheet is reused.
	if (answered)
		Answer(false);
	title->SetText(heading);
	body->SetText(text);
	acceptText->SetText(accept);
	answered = std::move(onAnswer);
	// Scaled at each showing, to follow the window's current size. "Sheet" must match the name
	// given in Build.
	FitToScreen(gameObject(), RectTransform::Of(panel->Find("Sheet")));
	panel->SetActive(true);
}

void SocialPanels::ShowLoginPanel(const std::string& accountName, std::function<void(bool)> onAnswer) {
	Show("Log in", "Quillmoor would like your public profile and email address.\n\nContinue as " + accountName + "?",
	     "Continue", std::move(onAnswer));
}

void SocialPanels::ShowSharePanel(const std::string& url, std::function<void(bool)> onAnswer) {
	// The lines are worked out before Show runs, and Show then replaces the trial text left in
	// body.
	Show("Share link", LinkLines(*body, url), "Post", std::move(onAnswer));
}

void SocialPanels::Answer(bool accepted) {
	panel->SetActive(false);
	// The callback is taken out and cleared before it runs, because it may open the next panel.
	// Clearing it afterwards would erase the new question's callback. The explicit null is needed
	// since a moved-from std::function has no specified content.
	auto done = std::move(answered);
	answered = nullptr;
	if (done)
		done(accepted);
}

GameObject* SocialPanels::AcceptButton() const {
	// The first test covers calls before Awake, when there is no panel yet.
	return panel && panel->ActiveSelf() ? acceptButton : nullptr;
}

GameObject* SocialPanels::CancelButton() const {
	return panel && panel->ActiveSelf() ? cancelButton : nullptr;
}

} // namespace Engine
