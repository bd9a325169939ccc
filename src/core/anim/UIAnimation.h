#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/render/Color.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {
class CanvasGroup;
class GameObject;
class Graphic;
class RectTransform;
class Transform;
} // namespace Engine

namespace Pelkan {

// The framework's own tween: a component that animates one property of its object (anchored position,
// scale, rotation, size, the graphic's colour or the group's alpha) between two values with an easing, a
// delay, a loop and a finished callback. It advances in its own Update by game time. The factories return
// a tween that is set up but not playing (reusing a live tween of the same type on that object); the caller
// may change options and then calls Play. Main thread only.
class UIAnimation : public BaseBehaviour {
public:
	enum class Type { PositionX = 0, PositionY, ScaleX, ScaleY, RotationZ, Width, Height, Color, Alpha };
	enum class LoopType { None = 0, Repeat, Reverse };
	enum class Style { Linear = 0, EaseIn, EaseOut, Custom };

	// Settings.
	std::string id;
	Type type = Type::PositionX;
	LoopType loopType = LoopType::None;
	Style style = Style::Linear;
	float duration = 0;
	float startDelay = 0;
	bool startOnFirstFrame = false;
	bool useCurrentFrom = false;
	bool playOnStart = false;
	// The easing for Custom: fraction of time to fraction of change; may leave 0..1.
	std::function<float(float)> animationCurve;
	float fromValue = 0;
	float toValue = 0;
	Engine::Color fromColor = Engine::Color::White();
	Engine::Color toColor = Engine::Color::White();

	// State.
	bool isPlaying = false;
	float elapsedTime = 0;
	bool destroyOnFinish = false;
	bool isDestroyed = false;
	Engine::RectTransform* rectT = nullptr;
	Engine::Graphic* graphic = nullptr;
	Engine::CanvasGroup* canvasGroup = nullptr;
	bool canvasGroupAdded = false;
	// Called with the tween's object when a run without loop ends.
	std::function<void(Engine::GameObject*)> OnAnimationFinished;

	// Control.
	void Play();
	// Leaves the property where it is and calls nothing; a pending delayed start is dropped too.
	void Stop();
	bool IsPlaying() const { return isPlaying; }

	// Factories: a tween from the current value, or between two given values.
	static UIAnimation* PositionX(Engine::Transform* target, float to, float duration);
	static UIAnimation* PositionX(Engine::Transform* target, float from, float to, float duration);
	static UIAnimation* PositionY(Engine::Transform* target, float to, float duration);
	static UIAnimation* PositionY(Engine::Transform* target, float from, float to, float duration);
	static UIAnimation* ScaleX(Engine::Transform* target, float to, float duration);
	static UIAnimation* ScaleX(Engine::Transform* target, float from, float to, float duration);
	static UIAnimation* ScaleY(Engine::Transform* target, float to, float duration);
	static UIAnimation* ScaleY(Engine::Transform* target, float from, float to, float duration);
	static UIAnimation* RotationZ(Engine::Transform* target, float to, float duration);
	static UIAnimation* RotationZ(Engine::Transform* target, float from, float to, float duration);
	static UIAnimation* Width(Engine::Transform* target, float to, float duration);
	static UIAnimation* Width(Engine::Transform* target, float from, float to, float duration);
	static UIAnimation* Height(Engine::Transform* target, float to, float duration);
	static UIAnimation* Height(Engine::Transform* target, float from, float to, float duration);
	static UIAnimation* Alpha(Engine::GameObject* target, float to, float duration);
	static UIAnimation* Alpha(Engine::GameObject* target, float from, float to, float duration);
	static UIAnimation* Color(Engine::Component* target, Engine::Color to, float duration);
	static UIAnimation* Color(Engine::Component* target, Engine::Color from, Engine::Color to, float duration);

	// General forms.
	static UIAnimation* CreateUIAnimation(Engine::GameObject* target, Type type, bool useCurrentFrom, float duration);
	static UIAnimation* CreateAnimation(Type type, Engine::GameObject* target, bool useCurrentFrom, float from,
	                                    float to, float duration);
	static UIAnimation* CreateColorAnimation(Engine::GameObject* target, bool useCurrentFrom, Engine::Color from,
	                                         Engine::Color to, float duration);

	// Lookups.
	// The first live tween of that type on the object, or a new one.
	static UIAnimation* GetUIAnimation(Engine::GameObject* target, Type type);
	static UIAnimation* GetAnimation(Engine::GameObject* target, Type type);
	static std::vector<UIAnimation*> GetAnimationsById(Engine::GameObject* target, const std::string& id);
	static void PlayAllById(Engine::GameObject* target, const std::string& id);
	static void StopAllById(Engine::GameObject* target, const std::string& id);
	static void DestroyAllAnimations(Engine::GameObject* target);

protected:
	void Start() override;
	void Update() override;

private:
	Engine::Routine PlayAnimationAfterDelay();
	bool FindTarget();
	float CurrentValue() const;
	float EasedFraction(float time) const;
	void ApplyAt(float time);
	void Finish();
	void Remove();

	Engine::RoutineHandle delayRoutine;
};

} // namespace Pelkan
