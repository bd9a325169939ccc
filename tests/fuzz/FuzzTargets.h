#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace QuillFuzz {

// One entry per reader of outside bytes. Each takes any bytes and must neither crash nor let an
// exception out that its callers in the game do not catch. The first byte of an input picks the
// form where a target reads several (the input after it is the bytes read).
using Target = int (*)(const std::uint8_t* data, std::size_t size);

// The save load through the profile and the game sources' records: 0 the raw file, 1 a document
// enciphered as the game writes it, 2 the clear copy in the preference store.
int Save(const std::uint8_t* data, std::size_t size);
// Level files: 0 a chapter file, 1 a daily file (both the chapter format), 2 a quotes file.
int Levels(const std::uint8_t* data, std::size_t size);
// The saved board form; a board that is accepted must come back the same after a round trip.
int Board(const std::uint8_t* data, std::size_t size);
// Configuration: 0 the saved file "conf" (enciphered), 1 a remote configuration reply, 2 a
// product list.
int Config(const std::uint8_t* data, std::size_t size);
// Server replies: 0 token, 1 cloud record, 2 geo-IP, 3 remote configuration, 4 warehouse insert,
// 5 one dictionary line.
int Replies(const std::uint8_t* data, std::size_t size);
// The preference file "prefs.json".
int Preferences(const std::uint8_t* data, std::size_t size);

struct Named {
	std::string_view name;
	Target target;
};
const std::vector<Named>& All();

} // namespace QuillFuzz
