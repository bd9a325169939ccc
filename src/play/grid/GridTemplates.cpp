/*
 * Builds the grid tile, its shadow and the word tile in code and registers the three factories by
 * path. A tile factory creates a sized root, hangs the visible parts under a body object, then
 * adds the tile component and points its references at those parts. Tunables are copied into the
 * component's fields, which the tile reads at run time. The tiles still need their Setup call,
 * which applies the first skin and the letter.
 */
#include "play/grid/GridTemplates.h"

#include "core/pages/ViewKit.h"
#include "core/themes/KvImage.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "play/grid/GridLetterTile.h"
#include "play/grid/TileTunables.h"
#include "play/grid/WordLetterTile.h"

#include <string>

namespace Gridwell {

namespace {

constexpr Engine::Color LETTER_COLOR{0.35f, 0.23f, 0.13f, 1};
constexpr Engine::Color MASK_COLOR{0, 0, 0, 0.55f};
constexpr Engine::Color SHADOW_COLOR{0.2f, 0.12f, 0.05f, 0.35f};
constexpr Engine::Color GLOW_COLOR{1, 0.85f, 0.3f, 1};

Engine::GameObject* Root(const char* name, Engine::GameObject* parent, Engine::Vector2 size) {
	Engine::GameObject* root = Engine::RectTransform::Create(name, parent);
	Engine::RectTransform::Of(root)->SetSizeDelta(size);
	return root;
}

// A themed background: the element id must be set before the control wakes, so it is made inactive.
Engine::Image* ThemedBackground(Engine::GameObject* parent, std::string_view skinId) {
	Engine::GameObject* object = ViewKit::Fill("background", parent);
	object->SetActive(false);
	Engine::Image* image = ViewKit::AddImage(object, "", Engine::Color::White());
	auto* skin = object->AddComponent<KvImage>();
	skin->skinId = std::string(skinId);
	object->SetActive(true);
	return image;
}

// Makes a glow object for the tiles to switch on and off. A burst plays once, for 0.3, with fast,
// dense particles; the other kind loops with slow, sparse ones spread over the rectangle.
Engine::GameObject* Effect(const char* name, Engine::GameObject* parent, bool burst) {
	Engine::GameObject* object = ViewKit::Fill(name, parent);
	auto* particles = object->AddComponent<Engine::ParticleSystem>();
	particles->startColor = GLOW_COLOR;
	particles->loop = !burst;
	// The tiles start an effect just by activating its object and make no play call, so it has to
	// play by itself when it wakes.
	particles->playOnAwake = true;
	particles->emissionRate = burst ? 60 : 8;
	particles->duration = burst ? 0.3f : 1;
	particles->startSpeed = burst ? 260 : 40;
	particles->startSize = burst ? 18 : 12;
	particles->gravity = {0, 0};
	particles->emitFromRect = !burst;
	// Left inactive so that a new tile shows no glow until a hint switches it on.
	object->SetActive(false);
	return object;
}

// The root carries the canvas group, the tile component and the effects; the body holds
// background, letter, label and mask. Blanking a tile switches off the body and leaves the root
// active, so the component can go on running routines.
Engine::GameObject* MakeGridTile(Engine::GameObject* parent) {
	Engine::GameObject* root =
	    Root("GridLetterTile", parent, {TileTunables::GRID_TILE_WIDTH, TileTunables::GRID_TILE_HEIGHT});
	root->AddComponent<Engine::CanvasGroup>();
	Engine::GameObject* body = ViewKit::Fill("tile", root);
	Engine::Image* background = ThemedBackground(body, TileTunables::NORMAL_BKG_THEME_ID);
	Engine::GameObject* letterObject = ViewKit::Fill("letter_image", body);
	// On a 150-unit tile that the rectangle fills, 0.72 leaves 108 units for the drawn letter,
	// which gives it a margin inside the background.
	Engine::RectTransform::Of(letterObject)->SetLocalScale({0.72f, 0.72f, 1});
	Engine::Image* letterImage = ViewKit::AddImage(letterObject, "", Engine::Color::White());
	// The drawn letter must not catch pointer hits meant for the tile beneath it.
	letterImage->SetRaycastTarget(false);
	Engine::Text* label = ViewKit::AddLabel(body, "", 84, LETTER_COLOR);
	Engine::GameObject* maskObject = ViewKit::Fill("mask", body);
	Engine::Image* mask = ViewKit::AddPanel(maskObject, MASK_COLOR);
	maskObject->SetActive(false);

	auto* tile = root->AddComponent<GridLetterTile>();
	// SetBlank and SetShown switch this object, so parts that should vanish with the letter belong
	// under it.
	tile->letterTileObj = body;
	tile->letterText = label;
	tile->backgroundImage = background;
	tile->backgroundMask = mask;
	tile->letterImage = letterImage;
	tile->searchMoveParticle = Effect("search_move", root, false);
	tile->searchBurstParticle = Effect("search_burst", root, true);
	tile->searchStayParticle = Effect("search_stay", root, false);
	// The same id the background control received above, so the control and the tile look up one
	// theme element. All three ids must be in place before the first Setup, because its Initial
	// call loads the theme sprites.
	tile->normalBkgThemeId = std::string(TileTunables::NORMAL_BKG_THEME_ID);
	tile->selectedBkgThemeId = std::string(TileTunables::SELECTED_BKG_THEME_ID);
	tile->hintBkgThemeId = std::string(TileTunables::HINT_BKG_THEME_ID);
	tile->shakeAmount = TileTunables::SHAKE_AMOUNT;
	tile->shakeForce = TileTunables::SHAKE_FORCE;
	tile->shakeAnimDuration = TileTunables::SHAKE_ANIM_DURATION;
	tile->twistAmount = TileTunables::TWIST_AMOUNT;
	tile->twistForce = TileTunables::TWIST_FORCE;
	tile->twistAnimDuration = TileTunables::TWIST_ANIM_DURATION;
	tile->pulseAmount = TileTunables::PULSE_AMOUNT;
	tile->pulseForce = TileTunables::PULSE_FORCE;
	tile->pulseAnimDuration = TileTunables::PULSE_ANIM_DURATION;
	tile->fadeAnimDuration = TileTunables::FADE_ANIM_DURATION;
	tile->moveAnimDuration = TileTunables::MOVE_ANIM_DURATION;
	tile->hintAnimDuration = TileTunables::HINT_ANIM_DURATION;
	// Starting sprites for the three states. ChangeSkin overwrites just those the theme supplies,
	// so without a theme manager the tile still has something to show.
	tile->normalImage = Engine::Resources::LoadSprite(TileTunables::DEFAULT_NORMAL_BKG);
	tile->selectedImage = Engine::Resources::LoadSprite(TileTunables::DEFAULT_SELECTED_BKG);
	tile->hintImage = Engine::Resources::LoadSprite(TileTunables::DEFAULT_HINT_BKG);
	background->SetSprite(tile->normalImage);
	return root;
}

// A flat panel as wide as a grid tile and 40 units high. It ignores pointer hits, and its canvas
// group allows the whole shadow to be faded with one alpha.
Engine::GameObject* MakeShadow(Engine::GameObject* parent) {
	Engine::GameObject* root =
	    Root("GridTileShadow", parent, {TileTunables::GRID_TILE_WIDTH, TileTunables::SHADOW_HEIGHT});
	ViewKit::AddPanel(root, SHADOW_COLOR)->SetRaycastTarget(false);
	root->AddComponent<Engine::CanvasGroup>();
	return root;
}

// The blank panel and the body are siblings because WordLetterTile shows one while it hides the
// other; nested in the body, the blank panel would disappear along with it.
Engine::GameObject* MakeWordTile(Engine::GameObject* parent) {
	Engine::GameObject* root =
	    Root("WordLetterTile", parent, {TileTunables::WORD_TILE_SIZE, TileTunables::WORD_TILE_SIZE});
	Engine::GameObject* blank = ViewKit::Fill("blank", root);
	ViewKit::AddPanel(blank, Engine::Color{1, 1, 1, 0.35f});
	Engine::GameObject* body = ViewKit::Fill("tile", root);
	Engine::Image* background = ThemedBackground(body, TileTunables::WORD_BKG_THEME_ID);
	Engine::Text* label = ViewKit::AddLabel(body, "", 40, LETTER_COLOR);

	auto* tile = root->AddComponent<WordLetterTile>();
	tile->letterTileObj = body;
	tile->letterText = label;
	tile->backgroundImage = background;
	tile->blankTileObj = blank;
	// Both effects loop, so they glow until the tile switches them off.
	tile->hintLetterParticle = Effect("hint_glow", root, false);
	tile->hintLetterToolMoveParticle = Effect("hint_move", root, false);
	tile->fadeAnimDuration = TileTunables::WORD_FADE_ANIM_DURATION;
	tile->startDelay = TileTunables::WORD_START_DELAY;
	tile->hintAnimDuration = TileTunables::WORD_HINT_ANIM_DURATION;
	tile->hintPulseScale = TileTunables::WORD_HINT_PULSE_SCALE;
	return root;
}

} // namespace

void GridTemplates::Register() {
	// Nothing is built here; the factory functions are handed over for later use. Code that wants
	// a template has to ask with the same TileTunables path.
	Engine::Resources::RegisterTemplate(std::string(TileTunables::GRID_TILE_TEMPLATE), MakeGridTile);
	Engine::Resources::RegisterTemplate(std::string(TileTunables::TILE_SHADOW_TEMPLATE), MakeShadow);
	Engine::Resources::RegisterTemplate(std::string(TileTunables::WORD_TILE_TEMPLATE), MakeWordTile);
}

} // namespace Gridwell
