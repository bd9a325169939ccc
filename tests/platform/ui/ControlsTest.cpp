/*
 * Exercises interactive and animated controls inside a running app: text fields with their caret,
 * particles, sprite flipbooks and image meshes. Typing is simulated by feeding SDL events to
 * Input, and a following Frame lets the field take them in. Time-based controls are moved on with
 * RunFor, and meshes are read straight from the image without drawing. Positions have their origin
 * at the bottom left.
 */
#include "UiFixture.h"
#include "platform/ui/FrameAnimation.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Text arrives separately from key presses, as in SDL itself. The event holds a fixed buffer, so a
// longer string would be cut short.
void Type(const char* text) {
	SDL_Event event{};
	event.type = SDL_TEXTINPUT;
	SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
	Input::FeedSdlEvent(event);
}

// Feeds only the press, for keys such as backspace and return that carry no text.
void Key(SDL_Keycode key) {
	SDL_Event event{};
	event.type = SDL_KEYDOWN;
	event.key.keysym.sym = key;
	Input::FeedSdlEvent(event);
}

// One opaque white pixel is enough, since the tests tell these sprites apart by name.
std::shared_ptr<const Sprite> Solid(const char* name) {
	return std::make_shared<Sprite>(name, std::make_shared<ImageData>(1, 1, std::vector<uint8_t>{255, 255, 255, 255}));
}

} // namespace

TEST_F(UiFixture, InputFieldEditsWhileFocusedAndEndsOnReturnOrATapElsewhere) {
	RectTransform* box = Box("Field", canvasObject, 100, 100, 400, 80);
	box->gameObject()->AddComponent<Image>();
	auto* field = box->gameObject()->AddComponent<InputField>();
	auto* label = Box("Label", box->gameObject(), 0, 0, 400, 80)->gameObject()->AddComponent<Text>();
	// The label covers the whole field, so it must let taps through to the image behind it.
	label->SetRaycastTarget(false);
	auto* hint = Box("Hint", box->gameObject(), 0, 0, 400, 80)->gameObject()->AddComponent<Text>();
	hint->SetRaycastTarget(false);
	field->SetTextComponent(label);
	field->SetPlaceholder(hint);
	field->characterLimit = 5;
	std::vector<std::string> ended;
	field->onEndEdit.Add([&ended](std::string text) { ended.push_back(text); });

	// The field has no focus yet, so this text must be lost and not kept for later.
	Type("ignored");
	Frame();
	EXPECT_EQ(field->text(), "");
	Tap({200, 140});
	ASSERT_TRUE(field->isFocused());
	Type("<b>é");
	Frame();
	EXPECT_EQ(field->text(), "<b>é");
	EXPECT_EQ(label->text(), "<b>é");
	// Rich text is off in the label, so a typed tag is shown as it was written.
	EXPECT_FALSE(label->supportRichText());
	EXPECT_FALSE(hint->Enabled());
	// The limit counts characters, not bytes: the text has four, though é takes two bytes in
	// UTF-8. Only x still fits, and the backspace removes it again.
	Type("xyz");
	Key(SDLK_BACKSPACE);
	Frame();
	EXPECT_EQ(field->text(), "<b>é");
	// Takes away é and then the closing bracket, each as one character.
	Key(SDLK_BACKSPACE);
	Key(SDLK_BACKSPACE);
	Key(SDLK_RETURN);
	Frame();
	EXPECT_EQ(ended, (std::vector<std::string>{"<b"}));
	EXPECT_FALSE(field->isFocused());

	field->contentType = InputField::ContentType::IntegerNumber;
	field->SetText("");
	Tap({200, 140});
	// The letter is dropped, while the leading minus is kept.
	Type("-1a2");
	Frame();
	EXPECT_EQ(field->text(), "-12");
	// Well outside the field, which spans x 100 to 500 and y 100 to 180.
	Tap({900, 900});
	EXPECT_FALSE(field->isFocused());
	EXPECT_EQ(ended.back(), "-12");
}

// The caret's middle on screen, x, and its foot and top, y.
Vector3 CaretPlace(const InputField& field) {
	Vector3 corners[4];
	// Corner 0 is the bottom left and corner 2 the top right. The caret must already exist, which
	// takes a first focus.
	field.caret()->rectTransform()->GetWorldCorners(corners);
	return {(corners[0].x + corners[2].x) / 2, corners[0].y, corners[2].y};
}

