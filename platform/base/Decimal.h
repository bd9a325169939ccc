#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {

// A decimal number as a scaled integer: units / 10^places. It keeps the places it was given
// ("4.99" stays 4.99, "5.0" prints as 5.0), so prices print as they were written. Equality and
// order compare values (5.0 == 5). Sums keep the larger number of places. Arithmetic that leaves
// the 64-bit range throws std::overflow_error rather than wrap.
class Decimal {
public:
	static constexpr int MAX_PLACES = 18;

	Decimal() = default;
	Decimal(int64_t units, int places);

	// Invariant text: optional sign, digits, optional '.' and digits; spaces around allowed.
	static std::optional<Decimal> Parse(std::string_view text);
	static Decimal FromInt(int64_t value) { return Decimal(value, 0); }
	// Rounded to the given places (0 .. MAX_PLACES) from the double's exact value, ties to even.
	// Not-a-number, infinities and values beyond the range give zero.
	static Decimal FromDouble(double value, int places);

	std::string ToString() const;
	double ToDouble() const;
	int64_t Units() const { return units; }
	int Places() const { return places; }

	Decimal operator+(const Decimal& other) const;
	Decimal operator-(const Decimal& other) const;
	Decimal operator-() const;
	Decimal operator*(int64_t factor) const;
	bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }
	std::strong_ordering operator<=>(const Decimal& other) const;

private:
	int64_t units = 0;
	int places = 0;
};

// JSON support, found by argument-dependent lookup: written as a number; read from a number
// (by its shortest text, so 4.99 stays 4.99) or from a text holding a decimal.
std::optional<Decimal> DecimalFromJsonNumber(double value);

template <class Json>
void to_json(Json& json, const Decimal& value) {
	json = value.ToDouble();
}

template <class Json>
void from_json(const Json& json, Decimal& value) {
	std::optional<Decimal> parsed;
	if (json.is_string()) {
		parsed = Decimal::Parse(json.template get<std::string>());
	} else if (json.is_number_float()) {
		parsed = DecimalFromJsonNumber(json.template get<double>());
	} else if (json.is_number()) {
		parsed = Decimal::Parse(json.dump());
	}
	if (!parsed) {
		throw std::invalid_argument("not a decimal: " + json.dump());
	}
	value = *parsed;
}

} // namespace Engine
