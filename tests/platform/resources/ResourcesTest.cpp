/*
 * Checks how texts, sprites, templates and audio clips are found by a path below one resource
 * root, written without the file extension. ResourcesTest builds a small folder of its own, points
 * the shared root at it and clears the cache, then undoes this after each test. Loaded texts are
 * shared through that cache, so a test that rewrites a file has to do it before the first load or
 * unload the old text. The last test loads resources of the game itself.
 */
#include "platform/resources/Resources.h"

#include "platform/base/Console.h"
#include "platform/device/AtomicFile.h"
#include "platform/resources/SpriteSheet.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

using namespace Engine;

namespace {

// Points at the red, green, blue and alpha bytes of one pixel. The pointer leads into the image's
// own buffer, so the image has to outlive it, and asking for it makes the pixels if they are not
// there yet.
const uint8_t* PixelAt(const ImageData& image, int x, int y) {
	return &image.Pixels()[(static_cast<size_t>(y) * image.Width() + x) * 4];
}

} // namespace

// Started from any folder, the program finds the resources it was built with, not whatever the working
// folder holds.
TEST(ResourcesRootTest, WithNothingSetTheFolderNextToTheProgramIsFoundFromAnyWorkingFolder) {
	const std::filesystem::path kept = Resources::Root();
	const std::filesystem::path working = std::filesystem::current_path();
	const char* env = std::getenv("QUILLMOOR_RESOURCES");
	// The value is copied because env points into the environment, which unsetenv is about to
	// change.
	const std::string envKept = env ? env : "";
	::unsetenv("QUILLMOOR_RESOURCES");
	Resources::SetRoot({});
	std::filesystem::current_path(std::filesystem::temp_directory_path());
	const std::filesystem::path found = Resources::Root();
	// The working folder, the variable and the root are put back before the first expectation, so
	// a failed check leaves nothing changed for later tests.
	std::filesystem::current_path(working);
	if (!envKept.empty())
		::setenv("QUILLMOOR_RESOURCES", envKept.c_str(), 1);
	Resources::SetRoot(kept);
	EXPECT_TRUE(found.is_absolute()) << found;
	EXPECT_TRUE(std::filesystem::is_directory(found / "LevelFiles")) << found;
}

class ResourcesTest : public ::testing::Test {
protected:
	void SetUp() override {
		root = std::filesystem::temp_directory_path() / ("quill-resources-" + std::to_string(::getpid()));
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root / "Levels" / "Backup");
		Write("Levels/Word_1.json", "[1]");
		Write("Levels/Word_2.txt", "two");
		// Word_3 sits in a subfolder and readme.png is not a text, so neither may turn up when
		// "Levels" is loaded as a folder of texts.
		Write("Levels/Backup/Word_3.json", "[3]");
		Write("Levels/readme.png", "not text");
		Resources::SetRoot(root);
		// The cache belongs to the process, so without this an asset from an earlier root could
		// answer for the same path.
		Resources::ResetForTests();
	}
	void TearDown() override {
		Resources::ResetForTests();
		Resources::SetRoot(std::getenv("QUILLMOOR_RESOURCES") ? std::getenv("QUILLMOOR_RESOURCES") : "resources");
		std::filesystem::remove_all(root);
	}
	// A failed ASSERT leaves only this helper; the test that called it goes on.
	void Write(const std::string& path, const std::string& text) {
		std::filesystem::create_directories((root / path).parent_path());
		ASSERT_TRUE(WriteFileAtomic(root / path, text));
	}
	// The colour is one packed number with alpha in the highest byte and red in the lowest:
	// 0xFF0000FF is opaque red.
	void WritePng(const std::string& path, int w, int h, uint32_t abgr) {
		SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
		SDL_FillRect(surface, nullptr, abgr);
		std::filesystem::create_directories((root / path).parent_path());
		ASSERT_EQ(IMG_SavePNG(surface, (root / path).string().c_str()), 0);
		SDL_FreeSurface(surface);
	}

	std::filesystem::path root;
};

TEST_F(ResourcesTest, TextsLoadByPathWithoutExtensionAndByFolderWithoutSubfolders) {
	auto one = Resources::LoadText("Levels/Word_1");
	ASSERT_TRUE(one);
	EXPECT_EQ(one->name, "Word_1");
	EXPECT_EQ(one->text, "[1]");
	// Comparing the pointers shows that the second load gave the same object and did not read the
	// file again.
	EXPECT_EQ(Resources::LoadText("Levels/Word_1"), one);
	EXPECT_FALSE(Resources::LoadText("Levels/Missing"));
	std::vector<std::string> names;
	for (const auto& asset : Resources::LoadAllText("Levels")) {
		names.push_back(asset->name);
	}
	EXPECT_EQ(names, (std::vector<std::string>{"Word_1", "Word_2"}));
	// A path from outside never leaves the resource folder.
	Write("../outside.txt", "secret");
	Console::Capture capture;
	// The file does exist next to the root, so null means that the path was refused, not that
	// nothing was found.
	EXPECT_FALSE(Resources::LoadText("../outside"));
	EXPECT_FALSE(Resources::LoadText("/etc/hostname"));
	std::filesystem::remove(root.parent_path() / "outside.txt");
}

