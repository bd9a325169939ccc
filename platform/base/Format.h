#pragma once

#include "platform/base/DateTime.h"
#include "platform/base/Decimal.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text forms used everywhere: culture-free number and date printing and parsing, flags as
// "True"/"False", and "{0}"-style patterns. Nothing here depends on the C library's locale.
namespace Engine::Format {

// Text of one value.
inline std::string ToText(const std::string& text) {
	return text;
}
inline std::string ToText(std::string_view text) {
	return std::string(text);
}
inline std::string ToText(const char* text) {
	return text ? std::string(text) : std::string();
}
inline std::string ToText(char c) {
	return std::string(1, c);
}
std::string ToText(bool value);
std::string ToText(int64_t value);
std::string ToText(uint64_t value);
template <std::integral T>
std::string ToText(T value) {
	if constexpr (std::is_signed_v<T>) {
		return ToText(static_cast<int64_t>(value));
	} else {
		return ToText(static_cast<uint64_t>(value));
	}
}
// The shortest text that reads back as the same number; exponent form from 1E+15 up and below 1E-04.
std::string ToText(double value);
std::string ToText(float value);
// "yyyy-MM-dd HH:mm:ss".
std::string ToText(const DateTime& value);
std::string ToText(const Decimal& value);

// Replaces "{0}", "{1}", ... by the arguments' texts. "{{" and "}}" stand for braces; a
// placeholder whose index has no argument, or that is not a plain index, is left as it stands.
std::string FillTexts(std::string_view pattern, const std::vector<std::string>& texts);
template <class... Ts>
std::string Fill(std::string_view pattern, const Ts&... args) {
	return FillTexts(pattern, std::vector<std::string>{ToText(args)...});
}

// Numbers.
// Seven significant digits, trailing zeros dropped, exponent form from 1E+07 up and below 1E-04.
std::string Float7(double value);
inline std::string Bool(bool value) {
	return ToText(value);
}
// Whole text must be the number: optional sign, digits, spaces around allowed.
std::optional<int> ParseInt(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
// '.' is the decimal point; exponents allowed; no thousands separators.
std::optional<double> ParseDouble(std::string_view text);
// "true" or "false" in any case, spaces around allowed.
std::optional<bool> ParseBool(std::string_view text);
// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Dates.
// "yyyy-MM-dd HH:mm:ss".
std::string DateTimeText(const DateTime& value);
// "yyyy-MM-dd".
std::string DateText(const DateTime& value);
// "yyyy-MM-ddTHH:mm:ss", then the fraction without trailing zeros, then "Z" for a Utc value.
std::string IsoText(const DateTime& value);
// A custom pattern of yyyy yy MMMM MMM MM M dddd ddd dd d HH H hh h mm m ss s f..fffffff tt;
// other characters, 'quoted' texts and backslash-escaped characters are copied. English names.
std::string DateTimeText(const DateTime& value, std::string_view pattern);
// Accepts "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss[.fffffff][Z]" and
// "yyyy/M/d H:mm:ss". A trailing Z gives a Utc value; the others are Unspecified.
std::optional<DateTime> ParseDateTime(std::string_view text);
// Milliseconds since 1970-01-01 UTC; a Local value is converted to UTC first.
int64_t EpochMillis(const DateTime& utc);
DateTime FromEpochMillis(int64_t millis);
// "Sun, 06 Nov 1994 08:49:37 GMT" to a Utc value.
std::optional<DateTime> ParseHttpDate(std::string_view text);

// Texts. Case changes touch ASCII letters only.
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
std::string Trim(std::string_view text);
std::vector<std::string> Split(std::string_view text, char separator, bool keepEmpty = false);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
// Every byte except A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex).
std::string PercentEncode(std::string_view text);

} // namespace Engine::Format
