#pragma once

#include "core/hooks/CoreHooks.h"
#include "core/themes/ThemeManager.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A headless app at 1080 x 1920 (canvas units are pixels) with the UI and the tweens installed, one
// canvas, and a save store stand-in behind the core's save hook that keeps records as JSON text.
class ThemeFixture : public ::testing::Test, protected QuillTest::HeadlessUi {
protected:
	void SetUp() override {
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::Tweens::Install(*app);
		Engine::UISystem::Install(*app);
		QuillTest::ResetPointer();
		canvasObject = QuillTest::MakeCanvas(false);
		Pelkan::SaveStoreHook::Register = [this](Pelkan::ISaveable* saveable) { registered.push_back(saveable); };
		Pelkan::SaveStoreHook::LoadSave = [this](std::string_view id) {
			auto found = savedText.find(std::string(id));
			return found == savedText.end() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(found->second);
		};
	}
	void TearDown() override {
		Pelkan::SaveStoreHook::Register = nullptr;
		Pelkan::SaveStoreHook::LoadSave = nullptr;
		Engine::Tweens::KillAll();
		Engine::UISystem::Uninstall(*app);
		QuillTest::ResetPointer();
		app.reset();
	}

	// Writes every registered record, as the store does at a save.
	void SaveAll() {
		for (Pelkan::ISaveable* saveable : registered) {
			savedText[saveable->SaveId()] = saveable->GetSaveData().dump();
		}
	}

	// A solid sprite of one colour.
	static std::shared_ptr<const Engine::Sprite> Solid(const std::string& name, uint32_t rgb) {
		std::vector<uint8_t> pixels;
		for (int i = 0; i < 16 * 16; ++i) {
			pixels.insert(pixels.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
			                             static_cast<uint8_t>(rgb), 255});
		}
		return std::make_shared<Engine::Sprite>(name, std::make_shared<Engine::ImageData>(16, 16, pixels));
	}

	static Gridwell::ThemeItem SpriteItem(const std::string& id, std::shared_ptr<const Engine::Sprite> sprite) {
		Gridwell::ThemeItem item{id};
		item.element->skinType = Gridwell::SkinType::Resource;
		item.element->sprite = std::move(sprite);
		return item;
	}

	static Gridwell::ThemeItem ColorItem(const std::string& id, Engine::Color begin, Engine::Color end) {
		Gridwell::ThemeItem item{id};
		item.element->skinType = Gridwell::SkinType::Color;
		item.element->beginColor = begin;
		item.element->endColor = end;
		return item;
	}

	static std::shared_ptr<Gridwell::Theme> MakeTheme(const std::string& id, int sortIndex,
	                                                  std::vector<Gridwell::ThemeItem> items = {}) {
		auto theme = std::make_shared<Gridwell::Theme>();
		theme->Id = id;
		theme->Name = id + " theme";
		theme->SortIndex = sortIndex;
		theme->themeItems = std::move(items);
		return theme;
	}

	// A registry on an inactive object, so its catalogue is set before it wakes.
	Gridwell::ThemeManager* MakeManager(std::vector<std::shared_ptr<Gridwell::Theme>> themes,
	                                    std::vector<Gridwell::CommonThemItems> common = {}) {
		Engine::GameObject* object = Engine::GameObject::Create("ThemeManager");
		object->SetActive(false);
		auto* manager = object->AddComponent<Gridwell::ThemeManager>();
		manager->themes = std::move(themes);
		manager->commonItems = std::move(common);
		object->SetActive(true);
		return manager;
	}

	// A UI object under the canvas, made inactive so components added to it wake only on Activate.
	Engine::GameObject* Inactive(const char* name, Engine::Vector2 size = {200, 100},
	                             Engine::GameObject* parent = nullptr) {
		Engine::GameObject* object = Engine::RectTransform::Create(name, parent ? parent : canvasObject);
		Engine::RectTransform::Of(object)->SetSizeDelta(size);
		object->SetActive(false);
		return object;
	}

	std::vector<Pelkan::ISaveable*> registered;
	std::map<std::string, std::string> savedText;
};