TEST_F(ResourcesTest, ReadingAFolderGivesItsTextsInNameOrderAndKeepsNone) {
	std::vector<std::pair<std::string, std::string>> texts;
	for (TextAsset& asset : Resources::ReadAllText("Levels")) {
		texts.emplace_back(asset.name, asset.text);
	}
	EXPECT_EQ(texts, (std::vector<std::pair<std::string, std::string>>{{"Word_1", "[1]"}, {"Word_2", "two"}}));
	// Nothing was cached: a changed file reads as it is now.
	Write("Levels/Word_1.json", "[11]");
	EXPECT_EQ(Resources::LoadText("Levels/Word_1")->text, "[11]");
	EXPECT_TRUE(Resources::ReadAllText("Missing").empty());
	Console::Capture capture;
	// The folder above the root is refused with an empty list, just as a missing one gives an
	// empty list.
	EXPECT_TRUE(Resources::ReadAllText("../").empty());
}

TEST_F(ResourcesTest, SpritesComeFromImageFilesOrSheetEntries) {
	// The image lies in the folder Images/Icons, and the sheet is Images/Icons.json, so the path
	// of Coin fits both the file and the sheet's entry.
	WritePng("Images/Icons/Coin.png", 8, 4, 0xFF0000FF);
	Write("Images/Icons.json", R"({"sprites": [
		{"name":"Coin","image":"Icons/Coin.png","width":8,"height":4},
		{"name":"Dot","shape":"circle","width":32,"height":32,"fill":"#00FF00"},
		{"name":"Panel","shape":"roundrect","width":40,"height":40,"radius":10,"fill":"#FFFFFF","stroke":"#000000","strokeWidth":2},
		{"name":"Tab","shape":"roundrect","width":40,"height":40,"radius":10,"corners":["bottomRight","bottomLeft"],"fill":"#FFFFFF"},
		{"name":"Fade","shape":"gradient","width":4,"height":64,"gradient":{"from":"#000000FF","to":"#00000000","direction":"vertical"}},
		{"name":"Broken","image":"../../escape.png"}
	]})");
	auto coin = Resources::LoadSprite("Images/Icons/Coin");
	ASSERT_TRUE(coin);
	EXPECT_EQ(coin->rect().width, 8);
	EXPECT_EQ(PixelAt(*coin->Image(), 0, 0)[0], 255);

	auto dot = Resources::LoadSprite("Images/Icons/Dot");
	ASSERT_TRUE(dot);
	// A shape is drawn when its pixels are first needed; its size is known before.
	EXPECT_FALSE(dot->Image()->HasPixels());
	EXPECT_EQ(dot->rect().width, 32);
	EXPECT_EQ(PixelAt(*dot->Image(), 16, 16)[1], 255);
	EXPECT_TRUE(dot->Image()->HasPixels());
	// Drawing the same description directly must give the same bytes as the sprite that waited
	// until its pixels were needed.
	EXPECT_EQ(dot->Image()->Pixels(), SpriteSheet::Draw({.kind = "circle", .width = 32, .height = 32,
	                                                      .fill = Color::FromRgb(0x00FF00)})
	                                      ->Pixels());
	EXPECT_EQ(PixelAt(*dot->Image(), 16, 16)[3], 255);
	EXPECT_EQ(PixelAt(*dot->Image(), 0, 0)[3], 0);

	auto panel = Resources::LoadSprite("Images/Icons/Panel");
	ASSERT_TRUE(panel);
	// 12 is the radius of 10 plus the stroke width of 2.
	EXPECT_EQ(panel->border().left, 12);
	// The middle of the top edge shows the black stroke, the centre the white fill, and the corner
	// outside the rounding is transparent.
	EXPECT_EQ(PixelAt(*panel->Image(), 20, 0)[0], 0);
	EXPECT_EQ(PixelAt(*panel->Image(), 20, 20)[0], 255);
	EXPECT_EQ(PixelAt(*panel->Image(), 0, 0)[3], 0);

	// Only the named corners are rounded; the others stay square to the edge.
	auto tab = Resources::LoadSprite("Images/Icons/Tab");
	ASSERT_TRUE(tab);
	// y counts down from the top, so (0, 39) and (39, 39) are the two named corners and come out
	// transparent. The middle of the bottom edge stays opaque.
	for (auto [x, y, alpha] : {std::tuple{0, 0, 255}, {39, 0, 255}, {0, 39, 0}, {39, 39, 0}, {20, 39, 255}})
		EXPECT_EQ(PixelAt(*tab->Image(), x, y)[3], alpha) << x << "," << y;

	auto fade = Resources::LoadSprite("Images/Icons/Fade");
	ASSERT_TRUE(fade);
	// Alpha falls from 255 to 0 over 64 rows, about 4 a row, which puts row 1 near 250 and row 62
	// near 5.
	EXPECT_GT(PixelAt(*fade->Image(), 2, 1)[3], 240);
	EXPECT_LT(PixelAt(*fade->Image(), 2, 62)[3], 15);

	Console::Capture capture;
	EXPECT_FALSE(Resources::LoadSprite("Images/Icons/Broken"));
	EXPECT_FALSE(Resources::LoadSprite("Images/Icons/None"));
	// Of the six entries Broken gives no sprite, because its image path climbs out of the root.
	// Coin counts once although it is both a file and an entry.
	EXPECT_EQ(Resources::LoadAllSprites("Images/Icons").size(), 5u);
}

