/*
 * Exercises the data source of a recycling list, first on its own and then behind a real
 * LoopVerticalScrollRect. The fixture owns two row pools, and Entries pairs each index with one of
 * them, so a row's pool shows which entry answered. Positions asked for go through GetData and
 * GetObject; ReturnObject sends a row back to the pool it came from. The last test runs that cycle
 * under drags over a thousand entries and bounds how many rows exist.
 */
#include "core/lists/LoopScrollDataProvider.h"

#include "ListFixture.h"
#include "core/framework/ObjPool.h"
#include "platform/ui/Image.h"
#include "platform/ui/LoopVerticalScrollRect.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;
using Pelkan::LoopScrollDataProvider;
using Pelkan::ObjPool;

namespace {

// Counts the "ScrollCellReturn" messages its row gets.
class ReturnListener : public Component {
public:
	// Counting instead of setting a flag lets a test see a message that was sent twice.
	int returns = 0;
	void OnMessage(std::string_view name, const Args&) override {
		if (name == "ScrollCellReturn") {
			++returns;
		}
	}
};

GameObject* MakeRow(GameObject* parent, float height) {
	GameObject* row = RectTransform::Create("Row", parent);
	RectTransform::Of(row)->SetSizeDelta({0, height});
	row->AddComponent<Image>();
	row->AddComponent<ReturnListener>();
	return row;
}

} // namespace

class LoopScrollDataProviderTest : public ListFixture {
protected:
	void SetUp() override {
		ListFixture::SetUp();
		poolParent = RectTransform::Create("Pools", canvasObject);
		// The heights 150 and 100 differ so that the scrolling test recycles rows of mixed size.
		tall = std::make_unique<ObjPool>([](GameObject* p) { return MakeRow(p, 150); }, 0, poolParent->GetTransform());
		short_ =
		    std::make_unique<ObjPool>([](GameObject* p) { return MakeRow(p, 100); }, 0, poolParent->GetTransform());
	}

	// Entries alternate between the two row kinds; the data is the entry's index.
	std::vector<LoopScrollDataProvider::Entry> Entries(int count) {
		// Entries hold raw pool pointers, so the fixture's pools have to outlive the provider; the
		// tests keep the provider as a local for that reason. Index 0 gets the tall pool, index 1
		// the short one, and so on.
		std::vector<LoopScrollDataProvider::Entry> entries;
		for (int i = 0; i < count; ++i) {
			entries.emplace_back(i, i % 2 == 0 ? tall.get() : short_.get());
		}
		return entries;
	}

	GameObject* poolParent = nullptr;
	std::unique_ptr<ObjPool> tall;
	std::unique_ptr<ObjPool> short_;
};

TEST_F(LoopScrollDataProviderTest, ClampsPositionsToTheListAndAnswersNothingWithoutData) {
	LoopScrollDataProvider empty;
	EXPECT_EQ(empty.GetTotalCount(), 0);
	EXPECT_FALSE(empty.GetData(0).has_value());
	EXPECT_EQ(empty.GetObject(3), nullptr);
	// The asked position is remembered even though there was no row to give.
	EXPECT_EQ(empty.GetLastIndex(), 3);
	LoopScrollDataProvider none;
	// With nothing asked yet the answer is count - 1, which is -1 for no data.
	EXPECT_EQ(none.GetLastIndex(), -1);
	none.SetData({});
	EXPECT_EQ(none.GetObject(0), nullptr);
	EXPECT_EQ(none.TotalCount(), 0);

	LoopScrollDataProvider provider;
	provider.SetData(Entries(3));
	EXPECT_EQ(provider.GetLastIndex(), 2);
	struct Case {
		int position;
		int data;
		ObjPool* pool;
	};
	// With three entries, -4 clamps to entry 0 and 7 to entry 2, both from the tall pool.
	const Case cases[] = {{-4, 0, tall.get()}, {1, 1, short_.get()}, {2, 2, tall.get()}, {7, 2, tall.get()}};
	for (const Case& c : cases) {
		// any_cast throws on any type but int, so this also proves that the index was stored
		// unchanged.
		EXPECT_EQ(std::any_cast<int>(provider.GetData(c.position)), c.data);
		GameObject* row = provider.GetObject(c.position);
		ASSERT_NE(row, nullptr);
		EXPECT_EQ(row->GetComponent<ObjPool::PoolObject>()->pool, c.pool) << c.position;
		// The last asked position is kept as asked; a negative one reads as the last row.
		EXPECT_EQ(provider.GetLastIndex(), c.position >= 0 ? c.position : 2);
	}
}

TEST_F(LoopScrollDataProviderTest, AReturnedRowIsToldAndGoesBackToItsPool) {
	LoopScrollDataProvider provider;
	provider.SetData(Entries(2));
	GameObject* row = provider.GetObject(1);
	provider.ReturnObject(row->GetTransform());
	EXPECT_EQ(row->GetComponent<ReturnListener>()->returns, 1);
	EXPECT_TRUE(row->GetComponent<ObjPool::PoolObject>()->isInPool);
	// Pointer equality proves reuse: the short pool hands out the row just returned instead of
	// making another.
	EXPECT_EQ(provider.GetObject(1), row);
}

TEST_F(LoopScrollDataProviderTest, FeedsARecyclingListThatKeepsFewRowsWhileScrollingAThousand) {
	RectTransform* view = Box("View", canvasObject, 100, 400, 600, 500);
	view->gameObject()->AddComponent<Image>();
	auto* list = view->gameObject()->AddComponent<LoopVerticalScrollRect>();
	list->movementType = ScrollRect::MovementType::Clamped;
	list->SetContent(RectTransform::Of(RectTransform::Create("Content", view->gameObject())));
	LoopScrollDataProvider provider;
	provider.SetData(Entries(1000));
	list->Initialize(&provider);
	Frame();

	int most = 0;
	// Rows average 125 units, so the list is about 125000 long and needs some 311 strokes of 400
	// units. The cap of 400 ends the loop if the list stops advancing.
	for (int stroke = 0; stroke < 400 && list->itemTypeEnd() < 1000; ++stroke) {
		Drag({400, 450}, {400, 850}, 4);
		for (int frame = 0; frame < 20; ++frame) {
			Frame();
			most = std::max(most, static_cast<int>(list->Rows().size()));
		}
	}
	EXPECT_EQ(list->itemTypeEnd(), 1000);
	// The view holds at most 5 rows, plus the margin kept filled at each edge.
	EXPECT_LE(most, 10);
	// The bound stays far below 1000, so a provider that made a new row for each entry would fail
	// here.
	EXPECT_LE(static_cast<int>(tall->poolObjects.size() + short_->poolObjects.size()), 14);
}
