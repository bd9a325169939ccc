#pragma once

#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"
#include "play/words/SecretWordContext.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class GridLayoutGroup;
} // namespace Engine

namespace Pelkan {
class ObjPool;
}

namespace Gridwell {

class IRewardItemUI;
class SecretCharacterItem;

// The secret-word banner: it slides down from above the screen with the word's letters as slots (found ones
// marked) and its reward, and slides away by itself. With the letters a level word just gave, it marks them
// found one by one. It holds back no other popup. Main thread only.
class TipFindingSecretWordPopup : public Pelkan::Popup {
public:
	static constexpr float OUT_OF_VIEW = 454;
	static constexpr const char* _LogTag = "TipFindingSecretWordPopup";

	// Scene references.
	Engine::GameObject* itemContianer = nullptr;
	IRewardItemUI* rewardItem = nullptr;
	Engine::GridLayoutGroup* gridLayout = nullptr;
	std::unique_ptr<Pelkan::ObjPool> itemPool;

	// Builds the view in code around the reward row the composition hands in.
	void BuildView(IRewardItemUI* row, Engine::GameObject* rowObject);

	std::string Id() const override { return "TipFindingSecretWordPopup"; }
	bool HideActiveScreen() const override { return false; }
	bool BlockInQueue() const override { return false; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

	// The slots of the word shown, in letter order.
	std::vector<SecretCharacterItem*> Slots() const { return slots; }

private:
	void SetLayout(const SecretWordContext& context);
	// One slot per letter; found when among found and not among fresh.
	void FillSlots(const SecretWordContext& context, const std::vector<char16_t>& fresh);
	Engine::Routine TipFinding(SecretWordContext context);
	Engine::Routine FoundLetters(SecretWordContext context, std::vector<char16_t> fresh);
	Engine::Routine SlideAwayAndClose();
	void SetBannerY(float y);

	std::vector<SecretCharacterItem*> slots;
	Engine::RoutineHandle running;
};

} // namespace Gridwell
