#pragma once

#include "core/pages/Popup.h"
#include "data/save/ISaveable.h"
#include "platform/base/DateTime.h"
#include "platform/routine/Routine.h"

#include <memory>
#include <random>
#include <string>
#include <tuple>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Pelkan {
class CountDownControl;
namespace Ads {
struct RewardInfo;
}
} // namespace Pelkan

namespace Gridwell {

class KvButton;

// The prize wheel of the top bar: each watched rewarded ad (a few a day, some minutes apart) earns a spin,
// a spin pays coins or one tool. A spin takes its count, pays and saves in one step before the wheel turns,
// so a stop anywhere after the tap neither loses nor repeats it. Saved as "LotteryPopup": the local day's
// counters, read at the first opening in a run and kept as stored until then. Main thread only.
class LotteryPopup : public Pelkan::Popup, public Pelkan::ISaveable {
public:
	// One draw: reward key, amount, wheel segment.
	using Draw = std::tuple<std::string, int, int>;

	// Scene references.
	Engine::GameObject* lotteryTrans = nullptr;
	Engine::GameObject* watchAdObj = nullptr;
	Engine::GameObject* grayButton = nullptr;
	Engine::Text* grayButtonText = nullptr;
	Engine::GameObject* startIobj = nullptr;
	Engine::Text* startText = nullptr;
	Pelkan::CountDownControl* countDownControl = nullptr;
	std::string startButtonLightImage;
	std::string startButtonGrayImage;
	Engine::GameObject* firstStep = nullptr;
	Engine::GameObject* secondStep = nullptr;

	// The draws; a test seeds it.
	std::mt19937 random{std::random_device{}()};

	// Builds the view in code.
	void BuildView();

	std::string Id() const override { return "LotteryPopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

	// Saving.
	std::string SaveId() const override { return "LotteryPopup"; }
	nlohmann::ordered_json GetSaveData() override;

	// Counters.
	int LotteryTimes() const { return _LotteryTimes; }
	void SetLotteryTimes(int value);
	int AvailableTimes() const { return _AvailableTimes; }
	const Engine::DateTime& LastSaveDate() const { return _LastSaveDate; }

	void CheckShowOperateGuide();
	// The spin button's action.
	void Lottery();
	Draw GenerateReward(bool first);
	// The draw for r in 0..999 at a level where every tool is open.
	static Draw RewardFor(int r);
	// The wheel's resting angle of a segment, in degrees.
	static float SegmentAngle(int segment);

	static constexpr const char* _LogTag = "LotteryPopup";
	static constexpr float SPIN_SECONDS = 2;
	static constexpr float SETTLE_SECONDS = 2.2f;

private:
	void Initial();
	void SetAvailableTimes(int value);
	void RenewText();
	void RenewWatcAdButton(bool hide);
	void WatchAd();
	void RewardByWatachVideo(std::shared_ptr<Pelkan::Ads::RewardInfo> reward);
	void StepA();
	void StepB();
	void SetCloseAvailable(bool available);
	Engine::Routine Spin(Draw draw);

	KvButton* _StartButton = nullptr;
	KvButton* _WatchAdButton = nullptr;
	KvButton* _CloseButton = nullptr;
	Engine::Image* _StartButtonImage = nullptr;
	int _LotteryTimes = 0;
	int _AvailableTimes = 0;
	Engine::DateTime _LastSaveDate = Engine::DateTime::MinValue();
	bool _HasInitial = false;
	bool spinning = false;
};

} // namespace Gridwell
