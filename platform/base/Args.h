#pragma once

#include <any>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

// A loose list of values handed along with an event or a message. Readers check presence and kind
// with the helpers below instead of casting blindly.
using Args = std::vector<std::any>;

// The value at i when it is there and of type T, else null.
template <class T>
const T* ArgAt(const Args& args, std::size_t i) {
	if (i >= args.size()) {
		return nullptr;
	}
	return std::any_cast<T>(&args[i]);
}

template <class T>
bool ArgIs(const Args& args, std::size_t i) {
	return ArgAt<T>(args, i) != nullptr;
}

namespace ArgsDetail {

template <class T, class S>
std::optional<T> CastNumber(S value) {
	if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_floating_point_v<S>) {
		// A float outside the target's range has no integer value; fall back instead.
		// The upper bound is max + 1, a power of two that S holds exactly.
		const S upper = static_cast<S>(std::numeric_limits<T>::max() / 2 + 1) * 2;
		if (!(value >= static_cast<S>(std::numeric_limits<T>::min()) && value < upper)) {
			return std::nullopt;
		}
	}
	return static_cast<T>(value);
}

template <class T, class S, class... Rest>
std::optional<T> ConvertNumber(const std::any& value) {
	if (const S* stored = std::any_cast<S>(&value)) {
		return CastNumber<T>(*stored);
	}
	if constexpr (sizeof...(Rest) > 0) {
		return ConvertNumber<T, Rest...>(value);
	} else {
		return std::nullopt;
	}
}

template <class T>
auto Stored(T&& value) {
	using D = std::decay_t<T>;
	// Texts always travel as std::string: readers ask for one type, and no view outlives its text.
	if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*> || std::is_same_v<D, std::string_view>) {
		return std::string(value);
	} else {
		return D(std::forward<T>(value));
	}
}

} // namespace ArgsDetail

// The value at i, or the fallback. For a number type, any stored number or flag converts.
template <class T>
T ArgOr(const Args& args, std::size_t i, T fallback) {
	if (const T* exact = ArgAt<T>(args, i)) {
		return *exact;
	}
	if constexpr (std::is_arithmetic_v<T>) {
		if (i < args.size()) {
			std::optional<T> converted =
			    ArgsDetail::ConvertNumber<T, int, int64_t, double, bool, float, long, long long, unsigned, uint64_t,
			                              unsigned long, short, unsigned short, int8_t, uint8_t, char>(args[i]);
			if (converted) {
				return *converted;
			}
		}
	}
	return fallback;
}

template <class... T>
Args MakeArgs(T&&... values) {
	Args args;
	args.reserve(sizeof...(T));
	(args.emplace_back(ArgsDetail::Stored(std::forward<T>(values))), ...);
	return args;
}

} // namespace Engine
