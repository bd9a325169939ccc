/*
 * Pins down how delegates compare and how an event runs its handlers, using string logs and
 * counters that the handlers write to. The delegate tests settle equality first, because the `-=`
 * in the event tests depends on it to find the handler to remove. The event tests then cover call
 * order, removal by token, changes made while an invoke is running, and a handler that throws.
 */
#include "platform/base/Event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Delegate;
using Engine::Event;
using Engine::MakeDelegate;

struct Listener {
	std::vector<std::string>* calls;
	std::string name;
	void OnValue(int value) { calls->push_back(name + std::to_string(value)); }
	void OnOther(int value) { calls->push_back(name + "other" + std::to_string(value)); }
	void OnConst(int value) const { calls->push_back(name + "const" + std::to_string(value)); }
};

struct Base {
	virtual ~Base() = default;
	virtual void Hit(int) {}
};
struct Derived : Base {};

TEST(Delegate, MemberBindingsCompareByObjectAndMember) {
	std::vector<std::string> calls;
	Listener a{&calls, "a"};
	Listener b{&calls, "b"};
	EXPECT_EQ(MakeDelegate(&a, &Listener::OnValue), MakeDelegate(&a, &Listener::OnValue));
	EXPECT_FALSE(MakeDelegate(&a, &Listener::OnValue) == MakeDelegate(&b, &Listener::OnValue));
	EXPECT_FALSE(MakeDelegate(&a, &Listener::OnValue) == MakeDelegate(&a, &Listener::OnOther));
	// Going through a const reference makes &constA a pointer to const, which can only be bound to
	// a const member such as OnConst.
	const Listener& constA = a;
	EXPECT_EQ(MakeDelegate(&constA, &Listener::OnConst), MakeDelegate(&constA, &Listener::OnConst));

	Derived derived;
	// Hit is a member of Base while the object is a Derived, so the constructor has to accept a
	// member pointer of a base class.
	EXPECT_EQ(Delegate<int>(&derived, &Base::Hit), Delegate<int>(&derived, &Base::Hit));
}

TEST(Delegate, CallablesAreEqualOnlyToTheirCopies) {
	auto lambda = [](int) {};
	Delegate<int> first(lambda);
	Delegate<int> second(lambda);
	Delegate<int> copy = first;
	EXPECT_EQ(first, copy);
	// Both come from the same lambda, yet each construction has its own identity; copying the
	// delegate, as above, keeps it.
	EXPECT_FALSE(first == second);
	EXPECT_FALSE(Delegate<int>());
	EXPECT_TRUE(first);
}

TEST(Event, CallsInOrderWithDuplicatesAndRemovesTheLastOccurrence) {
	std::vector<std::string> calls;
	Listener a{&calls, "a"};
	Listener b{&calls, "b"};
	Event<int> changed;
	changed += MakeDelegate(&a, &Listener::OnValue);
	changed += MakeDelegate(&b, &Listener::OnValue);
	changed += MakeDelegate(&a, &Listener::OnValue);
	changed.Invoke(1);
	EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a1"}));

	calls.clear();
	// The list is a, b, a and the last a goes, which leaves a, b. Removing the first one instead
	// would log b2 before a2.
	changed -= MakeDelegate(&a, &Listener::OnValue);
	changed.Invoke(2);
	EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b2"}));

	changed -= MakeDelegate(&a, &Listener::OnOther);
	EXPECT_EQ(changed.Count(), 2u);
}

TEST(Event, LambdaHandlersLeaveByToken) {
	int hits = 0;
	Event<int> changed;
	const uint64_t token = changed.Add([&](int) { ++hits; });
	changed.Add([&](int) { hits += 10; });
	// The token works once. Only the second handler is left afterwards, so hits ends at 10 and not
	// 11.
	EXPECT_TRUE(changed.RemoveToken(token));
	EXPECT_FALSE(changed.RemoveToken(token));
	changed.Invoke(0);
	EXPECT_EQ(hits, 10);
	EXPECT_EQ(changed.Add(Delegate<int>()), 0u);
}

TEST(Event, ChangesDuringInvokeApplyFromTheNextInvoke) {
	Event<int> changed;
	std::vector<std::string> calls;
	// The first handler holds this by reference, so by the time Invoke runs it sees the real token
	// and not 0.
	uint64_t second = 0;
	changed.Add([&](int) {
		calls.push_back("first");
		changed.RemoveToken(second);
		changed.Add([&](int) { calls.push_back("added"); });
	});
	second = changed.Add([&](int) { calls.push_back("second"); });
	changed.Invoke(0);
	EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

	calls.clear();
	// The first handler runs again here and adds yet another handler, which has to wait in turn,
	// so "added" is logged once and not twice.
	changed.Invoke(0);
	EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Event, HandlerMayClearTheEventItRunsIn) {
	Event<int> changed;
	int hits = 0;
	changed.Add([&](int) { changed.Clear(); });
	changed.Add([&](int) { ++hits; });
	changed.Invoke(0);
	EXPECT_EQ(hits, 1);
	EXPECT_TRUE(changed.Empty());
}

TEST(Event, ExceptionStopsTheInvokeAndReachesTheCaller) {
	Event<> fired;
	int after = 0;
	fired.Add([] { throw std::runtime_error("boom"); });
	fired.Add([&] { ++after; });
	EXPECT_THROW(fired.Invoke(), std::runtime_error);
	EXPECT_EQ(after, 0);
}

} // namespace
