/*
 * Follows pooled rain drops from spawn to their return, for the slow kind with its two drop types
 * and for the fast kind. Each test builds a pool, takes a drop, calls Spawned to start its motion
 * and lets the app run until the pool flag or the position can be judged. A seed makes the random
 * choices repeatable.
 */
#include "CoreSceneFixture.h"
#include "core/effects/RainDropFast.h"
#include "core/effects/RainDropSlow.h"
#include "core/framework/ObjPool.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <memory>

using namespace Engine;
using Pelkan::ObjPool;
using Pelkan::RainDropFast;
using Pelkan::RainDropSlow;

// Drops 20 x 40 in a 400 x 600 emitter area, from a pool that hides them by canvas group, as the
// emitter's pool does.
class RainDropTest : public CoreSceneFixture {
protected:
	RainDropTest() {
		Tweens::Install(app);
		area = RectTransform::Create("Rain");
		RectTransform::Of(area)->SetSizeDelta({400, 600});
	}
	~RainDropTest() override { Tweens::KillAll(); }

	// The setup callback comes last in building a drop, so it can change the fields of the
	// finished component. It runs when a drop is made, and a drop taken out again keeps those
	// settings.
	template <class Drop>
	std::unique_ptr<ObjPool> PoolOf(std::function<void(Drop*)> setUp) {
		return std::make_unique<ObjPool>(
		    [setUp](GameObject* parent) {
			    GameObject* drop = RectTransform::Create("Drop", parent);
			    RectTransform::Of(drop)->SetSizeDelta({20, 40});
			    drop->AddComponent<Image>();
			    setUp(drop->AddComponent<Drop>());
			    return drop;
		    },
		    0, area->GetTransform(), ObjPool::PoolBehaviour::CanvasGroup);
	}
	static bool InPool(Component* drop) { return drop->gameObject()->GetComponent<ObjPool::PoolObject>()->isInPool; }
	static Vector2 At(Component* drop) { return RectTransform::Of(drop->gameObject())->anchoredPosition(); }

	GameObject* area = nullptr;
};

// The 320 is half the area's 600 plus half the drop's 40, so a drop at that height lies just
// outside the edge.
TEST_F(RainDropTest, StaticDropsStayInTheAreaAndFallingDropsLeaveAtTheBottom) {
	// Start 320 above the centre, end 320 below it.
	for (auto type : {RainDropSlow::DropType::Static, RainDropSlow::DropType::Drop}) {
		auto pool = PoolOf<RainDropSlow>([type](RainDropSlow* drop) {
			drop->dropType = type;
			drop->minDuration = 0.5f;
			drop->maxDuration = 1;
			drop->rainDropStayDuration = 0.25f;
			drop->rainDropFadeDuration = 0.25f;
		});
		for (unsigned seed = 1; seed <= 12; ++seed) {
			auto* drop = pool->GetObject<RainDropSlow>();
			drop->SetSeed(seed);
			drop->Spawned();
			Vector2 last = At(drop);
			for (int frame = 0; frame < 600 && !InPool(drop); ++frame) {
				app.Step(1.0 / 60);
				if (!InPool(drop)) {
					last = At(drop);
				}
				EXPECT_LE(last.y, 320 + 1e-3f);
				EXPECT_LE(std::abs(last.x), 200);
				if (type == RainDropSlow::DropType::Static) {
					EXPECT_GE(last.y, -320 - 1e-3f) << seed;
				}
			}
			// The loop gives up after 600 frames, or 10 seconds, so a drop that never returns
			// fails here.
			ASSERT_TRUE(InPool(drop)) << seed;
			if (type == RainDropSlow::DropType::Drop) {
				EXPECT_LE(last.y, -320 + 1) << seed;
			}
		}
	}
}

TEST_F(RainDropTest, ADropPooledByItsLifetimeLimitStopsFalling) {
	auto pool = PoolOf<RainDropSlow>([](RainDropSlow* drop) {
		drop->dropType = RainDropSlow::DropType::Static;
		// The fall is set to 8 seconds against a limit of 1, so the drop is pooled in mid-fall,
		// and the 10 seconds run later would show any tween still moving it.
		drop->minDuration = drop->maxDuration = 8;
		drop->destroyThreshold = 1;
	});
	auto* drop = pool->GetObject<RainDropSlow>();
	drop->SetSeed(3);
	drop->Spawned();
	app.RunFor(1.5);
	ASSERT_TRUE(InPool(drop));
	const Vector2 parked = At(drop);
	app.RunFor(10);
	EXPECT_EQ(At(drop), parked);
	EXPECT_FALSE(Tweens::IsTweening(drop->transform()));
	// Taken out again, it falls afresh.
	auto* again = pool->GetObject<RainDropSlow>();
	ASSERT_EQ(again, drop);
	again->Spawned();
	app.RunFor(0.5);
	EXPECT_TRUE(Tweens::IsTweening(drop->transform()));
}

TEST_F(RainDropTest, AFastDropStreaksTopToBottomAndGoesBack) {
	auto pool = PoolOf<RainDropFast>([](RainDropFast* drop) {
		drop->minDuration = 0.25f;
		drop->maxDuration = 0.5f;
	});
	auto* drop = pool->GetObject<RainDropFast>();
	drop->SetSeed(5);
	drop->Spawned();
	// Fast drops start at half of 600 with no allowance for their own height, and 0.75 seconds
	// outlasts the longest fall of 0.5.
	EXPECT_EQ(At(drop).y, 300);
	app.RunFor(0.75);
	EXPECT_TRUE(InPool(drop));
	EXPECT_FLOAT_EQ(At(drop).y, -300);
}
