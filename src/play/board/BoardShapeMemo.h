#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gridwell {

// The board shapes a search has shown to lead nowhere: fixed-length keys of 64-bit words in an
// open-addressed table. Whether the remaining words still fit depends only on the shape (column
// heights and flags), never on the letters or the random draws, so a key stays true for every
// restart of the same search. Stops taking keys when full rather than growing without bound.
// One search, one thread.
class BoardShapeMemo {
public:
	BoardShapeMemo(size_t keyWords, size_t maxEntries);

	bool Contains(const uint64_t* key) const;
	void Insert(const uint64_t* key);
	size_t Size() const { return size; }

private:
	size_t Find(const uint64_t* key, uint64_t hash) const;
	uint64_t Hash(const uint64_t* key) const;
	void Grow();

	size_t keyWords;
	size_t maxEntries;
	size_t size = 0;
	// Slot i holds a key when hashes[i] is not 0; its words start at keys[i * keyWords].
	std::vector<uint64_t> hashes;
	std::vector<uint64_t> keys;
};

} // namespace Gridwell
