/*
 * Checks the object tree: how a child's world values follow from its parents, what reparenting
 * keeps, changes or refuses, how names and paths are looked up, and how siblings are ordered. The
 * tests build a small tree, change it and read it back directly; Frame is called only to carry out
 * destruction, and Take reads the hooks that a change of activity set off.
 */
#include "SceneFixture.h"
#include "platform/base/Console.h"

#include <cmath>

using namespace Engine;

namespace {

// Rotations bring rounding with them, so the values are compared within a tolerance and not for
// equality.
void ExpectNear(Vector3 actual, Vector3 expected) {
	EXPECT_NEAR(actual.x, expected.x, 1e-4);
	EXPECT_NEAR(actual.y, expected.y, 1e-4);
	EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
	std::vector<std::string> names;
	for (GameObject* object : objects) {
		names.push_back(object->Name());
	}
	return names;
}

} // namespace

TEST_F(SceneFixture, WorldValuesComposeThroughTheParents) {
	GameObject* parent = GameObject::Create("parent");
	GameObject* child = GameObject::Create("child", parent);
	parent->GetTransform()->SetLocalPosition({10, 0, 0});
	parent->GetTransform()->SetLocalRotation(90);
	parent->GetTransform()->SetLocalScale({2, 2, 1});
	child->GetTransform()->SetLocalPosition({1, 0, 0});
	child->GetTransform()->SetLocalRotation(10);
	// Scale, then rotation, then offset: {1, 0} doubles to {2, 0}, turns by 90 degrees to {0, 2},
	// and the parent's {10, 0} makes it {10, 2}.
	ExpectNear(child->GetTransform()->Position(), {10, 2, 0});
	EXPECT_NEAR(child->GetTransform()->Rotation(), 100, 1e-4);
	ExpectNear(child->GetTransform()->LossyScale(), {2, 2, 1});
	child->GetTransform()->SetPosition({10, 4, 0});
	// The same steps backwards: {10, 4} less {10, 0} is {0, 4}, turned back it is {4, 0}, and
	// halved {2, 0}.
	ExpectNear(child->GetTransform()->LocalPosition(), {2, 0, 0});
}

TEST_F(SceneFixture, ReparentingKeepsWorldOrLocalValues) {
	struct Case {
		bool worldPositionStays;
		Vector3 localPosition;
		float localRotation;
		Vector3 localScale;
	};
	// To keep the world values, the new parent's share is taken out: rotation 15 - 45 = -30 and
	// scale 1 / 2 = 0.5. Otherwise the local values stay, and the object moves in the world.
	const Case cases[] = {
	    {true, {-1.5f, -1, 0}, -30, {0.5f, 0.5f, 1}},
	    {false, {3, 4, 0}, 15, {1, 1, 1}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.worldPositionStays);
		GameObject* from = GameObject::Create("from");
		GameObject* to = GameObject::Create("to");
		to->GetTransform()->SetLocalPosition({6, 6, 0});
		to->GetTransform()->SetLocalRotation(45);
		to->GetTransform()->SetLocalScale({2, 2, 1});
		GameObject* moved = GameObject::Create("moved", from);
		moved->GetTransform()->SetLocalPosition({3, 4, 0});
		moved->GetTransform()->SetLocalRotation(15);
		Vector3 worldBefore = moved->GetTransform()->Position();

		moved->SetParent(to, c.worldPositionStays);
		EXPECT_EQ(moved->Parent(), to);
		EXPECT_NEAR(moved->GetTransform()->LocalRotation(), c.localRotation, 1e-4);
		ExpectNear(moved->GetTransform()->LocalScale(), c.localScale);
		if (c.worldPositionStays) {
			ExpectNear(moved->GetTransform()->Position(), worldBefore);
		} else {
			ExpectNear(moved->GetTransform()->LocalPosition(), c.localPosition);
		}
		GameObject::Destroy(from);
		GameObject::Destroy(to);
		Frame();
	}
}

TEST_F(SceneFixture, ReparentingFollowsTheNewParentsActivity) {
	GameObject* off = GameObject::Create("off");
	off->SetActive(false);
	GameObject* object = GameObject::Create("object");
	object->AddComponent<Recorder>(log, "a");
	Take();
	// The hooks run inside SetParent, so both show up without a frame: one OnDisable on the way
	// in, one OnEnable on the way out.
	object->SetParent(off);
	EXPECT_FALSE(object->ActiveInHierarchy());
	object->SetParent(nullptr);
	EXPECT_EQ(object->Parent(), nullptr);
	EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(SceneFixture, ReparentingUnderItselfOrADescendantIsRefused) {
	Console::Capture capture;
	GameObject* top = GameObject::Create("top");
	GameObject* below = GameObject::Create("below", top);
	top->SetParent(below);
	top->SetParent(top);
	EXPECT_EQ(top->Parent(), nullptr);
	EXPECT_EQ(below->Parent(), top);
	EXPECT_EQ(capture.Count("cannot become a child"), 2u);
}

TEST_F(SceneFixture, FindFollowsNamesAndPaths) {
	GameObject* ui = GameObject::Create("UI");
	GameObject* home = GameObject::Create("Home", ui);
	GameObject* button = GameObject::Create("Play", home);
	// Each part of a path must name a direct child, so "Play" is not found from UI. An empty part
	// matches nothing, which rules out the empty path, a trailing slash and a double slash.
	const std::pair<std::string_view, GameObject*> cases[] = {
	    {"Home", home},     {"Home/Play", button}, {"Play", nullptr},
	    {"Home/", nullptr}, {"", nullptr},         {"Home//Play", nullptr},
	};
	for (const auto& [path, expected] : cases) {
		SCOPED_TRACE(path);
		EXPECT_EQ(ui->Find(path), expected);
	}
	// The scene's search starts at the roots, so here the path includes the root's own name.
	EXPECT_EQ(scene.Find("UI/Home/Play"), button);
}

TEST_F(SceneFixture, SiblingOrderCanBeChanged) {
	GameObject* parent = GameObject::Create("parent");
	for (const char* name : {"a", "b", "c", "d"}) {
		GameObject::Create(name, parent);
	}
	parent->GetChild(0)->SetAsLastSibling();
	EXPECT_EQ(Names(parent->Children()), (std::vector<std::string>{"b", "c", "d", "a"}));
	parent->Find("d")->SetAsFirstSibling();
	// An index past the end means the last place: d, b, c, a becomes d, b, a, c.
	parent->Find("c")->SetSiblingIndex(99);
	EXPECT_EQ(Names(parent->Children()), (std::vector<std::string>{"d", "b", "a", "c"}));
	EXPECT_EQ(parent->Find("a")->SiblingIndex(), 2u);
	EXPECT_EQ(parent->GetChild(7), nullptr);
}
