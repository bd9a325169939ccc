/*
 * Checks a component that recolours an image's mesh with a bottom and a top colour. The fixture
 * puts it on a plain grey image, and each case sets the scale and the mixing switch, then reads
 * the vertex colours back by edge. With mixing off the image's own colour must come through.
 */
#include "core/effects/BackgroudColorMix.h"

#include "CoreSceneFixture.h"
#include "core/effects/ButterflyColor.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;
using Pelkan::BackgroudColorMix;

namespace {

void ExpectColor(const Color& actual, const Color& expected) {
	// Half of one 8-bit step is allowed, so a colour rounded to bytes passes but the neighbouring
	// byte value does not.
	EXPECT_NEAR(actual.r, expected.r, 0.5f / 255);
	EXPECT_NEAR(actual.g, expected.g, 0.5f / 255);
	EXPECT_NEAR(actual.b, expected.b, 0.5f / 255);
	EXPECT_NEAR(actual.a, expected.a, 0.5f / 255);
}

} // namespace

class BackgroudColorMixTest : public CoreSceneFixture {
protected:
	void SetUp() override {
		GameObject* object = RectTransform::Create("Background");
		RectTransform::Of(object)->SetSizeDelta({100, 200});
		image = object->AddComponent<Image>();
		image->SetColor({0.2f, 0.2f, 0.2f, 1});
		mix = object->AddComponent<BackgroudColorMix>();
		mix->SetTopColor({1, 0, 0, 1});
		mix->SetButtomColor({0, 0, 1, 1});
	}

	// The mesh's corners of one edge.
	std::vector<Color> Edge(bool top) {
		const VertexHelper& mesh = image->Mesh();
		std::vector<Color> colors;
		for (const UIVertex& v : mesh.vertices) {
			// The rectangle is centred on its origin, so the sign of y tells the upper corners
			// from the lower ones.
			if ((v.position.y > 0) == top) {
				colors.push_back(v.color);
			}
		}
		return colors;
	}

	Image* image = nullptr;
	BackgroudColorMix* mix = nullptr;
};

TEST_F(BackgroudColorMixTest, PaintsTheBottomAndTopColoursOnlyWhenMixing) {
	struct Case {
		bool mix;
		float scale;
		Color bottom;
		Color top;
	};
	const Case cases[] = {
	    {false, 0, {0.2f, 0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 1}},
	    {true, 0, {0, 0, 1, 1}, {1, 0, 0, 1}},
	    // Shifted halfway: the bottom is the middle colour (8-bit), the top stays at the top colour.
	    {true, 0.5f, {128 / 255.0f, 0, 128 / 255.0f, 1}, {1, 0, 0, 1}},
	};
	for (const Case& c : cases) {
		mix->_colorScale = c.scale;
		// At scale 0.5 the bottom is halfway from blue to red: 127.5 of 255 in each, rounded to
		// 128.
		mix->SetMix(c.mix);
		for (const Color& color : Edge(false)) {
			ExpectColor(color, c.bottom);
		}
		for (const Color& color : Edge(true)) {
			ExpectColor(color, c.top);
		}
	}
	EXPECT_EQ(Pelkan::ButterflyColor::ColorL().front(), Pelkan::ButterflyColor::pink);
}
