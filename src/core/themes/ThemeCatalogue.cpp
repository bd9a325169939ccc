/*
 * Reads the theme catalogue from a JSON text resource into Theme objects and the items that themes
 * share. LoadInto calls Load, which fetches the text and passes it to Parse, which builds the
 * items through ItemsOf and ItemOf. The result is collected in a separate Contents and moved into
 * the ThemeManager only at the end, so a failed read leaves the manager's lists as they were.
 */
#include "core/themes/ThemeCatalogue.h"

#include "core/framework/Log.h"
#include "core/themes/ThemeManager.h"
#include "platform/resources/Resources.h"

#include <cstdlib>

namespace Gridwell {

using Json = nlohmann::json;
using Pelkan::Log;

namespace {

constexpr std::string_view TAG = "ThemeCatalogue";

// "#RRGGBB" or "#RRGGBBAA"; anything else keeps the fallback.
Engine::Color ColorOf(const Json& node, const char* key, Engine::Color fallback) {
	if (!node.contains(key) || !node[key].is_string()) {
		return fallback;
	}
	const std::string text = node[key].get<std::string>();
	if (text.size() != 7 && text.size() != 9) {
		return fallback;
	}
	if (text[0] != '#') {
		return fallback;
	}
	char* end = nullptr;
	const unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
	// The number has to reach the end of the text: in "#12G456" the conversion stops at G, so the
	// fallback is used.
	if (*end != '\0') {
		return fallback;
	}
	if (text.size() == 7) {
		return Engine::Color::FromRgb(static_cast<uint32_t>(value));
	}
	// With alpha, the low byte is the opacity: "#FF800080" gives the colour 0xFF8000 and the alpha
	// 128 / 255, about 0.5.
	return Engine::Color::FromRgb(static_cast<uint32_t>(value >> 8), static_cast<float>(value & 0xFF) / 255.0f);
}

SkinType SkinTypeOf(const std::string& name) {
	if (name == "None") {
		return SkinType::None;
	}
	if (name == "Color") {
		return SkinType::Color;
	}
	if (name == "Prefab") {
		return SkinType::Prefab;
	}
	if (name == "Combi") {
		return SkinType::Combi;
	}
	// A name that matches none of the above exactly, including one in other letter case, counts as
	// Resource, just like a missing key.
	return SkinType::Resource;
}

ThemeItem ItemOf(const Json& node) {
	ThemeItem item;
	item.id = node.value("id", std::string());
	SkinElement& skin = *item.element;
	skin.skinType = SkinTypeOf(node.value("skinType", std::string("Resource")));
	skin.direction =
	    node.value("direction", std::string()) == "Horizontal" ? Direction::Horizontal : Direction::Vertical;
	// The fallback is the value SkinElement starts with, so a missing or malformed colour stays
	// white.
	skin.beginColor = ColorOf(node, "beginColor", skin.beginColor);
	skin.endColor = ColorOf(node, "endColor", skin.endColor);
	skin.colorScale = node.value("colorScale", 0.0f);
	// The sprite is loaded now, while the template below is only looked up by name each time it is
	// built.
	if (const std::string sprite = node.value("sprite", std::string()); !sprite.empty()) {
		skin.sprite = Engine::Resources::LoadSprite(sprite);
	}
	if (const std::string prefab = node.value("prefab", std::string()); !prefab.empty()) {
		// Templates are registered by code at start-up, possibly after the catalogue is read.
		skin.prefab = [prefab](Engine::GameObject* parent) { return Engine::Resources::Instantiate(prefab, parent); };
	}
	return item;
}

std::vector<ThemeItem> ItemsOf(const Json& node) {
	std::vector<ThemeItem> items;
	// A missing list, or one that is not an array, gives no items and is not an error.
	if (node.contains("themeItems") && node["themeItems"].is_array()) {
		for (const Json& item : node["themeItems"]) {
			if (item.is_object()) {
				items.push_back(ItemOf(item));
			}
		}
	}
	return items;
}

} // namespace

std::unique_ptr<ThemeCatalogue::Contents> ThemeCatalogue::Load(std::string_view path) {
	auto asset = Engine::Resources::LoadText(path);
	if (!asset) {
		Log::Error(TAG, "The theme catalogue \"" + std::string(path) + "\" is missing from the resources.");
		return nullptr;
	}
	return Parse(asset->text);
}

std::unique_ptr<ThemeCatalogue::Contents> ThemeCatalogue::Parse(const std::string& text) {
	// The false argument turns parse exceptions off: malformed text gives a discarded value, which
	// the is_object test below rejects.
	Json root = Json::parse(text, nullptr, false);
	if (!root.is_object() || !root.contains("themes") || !root["themes"].is_array()) {
		Log::Error(TAG, "The theme catalogue is not a JSON object with a \"themes\" list; no theme was read.");
		return nullptr;
	}
	auto contents = std::make_unique<Contents>();
	// The value() calls use their default only when the key is absent; a present value that cannot
	// be converted throws. A "SortIndex" of "3" in quotes, for example, ends in the catch, and the
	// themes already built are dropped with contents.
	try {
		for (const Json& node : root["themes"]) {
			if (!node.is_object()) {
				continue;
			}
			auto theme = std::make_shared<Theme>();
			theme->Id = node.value("Id", std::string());
			theme->Name = node.value("Name", std::string());
			if (const std::string thumbnail = node.value("Thumbnail", std::string()); !thumbnail.empty()) {
				theme->Thumbnail = Engine::Resources::LoadSprite(thumbnail);
			}
			theme->SortIndex = node.value("SortIndex", 0);
			theme->StartLevel = node.value("StartLevel", 0);
			theme->UnlockLevel = node.value("UnlockLevel", 0);
			theme->themeItems = ItemsOf(node);
			contents->themes.push_back(std::move(theme));
		}
		if (root.contains("commonItems") && root["commonItems"].is_array()) {
			for (const Json& node : root["commonItems"]) {
				if (node.is_object()) {
					contents->commonItems.push_back({node.value("themeIds", std::string()), ItemsOf(node)});
				}
			}
		}
	} catch (const Json::exception& error) {
		Log::Error(TAG, std::string("The theme catalogue has a value of the wrong kind (") + error.what() +
		                    "); no theme was read.");
		return nullptr;
	}
	return contents;
}

bool ThemeCatalogue::LoadInto(ThemeManager& manager, std::string_view path) {
	std::unique_ptr<Contents> contents = Load(path);
	if (!contents) {
		return false;
	}
	// Replaces the manager's lists instead of adding to them, so themes from an earlier load do
	// not remain there.
	manager.themes = std::move(contents->themes);
	manager.commonItems = std::move(contents->commonItems);
	return true;
}

} // namespace Gridwell
