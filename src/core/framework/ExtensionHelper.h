#pragma once

#include "platform/base/DateTime.h"
#include "platform/base/Decimal.h"
#include "platform/base/Format.h"

#include <nlohmann/json.hpp>

#include <any>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Pelkan {

// Tolerant typed reads with the caller's default, the "key:value" texts that small maps of saved
// records use, date texts and epoch milliseconds. Parse never fails: a missing key, an empty or
// absent value, or a text that does not parse gives the default. Numbers and dates are read with
// the invariant rules of Engine::Format, whatever the machine's locale.
class ExtensionHelper {
public:
	// From a map of text to text (settings). Any map type with std::string values works.
	template <class Map>
	requires std::same_as<typename Map::mapped_type, std::string>
	static auto Parse(const Map& dic, std::string_view key, auto defaultValue) {
		auto found = dic.find(typename Map::key_type(key));
		return ParseText(found == dic.end() ? nullptr : &found->second, Normalize(defaultValue));
	}

	// From a map of text to any value (records built in code). A value of the default's own type
	// is taken unchanged; any other value is read from its text form.
	template <class Map>
	requires std::same_as<typename Map::mapped_type, std::any>
	static auto Parse(const Map& dic, std::string_view key, auto defaultValue) {
		auto found = dic.find(typename Map::key_type(key));
		return ParseAny(found == dic.end() ? nullptr : &found->second, Normalize(defaultValue));
	}

	// From a JSON object (records read back from JSON), by the same rules.
	static auto Parse(const nlohmann::ordered_json& dic, std::string_view key, auto defaultValue) {
		return ParseJson(FindMember(dic, key), Normalize(defaultValue));
	}

	// "key:value" joined with spliter, in the map's order; empty for an empty map.
	template <class Map>
	static std::string ToStr(const Map& dic, std::string_view spliter) {
		std::string text;
		for (const auto& [key, value] : dic) {
			text += (text.empty() ? "" : std::string(spliter)) + Engine::Format::Fill("{0}:{1}", key, value);
		}
		return text;
	}
	// The reverse of ToStr for whole numbers. Pieces that are not two parts are skipped; a
	// two-part piece whose value is not a whole number throws std::invalid_argument.
	static std::map<std::string, int> ToDic(std::string_view str, char spliter);
	// "key:1|2|3" entries joined with spliter, the numbers joined with spliter1.
	static std::string ToStrH(const std::map<std::string, std::set<int>>& dic, std::string_view spliter,
	                          std::string_view spliter1);
	// The reverse of ToStrH; numbers that do not parse and pieces without ':' are skipped.
	static std::map<std::string, std::set<int>> ToDicH(std::string_view str, char spliter, char spliter1);

	// Dates.
	// Milliseconds since 1970-01-01 UTC, rounded half away from zero.
	static int64_t GetTimeStamp(const Engine::DateTime& dateTime, bool isLocalTime);
	static std::string ToDatetimeString(const Engine::DateTime& dateTime,
	                                    std::string_view format = "yyyy-MM-dd HH:mm:ss");
	static std::optional<std::string> ToDatetimeString(const std::optional<Engine::DateTime>& dateTime,
	                                                   std::string_view format = "yyyy-MM-dd HH:mm:ss");
	static std::string ToDateString(const Engine::DateTime& dateTime, std::string_view format = "yyyy-MM-dd");

	// Vectors: any type with float members x, y (and z).
	template <class V>
	static std::string ToVecString(const V& v) {
		if constexpr (requires { v.z; }) {
			return Engine::Format::Fill("({0},{1},{2})", v.x, v.y, v.z);
		} else {
			return Engine::Format::Fill("({0},{1})", v.x, v.y);
		}
	}
	template <class V>
	static V Clone(const V& v) {
		return v;
	}
	// Counter-clockwise.
	template <class V>
	static V Rotate(const V& v, float degrees) {
		const float radians = degrees * 3.14159265358979f / 180.0f;
		const float c = std::cos(radians);
		const float s = std::sin(radians);
		V rotated = v;
		rotated.x = v.x * c - v.y * s;
		rotated.y = v.x * s + v.y * c;
		return rotated;
	}

	// Numbers.
	static bool IsEqual(float num, float num2) { return std::fabs(num - num2) < 0.00001f; }
	static bool FloatEqual(float val, float toCompare, float precision) {
		return toCompare - precision <= val && val <= toCompare + precision;
	}

private:
	static std::string Normalize(const char* value) { return value; }
	static std::string Normalize(std::string_view value) { return std::string(value); }
	template <class T>
	static T Normalize(T value) {
		return value;
	}

	static int ParseText(const std::string* text, int defaultValue);
	static double ParseText(const std::string* text, double defaultValue);
	static bool ParseText(const std::string* text, bool defaultValue);
	static std::string ParseText(const std::string* text, std::string defaultValue);
	static Engine::DateTime ParseText(const std::string* text, Engine::DateTime defaultValue);

	static std::string ParseAny(const std::any* value, std::string defaultValue);
	static int ParseAny(const std::any* value, int defaultValue);
	static Engine::Decimal ParseAny(const std::any* value, Engine::Decimal defaultValue);
	static bool ParseAny(const std::any* value, bool defaultValue);
	static Engine::DateTime ParseAny(const std::any* value, Engine::DateTime defaultValue);
	static std::optional<Engine::DateTime> ParseAny(const std::any* value,
	                                                std::optional<Engine::DateTime> defaultValue);

	static const nlohmann::ordered_json* FindMember(const nlohmann::ordered_json& dic, std::string_view key);
	static std::string ParseJson(const nlohmann::ordered_json* value, std::string defaultValue);
	static int ParseJson(const nlohmann::ordered_json* value, int defaultValue);
	static Engine::Decimal ParseJson(const nlohmann::ordered_json* value, Engine::Decimal defaultValue);
	static bool ParseJson(const nlohmann::ordered_json* value, bool defaultValue);
	static Engine::DateTime ParseJson(const nlohmann::ordered_json* value, Engine::DateTime defaultValue);
	static std::optional<Engine::DateTime> ParseJson(const nlohmann::ordered_json* value,
	                                                 std::optional<Engine::DateTime> defaultValue);
};

} // namespace Pelkan
