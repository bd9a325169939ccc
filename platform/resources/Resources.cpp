/*
 * Finds files under one resource root and caches the texts, sprites, sheets and audio clips made
 * from them, keyed by the path as the caller wrote it. A single load looks in its map first, then
 * resolves the path through Find, Inside and Root. The folder loads for cached assets go through
 * the single loads, so both hand out the same objects. Object templates are registered by code and
 * never read from disk. The shared maps have no lock, so they must not be used from several
 * threads at once.
 */
#include "platform/resources/Resources.h"

#include "platform/app/App.h"
#include "platform/audio/AudioClip.h"
#include "platform/base/Console.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/SafePath.h"
#include "platform/resources/SpriteSheet.h"

#include <algorithm>
#include <cstdlib>

namespace Engine {

namespace {

// Find tries these in order. The empty one comes first so that a path with its extension written
// out matches as it stands; "notes" prefers notes.txt over notes.json.
const std::vector<std::string> TEXT_EXTENSIONS{"", ".txt", ".json", ".bytes", ".csv", ".xml"};
// There is no empty entry here, so image paths are given without their extension.
const std::vector<std::string> IMAGE_EXTENSIONS{".png", ".jpg", ".jpeg"};
const std::vector<std::string> AUDIO_EXTENSIONS{".ogg", ".wav"};

struct Caches {
	std::optional<std::filesystem::path> root;
	std::map<std::string, std::shared_ptr<const TextAsset>> texts;
	std::map<std::string, std::shared_ptr<const Sprite>> sprites;
	std::map<std::string, std::shared_ptr<SpriteSheet>> sheets;
	std::map<std::string, std::shared_ptr<AudioClip>> clips;
	std::map<std::string, ObjectTemplate> templates;
};

// Built on first use, so a template can be registered while other statics are still being set up.
Caches& Shared() {
	static Caches caches;
	return caches;
}

// The file's extension is lowered before comparing, so ".PNG" matches and the list must be in
// lower case. A file without an extension never matches, even if the list holds the empty one.
bool HasExtension(const std::filesystem::path& file, const std::vector<std::string>& extensions) {
	std::string ext = file.extension().string();
	std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
	return std::find(extensions.begin(), extensions.end(), ext) != extensions.end() && !ext.empty();
}

// "ui" and "ui/" both give "ui/hero" for the name "hero", and so the same cache key.
std::string Join(std::string_view folder, const std::string& name) {
	if (folder.empty()) {
		return name;
	}
	std::string path(folder);
	if (path.back() != '/') {
		path += '/';
	}
	return path + name;
}

// The folder's own files with the extensions, sorted by name (stem).
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder,
                                           const std::vector<std::string>& extensions) {
	std::vector<std::filesystem::path> files;
	std::error_code error;
	// With the error code passed, a missing folder gives an empty loop instead of an exception.
	for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
		if (entry.is_regular_file() && (HasExtension(entry.path(), extensions))) {
			files.push_back(entry.path());
		}
	}
	// Directory iteration has no fixed order; sorting makes the result the same on every run.
	std::sort(files.begin(), files.end(),
	          [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
	return files;
}

} // namespace

// An empty path removes the override. Assets already cached stay, so a path loaded earlier keeps
// its old result until it is unloaded.
void Resources::SetRoot(std::filesystem::path root) {
	if (root.empty())
		Shared().root.reset();
	else
		Shared().root = std::move(root);
}

// Worked out on each call, the first match winning: the root that was set, the running app's
// option, the environment variable, then a search near the program.
std::filesystem::path Resources::Root() {
	if (Shared().root) {
		return *Shared().root;
	}
	if (App* app = App::Current(); app && !app->GetOptions().resources.empty()) {
		return app->GetOptions().resources;
	}
	if (const char* env = std::getenv("QUILLMOOR_RESOURCES"); env && *env) {
		return env;
	}
	// Next to the program, or a few folders up from a build folder; never the working directory, so a
	// game started from elsewhere finds the same files.
	std::error_code error;
	// This is Linux's link to the running program. If it cannot be read, the error is set and the
	// loop below does not run.
	const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
	std::filesystem::path folder = program;
	// Tries the program's own folder and up to five above it: from /work/build/bin it looks for
	// /work/build/bin/resources, /work/build/resources, then /work/resources.
	for (int up = 0; !error && up < 6 && !folder.empty(); ++up, folder = folder.parent_path()) {
		std::error_code missing;
		// A build folder named after its sources is not the resources folder.
		if (folder / "resources" != program && std::filesystem::is_directory(folder / "resources", missing))
			return folder / "resources";
	}
	return "resources";
}

// Trailing slashes are dropped, and a path with nothing left means the root itself. Nothing is
// returned for a refused path, which callers treat like a missing file or folder.
std::optional<std::filesystem::path> Resources::Inside(std::string_view path) {
	while (!path.empty() && path.back() == '/') {
		path.remove_suffix(1);
	}
	if (path.empty()) {
		return Root();
	}
	std::optional<std::filesystem::path> joined = SafeJoin(Root(), path, true);
	if (!joined) {
		Console::Warning("Resources: path \"" + std::string(path) + "\" leaves the resource folder; refused.");
	}
	return joined;
}

std::filesystem::path Resources::Find(std::string_view path, const std::vector<std::string>& extensions) {
	std::optional<std::filesystem::path> base = Inside(path);
	if (!base) {
		return {};
	}
	std::error_code error;
	for (const std::string& ext : extensions) {
		std::filesystem::path candidate = *base;
		// Appended rather than replaced, so a dot in the name survives: "map.v2" becomes
		// "map.v2.json".
		candidate += ext;
		if (std::filesystem::is_regular_file(candidate, error)) {
			return candidate;
		}
	}
	return {};
}

std::shared_ptr<const TextAsset> Resources::LoadText(std::string_view path) {
	const std::string key(path);
	if (auto found = Shared().texts.find(key); found != Shared().texts.end()) {
		return found->second;
	}
	const std::filesystem::path file = Find(path, TEXT_EXTENSIONS);
	std::optional<std::string> text = file.empty() ? std::nullopt : ReadFile(file);
	// A failure is not cached, so a file that appears later is found on the next call.
	if (!text) {
		return nullptr;
	}
	auto asset = std::make_shared<const TextAsset>(TextAsset{file.stem().string(), std::move(*text)});
	Shared().texts[key] = asset;
	return asset;
}

std::vector<std::shared_ptr<const TextAsset>> Resources::LoadAllText(std::string_view folder) {
	std::vector<std::shared_ptr<const TextAsset>> assets;
	std::optional<std::filesystem::path> base = Inside(folder);
	if (!base) {
		return assets;
	}
	for (const auto& file : FilesIn(*base, {".txt", ".json", ".bytes", ".csv", ".xml"})) {
		if (auto asset = LoadText(Join(folder, file.stem().string()))) {
			assets.push_back(asset);
		}
	}
	return assets;
}

// Reads from disk on every call and returns copies the caller owns; the text cache is neither used
// nor filled.
std::vector<TextAsset> Resources::ReadAllText(std::string_view folder) {
	std::vector<TextAsset> texts;
	std::optional<std::filesystem::path> base = Inside(folder);
	if (!base) {
		return texts;
	}
	for (const auto& file : FilesIn(*base, {".txt", ".json", ".bytes", ".csv", ".xml"})) {
		if (std::optional<std::string> text = ReadFile(file)) {
			texts.push_back(TextAsset{file.stem().string(), std::move(*text)});
		}
	}
	return texts;
}

std::shared_ptr<SpriteSheet> Resources::LoadSheet(std::string_view path) {
	const std::string key(path);
	if (auto found = Shared().sheets.find(key); found != Shared().sheets.end()) {
		return found->second;
	}
	const std::filesystem::path file = Find(path, {".json"});
	// A missing file is not remembered, unlike one that was found but failed to load.
	if (file.empty()) {
		return nullptr;
	}
	// A sheet that failed is remembered too: it is asked for every frame, and would say why every time.
	std::shared_ptr<SpriteSheet> sheet = SpriteSheet::Load(file);
	Shared().sheets[key] = sheet;
	return sheet;
}

std::shared_ptr<const Sprite> Resources::LoadSprite(std::string_view path) {
	const std::string key(path);
	if (auto found = Shared().sprites.find(key); found != Shared().sprites.end()) {
		return found->second;
	}
	std::shared_ptr<const Sprite> sprite;
	const std::filesystem::path file = Find(path, IMAGE_EXTENSIONS);
	if (!file.empty()) {
		// An image file that exists but cannot be loaded leaves the sprite null; the sheet is not
		// tried then.
		if (std::shared_ptr<ImageData> image = ImageData::Load(file)) {
			sprite = std::make_shared<Sprite>(file.stem().string(), image);
		}
	} else if (const size_t slash = key.rfind('/'); slash != std::string::npos) {
		// No image file: an entry of the sheet named after the folder.
		std::shared_ptr<SpriteSheet> sheet = LoadSheet(std::string_view(key).substr(0, slash));
		// For "ui/icons/star" the sheet is "ui/icons" and the entry "star".
		const std::string name = key.substr(slash + 1);
		if (sheet && sheet->Has(name)) {
			sprite = sheet->Get(name);
		}
	}
	// A sprite that failed is remembered too, so its warning comes once and not every frame.
	Shared().sprites[key] = sprite;
	return sprite;
}

// A sheet at this path wins over a folder of the same name. Its entries still go through
// LoadSprite, so each is cached under its own path, and an image file at that path takes the
// entry's place.
std::vector<std::shared_ptr<const Sprite>> Resources::LoadAllSprites(std::string_view path) {
	std::vector<std::shared_ptr<const Sprite>> sprites;
	if (std::shared_ptr<SpriteSheet> sheet = LoadSheet(path)) {
		for (const std::string& name : sheet->Names()) {
			if (auto sprite = LoadSprite(Join(path, name))) {
				sprites.push_back(sprite);
			}
		}
		return sprites;
	}
	std::optional<std::filesystem::path> base = Inside(path);
	if (!base) {
		return sprites;
	}
	for (const auto& file : FilesIn(*base, IMAGE_EXTENSIONS)) {
		if (auto sprite = LoadSprite(Join(path, file.stem().string()))) {
			sprites.push_back(sprite);
		}
	}
	return sprites;
}

std::shared_ptr<AudioClip> Resources::LoadAudioClip(std::string_view path) {
	const std::string key(path);
	if (auto found = Shared().clips.find(key); found != Shared().clips.end()) {
		return found->second;
	}
	const std::filesystem::path file = Find(path, AUDIO_EXTENSIONS);
	std::shared_ptr<AudioClip> clip = file.empty() ? nullptr : AudioClip::Load(file);
	// Only a loaded clip is stored, so a failed one is tried again on the next call.
	if (clip) {
		Shared().clips[key] = clip;
	}
	return clip;
}

std::vector<std::shared_ptr<AudioClip>> Resources::LoadAllAudioClips(std::string_view folder) {
	std::vector<std::shared_ptr<AudioClip>> clips;
	std::optional<std::filesystem::path> base = Inside(folder);
	if (!base) {
		return clips;
	}
	for (const auto& file : FilesIn(*base, AUDIO_EXTENSIONS)) {
		if (auto clip = LoadAudioClip(Join(folder, file.stem().string()))) {
			clips.push_back(clip);
		}
	}
	return clips;
}

// Registering a path again replaces its earlier template.
void Resources::RegisterTemplate(std::string path, ObjectTemplate make) {
	Shared().templates[std::move(path)] = std::move(make);
}

bool Resources::HasTemplate(std::string_view path) {
	return Shared().templates.count(std::string(path)) > 0;
}

std::optional<ObjectTemplate> Resources::LoadTemplate(std::string_view path) {
	auto found = Shared().templates.find(std::string(path));
	if (found == Shared().templates.end()) {
		return std::nullopt;
	}
	return found->second;
}

// Gives only direct children, named relative to the folder and in path order: for "ui",
// "ui/button" comes back as "button" and "ui/menu/item" is left out. An empty folder gives the
// templates whose path has no slash.
std::vector<std::pair<std::string, ObjectTemplate>> Resources::LoadAllTemplates(std::string_view folder) {
	std::vector<std::pair<std::string, ObjectTemplate>> found;
	std::string prefix(folder);
	if (!prefix.empty() && prefix.back() != '/') {
		prefix += '/';
	}
	for (const auto& [path, make] : Shared().templates) {
		if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
		    path.find('/', prefix.size()) == std::string::npos) {
			found.emplace_back(path.substr(prefix.size()), make);
		}
	}
	return found;
}

