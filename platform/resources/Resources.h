#pragma once

#include "platform/render/Sprite.h"
#include "platform/scene/ObjectTemplate.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class AudioClip;
class GameObject;
class SpriteSheet;

// A text file shipped with the game, by name (the file name without its extension).
struct TextAsset {
	std::string name;
	std::string text;
};

// What the game ships, by path relative to the resource folder and without extension ("LevelFiles/
// Word_1", "Audio/btn-click"): text assets, sprites (image files, or entries of a sprite sheet "a/b.json"
// found as "a/b/name"), audio clips and object templates (factories registered under a path). A folder
// load takes the folder's own files, not its subfolders, named without extension, in name order. Loaded
// assets are kept until unloaded. Paths stay inside the resource folder. Main thread only.
class Resources {
public:
	// The folder: the one set here (an empty path unsets it), else the app's --resources, else
	// $QUILLMOOR_RESOURCES, else a "resources" folder next to the program or a few folders above it,
	// else "resources" in the working folder.
	static void SetRoot(std::filesystem::path root);
	static std::filesystem::path Root();

	// Texts (.txt, .json, .bytes, .csv, .xml, or no extension).
	static std::shared_ptr<const TextAsset> LoadText(std::string_view path);
	static std::vector<std::shared_ptr<const TextAsset>> LoadAllText(std::string_view folder);
	// The text files directly inside a folder, read once and not kept: for content that is copied
	// out at once. Sorted by name.
	static std::vector<TextAsset> ReadAllText(std::string_view folder);

	// Sprites (.png, .jpg), falling back to a sheet entry.
	static std::shared_ptr<const Sprite> LoadSprite(std::string_view path);
	// A sheet's entries when the path names a sheet, else the image files of the folder.
	static std::vector<std::shared_ptr<const Sprite>> LoadAllSprites(std::string_view path);
	static std::shared_ptr<SpriteSheet> LoadSheet(std::string_view path);

	// Audio (.ogg, .wav).
	static std::shared_ptr<AudioClip> LoadAudioClip(std::string_view path);
	static std::vector<std::shared_ptr<AudioClip>> LoadAllAudioClips(std::string_view folder);

	// Object templates.
	static void RegisterTemplate(std::string path, ObjectTemplate make);
	static bool HasTemplate(std::string_view path);
	static std::optional<ObjectTemplate> LoadTemplate(std::string_view path);
	// Templates registered directly in the folder, by name.
	static std::vector<std::pair<std::string, ObjectTemplate>> LoadAllTemplates(std::string_view folder);
	// Builds the template's object tree under the parent; null (with a log line) when none is registered.
	static GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);

	// Unloading: one asset by path, or everything nobody else holds.
	static void Unload(std::string_view path);
	static void UnloadUnusedAssets();
	// Forgets every cache and template (tests).
	static void ResetForTests();

	// The file for a path with one of the extensions, inside the root; empty when none.
	static std::filesystem::path Find(std::string_view path, const std::vector<std::string>& extensions);

private:
	static std::optional<std::filesystem::path> Inside(std::string_view path);
};

} // namespace Engine
