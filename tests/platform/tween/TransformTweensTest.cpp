/*
 * Runs tweens on the transform of an object in a real scene and compares the result with values
 * worked out by hand. A test starts a tween, moves time on with Step and reads the transform back.
 * The tween list is static and shared between tests, so it is emptied after each one.
 */
#include "platform/tween/TransformTweens.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class TransformTweensTest : public ::testing::Test {
protected:
	void SetUp() override {
		object = GameObject::Create("moved");
		transform = object->GetTransform();
	}
	// Runs before the scene member is destroyed, so no tween is left pointing at a dead transform.
	void TearDown() override { Tweens::KillAll(); }

	static void Step(double seconds) { Tweens::Update(seconds, seconds); }

	Scene scene;
	GameObject* object = nullptr;
	Transform* transform = nullptr;
};

void ExpectNear(Vector3 actual, Vector3 expected) {
	EXPECT_NEAR(actual.x, expected.x, 1e-4);
	EXPECT_NEAR(actual.y, expected.y, 1e-4);
	EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

} // namespace

TEST_F(TransformTweensTest, OneAxisMovesAndScalesKeepTheOtherAxes) {
	transform->SetLocalPosition({1, 2, 3});
	transform->SetLocalScale({2, 2, 2});
	// Halfway, x is 1 + 10 / 2 = 6 and the y scale is 2 + 2 / 2 = 3.
	TransformTweens::LocalMoveX(transform, 11, 1)->SetEase(Ease::Linear);
	TransformTweens::ScaleY(transform, 4, 1)->SetEase(Ease::Linear);
	Step(0.5);
	ExpectNear(transform->LocalPosition(), {6, 2, 3});
	ExpectNear(transform->LocalScale(), {2, 3, 2});
}

TEST_F(TransformTweensTest, WorldMovesFollowTheParent) {
	GameObject* parent = GameObject::Create("parent");
	parent->GetTransform()->SetLocalPosition({100, 0, 0});
	object->SetParent(parent, false);
	// The target is a world position. Under a parent at x 100 it becomes the local position (0,
	// 50, 0).
	TransformTweens::Move(transform, {100, 50, 0}, 1)->SetEase(Ease::Linear);
	Step(1);
	ExpectNear(transform->Position(), {100, 50, 0});
	ExpectNear(transform->LocalPosition(), {0, 50, 0});
}

TEST_F(TransformTweensTest, RelativeRotationIsAddedToTheCurrentOne) {
	transform->SetLocalRotation(30);
	// The end is 30 + 360 = 390 and is not wrapped, so half the time gives 30 + 180 = 210.
	TransformTweens::LocalRotate(transform, 360, 1)->SetRelative().SetEase(Ease::Linear);
	Step(0.5);
	EXPECT_FLOAT_EQ(transform->LocalRotation(), 210);
	Step(0.5);
	EXPECT_FLOAT_EQ(transform->LocalRotation(), 390);
}

TEST_F(TransformTweensTest, JumpsArcOverTheStraightPathAndLand) {
	// Two jumps of height 10 share one second, so the first peaks at 0.25 and lands at 0.5. No
	// ease is set, yet x moves evenly: 10 of 40 after a quarter.
	TransformTweens::LocalJump(transform, {40, 0, 0}, 10, 2, 1);
	Step(0.25);
	ExpectNear(transform->LocalPosition(), {10, 10, 0});
	Step(0.25);
	ExpectNear(transform->LocalPosition(), {20, 0, 0});
	Step(0.5);
	ExpectNear(transform->LocalPosition(), {40, 0, 0});
}

TEST_F(TransformTweensTest, PunchSwingsAndComesBackToRest) {
	transform->SetLocalScale({1, 1, 1});
	TransformTweens::PunchScale(transform, {0.5f, 0.5f, 0}, 1, 2, 0);
	Step(0.25);
	// The offset is 0.375, which is 0.5 times the 0.75 of the time still left.
	ExpectNear(transform->LocalScale(), {1.375f, 1.375f, 1});
	Step(0.5);
	ExpectNear(transform->LocalScale(), {1, 1, 1});
	Step(0.25);
	ExpectNear(transform->LocalScale(), {1, 1, 1});
}

TEST_F(TransformTweensTest, KillByTransformAndDestroyedObjectsStopSilently) {
	bool completed = false;
	TransformTweens::LocalMoveY(transform, 10, 1)->OnComplete([&] { completed = true; });
	EXPECT_TRUE(Tweens::IsTweening(transform));
	// Killing with true jumps to the end value and runs the callback before the tween goes.
	EXPECT_EQ(Tweens::Kill(transform, true), 1);
	EXPECT_FLOAT_EQ(transform->LocalPosition().y, 10);
	EXPECT_TRUE(completed);

	completed = false;
	TransformTweens::LocalMoveY(transform, 20, 1)->OnComplete([&] { completed = true; });
	GameObject::Destroy(object);
	scene.FlushDestroyed();
	// Longer than the tween, so one that had survived its object would have completed here.
	Step(2);
	EXPECT_FALSE(completed);
	EXPECT_FALSE(Tweens::IsTweening(transform));
	EXPECT_EQ(TransformTweens::Move(nullptr, {}, 1), nullptr);
}
