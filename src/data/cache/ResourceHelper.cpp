/*
 * Finds shipped resources by name and moves image files between the web, the data folder and
 * memory. DownLoadImage filters a request and starts DownloadRoutine, which awaits the worker's
 * answer and passes the body to WriteBytes; ReadSprite builds on ReadTexture. File names go
 * through ResolveFile, so the folder limit is kept in one place. _DownloadingUriSet ties the two
 * download steps together: the routine fills and empties it, DownLoadImage consults it.
 */
#include "data/cache/ResourceHelper.h"

#include "platform/base/Format.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/device/SafePath.h"
#include "platform/net/HttpClient.h"
#include "platform/threading/Task.h"

#include <fstream>
#include <stdexcept>

namespace Pelkans::Resource {

namespace {

// The promise is shared and the url copied because the worker's lambda goes on using both after
// this function has returned the future.
Engine::Future<ResourceHelper::Download> FetchOnWorker(const std::string& url) {
	auto promise = std::make_shared<Engine::Promise<ResourceHelper::Download>>();
	Engine::Future<ResourceHelper::Download> future = promise->GetFuture();
	Engine::Task::Run(
	    [promise, url](std::stop_token) {
		    Engine::HttpRequest request;
		    request.Url = url;
		    request.TimeoutMilliseconds = 30000;
		    const Engine::HttpResponse response = Engine::HttpClient::Send(request);
		    // An answer such as 404 is delivered as a value too, not as an exception;
		    // DownloadRoutine decides what counts as a failure.
		    promise->SetValue(
		        ResourceHelper::Download{response.Completed, response.Status, response.Error, response.Body});
	    },
	    "ResourceHelper download");
	return future;
}

bool IsWebAddress(const std::string& url) {
	const std::string lower = Engine::Format::Lower(url);
	return Engine::Format::StartsWith(lower, "https://") || Engine::Format::StartsWith(lower, "http://");
}

} // namespace

void ResourceHelper::LogMissing(std::string_view name) {
	Pelkan::Log::Info("ResourceHelper", "加载资源" + std::string(name) + "失败");
}

// When several kinds share a name, the first one found wins. A caller must any_cast to the exact
// stored type: the template is stored unwrapped, the others as the handle their loader returned.
std::any ResourceHelper::LoadFromResources(std::string_view name) {
	if (auto make = Engine::Resources::LoadTemplate(name)) {
		return *make;
	}
	if (auto text = Engine::Resources::LoadText(name)) {
		return text;
	}
	if (auto sprite = Engine::Resources::LoadSprite(name)) {
		return sprite;
	}
	if (auto clip = Engine::Resources::LoadAudioClip(name)) {
		return clip;
	}
	LogMissing(name);
	return {};
}

std::vector<std::shared_ptr<const Engine::TextAsset>> ResourceHelper::LoadAllTextFromResources(std::string_view path) {
	return Engine::Resources::LoadAllText(path);
}

// Destroy calls this once, after its loop has let go of the handles, not once per object.
void ResourceHelper::UnloadAsset() {
	Engine::Resources::UnloadUnusedAssets();
}

std::optional<std::filesystem::path> ResourceHelper::ResolveFile(const std::string& fname) {
	const std::filesystem::path root = Engine::Device::PersistentDataPath().lexically_normal();
	std::filesystem::path file(fname);
	if (file.is_absolute()) {
		// An absolute name must already point inside the data folder.
		const std::filesystem::path normal = file.lexically_normal();
		// With root "/data", "/data/img/a.png" gives "img/a.png", while "/data/../x/a.png"
		// normalises to "/x/a.png" and gives "../x/a.png", which is refused. Only path text is
		// compared here.
		const std::filesystem::path relative = normal.lexically_relative(root);
		// An empty result means no relative path exists, as between two Windows drives; "." is the
		// data folder itself, which is no file name.
		if (relative.empty() || *relative.begin() == ".." || relative == ".") {
			return std::nullopt;
		}
		return Engine::SafeJoin(root, relative.generic_string(), true);
	}
	return Engine::SafeJoin(root, file.generic_string(), true);
}

void ResourceHelper::DownLoadImage(const std::string& fname, const std::string& url) {
	std::optional<std::filesystem::path> file = ResolveFile(fname);
	if (!file) {
		Pelkan::Log::Error(_LogTag,
		                   "DownLoadImage: file name \"" + fname + "\" is outside the data folder; not downloaded.");
		return;
	}
	// With an error code, exists() returns false instead of throwing, so a file that cannot be
	// examined is treated as absent.
	std::error_code error;
	if (std::filesystem::exists(*file, error) || url.empty()) {
		return;
	}
	// The key is the url, not the file: the same url asked for under a second name is also turned
	// away while the first download runs.
	if (_DownloadingUriSet.count(url)) {
		Pelkan::Log::Info(_LogTag, "资源" + Engine::HttpClient::RedactUrl(url) + "已在下载中...");
		return;
	}
	if (!IsWebAddress(url)) {
		Pelkan::Log::Error(_LogTag, "DownLoadImage: \"" + Engine::HttpClient::RedactUrl(url) +
		                                "\" is not an http(s) address; not downloaded.");
		return;
	}
	StartCoroutine(DownloadRoutine(fname, url));
}

// Both strings are taken by value because the coroutine still needs them after the co_await, when
// the caller's own may be gone.
Engine::Routine ResourceHelper::DownloadRoutine(std::string fname, std::string url) {
	_DownloadingUriSet.insert(url);
	const std::string shown = Engine::HttpClient::RedactUrl(url);
	Pelkan::Log::Info(_LogTag, "正在下载" + shown + "...");
	// completed starts as false, so an exception from the request lands in the failure branch
	// below with its message.
	Download result;
	try {
		// Named first: GCC 12 destroys a conditional's temporary twice inside a co_await.
		Engine::Future<Download> pending = fetch ? fetch(url) : FetchOnWorker(url);
		result = co_await pending;
	} catch (const std::exception& failure) {
		result.error = failure.what();
	}
	// Erased before the outcome is tested, so a failed url can be requested again.
	_DownloadingUriSet.erase(url);
	if (!result.completed || result.responseCode >= 400) {
		Pelkan::Log::Info(
		    _LogTag, Engine::Format::Fill(
		                 "下载[{0}]出错,错误代码:{1},错误信息:{2}", shown, static_cast<int64_t>(result.responseCode),
		                 result.error.empty() ? "HTTP " + std::to_string(result.responseCode) : result.error));
		co_return;
	}
	Pelkan::Log::Info(_LogTag, Engine::Format::Fill("下载[{0}]完成,共{1}字节,保存文件[{2}]", shown,
	                                                static_cast<int64_t>(result.bytes.size()), fname));
	WriteBytes(std::vector<uint8_t>(result.bytes.begin(), result.bytes.end()), fname);
}

// A refused name and an unreadable file end in the same exception; a file read as empty text gives
// an empty vector.
std::vector<uint8_t> ResourceHelper::ReadBytes(const std::string& fname) {
	std::optional<std::filesystem::path> file = ResolveFile(fname);
	std::optional<std::string> text = file ? Engine::ReadFile(*file) : std::nullopt;
	if (!text) {
		throw std::runtime_error("file \"" + fname + "\" could not be read");
	}
	return std::vector<uint8_t>(text->begin(), text->end());
}

std::shared_ptr<Engine::ImageData> ResourceHelper::ReadTexture(const std::string& fname, int width, int height) {
	std::optional<std::filesystem::path> file = ResolveFile(fname);
	std::shared_ptr<Engine::ImageData> image = file ? Engine::ImageData::Load(*file) : nullptr;
	// Width and height matter only here; a decoded image keeps its own size. Sizes below 1 become
	// 1, and four zero bytes per pixel make 64 by 32 a buffer of 8192 bytes.
	if (!image) {
		// An image that does not decode leaves the texture as made: blank, of the size asked for.
		image = std::make_shared<Engine::ImageData>(
		    std::max(1, width), std::max(1, height),
		    std::vector<uint8_t>(static_cast<size_t>(std::max(1, width)) * std::max(1, height) * 4, 0));
	}
	// The name is the file name without folder and last extension: "icons/a.b.png" becomes "a.b".
	// ReadSprite passes it on to the sprite.
	image->SetName(std::filesystem::path(fname).stem().string());
	return image;
}

std::shared_ptr<Engine::Sprite> ResourceHelper::ReadSprite(const std::string& fname, int width, int height) {
	std::shared_ptr<Engine::ImageData> image = ReadTexture(fname, width, height);
	return std::make_shared<Engine::Sprite>(image->name(), image, Engine::RectF{}, Engine::SpriteBorder{}, 0.0f, 0.0f);
}

void ResourceHelper::WriteBytes(const std::vector<uint8_t>& bytes, const std::string& fname) {
	std::optional<std::filesystem::path> file = ResolveFile(fname);
	if (!file) {
		Pelkan::Log::Error("ResourceHelper",
		                   "WriteBytes: file name \"" + fname + "\" is outside the data folder; not written.");
		return;
	}
	std::error_code error;
	std::filesystem::create_directories(file->parent_path(), error);
	// The view carries its length, so zero bytes inside an image do not cut it short.
	Engine::WriteFileAtomic(*file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace Pelkans::Resource
