#pragma once

#include "core/framework/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Pelkan {

// Numbers from outside (saved files, level files, server replies) arrive as JSON numbers of any
// size and kind. Converting one that does not fit is undefined (from a real) or silently wraps (from
// a wider whole number), so every such read goes through here.

// The value as a T: a JSON number that is a whole number within T's range (a real with no fraction
// counts), or for a real T any finite number; none otherwise, also for other kinds of value.
template <class T, class J>
std::optional<T> CheckedNumber(const J& value) {
	if constexpr (std::floating_point<T>) {
		if (!value.is_number()) {
			return std::nullopt;
		}
		const double number = value.template get<double>();
		if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(std::numeric_limits<T>::max())) {
			return std::nullopt;
		}
		return static_cast<T>(number);
	} else {
		static_assert(std::integral<T> && !std::same_as<T, bool>);
		if (value.is_number_unsigned()) {
			const auto number = value.template get<std::uint64_t>();
			return std::in_range<T>(number) ? std::optional<T>(static_cast<T>(number)) : std::nullopt;
		}
		if (value.is_number_integer()) {
			const auto number = value.template get<std::int64_t>();
			return std::in_range<T>(number) ? std::optional<T>(static_cast<T>(number)) : std::nullopt;
		}
		if (value.is_number_float()) {
			const double number = value.template get<double>();
			// 2^digits is exact in a double; T's range is [-2^digits, 2^digits) or [0, 2^digits).
			const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
			const double lowest = std::numeric_limits<T>::is_signed ? -limit : 0.0;
			if (!std::isfinite(number) || number != std::trunc(number) || number < lowest || number >= limit) {
				return std::nullopt;
			}
			return static_cast<T>(number);
		}
		return std::nullopt;
	}
}

// A numeric field of a record from outside. A missing or null member keeps the field as it is; a
// member that is no number within [min, max] keeps it too and logs one warning naming the field.
// True when the field took the member's value.
template <class T, class J>
bool ReadNumber(const J& record, std::string_view name, T& field, std::string_view logTag,
                T min = std::numeric_limits<T>::lowest(), T max = std::numeric_limits<T>::max()) {
	if (!record.is_object()) {
		return false;
	}
	auto found = record.find(name);
	if (found == record.end() || found->is_null()) {
		return false;
	}
	const std::optional<T> number = CheckedNumber<T>(*found);
	if (!number || *number < min || *number > max) {
		std::string shown = found->dump(-1, ' ', false, J::error_handler_t::replace);
		if (shown.size() > 40) {
			shown = shown.substr(0, 40) + "...";
		}
		Log::Warn(logTag,
		          std::string(name) + " of " + shown + " is not a usable number; kept " + std::to_string(field));
		return false;
	}
	field = *number;
	return true;
}

} // namespace Pelkan
