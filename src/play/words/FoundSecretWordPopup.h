#pragma once

#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"
#include "play/words/SecretWordContext.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class GridLayoutGroup;
class RectTransform;
} // namespace Engine

namespace Pelkan {
class ObjPool;
}

namespace Gridwell {

class KvButton;
class IRewardItemUI;
class SecretCharacterItem;

// A completed secret word with its reward, already paid when the popup opens; the claim shows the reward's
// collection once and closes. Main thread only.
class FoundSecretWordPopup : public Pelkan::Popup {
public:
	static constexpr const char* _LogTag = "FoundSecretWordPopup";

	// Scene references.
	Engine::GameObject* itemContianer = nullptr;
	IRewardItemUI* rewardItem = nullptr;
	Engine::GameObject* clamButton = nullptr;
	Engine::GridLayoutGroup* gridLayout = nullptr;
	std::unique_ptr<Pelkan::ObjPool> itemPool;
	KvButton* _ClamButton = nullptr;
	std::shared_ptr<SecretWordContext> _Context;

	// Builds the view in code around the reward row the composition hands in.
	void BuildView(IRewardItemUI* row, Engine::GameObject* rowObject);

	std::string Id() const override { return "FoundSecretWordPopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void Collect();
	// Where the reward's collection flight starts; null for a key the row does not show.
	Engine::RectTransform* GetAnimTransform(const std::string& key);

	std::vector<SecretCharacterItem*> Slots() const { return slots; }

private:
	Engine::Routine ShowWord();

	std::vector<SecretCharacterItem*> slots;
	bool collectBound = false;
};

} // namespace Gridwell
