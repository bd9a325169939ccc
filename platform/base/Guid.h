#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// A 128-bit random identifier. Its text form is 32 lower-case hex digits without dashes.
class Guid {
public:
	Guid() = default;
	explicit Guid(const std::array<uint8_t, 16>& bytes) : bytes(bytes) {}

	// A random (version 4) id from the system's random source.
	static Guid NewGuid();
	std::string ToString() const;
	// Accepts 32 hex digits, or the dashed 8-4-4-4-12 form, optionally in braces; any case.
	static std::optional<Guid> Parse(std::string_view text);

	bool IsEmpty() const { return *this == Guid(); }
	const std::array<uint8_t, 16>& Bytes() const { return bytes; }
	bool operator==(const Guid&) const = default;

private:
	std::array<uint8_t, 16> bytes{};
};

} // namespace Engine