TEST_F(UiFixture, TheInputFieldsCaretBlinksAfterTheLastCharacterWhileFocused) {
	struct Case {
		TextAnchor alignment;
		float emptyX;
	};
	// The box spans x 100 to 500.
	const Case cases[] = {{TextAnchor::MiddleLeft, 100}, {TextAnchor::MiddleCenter, 300}};
	for (const Case& c : cases) {
		SCOPED_TRACE(static_cast<int>(c.alignment));
		RectTransform* box = Box("Field", canvasObject, 100, 100, 400, 80);
		box->gameObject()->AddComponent<Image>();
		auto* field = box->gameObject()->AddComponent<InputField>();
		auto* label = Box("Label", box->gameObject(), 0, 0, 400, 80)->gameObject()->AddComponent<Text>();
		label->SetRaycastTarget(false);
		label->SetFontSize(40);
		label->SetAlignment(c.alignment);
		label->SetColor(Color{0.2f, 0.1f, 0, 1});
		field->SetTextComponent(label);
		Frame();
		// The caret is made on focus, not together with the field.
		EXPECT_EQ(field->caret(), nullptr);

		Tap({200, 140});
		ASSERT_TRUE(field->isFocused());
		ASSERT_NE(field->caret(), nullptr);
		EXPECT_TRUE(field->caret()->Enabled());
		EXPECT_EQ(field->caret()->color(), label->color());
		EXPECT_FALSE(field->caret()->raycastTarget());
		// With no text the caret stands where the alignment would start it: at the left edge, or
		// in the middle at (100 + 500) / 2 = 300.
		EXPECT_NEAR(CaretPlace(*field).x, c.emptyX, 0.5f);

		Type("ab ");
		Frame();
		// After the last drawn run, its trailing space included, and as tall as it.
		const VertexHelper& mesh = label->Mesh();
		// The whole run is a single quad, trailing space included. Vertex 0 is its bottom left and
		// vertex 2 its top right, which give the foot, the top and the end of the text.
		ASSERT_EQ(mesh.vertices.size(), 4u);
		const Vector2 end = label->rectTransform()->LocalToScreenPoint(mesh.vertices[2].position);
		const Vector2 foot = label->rectTransform()->LocalToScreenPoint(mesh.vertices[0].position);
		const Vector3 caret = CaretPlace(*field);
		EXPECT_NEAR(caret.x, end.x, 0.5f);
		EXPECT_GT(caret.x, c.emptyX + 20);
		EXPECT_NEAR(caret.y, foot.y, 0.5f);
		EXPECT_NEAR(caret.z, end.y, 0.5f);

		// Lit for the first half of each blink, dark for the second; typing lights it at once.
		const double period = 1 / field->caretBlinkRate;
		app->RunFor(period * 0.4);
		EXPECT_TRUE(field->caret()->Enabled());
		// Now at 0.6 of the period, past the half where the light goes out.
		app->RunFor(period * 0.2);
		EXPECT_FALSE(field->caret()->Enabled());
		Type("c");
		Frame();
		EXPECT_TRUE(field->caret()->Enabled());
		EXPECT_GT(CaretPlace(*field).x, caret.x);
		// Counted from the last key, 0.55 is in the dark half, and 0.5 more gives 1.05, just
		// inside the next lit half.
		app->RunFor(period * 0.55);
		EXPECT_FALSE(field->caret()->Enabled());
		app->RunFor(period * 0.5);
		EXPECT_TRUE(field->caret()->Enabled());

		Key(SDLK_RETURN);
		Frame();
		EXPECT_FALSE(field->isFocused());
		EXPECT_FALSE(field->caret()->Enabled());
		// A whole period would include a lit half if the blinking had gone on without focus.
		app->RunFor(period);
		EXPECT_FALSE(field->caret()->Enabled());
		// The next case puts its field in the same place, so this one has to be gone before the
		// tap.
		GameObject::Destroy(box->gameObject());
		Frame();
	}
}

TEST_F(UiFixture, ParticlesEmitWhilePlayingAndDieAtTheEndOfTheirLife) {
	RectTransform* rect = Box("Sparks", canvasObject, 500, 500, 10, 10);
	auto* sparks = rect->gameObject()->AddComponent<ParticleSystem>();
	sparks->emissionRate = 60;
	sparks->startLifetime = 0.5f;
	sparks->loop = false;
	sparks->duration = 0.5f;
	sparks->Play();
	app->RunFor(0.25);
	EXPECT_TRUE(sparks->isPlaying());
	EXPECT_FALSE(sparks->Particles().empty());
	// Emission stops after 0.5 seconds and a particle lives 0.5, so the last is dead by about 1.0.
	// This runs on to 1.75.
	app->RunFor(1.5);
	EXPECT_FALSE(sparks->isPlaying());
	EXPECT_TRUE(sparks->Particles().empty());
	// A direct burst works on a system that has stopped, and is not tied to the emission rate.
	sparks->Emit(5);
	EXPECT_EQ(sparks->Particles().size(), 5u);
	// Passing true removes the living particles as well, so the system is no longer alive.
	sparks->Stop(true);
	EXPECT_FALSE(sparks->IsAlive());
	sparks->SetSortingOrder(7);
	// The order is read back from a Canvas on the same object, which the test itself never adds.
	EXPECT_EQ(rect->gameObject()->GetComponent<Canvas>()->EffectiveSortingOrder(), 7);
}

