#pragma once

#include "core/framework/BaseBehaviour.h"
#include "modes/maps/QuotesLevelAnimItemUI.h"
#include "platform/base/Event.h"
#include "platform/scene/Vector.h"
#include "platform/tween/Tween.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class CanvasGroup;
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Gridwell {

class KvButton;
class LevelData;

// One slot of a quotes sub-map: a level with its number, or the category's gift, or "Coming Soon". Its
// look follows the progress at its last set-up: locked by the regular mode, not reached, passed, or the
// level to play (lotus and pulsing glow). Every level slot's click goes to the map's one click rule,
// which answers locked and unreached levels too. Main thread only.
class QuotesLevelItemUI : public Pelkan::BaseBehaviour {
public:
	using Clicked = Engine::Event<std::shared_ptr<LevelData>>;

	static constexpr const char* _LogTag = "QuotesLevelItemUI";

	// Template parts.
	Engine::GameObject* friendContianer = nullptr;
	Engine::Image* friendHeadImage = nullptr;
	Engine::Text* friendText = nullptr;
	Engine::Image* activeLevelIndicator = nullptr;
	KvButton* button = nullptr;
	Engine::Text* buttonText = nullptr;
	Engine::Image* maskImage = nullptr;
	Engine::GameObject* giftImage = nullptr;
	Engine::GameObject* giftImageLid = nullptr;
	Engine::GameObject* giftImageBox = nullptr;
	Engine::GameObject* giftImageOpened = nullptr;
	Engine::GameObject* levelLockIcon = nullptr;
	Engine::GameObject* lotus = nullptr;
	Engine::GameObject* wave = nullptr;
	Engine::GameObject* openBoxParticle = nullptr;
	Engine::GameObject* giftImageEdgeLight = nullptr;
	Engine::GameObject* lotusEdgeLight = nullptr;

	// State.
	Engine::TweenPtr sequence;
	Engine::CanvasGroup* cg = nullptr;
	bool _Enabled = true;
	bool _GiftFlag = false;
	int _LevelsNumberPerCategory = 1;
	std::shared_ptr<LevelData> Data;
	Clicked* OnListItemClicked = nullptr;
	bool IsMyFacebookItem = false;

	// Stops the glow pulse of every slot; raised when the map closes.
	static Engine::Event<> StopActiveLevelIndicatorAnim;

	// Builds a slot's view under parent at the given place within its sub-map.
	static QuotesLevelItemUI* Build(Engine::GameObject* parent, const std::string& name, Engine::Vector2 position);

	// No level: "Coming Soon". giftFlag: the gift of the category whose last level is levelData.
	void SetData(std::shared_ptr<LevelData> levelData, Clicked* clicked, bool giftFlag);
	// Recomputes the look from the progress.
	void Initial();
	void Hide(bool isHide);
	void SetEnable(bool enable);
	void OnButtonClicked();
	void ActiveLevelIndicatorAnim();
	void WaveAnim(bool show);
	void RenewInfo();
	std::optional<QuotesLevelAnimItemUI> GetDataForAnim(int levelNum, bool giftFlag) const;
	// Only the slot of level 1 acts: raised above the guide mask (its world position) or put back.
	Engine::Vector3 SetLayerOrderForQuotesMapOperateGuide(bool show);
	bool CanAnim() const;

	// The level number the slot shows ("" for none).
	std::string NumberText() const;

protected:
	void Awake() override;
	void OnDestroy() override;

private:
	Engine::CanvasGroup* Group();
	void StopPulse();
	void ShowFriend();
	void SetHead(const std::string& userId, const std::string& headImage);

	uint64_t stopToken = 0;
	Engine::TweenPtr waveScale;
	Engine::TweenPtr waveFade;
};

} // namespace Gridwell
