#pragma once

#include "core/framework/Log.h"
#include "core/framework/SingletonComponent.h"
#include "data/cache/ResourceType.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Resources.h"
#include "platform/routine/Future.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace Pelkans::Resource {

// The one place that loads what ships with the game, releases loaded objects, downloads images to
// files once, and turns image files into textures and sprites. Downloads run as routines of this
// component, the request itself on a worker. Files are written and read only inside the persistent
// data folder (a relative name is taken inside it). Main thread only.
class ResourceHelper : public Pelkan::SingletonComponent<ResourceHelper> {
public:
	// What a download brings back: a complete answer with its status, or a transport failure.
	struct Download {
		bool completed = false;
		long responseCode = 0;
		std::string error;
		std::string bytes;
	};
	using Fetch = std::function<Engine::Future<Download>(const std::string& url)>;

	std::string _LogTag = "ResourceHelper";
	std::set<std::string> _DownloadingUriSet;

	// Loading. Untyped: an object template, a text asset, a sprite or an audio clip, in that order of
	// search; an empty any when none.
	static std::any LoadFromResources(std::string_view name);
	// T is TextAsset, Sprite, AudioClip or ObjectTemplate; the result is its handle type (null or empty
	// when missing).
	template <class T>
	static auto LoadFromResources(std::string_view name);
	template <class T>
	static auto LoadAllFromResources(std::string_view name);
	static std::vector<std::shared_ptr<const Engine::TextAsset>> LoadAllTextFromResources(std::string_view path);

	// Releases loaded objects: an Asset is unloaded, a File is destroyed. A failure is logged and the
	// next object is handled.
	template <class T>
	static void Destroy(Pelkan::Model::ResourceType resourceType, std::vector<T> objects);

	// Downloads url to fname once: nothing when the file exists or the url is empty; a log line when it
	// is already downloading.
	void DownLoadImage(const std::string& fname, const std::string& url);
	// Replaces how requests are made (tests); the default sends a GET on a worker.
	void SetFetch(Fetch fetch) { this->fetch = std::move(fetch); }

	// Files. ReadBytes throws when the file cannot be read; callers test that it exists first.
	static std::vector<uint8_t> ReadBytes(const std::string& fname);
	static std::shared_ptr<Engine::ImageData> ReadTexture(const std::string& fname, int width, int height);
	// A sprite over the whole texture, its pivot at the bottom-left corner.
	static std::shared_ptr<Engine::Sprite> ReadSprite(const std::string& fname, int width, int height);
	static void WriteBytes(const std::vector<uint8_t>& bytes, const std::string& fname);

	// The file a name stands for: inside the persistent data folder, or none when it would leave it.
	static std::optional<std::filesystem::path> ResolveFile(const std::string& fname);

private:
	Engine::Routine DownloadRoutine(std::string fname, std::string url);
	static void UnloadAsset();
	static void LogMissing(std::string_view name);

	Fetch fetch;
};

namespace Detail {

template <class T>
struct Handle;
template <>
struct Handle<Engine::TextAsset> {
	using Type = std::shared_ptr<const Engine::TextAsset>;
	static Type Load(std::string_view path) { return Engine::Resources::LoadText(path); }
	static std::vector<Type> LoadAll(std::string_view path) { return Engine::Resources::LoadAllText(path); }
};
template <>
struct Handle<Engine::Sprite> {
	using Type = std::shared_ptr<const Engine::Sprite>;
	static Type Load(std::string_view path) { return Engine::Resources::LoadSprite(path); }
	static std::vector<Type> LoadAll(std::string_view path) { return Engine::Resources::LoadAllSprites(path); }
};
template <>
struct Handle<Engine::AudioClip> {
	using Type = std::shared_ptr<Engine::AudioClip>;
	static Type Load(std::string_view path) { return Engine::Resources::LoadAudioClip(path); }
	static std::vector<Type> LoadAll(std::string_view path) { return Engine::Resources::LoadAllAudioClips(path); }
};
template <>
struct Handle<Engine::ObjectTemplate> {
	using Type = Engine::ObjectTemplate;
	static Type Load(std::string_view path) { return Engine::Resources::LoadTemplate(path).value_or(Type{}); }
	static std::vector<Type> LoadAll(std::string_view path) {
		std::vector<Type> all;
		for (auto& [name, make] : Engine::Resources::LoadAllTemplates(path)) {
			all.push_back(std::move(make));
		}
		return all;
	}
};

template <class T>
bool Present(const T& object) {
	if constexpr (std::is_pointer_v<T>) {
		return object != nullptr;
	} else {
		return static_cast<bool>(object);
	}
}

} // namespace Detail

template <class T>
auto ResourceHelper::LoadFromResources(std::string_view name) {
	auto loaded = Detail::Handle<T>::Load(name);
	if (!Detail::Present(loaded)) {
		LogMissing(name);
	}
	return loaded;
}

template <class T>
auto ResourceHelper::LoadAllFromResources(std::string_view name) {
	auto loaded = Detail::Handle<T>::LoadAll(name);
	if (loaded.empty()) {
		LogMissing(name);
	}
	return loaded;
}

template <class T>
void ResourceHelper::Destroy(Pelkan::Model::ResourceType resourceType, std::vector<T> objects) {
	bool unloaded = false;
	for (T& object : objects) {
		if (!Detail::Present(object)) {
			continue;
		}
		try {
			if constexpr (std::is_same_v<T, Engine::GameObject*>) {
				if (resourceType == Pelkan::Model::ResourceType::Asset) {
					throw std::invalid_argument("an object in the scene is not an asset and cannot be unloaded");
				}
				Engine::GameObject::Destroy(object);
			} else {
				// Assets and file-made objects alike live while someone holds them; letting go of ours
				// destroys a file-made one, and an asset is then unloaded from the resource cache.
				object = T{};
				unloaded = unloaded || resourceType == Pelkan::Model::ResourceType::Asset;
			}
		} catch (const std::exception& failure) {
			Pelkan::Log::Error("ResourceHelper", failure.what());
		}
	}
	if (unloaded) {
		UnloadAsset();
	}
}

} // namespace Pelkans::Resource
