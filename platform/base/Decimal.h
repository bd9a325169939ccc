#pragma once

#include <compare>
#include <cstdint>
#include <optional>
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

} // namespace Engine
