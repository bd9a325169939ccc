#include "Launch.h"
#include "PlayKit.h"
#include "core/pages/PopupManager.h"
#include "core/pages/Toast.h"
#include "core/themes/KvButton.h"
#include "data/profile/UserInfo.h"
#include "economy/rewards/ScoreButton.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/SocialPanels.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/social/SharePopup.h"
#include "tests/support/HeadlessUi.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using Engine::SocialSdk;
using QuillTest::Centre;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::TakeToast;
namespace fs = std::filesystem;

// The clean-run check.
std::vector<std::string> Problems(const QuillTest::Launch& launch) {
	return QuillTest::UnexpectedProblems(launch.Problems());
}

SharePopup* Popup() {
	return static_cast<SharePopup*>(Pelkan::PopupManager::Instance()->GetPopupById("SharePopup"));
}

bool Shown(const std::string& id) {
	Pelkan::Popup* popup = Pelkan::PopupManager::Instance()->GetPopupById(id);
	return popup && popup->IsActive;
}

// The top bar's score counter: the one that is not on the share card.
ScoreButton* TopBarScore() {
	for (ScoreButton* score : Engine::Scene::Active()->FindObjectsOfType<ScoreButton>())
		if (score != Popup()->scoreButton)
			return score;
	return nullptr;
}

