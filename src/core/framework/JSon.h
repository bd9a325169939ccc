#pragma once

#include "platform/base/JsonDepth.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace Pelkan::Json {

// The one entry to the JSON library. Objects keep their members in the order they were written,
// so saved files, cloud records and analytics rows read as the records declare them. A record
// type takes part through to_json/from_json on nlohmann::ordered_json (Engine::DateTime and
// Engine::Decimal bring their own). The library's failures (malformed text, a wrong type; an
// unreadable date or decimal throws std::invalid_argument) reach the caller, who owns the format.
class JSon {
public:
	using Value = nlohmann::ordered_json;

	static constexpr int MAX_DEPTH = Engine::JSON_MAX_DEPTH;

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
		Value value = Parse(text);
		if (value.is_null()) {
			return T{};
		}
		return value.template get<T>();
	}

	// Parses text from outside (files, the preference store, replies). Malformed text, and text
	// nested deeper than MAX_DEPTH, throw nlohmann's parse_error.
	template <class J = Value>
	static J Parse(std::string_view text) {
		if (std::size_t at = TooDeepAt(text)) {
			throw nlohmann::json::parse_error::create(
			    113, at, "nested deeper than " + std::to_string(MAX_DEPTH) + " levels", nullptr);
		}
		return J::parse(text);
	}

	// The same without throwing: a discarded value (is_discarded) for text Parse refuses.
	template <class J = Value>
	static J ParseOrDiscarded(std::string_view text) {
		if (TooDeepAt(text)) {
			return J(nlohmann::json::value_t::discarded);
		}
		return J::parse(text, nullptr, false);
	}

private:
	static std::size_t TooDeepAt(std::string_view text) { return Engine::JsonTooDeepAt(text, MAX_DEPTH); }
};

} // namespace Pelkan::Json
