#pragma once

#include "core/framework/ObjPool.h"
#include "core/framework/SingletonComponent.h"
#include "platform/routine/Routine.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Vector.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class RectTransform;
class Text;
} // namespace Engine

namespace Pelkan {

// Flies copies of source icons, one after another, into a counter and counts the counter's number up.
// The copies come from a pool under animationContainer and go back when their flight ends. Nothing in
// the game starts it yet; a feature calls Animate. Main thread only.
class AnimControl : public SingletonComponent<AnimControl> {
public:
	// One copy per source rectangle, each delay seconds after the previous; only the last copy carries
	// endNum. audioId, when not empty, plays as each copy starts and then counts the number up.
	void Animate(int startNum, int endNum, const std::vector<Engine::RectTransform*>& fromRects,
	             const std::string& audioId, Engine::Vector2 offset,
	             const std::function<void(Engine::RectTransform*)>& beforePlay);
	// Counts up from the number shown (0 when none) when playAnimation is set and the number is higher;
	// otherwise writes it at once.
	void SetNumberText(int number, bool playAnimation);

	Engine::RectTransform* AnimateTo() const { return animateTo; }
	float Duaration() const { return animationDuration; }

	Engine::Text* numberText = nullptr;
	Engine::RectTransform* animateTo = nullptr;
	Engine::RectTransform* animationContainer = nullptr;
	// Builds one flying copy.
	Engine::ObjectTemplate itemTemplate;
	float animationDuration = 1;
	float delay = 0.2f;
	bool renewNumberAfterAnim = true;
	std::unique_ptr<ObjPool> itemPool;
	std::string _AudioId;

protected:
	void Start() override;

private:
	void Fly(Engine::RectTransform* source, float startDelay, int number, Engine::Vector2 offset,
	         const std::function<void(Engine::RectTransform*)>& beforePlay);
	// The target's position in the container's own coordinates.
	Engine::Vector2 TargetPoint() const;
	Engine::Routine WaitThenSetNumberText(float seconds, int number);
	Engine::Routine PlaySoundThenCount(float startDelay, int number);
	Engine::Routine DisplayNumber(int from, int to);
};

} // namespace Pelkan