TEST_F(UiFixture, FrameAnimationStepsThroughItsSpritesAndReportsTheEnd) {
	RectTransform* rect = Box("Flip", canvasObject, 0, 0, 10, 10);
	auto* image = rect->gameObject()->AddComponent<Image>();
	auto* anim = rect->gameObject()->AddComponent<FrameAnimation>();
	anim->frames = {Solid("a"), Solid("b"), Solid("c")};
	anim->framesPerSecond = 10;
	anim->loop = false;
	int completed = 0;
	anim->onComplete.Add([&completed] { ++completed; });
	anim->Play();
	// Play shows the first sprite at once, before any frame has run.
	EXPECT_EQ(image->sprite()->name(), "a");
	// At ten sprites a second each lasts 0.1, so 0.15 falls in the second.
	app->RunFor(0.15, 0.05);
	EXPECT_EQ(image->sprite()->name(), "b");
	app->RunFor(0.5, 0.05);
	// Without looping the last sprite stays, though 0.65 seconds is far beyond the 0.3 of the
	// strip, and the end is reported once.
	EXPECT_EQ(image->sprite()->name(), "c");
	EXPECT_EQ(completed, 1);
	EXPECT_FALSE(anim->isPlaying());
}

TEST_F(UiFixture, SlicedImageKeepsCornersAndFilledImageCoversItsShare) {
	auto sprite =
	    std::make_shared<Sprite>("frame", std::make_shared<ImageData>(40, 40, std::vector<uint8_t>(6400, 255)), RectF{},
	                             SpriteBorder{10, 10, 10, 10});
	RectTransform* rect = Box("Panel", canvasObject, 0, 0, 200, 100);
	auto* image = rect->gameObject()->AddComponent<Image>();
	image->SetSprite(sprite);
	image->SetType(Image::Type::Sliced);
	Vector2 min, max;
	const VertexHelper& sliced = image->Mesh();
	// Nine patches of four vertices each.
	EXPECT_EQ(sliced.vertices.size(), 36u);
	// The first quad is the bottom-left corner, 10 units each way, sampling the sprite's corner.
	EXPECT_EQ(sliced.vertices[0].position, (Vector2{0, 0}));
	EXPECT_EQ(sliced.vertices[2].position, (Vector2{10, 10}));
	// The corner is 10 of 40 pixels, hence 0.25. Bottom vertices have the larger v, so 10 pixels
	// up from the bottom is 1 - 0.25 = 0.75.
	EXPECT_FLOAT_EQ(sliced.vertices[2].u, 0.25f);
	EXPECT_FLOAT_EQ(sliced.vertices[2].v, 0.75f);
	// Left and right borders together, 10 + 10, the least width that keeps both corners whole.
	EXPECT_FLOAT_EQ(image->preferredWidth(), 20);

	image->SetType(Image::Type::Filled);
	// The bounds expected in a 200 by 100 box. A quarter filled from the right covers x 150 to
	// 200, and a quarter of the circle from origin 0 covers the bottom left quadrant.
	struct Case {
		Image::FillMethod method;
		int origin;
		float amount;
		Vector2 min, max;
	} cases[] = {{Image::FillMethod::Horizontal, Image::Left, 0.25f, {0, 0}, {50, 100}},
	             {Image::FillMethod::Horizontal, Image::Right, 0.25f, {150, 0}, {200, 100}},
	             {Image::FillMethod::Vertical, Image::Top, 0.5f, {0, 50}, {200, 100}},
	             {Image::FillMethod::Radial360, 0, 0.25f, {0, 0}, {100, 50}}};
	for (const Case& c : cases) {
		image->SetFillMethod(c.method);
		image->SetFillOrigin(c.origin);
		image->SetFillAmount(c.amount);
		image->Mesh().Bounds(min, max);
		EXPECT_NEAR(min.x, c.min.x, 0.01f);
		EXPECT_NEAR(min.y, c.min.y, 0.01f);
		EXPECT_NEAR(max.x, c.max.x, 0.01f);
		EXPECT_NEAR(max.y, c.max.y, 0.01f);
	}
	image->SetFillAmount(0);
	// Nothing filled means no geometry at all, not quads of zero size.
	EXPECT_TRUE(image->Mesh().vertices.empty());
}
