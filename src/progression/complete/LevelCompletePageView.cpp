#include "core/controls/EdgeLightButton.h"
#include "core/controls/ProgressBar.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "core/themes/KvText.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/complete/LevelCompletePage.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
namespace Kit = ViewKit;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0xFFF4DC);
constexpr Color TILE_TEXT_COLOR = Color::FromRgb(0x3B2A1A);
constexpr Color BAR_BACK_COLOR = Color::FromRgb(0x0E1528);
// Deep enough fills that the cream count reads over the filled part as over the track.
constexpr Color BAR_FILL_COLOR = Color::FromRgb(0x2E7D32);
constexpr Color THEME_FILL_COLOR = Color::FromRgb(0x9A5B00);
constexpr Color GLOW_COLOR{1, 0.9f, 0.5f, 0.35f};
constexpr Vector2 TOP{0.5f, 1};
constexpr Vector2 BOTTOM{0.5f, 0};
constexpr Vector2 CENTER{0.5f, 0.5f};

// A decorative effect: a soft star, hidden until its step turns it on.
GameObject* Effect(const std::string& name, GameObject* parent, Vector2 offset, float size) {
	GameObject* effect = Kit::Rect(name, parent, CENTER, offset, {size, size});
	Kit::AddImage(effect, Kit::Icon("Star"), GLOW_COLOR)->SetRaycastTarget(false);
	effect->SetActive(false);
	return effect;
}

// A progress bar with its fill and "{0}/{1}" text, in a container that carries the box beside it.
Pelkan::ProgressBar* Bar(GameObject* container, Color fillColor) {
	GameObject* back = Kit::Rect("Bar", container, CENTER, {-60, 0}, {640, 56});
	// Opaque, so the count reads on every theme's background.
	Kit::AddPanel(back, BAR_BACK_COLOR);
	GameObject* fill = Kit::Fill("Fill", back);
	Engine::Image* image = Kit::AddPanel(fill, fillColor);
	image->SetType(Engine::Image::Type::Filled);
	image->SetFillMethod(Engine::Image::FillMethod::Horizontal);
	image->SetFillAmount(0);
	auto* bar = back->AddComponent<Pelkan::ProgressBar>();
	bar->fillImage = image;
	GameObject* text = Kit::Rect("Text", back, CENTER, {}, {640, 56});
	bar->progressText = Kit::AddLabel(text, "", 40, TEXT_COLOR);
	return bar;
}

} // namespace

