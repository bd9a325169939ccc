/*
 * Stores fixed-length keys in a table with linear probing. Find stops at the key's own slot or at
 * the first empty one, and Contains and Insert tell the two apart by the stored hash. Insert grows
 * the table before it probes, so empty slots remain and a probe ends; keys are never removed, so
 * no probe chain breaks.
 */
#include "play/board/BoardShapeMemo.h"

#include <algorithm>
#include <cstring>

namespace Gridwell {

namespace {

// Must be a power of two, because Find wraps with a mask; doubling keeps it one.
constexpr size_t FIRST_SLOTS = 256;

} // namespace

BoardShapeMemo::BoardShapeMemo(size_t keyWords, size_t maxEntries)
    : keyWords(std::max<size_t>(keyWords, 1)), maxEntries(maxEntries) {}

bool BoardShapeMemo::Contains(const uint64_t* key) const {
	// Before the first insert there are no slots for Find to read.
	if (size == 0) {
		return false;
	}
	uint64_t hash = Hash(key);
	return hashes[Find(key, hash)] == hash;
}

void BoardShapeMemo::Insert(const uint64_t* key) {
	if (size >= maxEntries) {
		return;
	}
	// Kept at most half full, so probes stay short.
	if ((size + 1) * 2 > hashes.size()) {
		Grow();
	}
	uint64_t hash = Hash(key);
	size_t slot = Find(key, hash);
	if (hashes[slot] == hash) {
		return;
	}
	hashes[slot] = hash;
	std::memcpy(&keys[slot * keyWords], key, keyWords * sizeof(uint64_t));
	++size;
}

size_t BoardShapeMemo::Find(const uint64_t* key, uint64_t hash) const {
	size_t mask = hashes.size() - 1;
	for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
		// Equal hashes do not prove equal keys, and a false match would discard a shape that may
		// still work.
		if (hashes[slot] == 0 ||
		    (hashes[slot] == hash && std::memcmp(&keys[slot * keyWords], key, keyWords * sizeof(uint64_t)) == 0)) {
			return slot;
		}
	}
}

uint64_t BoardShapeMemo::Hash(const uint64_t* key) const {
	uint64_t hash = 0x243f6a8885a308d3ULL;
	for (size_t i = 0; i < keyWords; ++i) {
		hash = (hash ^ key[i]) * 0x9e3779b97f4a7c15ULL;
		hash ^= hash >> 29;
	}
	hash ^= hash >> 32;
	// 0 marks an empty slot.
	return hash == 0 ? 1 : hash;
}

void BoardShapeMemo::Grow() {
	std::vector<uint64_t> oldHashes = std::move(hashes);
	std::vector<uint64_t> oldKeys = std::move(keys);
	size_t slots = std::max(FIRST_SLOTS, oldHashes.size() * 2);
	hashes.assign(slots, 0);
	keys.assign(slots * keyWords, 0);
	for (size_t i = 0; i < oldHashes.size(); ++i) {
		if (oldHashes[i] != 0) {
			// A new mask moves keys to other slots, so each is placed afresh with its stored hash.
			size_t slot = Find(&oldKeys[i * keyWords], oldHashes[i]);
			hashes[slot] = oldHashes[i];
			std::memcpy(&keys[slot * keyWords], &oldKeys[i * keyWords], keyWords * sizeof(uint64_t));
		}
	}
}

} // namespace Gridwell
