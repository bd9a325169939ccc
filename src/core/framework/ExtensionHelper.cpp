/*
 * Converts loosely typed values to a wanted type and falls back to the caller's default when that
 * fails. ParseAny and ParseJson first take a direct route where the stored type allows it;
 * otherwise AnyText or JsonText produces a text, Usable filters out absent and empty ones, and a
 * parser reads the rest. The remaining methods read and write small "key:value" lists and format
 * or count times. They share no state, so a result depends only on the arguments and on the Format
 * and platform functions called.
 */
#include "core/framework/ExtensionHelper.h"

#include "core/framework/CheckedNumber.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Pelkan {

namespace {

using Engine::DateTime;
using Engine::Decimal;
using Json = nlohmann::ordered_json;
namespace Format = Engine::Format;

// Tries the listed types one after another by recursion. any_cast needs the exact type and does no
// widening, so a type missing from the caller's list gives none even if it would fit a listed one.
// That is why both int64_t and long long are named: they can be different types of the same size.
template <class T, class... Ts>
std::optional<std::string> NumberText(const std::any& value) {
	if (const T* number = std::any_cast<T>(&value)) {
		return Format::ToText(*number);
	}
	if constexpr (sizeof...(Ts) > 0) {
		return NumberText<Ts...>(value);
	} else {
		return std::nullopt;
	}
}

// The text form of a stored value; none for an empty value or a kind that has no text form.
std::optional<std::string> AnyText(const std::any& value) {
	if (!value.has_value()) {
		return std::nullopt;
	}
	if (const std::string* text = std::any_cast<std::string>(&value)) {
		return *text;
	}
	// A stored null pointer counts as absent; building a std::string from it would be undefined.
	if (const char* const* text = std::any_cast<const char*>(&value)) {
		return *text ? std::optional<std::string>(*text) : std::nullopt;
	}
	if (const DateTime* date = std::any_cast<DateTime>(&value)) {
		return Format::DateTimeText(*date);
	}
	// An optional date is a type of its own to std::any, so the DateTime test above does not match
	// it. An empty one has no text.
	if (const auto* date = std::any_cast<std::optional<DateTime>>(&value)) {
		return *date ? std::optional<std::string>(Format::DateTimeText(**date)) : std::nullopt;
	}
	if (const Decimal* decimal = std::any_cast<Decimal>(&value)) {
		return decimal->ToString();
	}
	return NumberText<int, int64_t, double, bool, float, long long, unsigned, uint64_t, unsigned long long, short,
	                  char>(value);
}

// The text form of a JSON value, as the JSON reader's value would print it.
std::optional<std::string> JsonText(const Json* value) {
	// A missing member and a JSON null are treated alike, so both lead to the default.
	if (value == nullptr || value->is_null()) {
		return std::nullopt;
	}
	// Taken with get because dump would put quotes around the text, and "5" in quotes would not
	// parse as a number.
	if (value->is_string()) {
		return value->get<std::string>();
	}
	if (value->is_boolean()) {
		return Format::ToText(value->get<bool>());
	}
	if (value->is_number_float()) {
		return Format::ToText(value->get<double>());
	}
	// Whole numbers, arrays and objects get here. The replace handler substitutes invalid UTF-8,
	// where the default one would throw.
	return value->dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Empty or absent texts give none.
const std::string* Usable(const std::optional<std::string>& text) {
	// The pointer refers into the given optional, so callers keep that in a named local until
	// parsing is done.
	return text && !text->empty() ? &*text : nullptr;
}

// Only a failed parse takes the fallback; a parsed 0 or false is a real result and is kept.
template <class T>
T Or(std::optional<T> parsed, T fallback) {
	return parsed ? *parsed : fallback;
}

} // namespace

int ExtensionHelper::ParseText(const std::string* text, int defaultValue) {
	// Null and empty texts skip the parser. With a default of 7, null, an empty text and a text
	// that ParseInt rejects all give 7.
	return text && !text->empty() ? Or(Format::ParseInt(*text), defaultValue) : defaultValue;
}

double ExtensionHelper::ParseText(const std::string* text, double defaultValue) {
	return text && !text->empty() ? Or(Format::ParseDouble(*text), defaultValue) : defaultValue;
}

bool ExtensionHelper::ParseText(const std::string* text, bool defaultValue) {
	return text && !text->empty() ? Or(Format::ParseBool(*text), defaultValue) : defaultValue;
}

std::string ExtensionHelper::ParseText(const std::string* text, std::string defaultValue) {
	return text && !text->empty() ? *text : defaultValue;
}

DateTime ExtensionHelper::ParseText(const std::string* text, DateTime defaultValue) {
	return text && !text->empty() ? Or(Format::ParseDateTime(*text), defaultValue) : defaultValue;
}

std::string ExtensionHelper::ParseAny(const std::any* value, std::string defaultValue) {
	const std::optional<std::string> text = value ? AnyText(*value) : std::nullopt;
	return ParseText(Usable(text), defaultValue);
}

int ExtensionHelper::ParseAny(const std::any* value, int defaultValue) {
	// An int is returned as it is, without the detour through text. Other kinds are printed first,
	// so what they give depends on whether ParseInt accepts that text.
	if (value && value->type() == typeid(int)) {
		return std::any_cast<int>(*value);
	}
	const std::optional<std::string> text = value ? AnyText(*value) : std::nullopt;
	return ParseText(Usable(text), defaultValue);
}

Decimal ExtensionHelper::ParseAny(const std::any* value, Decimal defaultValue) {
	if (value && value->type() == typeid(Decimal)) {
		return std::any_cast<Decimal>(*value);
	}
	const std::optional<std::string> text = value ? AnyText(*value) : std::nullopt;
	const std::string* usable = Usable(text);
	return usable ? Or(Decimal::Parse(*usable), defaultValue) : defaultValue;
}

bool ExtensionHelper::ParseAny(const std::any* value, bool defaultValue) {
	if (value && value->type() == typeid(bool)) {
		return std::any_cast<bool>(*value);
	}
	const std::optional<std::string> text = value ? AnyText(*value) : std::nullopt;
	return ParseText(Usable(text), defaultValue);
}

DateTime ExtensionHelper::ParseAny(const std::any* value, DateTime defaultValue) {
	if (value && value->type() == typeid(DateTime)) {
		return std::any_cast<DateTime>(*value);
	}
	const std::optional<std::string> text = value ? AnyText(*value) : std::nullopt;
	return ParseText(Usable(text), defaultValue);
}

std::optional<DateTime> ExtensionHelper::ParseAny(const std::any* value, std::optional<DateTime> defaultValue) {
	if (value && value->type() == typeid(DateTime)) {
		return std::any_cast<DateTime>(*value);
	}
	// An optional that holds no date fails this test, has no text either, and so ends at the
	// default.
	if (value && value->type() == typeid(std::optional<DateTime>) && std::any_cast<std::optional<DateTime>>(*value)) {
		return std::any_cast<std::optional<DateTime>>(*value);
	}
	const std::optional<std::string> text = value ? AnyText(*value) : std::nullopt;
	const std::string* usable = Usable(text);
	if (!usable) {
		return defaultValue;
	}
	std::optional<DateTime> parsed = Format::ParseDateTime(*usable);
	// The default may itself be empty, which Or cannot express: it needs a plain value as its
	// fallback.
	return parsed ? parsed : defaultValue;
}

// Returns a pointer into dic, valid only while dic lives and the member stays in place. The null
// for a missing key can go straight into ParseJson, which then gives the default.
const Json* ExtensionHelper::FindMember(const Json& dic, std::string_view key) {
	if (!dic.is_object()) {
		return nullptr;
	}
	auto found = dic.find(key);
	return found == dic.end() ? nullptr : &*found;
}

std::string ExtensionHelper::ParseJson(const Json* value, std::string defaultValue) {
	const std::optional<std::string> text = JsonText(value);
	return ParseText(Usable(text), defaultValue);
}

int ExtensionHelper::ParseJson(const Json* value, int defaultValue) {
	if (value != nullptr && value->is_number()) {
		// Numbers skip the text route so that range and fraction are checked: 3.0 gives 3, while
		// 3.5 and 3000000000 give the default. A string such as "12" still goes through ParseInt
		// below.
		return CheckedNumber<int>(*value).value_or(defaultValue);
	}
	const std::optional<std::string> text = JsonText(value);
	return ParseText(Usable(text), defaultValue);
}

Decimal ExtensionHelper::ParseJson(const Json* value, Decimal defaultValue) {
	const std::optional<std::string> text = JsonText(value);
	const std::string* usable = Usable(text);
	return usable ? Or(Decimal::Parse(*usable), defaultValue) : defaultValue;
}

bool ExtensionHelper::ParseJson(const Json* value, bool defaultValue) {
	const std::optional<std::string> text = JsonText(value);
	return ParseText(Usable(text), defaultValue);
}

DateTime ExtensionHelper::ParseJson(const Json* value, DateTime defaultValue) {
	const std::optional<std::string> text = JsonText(value);
	return ParseText(Usable(text), defaultValue);
}

std::optional<DateTime> ExtensionHelper::ParseJson(const Json* value, std::optional<DateTime> defaultValue) {
	const std::optional<std::string> text = JsonText(value);
	const std::string* usable = Usable(text);
	if (!usable) {
		return defaultValue;
	}
	std::optional<DateTime> parsed = Format::ParseDateTime(*usable);
	return parsed ? parsed : defaultValue;
}

// With ',' as the separator, "a:1,b:2" gives a=1 and b=2. When a key repeats, the last value wins.
std::map<std::string, int> ExtensionHelper::ToDic(std::string_view str, char spliter) {
	std::map<std::string, int> dic;
	for (const std::string& piece : Format::Split(str, spliter)) {
		const std::vector<std::string> parts = Format::Split(piece, ':', true);
		// Pieces without exactly a key and a value are skipped, so "a:1:2" adds nothing.
		if (parts.size() != 2) {
			continue;
		}
		const std::optional<int> value = Format::ParseInt(parts[1]);
		if (!value) {
			// Unlike a malformed piece, a bad number ends the whole call, and the caller gets no
			// partial map.
			throw std::invalid_argument("ToDic: \"" + parts[1] + "\" is not a whole number");
		}
		dic[parts[0]] = *value;
	}
	return dic;
}

// Both containers are sorted, so equal content always gives equal text: a with {3, 1}, joined by
// ",", becomes "a:1,3". For ToDicH to read the text back, both separators must be the same single
// characters there, and keys must contain neither them nor ':'.
std::string ExtensionHelper::ToStrH(const std::map<std::string, std::set<int>>& dic, std::string_view spliter,
                                    std::string_view spliter1) {
	std::vector<std::string> entries;
	for (const auto& [key, numbers] : dic) {
		std::vector<std::string> texts;
		for (int number : numbers) {
			texts.push_back(Format::ToText(number));
		}
		entries.push_back(key + ":" + Format::Join(texts, spliter1));
	}
	return Format::Join(entries, spliter);
}

std::map<std::string, std::set<int>> ExtensionHelper::ToDicH(std::string_view str, char spliter, char spliter1) {
	std::map<std::string, std::set<int>> dic;
	for (const std::string& piece : Format::Split(str, spliter)) {
		const std::vector<std::string> parts = Format::Split(piece, ':', true);
		// Parts after the second are ignored, so "a:1,2:9" with ',' between the numbers gives
		// a={1, 2}.
		if (parts.size() < 2) {
			continue;
		}
		std::set<int> numbers;
		for (const std::string& item : Format::Split(parts[1], spliter1)) {
			// A bad number is dropped and the others are kept, where ToDic would throw. If none is
			// left, the key still gets an empty set.
			if (std::optional<int> number = Format::ParseInt(item)) {
				numbers.insert(*number);
			}
		}
		dic[parts[0]] = std::move(numbers);
	}
	return dic;
}

int64_t ExtensionHelper::GetTimeStamp(const DateTime& dateTime, bool isLocalTime) {
	// With isLocalTime false the ticks are taken as UTC unchanged, so a local time passed that way
	// is off by its zone offset.
	const DateTime utc = isLocalTime ? dateTime.ToUniversalTime() : dateTime;
	const int64_t ticks = utc.Ticks() - DateTime::UNIX_EPOCH_TICKS;
	constexpr int64_t PER_MS = Engine::TimeSpan::TICKS_PER_MILLISECOND;
	const int64_t whole = ticks / PER_MS;
	// The remainder has the sign of the ticks, so halves round away from zero on both sides of
	// 1970: 1.5 ms gives 2, and -1.5 ms has whole -1 and a negative half left, giving -2.
	// EventTimeStamp rounds the same way.
	const int64_t rest = ticks % PER_MS;
	if (rest >= PER_MS / 2) {
		return whole + 1;
	}
	if (rest <= -PER_MS / 2) {
		return whole - 1;
	}
	return whole;
}

std::string ExtensionHelper::ToDatetimeString(const DateTime& dateTime, std::string_view format) {
	return Format::DateTimeText(dateTime, format);
}

std::optional<std::string> ExtensionHelper::ToDatetimeString(const std::optional<DateTime>& dateTime,
                                                             std::string_view format) {
	// An absent date stays absent, so callers can tell it from a formatted one.
	return dateTime ? std::optional<std::string>(Format::DateTimeText(*dateTime, format)) : std::nullopt;
}

std::string ExtensionHelper::ToDateString(const DateTime& dateTime, std::string_view format) {
	return Format::DateTimeText(dateTime, format);
}

} // namespace Pelkan
