#pragma once

#include "core/framework/Log.h"
#include "data/cache/ResourceHelper.h"
#include "data/cache/ResourceType.h"
#include "platform/base/Format.h"
#include "platform/scene/TypeName.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Pelkan {

// One entry of a cache: the object, its key, where it came from (which decides its release) and the
// screen or feature that asked for it (may be empty).
template <class T>
struct CacheDataParameter {
	T Content{};
	std::string Name;
	Model::ResourceType Source = Model::ResourceType::Asset;
	std::string Module;
};

// A least-recently-used cache of loaded objects, oldest first. Adding to a full cache releases the
// oldest entries; Get moves a hit to the end. It never looks for a duplicate name on Enqueue, so
// callers Get first. Main thread only.
template <class T>
class CacheQueue {
public:
	std::string CacheName;
	std::string _LogTag = "CacheQueue";
	uint32_t _MaxCapcity;
	std::vector<CacheDataParameter<T>> _Data;

	// A capacity of 0 is taken as 1.
	CacheQueue(uint32_t maxCapacity, std::string cacheName)
	    : CacheName(std::move(cacheName)), _MaxCapcity(std::max<uint32_t>(1, maxCapacity)) {}

	size_t Count() const { return _Data.size(); }

	void Enqueue(T obj, Model::ResourceType resourceType, std::string name, std::string module_) {
		while (!_Data.empty() && _Data.size() >= _MaxCapcity) {
			CacheDataParameter<T> oldest = std::move(_Data.front());
			_Data.erase(_Data.begin());
			Log::Info(TypeTag(), Engine::Format::Fill("[{0}]移除{1}({2})", CacheName, oldest.Name,
			                                          Model::ToString(oldest.Source)));
			Pelkans::Resource::ResourceHelper::Destroy<T>(oldest.Source, {std::move(oldest.Content)});
		}
		_Data.push_back({std::move(obj), std::move(name), resourceType, std::move(module_)});
	}

	// The first entry of that source and name, now the most recent; nothing (T{}) when absent.
	T Get(Model::ResourceType resourceType, const std::string& name) {
		return Take([&](const CacheDataParameter<T>& e) { return e.Source == resourceType && e.Name == name; });
	}
	T Get(const std::string& name) {
		return Take([&](const CacheDataParameter<T>& e) { return e.Name == name; });
	}

	bool Contain(Model::ResourceType resourceType, const std::string& name) const {
		return std::any_of(_Data.begin(), _Data.end(),
		                   [&](const CacheDataParameter<T>& e) { return e.Source == resourceType && e.Name == name; });
	}

	// Takes every entry of that name out without releasing it.
	void Remove(const std::string& name) {
		const size_t before = _Data.size();
		std::erase_if(_Data, [&](const CacheDataParameter<T>& e) { return e.Name == name; });
		Log::Info(_LogTag, Engine::Format::Fill("移除了{0}个资源", static_cast<int64_t>(before - _Data.size())));
	}

	// Releases the entries of a module, or all with an empty module, last entry first.
	void Release(const std::string& module_) {
		const bool all = module_.empty();
		Log::Info(_LogTag, all ? "[" + CacheName + "]释放全部资源" : "[" + CacheName + "]释放" + module_ + "资源");
		for (size_t i = _Data.size(); i-- > 0;) {
			if (!all && _Data[i].Module != module_) {
				continue;
			}
			CacheDataParameter<T> entry = std::move(_Data[i]);
			_Data.erase(_Data.begin() + static_cast<std::ptrdiff_t>(i));
			Pelkans::Resource::ResourceHelper::Destroy<T>(entry.Source, {std::move(entry.Content)});
		}
	}

private:
	// The class's own name, without its template arguments.
	static std::string TypeTag() {
		const std::string name = Engine::TypeNameOf(typeid(CacheQueue<T>));
		return name.substr(0, name.find('<'));
	}

	template <class Match>
	T Take(Match match) {
		auto found = std::find_if(_Data.begin(), _Data.end(), match);
		if (found == _Data.end()) {
			return T{};
		}
		CacheDataParameter<T> entry = std::move(*found);
		_Data.erase(found);
		_Data.push_back(std::move(entry));
		return _Data.back().Content;
	}
};

} // namespace Pelkan
