#pragma once

#include "platform/scene/Vector.h"
#include "play/grid/LetterTile.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class RectTransform;
class Sprite;
} // namespace Engine

namespace Gridwell {

class KvImage;

// A tile of the swipe grid. The grid places, selects, hints, shakes, removes and moves it; the tile only
// looks and animates. Its three backgrounds (normal, selected, hinted) come from the active theme and are
// reloaded on every theme change; the hint look survives selection and deselection. Main thread only.
class GridLetterTile : public LetterTile {
public:
	// Theme element ids of the backgrounds.
	std::string normalBkgThemeId;
	std::string selectedBkgThemeId;
	std::string hintBkgThemeId;
	// Effects: the hint's flight from the search tool, its burst and its lasting glow.
	Engine::Ref<Engine::GameObject> searchMoveParticle;
	Engine::Ref<Engine::GameObject> searchBurstParticle;
	Engine::Ref<Engine::GameObject> searchStayParticle;
	// A drawn letter that replaces the label when the sprite source has one.
	Engine::Ref<Engine::Image> letterImage;

	// Tunables, set by the template.
	int shakeAmount = 0;
	float shakeForce = 0;
	float shakeAnimDuration = 0;
	int twistAmount = 0;
	float twistForce = 0;
	float twistAnimDuration = 0;
	int pulseAmount = 0;
	float pulseForce = 1;
	float pulseAnimDuration = 0;
	float fadeAnimDuration = 0;
	float moveAnimDuration = 0;
	float hintAnimDuration = 0;

	// Remembered by Setup; Move updates position, the rest point of later shakes.
	Engine::Vector2 scale{1, 1};
	Engine::Vector2 position;
	bool isHintDisplayed = false;
	std::shared_ptr<const Engine::Sprite> selectedImage;
	std::shared_ptr<const Engine::Sprite> normalImage;
	std::shared_ptr<const Engine::Sprite> hintImage;
	Engine::Ref<KvImage> _BkgImage;
	// Read and written by the grid only.
	bool isInteractable = true;

	bool IsHintDisplayed() const { return isHintDisplayed; }
	bool IsInteractable() const { return isInteractable; }
	void SetIsInteractable(bool value) { isInteractable = value; }
	Engine::Vector2 Position() const { return position; }
	void SetPosition(Engine::Vector2 value) { position = value; }

	// Look.
	void Setup(char16_t letter) override;
	void Initial() override;
	void ChangeSkin(bool playAnim) override;
	void SetSelected(bool isSelected, bool justSelected);
	// With a search tool rectangle a particle flies from it first; the burst always ends that flight.
	void ShowHint(bool animate, Engine::RectTransform* searchToolRect);
	void HideHint();
	void SetMask(bool showMask);
	void SetTileParticleRenderLayer(int layer);

	// Motion, with the tile's own tunables.
	void ShakeX();
	void ShakeY();
	void Twist();
	// Fades the tile out; finished gets the tile's object (the grid returns it to its pool there).
	void Remove(std::function<void(Engine::GameObject*)> finished);
	void Move(Engine::Vector2 toPos, std::function<void()> finished);

private:
	void ShowBackground(const std::shared_ptr<const Engine::Sprite>& sprite);
	void ArriveHint();
	static void SetEffect(const Engine::Ref<Engine::GameObject>& effect, bool on);
};

} // namespace Gridwell
