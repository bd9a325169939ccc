/*
 * Checks which sprite CommHelper gives for each reward key. The icons come from a
 * FrequencySpriteSource component in a headless app, while the theme picture comes from the theme
 * that is current in the shared UserInfo. Keys without a picture must give null and log a line.
 */
#include "core/themes/FrequencySpriteSource.h"
#include "core/themes/Theme.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

// The sprites have no texture; the tests compare shared pointers, so each call yields a distinct,
// recognisable object.
std::shared_ptr<const Engine::Sprite> Sprite(const char* name) {
	return std::make_shared<Engine::Sprite>(name, nullptr);
}

TEST(CommHelperRewards, EachCreditedKeyHasItsIconTheThemeItsThumbnailAndOtherKeysNone) {
	Engine::App app{QuillTest::HeadlessOptions(32, 32)};
	Engine::GameObject* object = Engine::GameObject::Create("Sprites");
	auto* sprites = object->AddComponent<FrequencySpriteSource>();
	// Set to a different sprite from manyCoinsIcon, so the Coin case proves that the reward uses
	// the many-coins picture.
	sprites->coinIcon = Sprite("coin");
	sprites->manyCoinsIcon = Sprite("coins");
	sprites->shuffleToolIcon = Sprite("shuffle");
	sprites->lettersHintToolIcon = Sprite("hint");
	sprites->searchToolIcon = Sprite("search");
	auto& context = UserInfo::Instance().ThemeContext();
	auto theme = std::make_shared<Theme>();
	theme->Thumbnail = Sprite("forest");
	context.CurrentTheme = theme;

	struct Case {
		const char* key;
		std::shared_ptr<const Engine::Sprite> icon;
	};
	const Case cases[] = {
	    {"Coin", sprites->manyCoinsIcon},
	    {"Shuffle", sprites->shuffleToolIcon},
	    {"LettersHint", sprites->lettersHintToolIcon},
	    {"Search", sprites->searchToolIcon},
	    {"Theme", theme->Thumbnail},
	    {"Bee", nullptr},
	    {"Lottery", nullptr},
	};
	for (const Case& c : cases) {
		Engine::Console::Capture capture;
		EXPECT_EQ(CommHelper::GetRewardSprite(c.key), c.icon) << c.key;
		// Checked both ways: the failure line must appear for a null icon and must be absent when
		// an icon was found.
		EXPECT_EQ(capture.Contains(std::string("获取图像") + c.key + "失败"), c.icon == nullptr) << c.key;
	}
	// The theme that is current when asked.
	auto next = std::make_shared<Theme>();
	next->Thumbnail = Sprite("desert");
	context.CurrentTheme = next;
	EXPECT_EQ(CommHelper::GetRewardSprite("Theme"), next->Thumbnail);
	// UserInfo is shared by the whole process, so the theme is taken out again.
	context.CurrentTheme = nullptr;
}

} // namespace
} // namespace Gridwell
