#pragma once

#include "platform/base/DateTime.h"
#include "platform/base/Decimal.h"
#include "platform/base/Format.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Pelkan::Json {

// The one entry to the JSON library. Objects keep their members in the order they were written,
// so saved files, cloud records and analytics rows read as the records declare them. A record
// type takes part through to_json/from_json on nlohmann::ordered_json. The library's failures
// (malformed text, a wrong type) are passed to the caller, who owns the format and catches them.
class JSon {
public:
	using Value = nlohmann::ordered_json;

	// Compact text: no indentation, no line breaks. Bytes that are not UTF-8 become U+FFFD rather
	// than failing the write, so one bad text never costs a whole save.
	template <class T>
	static std::string Serialize(const T& value) {
		return Value(value).dump(-1, ' ', false, Value::error_handler_t::replace);
	}

	// Empty text or JSON null gives a default T (nothing).
	template <class T>
	static T Deserialize(std::string_view text) {
		if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
			return T{};
		}
		Value value = Value::parse(text);
		if (value.is_null()) {
			return T{};
		}
		return value.template get<T>();
	}
};

} // namespace Pelkan::Json

namespace nlohmann {

// Date-times as ISO texts ("2024-03-09T07:05:01.25", "Z" for UTC); read back through the
// invariant parser, which also takes "yyyy-MM-dd HH:mm:ss".
template <>
struct adl_serializer<Engine::DateTime> {
	template <class Json>
	static void to_json(Json& json, const Engine::DateTime& value) {
		std::string text = Engine::Format::DateTimeText(value, "yyyy-MM-dd'T'HH:mm:ss");
		if (const int64_t fraction = value.Ticks() % Engine::TimeSpan::TICKS_PER_SECOND; fraction != 0) {
			std::string digits = Engine::Format::DateTimeText(value, "fffffff");
			digits.erase(digits.find_last_not_of('0') + 1);
			text += "." + digits;
		}
		if (value.Kind() == Engine::DateTimeKind::Utc) {
			text += "Z";
		}
		json = text;
	}
	template <class Json>
	static void from_json(const Json& json, Engine::DateTime& value) {
		std::optional<Engine::DateTime> parsed = Engine::Format::ParseDateTime(json.template get<std::string>());
		if (!parsed) {
			throw std::invalid_argument("not a date-time: " + json.template get<std::string>());
		}
		value = *parsed;
	}
};

// Decimals as JSON numbers; a text holding a decimal reads too.
template <>
struct adl_serializer<Engine::Decimal> {
	template <class Json>
	static void to_json(Json& json, const Engine::Decimal& value) {
		json = value.ToDouble();
	}
	template <class Json>
	static void from_json(const Json& json, Engine::Decimal& value) {
		const std::string text = json.is_string()         ? json.template get<std::string>()
		                         : json.is_number_float() ? Engine::Format::ToText(json.template get<double>())
		                                                  : json.dump();
		std::optional<Engine::Decimal> parsed = Engine::Decimal::Parse(text);
		if (!parsed) {
			throw std::invalid_argument("not a decimal: " + text);
		}
		value = *parsed;
	}
};

} // namespace nlohmann