// Screens ask for their sprites every time they are built: one that cannot be made says why once.
TEST_F(ResourcesTest, ASpriteThatCannotBeMadeSaysWhyOnceHoweverOftenItIsAskedFor) {
	// The three failures differ: this sheet ends before its closing brackets, the next one is
	// valid but names an image that is not there, and the last file has an image's extension
	// without an image's content.
	Write("Images/Torn.json", R"({"sprites": [{"name":"Star","shape":"circle"})");
	Write("Images/Icons.json", R"({"sprites": [{"name":"Star","image":"Icons/Gone.png"}]})");
	Write("Images/Junk.jpg", "not an image");
	const struct {
		const char* path;
		const char* warning;
	} cases[] = {
	    {"Images/Torn/Star", "is not a sheet"},
	    {"Images/Icons/Star", "Gone.png\" not loaded"},
	    {"Images/Junk", "Junk.jpg\" not loaded"},
	};
	for (const auto& c : cases) {
		// A new capture for each case counts that case's warnings alone. The failure has to be
		// remembered, or 200 requests would log 200 lines.
		Console::Capture capture;
		for (int ask = 0; ask < 200; ++ask)
			EXPECT_FALSE(Resources::LoadSprite(c.path));
		EXPECT_EQ(capture.Count(c.warning), 1u) << c.path;
	}
}

TEST_F(ResourcesTest, TemplatesBuildObjectTreesByPathAndByFolder) {
	Scene scene;
	Resources::RegisterTemplate("Prefabs/Row", [](GameObject* parent) {
		GameObject* row = GameObject::Create("Row", parent);
		GameObject::Create("Label", row);
		return row;
	});
	Resources::RegisterTemplate("Prefabs/Deep/Other",
	                            [](GameObject* parent) { return GameObject::Create("x", parent); });
	GameObject* holder = GameObject::Create("Holder");
	// The template receives holder as its parent and attaches the row itself; Instantiate hands
	// back the root of the tree it built.
	GameObject* row = Resources::Instantiate("Prefabs/Row", holder);
	ASSERT_TRUE(row);
	EXPECT_EQ(row->Parent(), holder);
	EXPECT_TRUE(row->Find("Label"));
	Console::Capture capture;
	EXPECT_EQ(Resources::Instantiate("Prefabs/Missing"), nullptr);
	const auto all = Resources::LoadAllTemplates("Prefabs");
	// "Prefabs/Deep/Other" lies one folder further down and is left out. The name that comes back
	// is the part after the folder.
	ASSERT_EQ(all.size(), 1u);
	EXPECT_EQ(all[0].first, "Row");
}

TEST_F(ResourcesTest, UnloadingDropsWhatNobodyHolds) {
	auto held = Resources::LoadText("Levels/Word_1");
	// The weak pointer only watches. The shared one returned by LoadText ends with this statement,
	// so nothing in the test keeps Word_2 alive.
	std::weak_ptr<const TextAsset> dropped = Resources::LoadText("Levels/Word_2");
	Resources::UnloadUnusedAssets();
	EXPECT_TRUE(dropped.expired());
	// The asset still held by the test survived the clean-up, and the cache gives out that same
	// object.
	EXPECT_EQ(Resources::LoadText("Levels/Word_1"), held);
	// Unload drops the entry even though held still owns the asset, so the next load reads the
	// changed file.
	Resources::Unload("Levels/Word_1");
	Write("Levels/Word_1.json", "[changed]");
	EXPECT_EQ(Resources::LoadText("Levels/Word_1")->text, "[changed]");
}

TEST(ShippedResources, SheetShapesAndImagesOfTheGameLoad) {
	// No fixture sets the root here, so the one in force is used. The cache is cleared at both
	// ends to keep assets from passing between this test and its neighbours.
	Resources::ResetForTests();
	for (const char* path :
	     {"Images/SpriteSheets/Icons/Shuffle", "Images/SpriteSheets/Icons/Coin", "Images/SpriteSheets/Characters/A"}) {
		auto sprite = Resources::LoadSprite(path);
		ASSERT_TRUE(sprite) << path;
		EXPECT_EQ(sprite->rect().width, 128) << path;
	}
	EXPECT_TRUE(Resources::LoadAudioClip("Audio/btn-click"));
	Resources::ResetForTests();
}
