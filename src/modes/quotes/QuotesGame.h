#pragma once

#include "play/view/GameBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class CanvasGroup;
class GameObject;
class ParticleSystem;
class Text;
} // namespace Engine

namespace Pelkan {
class ObjPool;
}

namespace Gridwell {

class DictionaryButton;
class LetterWheel;
class QuoteSentenceHandler;
class QuotesFirstLevelGuide;

// The quotes view on the "Game" screen: the quotation with its hidden words blank and the current one in
// focus, the author under it, and a wheel of the current word's letters. It judges the words spelled on
// the wheel, pays the letters hint, runs the tutorials of quote levels 1 and 2 and the offer after
// repeated errors, and on completion raises the passed quote level, pays a finished category's gift and
// saves both before it opens the quotes map. Its source is QuotesGameHandler. Main thread only.
class QuotesGame : public GameBase {
public:
	~QuotesGame() override;

	// Scene references of its own, set before Initial.
	ToolButtonUI* lettersHintTool = nullptr;
	LetterWheel* letterWheel = nullptr;
	Engine::GameObject* letterWheelContainer = nullptr;
	DictionaryButton* dictionaryButton = nullptr;
	QuoteSentenceHandler* sentenceHandler = nullptr;
	Engine::Text* quoteSource = nullptr;
	QuotesFirstLevelGuide* quotesFirstLevelGuide = nullptr;
	Engine::GameObject* toolContainerMaskLayer = nullptr;
	Engine::GameObject* guideContainer = nullptr;
	Engine::GameObject* guideMiddleContainer = nullptr;
	Engine::GameObject* completedBanner = nullptr;
	Engine::GameObject* fireworkMask = nullptr;
	Engine::ParticleSystem* fireWorkPtcl = nullptr;
	std::vector<Engine::GameObject*> textList;
	Engine::GameObject* quotesHintParticle = nullptr;
	Engine::GameObject* quotesHintMoveParticle = nullptr;
	Engine::GameObject* quotesHintParticleContainer = nullptr;
	Engine::GameObject* quotesHintMoveParticleContainer = nullptr;
	Engine::GameObject* quotesBonusWordPtcl = nullptr;

	// Own state.
	Engine::Vector2 _GuidPos;
	Engine::Vector2 _GuidMiddlePos;
	Engine::Vector2 _BoarderContainerPos;
	std::vector<ToolButtonUI*> _QuotesToolButtons;

	// Play.
	// The wheel's word: a level word, a bonus word or an invalid one; answers the wheel's feedback code.
	int OnWordSelected(const std::string& word);
	void UseLettersHint();
	void UseShuffle();
	void OpenDictionary();

	// GameBase.
	IGamePlay* GamePlay() override;
	void AfterSynachronizedData() override;
	Engine::Routine CompleteLevelCore(std::shared_ptr<ActiveLevel> level, bool isFirstCompleted,
	                                  bool isFromSelect) override;
	std::vector<ToolButtonUI*> GetToolButtons() override { return {lettersHintTool}; }
	void RenewToolButton(const std::string& type, int freeNumber) override;
	std::string _LogTag() const override { return "QuotesGame"; }
	void Initial() override;
	void BeforeFirstShow() override;
	void BeforeShow() override;
	void BeforeHide() override;
	void AfterShow() override;
	bool EnableShowWatchAdButton() override;
	bool EnableShowRate() override { return false; }
	void DealWhenContinousError(int errorCount) override;
	void ShowMask(bool show) override;
	void ClearGuid() override;
	void AdjustLayout(float height) override;
	void AfterBack() override;
	void AfterLevelCompleted(std::shared_ptr<ActiveLevel> level, bool isFirstPlay) override;

	static constexpr double FIRST_GUIDE_DELAY = 1;

private:
	void HandleLevelWord(const std::string& word, bool foundBefore);
	void HandleBonusWord(const std::string& word, bool foundBefore);
	void HandleInvalidWord(const std::string& word);
	void RevealLetter(const std::string& word, int index);
	void OnWheelDown();
	void OnWheelUp(bool hadSelection);
	bool InFirstLevelTutorial();
	void StartTutorial();
	void ShowFirstLevelGuide(double delay);
	void SetToolMask(ToolButtonUI* chosen);
	void ClearToolMask();
	void ClearToolTip();
	void SetKeepStoreStatus(bool keep);
	void OnWatchAdOfferClosed(bool cancelled);
	void PayCategoryGift(const ActiveLevel& level, bool isFirstCompleted);
	void EntryAnim();
	void ExitAnim();
	void KillAnims();
	Engine::Routine BonusWordFlight();
	Engine::Routine BannerTextWave();
	Engine::CanvasGroup* WheelInputGroup();
	void SetViewAlpha(float alpha);

	std::unique_ptr<Pelkan::ObjPool> _QuotesHintParticlePool;
	std::unique_ptr<Pelkan::ObjPool> _QuotesHintMoveParticlePool;
	bool tutorialOfFirstLevel = false;
	bool initialised = false;
};

} // namespace Gridwell