GameObject* Resources::Instantiate(std::string_view path, GameObject* parent) {
	std::optional<ObjectTemplate> make = LoadTemplate(path);
	// An empty template counts as missing too, since it could not be called.
	if (!make || !*make) {
		Console::Warning("Resources: no object template \"" + std::string(path) + "\" is registered.");
		return nullptr;
	}
	return (*make)(parent);
}

// Drops only the cache's share: whoever still holds the asset keeps it, and the next load makes a
// new one. The path must be written as it was when loaded, and sprites taken from a sheet stay
// cached under their own paths. Templates are not touched.
void Resources::Unload(std::string_view path) {
	const std::string key(path);
	Shared().texts.erase(key);
	Shared().sprites.erase(key);
	Shared().sheets.erase(key);
	Shared().clips.erase(key);
}

void Resources::UnloadUnusedAssets() {
	auto prune = [](auto& cache) {
		// A count of 1 means that only the cache holds the asset. A remembered failure is a null
		// pointer with a count of 0, so it stays until Unload or ResetForTests clears it.
		std::erase_if(cache, [](const auto& item) { return item.second.use_count() == 1; });
	};
	// Sheets first: a sheet holds the sprites it drew, which then count as unused when nobody else does.
	prune(Shared().sheets);
	prune(Shared().texts);
	prune(Shared().sprites);
	prune(Shared().clips);
}

// Replacing the whole struct would lose the root, so it is saved and put back. Registered
// templates go with the rest and must be registered again.
void Resources::ResetForTests() {
	const auto root = Shared().root;
	Shared() = Caches{};
	Shared().root = root;
}

} // namespace Engine