void LevelCompletePage::BuildView() {
	GameObject* self = gameObject();
	CanvasGroup();

	fireWorkMask = Kit::Fill("FireWorkMask", self);
	Kit::AddPanel(fireWorkMask, Color{0, 0, 0, 1})->SetRaycastTarget(false);
	fireWorkMask->AddComponent<Engine::CanvasGroup>()->alpha = 0;

	completedAnimContainer = Kit::Rect("CompletedAnim", self, TOP, {0, -420}, {1000, 200});
	Effect("Confetti", completedAnimContainer, {-380, 0}, 180)->SetActive(true);
	Effect("Confetti", completedAnimContainer, {380, 0}, 180)->SetActive(true);
	// The texts over the theme's background take the theme's title colour, so they read on light and dark themes.
	Kit::AddThemedLabel(completedAnimContainer, "WELL DONE!", 110, "TitleText");
	completedAnimContainer->SetActive(false);

	GameObject* title = Kit::Rect("LevelTitle", self, TOP, {0, -870}, {900, 120});
	levelTitle = Kit::AddThemedLabel(title, "", 80, "TitleText")->gameObject()->GetComponent<Engine::Text>();

	// The copies of the game view's hint and word list land beside the background, in the same places, and
	// then move down under "WELL DONE!": the title and the bars sit below where they end.
	wordsContainer = Kit::Fill("WordsContainer", self);
	GameObject* wordsBackground = Kit::Rect("WordsBackground", wordsContainer, BOTTOM, {0, 560}, {1000, 300});
	Kit::AddImage(wordsBackground, Kit::Icon("shade"), Color::FromRgb(0x1B2744));
	wordsBackground->AddComponent<Engine::CanvasGroup>();
	wordsBackground->SetActive(false);

	levelProgressContainer = Kit::Rect("LevelProgress", self, CENTER, {0, -50}, {900, 160});
	progressBar = Bar(levelProgressContainer, BAR_FILL_COLOR);
	rewardBoxContianer = Kit::Rect("RewardBox", levelProgressContainer, CENTER, {360, 0}, {150, 150});
	GiftBgParticle = Effect("GiftBgParticle", rewardBoxContianer, {}, 260);
	BoxOpenedParticle = Effect("BoxOpenedParticle", rewardBoxContianer, {}, 300);
	Kit::AddImage(Kit::Rect("Box", rewardBoxContianer, CENTER, {0, -10}, {130, 110}), Kit::Icon("Gift"),
	              Color::White());
	lid = Kit::Rect("Lid", rewardBoxContianer, CENTER, {0, 50}, {150, 40});
	Kit::AddImage(lid, Kit::Icon("panel"), Color::FromRgb(0xE0524F));
	giftBoxParticle = Effect("GiftBoxParticle", rewardBoxContianer, {}, 320);
	levelProgressContainer->AddComponent<Engine::CanvasGroup>();
	levelProgressContainer->SetActive(false);

	themeProgressContainer = Kit::Rect("ThemeProgress", self, CENTER, {0, -250}, {900, 160});
	themeProgressBar = Bar(themeProgressContainer, THEME_FILL_COLOR);
	themeBoxContainer = Kit::Rect("ThemeBox", themeProgressContainer, CENTER, {360, 0}, {150, 150});
	ThemeBgParticle = Effect("ThemeBgParticle", themeBoxContainer, {}, 260);
	GameObject* thumbnail = Kit::Rect("Thumbnail", themeBoxContainer, CENTER, {}, {130, 130});
	themeBoxImage = Kit::AddImage(thumbnail, Kit::Icon("panel"), Color::White());
	getIcon = Kit::Rect("GetIcon", themeBoxContainer, CENTER, {40, -40}, {70, 70});
	Kit::AddImage(getIcon, Kit::Icon("Star"), Color::White());
	getIcon->AddComponent<Engine::CanvasGroup>();
	getIcon->SetActive(false);
	themeParticle = Effect("ThemeParticle", themeBoxContainer, {}, 320);
	themeProgressContainer->AddComponent<Engine::CanvasGroup>();
	themeProgressContainer->SetActive(false);

	// The daily date card below the title tiles its wave runs over, clear of them and of the remark.
	dailyPuzzleDateContainer = Kit::Rect("DailyDate", self, CENTER, {0, -240}, {420, 420});
	Kit::AddImage(dailyPuzzleDateContainer, Kit::Icon("panel"), Color::White());
	dailyPuzzleMonthText = Kit::AddLabel(Kit::Rect("Month", dailyPuzzleDateContainer, CENTER, {0, 110}, {400, 120}), "",
	                                     90, TILE_TEXT_COLOR);
	dailyPuzzleDayText = Kit::AddLabel(Kit::Rect("Day", dailyPuzzleDateContainer, CENTER, {0, -60}, {400, 220}), "",
	                                   180, TILE_TEXT_COLOR);
	dailyPuzzleLightStar = Kit::Rect("LightStar", dailyPuzzleDateContainer, {1, 1}, {-30, -30}, {110, 110});
	Kit::AddImage(dailyPuzzleLightStar, Kit::Icon("Star"), Color::White());
	dailyPuzzleRemarkContainer = Kit::Rect("DailyRemark", self, CENTER, {0, -520}, {900, 90});
	Kit::AddThemedLabel(dailyPuzzleRemarkContainer, "Daily puzzle solved!", 56, "TitleText");
	for (GameObject* part : {dailyPuzzleDateContainer, dailyPuzzleRemarkContainer, dailyPuzzleLightStar}) {
		part->AddComponent<Engine::CanvasGroup>();
		part->SetActive(false);
	}
	// In the level title's place, which the daily mode hides.
	GameObject* tiles = Kit::Rect("Tiles", self, TOP, {0, -880}, {760, 130});
	const std::string word = "SOLVED";
	for (size_t i = 0; i < word.size(); ++i) {
		GameObject* tile = Kit::Rect(std::string("Tile") + word[i], tiles, {0, 0.5f},
		                             {65 + 126.0f * static_cast<float>(i), 0}, {116, 116});
		Kit::AddImage(tile, Kit::Icon("panel"), Color::White());
		Kit::AddLabel(tile, std::string(1, word[i]), 76, TILE_TEXT_COLOR);
		tileList.push_back(tile);
	}
	tiles->SetActive(false);

	playNextButton = Kit::MakeButton<EdgeLightButton>("PlayNextButton", self, BOTTOM, {0, 300}, {620, 200},
	                                                  Kit::Icon("button_green"), "", 0);
	Engine::Text* caption = Kit::AddLabel(playNextButton->gameObject(), "", 76, Color::White());
	playNextButton->text = caption->gameObject()->AddComponent<KvText>();
	btnInnerFlashParticle = Effect("FlashParticle", playNextButton->gameObject(), {}, 240);
	playNextButton->gameObject()->SetActive(false);

	// The dictionary on the left; the piggy bank's button joins on the right.
	topBtnContainer = Kit::Rect("TopButtons", self, TOP, {0, -240}, {1080, 150});
	topBtnContainer->AddComponent<Engine::CanvasGroup>()->blocksRaycasts = false;
	dictionaryButton = Kit::MakeButton<KvButton>("DictionaryButton", topBtnContainer, {0, 0.5f}, {100, 0}, {130, 130},
	                                             Kit::Icon("Search"), "", 0);
}

} // namespace Gridwell
