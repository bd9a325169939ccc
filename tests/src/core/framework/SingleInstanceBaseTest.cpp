/*
 * Checks lazy creation of a shared instance under two kinds of stress: many threads asking at
 * once, and a constructor that throws. The sample types count their constructions in variables of
 * this namespace, and the tests compare those counts with the addresses that Instance returns.
 */
#include "core/framework/SingleInstanceBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

std::atomic<int> constructions{0};

struct Counted : Pelkan::SingleInstanceBase<Counted> {
	Counted() {
		++constructions;
		// Give racing threads a chance to pile up on the lock while this one is mid-construction.
		for (int i = 0; i < 100; ++i) {
			std::this_thread::yield();
		}
		// Set last, after the yields, so a thread that was given the object too early would read 0
		// instead of 42.
		value = 42;
	}
	int value = 0;
};

TEST(SingleInstanceBase, ManyThreadsRacingOnFirstUseBuildOneInstance) {
	constexpr int THREADS = 16;
	// Holds the threads until all 16 have arrived, so that their first calls to Instance fall as
	// close together as possible.
	std::latch start(THREADS);
	std::vector<Counted*> seen(THREADS);
	std::vector<int> values(THREADS);
	std::vector<std::thread> threads;
	for (int i = 0; i < THREADS; ++i) {
		threads.emplace_back([&, i] {
			start.arrive_and_wait();
			Counted& instance = Counted::Instance();
			// Each thread writes its own slot in vectors sized beforehand, so the results need no
			// lock.
			seen[i] = &instance;
			values[i] = instance.value;
		});
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	EXPECT_EQ(constructions.load(), 1);
	EXPECT_EQ(std::set<Counted*>(seen.begin(), seen.end()).size(), 1u);
	for (int value : values) {
		EXPECT_EQ(value, 42);
	}
	EXPECT_EQ(&Counted::Instance(), seen[0]);
}

int attempts = 0;

struct FailsOnce : Pelkan::SingleInstanceBase<FailsOnce> {
	FailsOnce() {
		// The count goes up before the throw: the first attempt fails with 1, the second succeeds
		// with 2.
		if (++attempts == 1) {
			throw std::runtime_error("not ready");
		}
	}
};

TEST(SingleInstanceBase, ThrowingConstructorLeavesItUnsetAndTheNextUseRetries) {
	EXPECT_THROW(FailsOnce::Instance(), std::runtime_error);
	FailsOnce& instance = FailsOnce::Instance();
	EXPECT_EQ(attempts, 2);
	EXPECT_EQ(&FailsOnce::Instance(), &instance);
}

} // namespace