struct Picture {
	int width = 0;
	int height = 0;
	std::vector<uint32_t> rgb;
	uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Picture Decode(const fs::path& path) {
	Picture picture;
	SDL_Surface* loaded = IMG_Load(path.string().c_str());
	if (!loaded)
		return picture;
	SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
	SDL_FreeSurface(loaded);
	picture.width = image->w;
	picture.height = image->h;
	for (int y = 0; y < image->h; ++y)
		for (int x = 0; x < image->w; ++x) {
			const auto* p = static_cast<const uint8_t*>(image->pixels) + y * image->pitch + x * 3;
			picture.rgb.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
		}
	SDL_FreeSurface(image);
	return picture;
}

// Presses share with a full screenshot of the very frame the card is read from, so the two can be
// compared pixel by pixel and the hidden buttons seen.
void ShareWithFrameShot(Launch& launch, const fs::path& frameShot) {
	const int height = launch.App().GetOptions().windowHeight;
	const Engine::Vector2 at = Centre(Popup()->shareButton->gameObject());
	auto feed = [height, at](Uint32 type) {
		SDL_Event event{};
		event.type = type;
		event.button.button = SDL_BUTTON_LEFT;
		event.button.x = static_cast<int>(at.x);
		event.button.y = height - static_cast<int>(at.y);
		Engine::Input::FeedSdlEvent(event);
	};
	feed(SDL_MOUSEBUTTONDOWN);
	launch.Frame();
	feed(SDL_MOUSEBUTTONUP);
	launch.App().RequestScreenshot(frameShot.string());
	launch.Frame();
}

// What one share left: the PNG against the card's rectangle on screen and against the frame it was read
// from, and the close and help buttons on the frame before the share against that frame.
Json CheckPicture(const fs::path& before, const fs::path& during, const Engine::PixelRect& card,
                  const std::vector<Engine::Vector2>& buttons) {
	const Picture picture = Decode(SharePopup::ScreenshotPath());
	const Picture frame = Decode(during);
	const Picture earlier = Decode(before);
	Json result{{"size", {picture.width, picture.height}}, {"card", {card.width, card.height}}};
	if (picture.width == 0 || frame.width == 0 || earlier.width != frame.width)
		return result;
	int different = 0;
	for (auto [x, y] : {std::pair{0, 0},
	                    {picture.width - 1, 0},
	                    {0, picture.height - 1},
	                    {picture.width - 1, picture.height - 1},
	                    {picture.width / 2, picture.height / 2},
	                    {picture.width / 4, picture.height / 3}})
		different += picture.At(x, y) != frame.At(card.x + x, card.y + y);
	result["differentPixels"] = different;
	// The card's light face, not the dimmed screen around it, is inside the picture's edge.
	result["edgeIsCard"] = (picture.At(8, picture.height / 2) >> 16) > 0xC0;
	int buttonsHidden = 0;
	for (Engine::Vector2 at : buttons) {
		const int x = static_cast<int>(at.x), y = frame.height - 1 - static_cast<int>(at.y);
		buttonsHidden += earlier.At(x, y) != frame.At(x, y);
	}
	result["buttonsHidden"] = buttonsHidden;
	return result;
}

class SharePlayTest : public QuillTest::LaunchTest {
protected:
	SharePlayTest() : LaunchTest("quill-shareplay-") {}
};

Launch::Options SizedOptions(int width, int height) {
	Launch::Options options = QuillTest::WithoutTournamentOptions();
	options.width = width;
	options.height = height;
	return options;
}

void Seed(Launch& launch, bool loggedIn) {
	QuillTest::RunUntilProfileLoaded(launch);
	UserInfo& user = UserInfo::Instance();
	user.SetPassedLevel(6);
	user.SetGameScore(4321);
	user.SetRemoveAds(true);
	QuillTest::SkipHomeGuides();
	// Home past level 1 offers the daily chests in a popup over the score counter.
	QuillTest::SkipDailyChests();
	if (loggedIn) {
		// Linked before this run (a second link clears the first-login flag); the start-up's renewal of the
		// login is accepted by the stand-in without its panel.
		user.SetFacebookInfo("A1", "token-A1");
		user.SetFacebookInfo("A1", "token-A1");
		SocialSdk::Instance().SetAccount("A1", "Ann Social");
		SocialSdk::Instance().ScriptNextLogin(SocialSdk::Outcome::Accept);
	}
	launch.RunUntilHome();
	launch.Settle(2);
}

Json OpenFromScoreCounter(Launch& launch) {
	ScoreButton* score = TopBarScore();
	if (!score)
		return Json{{"opened", false}};
	launch.Tap(score->gameObject());
	launch.Settle(0.8);
	if (const char* keep = std::getenv("QUILL_SHOT_DIR")) {
		launch.App().RequestScreenshot((fs::path(keep) / "share-open.png").string());
		launch.Frame();
	}
	return Json{{"opened", Shown("SharePopup")},
	            {"level", Popup()->levelText->text()},
	            {"score", Popup()->scoreButton->gameObject()->ActiveInHierarchy()}};
}

// Not logged in, on the reference screen and on a smaller one of another shape: the picture is the card
// as drawn, then the login tip replaces the popup.
TEST_F(SharePlayTest, ThePictureIsTheCardAsDrawnOnAnyWindowThenTheLoginTip) {
	struct Case {
		int width, height;
	};
	for (const Case c : {Case{1080, 1920}, Case{720, 1000}}) {
		const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
		Json seen = InChild([&] {
			Launch launch(folder / name, SizedOptions(c.width, c.height));
			Seed(launch, false);
			Json result = OpenFromScoreCounter(launch);
			if (!result["opened"].get<bool>())
				return result;
			const Engine::PixelRect card = SharePopup::CaptureRect(*Popup()->shareRect, c.width, c.height);
			const std::vector<Engine::Vector2> buttons = {Centre(Popup()->closeButton),
			                                              Centre(Popup()->helpButton->gameObject())};
			// The card on screen, in pixels, with five more on each side.
			Engine::Vector3 corners[4];
			Popup()->shareRect->GetWorldCorners(corners);
			result["cardOnScreen"] = {static_cast<int>(corners[2].x - corners[0].x) + 10,
			                          static_cast<int>(corners[2].y - corners[0].y) + 10,
			                          static_cast<int>(std::lround(corners[0].x)) - 5,
			                          c.height - static_cast<int>(std::lround(corners[2].y)) - 5};
			result["taken"] = {card.x, card.y};
			const fs::path before = folder / (name + "-before.png");
			const fs::path frameShot = folder / (name + "-frame.png");
			launch.App().RequestScreenshot(before.string());
			launch.Frame();
			ShareWithFrameShot(launch, frameShot);
			launch.Settle(1);
			result["picture"] = CheckPicture(before, frameShot, card, buttons);
			result["afterShare"] = {{"share", Shown("SharePopup")}, {"loginTip", Shown("LoginTooltipPopup")}};
			if (const char* keep = std::getenv("QUILL_SHOT_DIR")) {
				fs::copy_file(SharePopup::ScreenshotPath(), fs::path(keep) / ("share-" + name + ".png"),
				              fs::copy_options::overwrite_existing);
				fs::copy_file(frameShot, fs::path(keep) / ("share-frame-" + name + ".png"),
				              fs::copy_options::overwrite_existing);
			}
			result["problems"] = Problems(launch);
			return result;
		});
		ASSERT_FALSE(seen.contains("died")) << name << seen.dump();
		ASSERT_TRUE(seen["opened"].get<bool>()) << name << seen.dump();
		EXPECT_EQ(seen["level"], "LEVEL 7") << name;
		EXPECT_TRUE(seen["score"].get<bool>()) << name;
		const Json& picture = seen["picture"];
		EXPECT_EQ(picture["size"], picture["card"]) << name << picture;
		EXPECT_EQ(picture["size"][0], seen["cardOnScreen"][0]) << name << seen;
		EXPECT_EQ(picture["size"][1], seen["cardOnScreen"][1]) << name << seen;
		EXPECT_NEAR(seen["taken"][0].get<int>(), seen["cardOnScreen"][2].get<int>(), 1) << name << seen;
		EXPECT_NEAR(seen["taken"][1].get<int>(), seen["cardOnScreen"][3].get<int>(), 1) << name << seen;
		EXPECT_EQ(picture.value("differentPixels", -1), 0) << name << picture;
		EXPECT_TRUE(picture.value("edgeIsCard", false)) << name << picture;
		EXPECT_EQ(picture.value("buttonsHidden", -1), 2) << name << picture;
		EXPECT_EQ(seen["afterShare"], Json({{"share", false}, {"loginTip", true}})) << name;
		EXPECT_EQ(seen["problems"], Json::array()) << name << seen["problems"];
	}
}

// Logged in: the store link goes to the social share; success closes, a cancelled or failed share stays
// open with its toast, and every share writes the picture again.
TEST_F(SharePlayTest, ALoggedInShareToastsItsOutcomeAndClosesOnlyOnSuccess) {
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		Seed(launch, true);
		Json result;
		auto share = [&](const std::string& step) {
			TakeToast();
			launch.Tap(Popup()->shareButton->gameObject());
			launch.Settle(0.5);
			result[step] = {{"toast", TakeToast()}, {"shown", Shown("SharePopup")}};
		};
		result["open"] = OpenFromScoreCounter(launch);
		SocialSdk::Instance().ScriptNextShare(SocialSdk::Outcome::Cancel);
		share("cancelled");
		SocialSdk::Instance().ScriptNextShare(SocialSdk::Outcome::Fail, "network down");
		share("failed");
		fs::remove(SharePopup::ScreenshotPath());
		// The stand-in's own dialog shows the link; the player accepts.
		launch.Tap(Popup()->shareButton->gameObject());
		launch.Settle(0.5);
		auto* panels = Engine::Scene::Active()->FindObjectOfType<Engine::SocialPanels>();
		std::string panelText;
		std::function<void(Engine::GameObject*)> read = [&](Engine::GameObject* object) {
			// A long link is shown over several lines; read it whole.
			if (auto* text = object->GetComponent<Engine::Text>()) {
				std::string shown = text->text();
				shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
				panelText += shown + "\n";
			}
			for (Engine::GameObject* child : object->Children())
				read(child);
		};
		if (panels && panels->Panel())
			read(panels->Panel());
		result["link"] = panelText.find(SharePopup::StoreLink()) != std::string::npos;
		if (panels && panels->AcceptButton())
			launch.Tap(panels->AcceptButton());
		launch.Settle(0.5);
		result["success"] = {{"toast", TakeToast()}, {"shown", Shown("SharePopup")}};
		result["pictureAgain"] = fs::exists(SharePopup::ScreenshotPath());
		Json events = Json::array();
		for (const Json& event : launch.Events())
			if (event["category"] == 21)
				events.push_back({event["sub"], event["third"], event["remark"]});
		result["events"] = events;
		result["storeLink"] = SharePopup::StoreLink();
		result["problems"] = Problems(launch);
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_TRUE(seen["open"]["opened"].get<bool>()) << seen.dump();
	EXPECT_EQ(seen["cancelled"], Json({{"toast", "Share Cancelled"}, {"shown", true}}));
	EXPECT_EQ(seen["failed"], Json({{"toast", "Share Failed"}, {"shown", true}}));
	EXPECT_TRUE(seen["link"].get<bool>()) << seen["storeLink"];
	EXPECT_EQ(seen["storeLink"], "https://play.google.com/store/apps/details?id=com.kv.wordgame.quillmoor");
	EXPECT_EQ(seen["success"], Json({{"toast", "Share Success"}, {"shown", false}}));
	EXPECT_TRUE(seen["pictureAgain"].get<bool>());
	EXPECT_EQ(seen["events"], Json({{"Facebook", "Cancelled", "取消了分享"},
	                                {"Facebook", "Failed", "network down"},
	                                {"Facebook", "Success", "分享成功,"}}));
	EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"];
}

} // namespace
} // namespace Gridwell
