/*
 * Shows a notice over a dimmed mask, with one button that closes it and one that opens the privacy
 * policy address. Initialize builds the view if nobody has and attaches the click handlers.
 * BeforeShow then runs for each opening and puts in the text handed over by the opener.
 */
#include "data/popups/ConsentPopup.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "data/settings/ConfigHelper.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell {

using Engine::Color;
namespace Kit = ViewKit;

void ConsentPopup::BuildView() {
	Engine::GameObject* self = gameObject();
	maskLayer = Kit::Fill("Mask", self);
	Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.6f});
	Engine::GameObject* panel = Kit::Rect("Panel", self, {0.5f, 0.5f}, {0, 0}, {880, 1200});
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	animContainer = Engine::RectTransform::Of(panel);
	Engine::GameObject* text = Kit::Rect("Content", panel, {0.5f, 0.5f}, {0, 80}, {780, 880});
	contentText = Kit::AddLabel(text, "", 38, Color::FromRgb(0x3B2A1A), Engine::Text::FontStyle::Normal);
	contentText->SetAlignment(Engine::TextAnchor::UpperLeft);
	contentText->SetHorizontalOverflow(Engine::Text::HorizontalWrapMode::Wrap);
	linkButton = Kit::MakeButton<KvButton>("Link", panel, {0.5f, 0}, {-200, 110}, {340, 110}, Kit::Icon("button_blue"),
	                                       "POLICY", 46);
	okButton =
	    Kit::MakeButton<KvButton>("Ok", panel, {0.5f, 0}, {200, 110}, {340, 110}, Kit::Icon("button_green"), "OK", 52);
}

// okButton doubles as the mark that the view exists, so a popup built beforehand is not built a
// second time.
void ConsentPopup::Initialize() {
	if (!okButton)
		BuildView();
	Pelkan::Popup::Initialize();
	okButton->AddListener([this] { Hide(false, {}); });
	// The address is read at click time, and an empty one never reaches OpenUrl. Either failure
	// only logs a warning, and the notice stays open in both cases.
	linkButton->AddListener([] {
		const std::string uri = ConfigHelper::Instance().PrivacyPolicyUri;
		if (uri.empty() || !Engine::Device::OpenUrl(uri))
			Pelkan::Log::Warn("ConsentPopup", "The privacy policy address is not set or could not be opened");
	});
}

void ConsentPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	if (!inData.empty() && contentText) {
		// An argument that is not a std::string is ignored, which leaves the earlier text in place
		// just as no argument does.
		if (const auto* text = Engine::ArgAt<std::string>(inData, 0))
			contentText->SetText(*text);
	}
	Pelkan::AnimHelper::AnimShowByZoom(okButton->gameObject());
}

} // namespace Gridwell
