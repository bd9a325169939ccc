/*
 * Assembles the level-complete page and fills ProgressionHooks with lambdas that forward to the
 * app's singletons. BuildScreen adds the finished page to the screen manager's list; InstallHooks
 * only assigns the callbacks. The callbacks look their target up when called, so the hooks can be
 * installed before the controllers exist.
 */
#include "app/LevelCompleteBuilder.h"

#include "app/GameController.h"
#include "app/UIController.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "economy/store/GiftPackageManager.h"
#include "economy/store/PiggyBankButton.h"
#include "economy/store/PiggyBankManager.h"
#include "online/cloud/FireBaseManager.h"
#include "platform/scene/GameObject.h"
#include "play/game/ExtensionMethod.h"
#include "progression/complete/LevelCompletePage.h"
#include "progression/hooks/ProgressionHooks.h"

namespace Gridwell {

void LevelCompleteBuilder::BuildScreen(Engine::GameObject* screens, Pelkan::ScreenManager& manager, UIController& ui) {
	Engine::GameObject* object = ViewKit::Fill("LevelCompletePage", screens);
	auto* page = object->AddComponent<LevelCompletePage>();
	// BuildView comes before the reads of topBtnContainer and wordsContainer below; run later, the
	// button and the UI controller would take whatever those fields held before it.
	page->BuildView();
	page->piggyBankButton = PiggyBankButton::Build(page->topBtnContainer);
	ui.levelCompletePageWordsContainer = page->wordsContainer;
	manager.screens.push_back(page);
}

void LevelCompleteBuilder::InstallHooks() {
	ProgressionHooks::DisableTopButton = [](bool isDisable, bool setFirstIndex) {
		if (UIController* ui = UIController::Instance())
			ui->DisableTopButton(isDisable, setFirstIndex);
	};
	ProgressionHooks::UpdateGameData = [](const Pelkan::FirebaseEntity& entity) {
		FireBaseManager::Instance().UpdateGameData(entity);
	};
	ProgressionHooks::CheckMyInfo = [] { FireBaseManager::Instance().CheckMyInfo(); };
	// Without a game controller the result is a null level, so the caller has to check it.
	ProgressionHooks::GetLevelDataByLevelNum = [](int levelNumber) -> std::shared_ptr<LevelData> {
		GameController* controller = GameController::Instance();
		return controller ? controller->GetLevelDataByLevelNum(levelNumber) : nullptr;
	};
	ProgressionHooks::PiggyBankHasValid = [] { return PiggyBankManager::Instance().HasValid(); };
	ProgressionHooks::PiggyBankCheckPopup = [] { return PiggyBankManager::Instance().CheckPopup(nullptr); };
	ProgressionHooks::StartPiggyBank = [] { ExtensionMethod::Start(PiggyBankManager::Instance()); };
	// Returns the coins before and after the deposit, or nothing when the bank is not valid or
	// already full. The old amount is copied first because AddCoins changes the same field: going
	// from 40 to 45 gives the pair (40, 45).
	ProgressionHooks::PiggyBankAddCoins = []() -> std::optional<std::pair<int, int>> {
		PiggyBankManager& bank = PiggyBankManager::Instance();
		if (!bank.HasValid() || bank.Context.HasMaxedOut)
			return std::nullopt;
		const int before = bank.Context.CurrentCoin;
		bank.AddCoins();
		return std::make_pair(before, bank.Context.CurrentCoin);
	};
	ProgressionHooks::GiftPackageHasStart = [] { return GiftPackageManager::Instance().HasStart; };
	ProgressionHooks::StartGiftPackages = [] { GiftPackageManager::Instance().Initial(); };
}

} // namespace Gridwell
