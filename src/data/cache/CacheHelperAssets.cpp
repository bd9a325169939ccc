/*
 * Serves sprites by name, loading them on demand. Product and head images pass through
 * least-recently-used queues; on a miss the former come from the bundled resources, the latter
 * from the download folder. Head image urls with the inner prefix skip queue and disk and are
 * searched in a list filled on first use. The queues and the list have no lock, so all of this
 * stays on the main thread.
 */
#include "core/framework/Log.h"
#include "data/cache/CacheHelper.h"
#include "data/cache/ResourceHelper.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ResPath.h"
#include "platform/base/Format.h"
#include "platform/device/SafePath.h"

#include <filesystem>

namespace Gridwell {

using Pelkan::Log;
using Pelkan::Model::ResourceType;
using Pelkans::Resource::ResourceHelper;

namespace {

const std::string INNER_PREFIX = "Inner:";

} // namespace

CacheHelper::SpriteRef CacheHelper::GetProductImage(const std::string& name) {
	// Contain comes first because Get returns an empty pointer both for an absent name and for a
	// cached miss.
	if (_ProductImageCacheQueue.Contain(ResourceType::Asset, name))
		return _ProductImageCacheQueue.Get(ResourceType::Asset, name);
	SpriteRef sprite = ResourceHelper::LoadFromResources<Engine::Sprite>(name);
	// A miss is cached too, so a missing image is not looked for on every scroll.
	_ProductImageCacheQueue.Enqueue(sprite, ResourceType::Asset, name, "");
	return sprite;
}

CacheHelper::SpriteRef CacheHelper::GetHeadImage(const std::string& module_, const std::string& id,
                                                 const std::string& url, int width, int height,
                                                 const std::string& suffix) {
	if (!url.empty() && Engine::Format::StartsWith(url, INNER_PREFIX))
		return GetInnerHeaImage(url);
	// The key is the id alone, so while an entry is cached, a call with another size, suffix or
	// url still gets the sprite loaded first.
	if (_HeadImageCacheQueue.Contain(ResourceType::File, id))
		return _HeadImageCacheQueue.Get(ResourceType::File, id);
	// Player ids come from the network; the file must stay in the image folder.
	auto file = Engine::SafeJoin(ResPath::DownloadImagePath(), Engine::SanitizeFileName(id + suffix));
	if (!file)
		return nullptr;
	if (!std::filesystem::exists(*file)) {
		if (!url.empty()) {
			if (ResourceHelper* helper = ResourceHelper::Instance())
				helper->DownLoadImage(file->string(), url);
		}
		return nullptr;
	}
	SpriteRef sprite = ResourceHelper::ReadSprite(file->string(), width, height);
	// A file that yields no sprite is not cached, unlike a missing product image, so the next
	// request reads it again.
	if (sprite)
		_HeadImageCacheQueue.Enqueue(sprite, ResourceType::File, id, module_);
	return sprite;
}

void CacheHelper::DestroyHeadImage(const std::string& module_) {
	StartCoroutine(ReleaseHeadImages(module_));
}

// Takes the module name by value, because the coroutine resumes a frame later, when the caller's
// string may be gone.
Engine::Routine CacheHelper::ReleaseHeadImages(std::string module_) {
	co_await Engine::Wait::NextFrame();
	// An empty module would release every head image; a release is always for one module.
	if (!module_.empty())
		_HeadImageCacheQueue.Release(module_);
}

void CacheHelper::LoadInnerHeadImages() {
	if (!innerHeadImage.empty())
		return;
	for (const SpriteRef& sprite :
	     ResourceHelper::LoadAllFromResources<Engine::Sprite>("Images/SpriteSheets/InnerHeadImages")) {
		if (!sprite)
			continue;
		// A sprite named Cat is stored as Inner:Cat and one already named Inner:Cat keeps its
		// name; if both exist, the later one replaces the earlier in its place.
		std::string name =
		    Engine::Format::StartsWith(sprite->name(), INNER_PREFIX) ? sprite->name() : INNER_PREFIX + sprite->name();
		auto same = std::find_if(innerHeadImage.begin(), innerHeadImage.end(),
		                         [&](const auto& entry) { return entry.first == name; });
		if (same != innerHeadImage.end())
			same->second = sprite;
		else
			innerHeadImage.emplace_back(name, sprite);
	}
	Log::Info(_LogTag, Engine::Format::Fill("系统内置图像数量:{0}", static_cast<int64_t>(innerHeadImage.size())));
}

CacheHelper::SpriteRef CacheHelper::GetInnerHeaImage(const std::string& name) {
	LoadInnerHeadImages();
	for (const auto& [key, sprite] : innerHeadImage) {
		if (key == name)
			return sprite;
	}
	return nullptr;
}

std::vector<CacheHelper::SpriteRef> CacheHelper::GetInnerHeaImages() {
	LoadInnerHeadImages();
	std::vector<SpriteRef> all;
	for (const auto& entry : innerHeadImage)
		all.push_back(entry.second);
	return all;
}

Engine::ObjectTemplate CacheHelper::GetParticleEffect(const std::string& name) {
	return _ParticleEffects.Get(ResourceType::Asset, name);
}

} // namespace Gridwell
