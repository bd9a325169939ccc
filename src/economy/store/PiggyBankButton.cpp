/*
 * Draws the piggy bank button and plays the animation that follows a completed level. The bank
 * manager owns the coins; the button reads its state and adds to it only in
 * AfterCompletedNewLevel. AfterPaidLevel slides the button in, then starts one of two coroutines,
 * which launch pooled coins and share one countdown of landings. The last landing stops the pulse
 * and leads to the caller's callback.
 */
#include "economy/store/PiggyBankButton.h"

#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvText.h"
#include "data/hub/CommHelper.h"
#include "economy/store/PiggyBankManager.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

using Engine::GameObject;
using Engine::TransformTweens;
using Engine::Vector3;
namespace Kit = ViewKit;

namespace {

// Added to the resting x before the slide: with the position from Build, x starts at -110 + 250 =
// 140 and returns to -110.
constexpr float SLIDE_OFFSET = 250;
constexpr double SLIDE_SECONDS = 0.2;
constexpr Vector3 COIN_START{200, 450, 0};
constexpr Vector3 COIN_LANDING{8, 60, 0};

} // namespace

PiggyBankButton* PiggyBankButton::Build(GameObject* parent) {
	auto* button =
	    Kit::MakeButton<PiggyBankButton>("PiggyBankButton", parent, {1, 0.5f}, {-110, 0}, {170, 150}, "", "", 0);
	GameObject* self = button->gameObject();
	// The button's own face is its containers.
	if (auto* face = self->GetComponent<Engine::Image>())
		face->SetColor(Engine::Color{1, 1, 1, 0});
	button->UiContainer = Kit::Fill("UiContainer", self);
	button->defaultContainer = Kit::Fill("Default", button->UiContainer);
	Kit::AddImage(button->defaultContainer, Kit::Icon("Coin"), Engine::Color::FromRgb(0xF4A6C0));
	button->fullContainer = Kit::Fill("Full", button->UiContainer);
	Kit::AddImage(button->fullContainer, Kit::Icon("Coin"), Engine::Color::FromRgb(0xFFD45C));
	GameObject* count = Kit::Rect("CoinText", button->UiContainer, {0.5f, 0}, {0, -20}, {220, 56});
	// Under the button, over the theme's background: the theme's title colour reads there.
	button->coinText = Kit::AddThemedLabel(count, "0", 44, "TitleText")->gameObject()->GetComponent<Engine::Text>();
	button->animationContainer = Kit::Rect("AnimationContainer", self, {0.5f, 0.5f}, {}, {10, 10});
	// Kept as a factory because the pool, made later in Initial, calls it to create coins.
	// Raycasts are off so flying coins do not intercept taps.
	button->coinTemplate = [](GameObject* into) {
		GameObject* coin = Kit::Rect("PiggyCoin", into, {0.5f, 0.5f}, {}, {72, 72});
		Kit::AddImage(coin, Kit::Icon("Coin"), Engine::Color::White())->SetRaycastTarget(false);
		return coin;
	};
	button->fullContainer->SetActive(false);
	// The resting position that SlideIn offsets from and AfterPaidLevel slides back to.
	button->_RectAnchorPos = Engine::RectTransform::Of(self)->anchoredPosition();
	self->SetActive(false);
	return button;
}

void PiggyBankButton::Awake() {
	KvButton::Awake();
	if (defaultContainer)
		defaultContainer->SetActive(true);
	if (fullContainer)
		fullContainer->SetActive(false);
	_RectAnchorPos = Engine::RectTransform::Of(gameObject())->anchoredPosition();
	AddListener([] {
		if (auto* popups = Pelkan::PopupManager::Instance())
			popups->Insert("PiggyBankPopup", {});
	});
}

void PiggyBankButton::Initial() {
	if (_HasInitial)
		return;
	// Has its own flag because Initial can run several times before the pool can be made, and each
	// run would otherwise add another handler.
	if (!purchaseHooked) {
		PiggyBankManager::Instance().OnPurchased.Add(
		    Engine::Delegate<>(std::function<void()>([ref = Engine::Ref(this)] {
			    // The handler may outlive the button, so it goes through a reference that is
			    // checked first. The base class is named because this class's one-argument
			    // SetActive hides the two-argument form.
			    if (PiggyBankButton* button = ref.Get())
				    button->KvButton::SetActive(false, false);
		    })));
		purchaseHooked = true;
	}
	if (!piggyCoinPool && coinTemplate && animationContainer)
		piggyCoinPool = std::make_unique<Pelkan::ObjPool>(coinTemplate, _AnimNum, animationContainer->GetTransform());
	// A call before the layout set the coin's parts tries again on the next showing.
	_HasInitial = piggyCoinPool != nullptr;
}

// Refreshes the face and the count from the bank on each showing, so callers that want another
// number on display must set it afterwards.
void PiggyBankButton::SetActive(bool isActive) {
	if (!_HasInitial)
		Initial();
	const PiggyBankManager& bank = PiggyBankManager::Instance();
	if (!isActive || !bank.HasValid()) {
		gameObject()->SetActive(false);
		return;
	}
	fullContainer->SetActive(bank.Context.HasMaxedOut);
	defaultContainer->SetActive(!bank.Context.HasMaxedOut);
	coinText->SetText(std::to_string(bank.Context.CurrentCoin));
	gameObject()->SetActive(true);
}

void PiggyBankButton::SlideIn() {
	Engine::RectTransform* rect = Engine::RectTransform::Of(gameObject());
	// Moved aside before it is shown, so it does not flash at its resting place.
	rect->SetAnchoredPosition({_RectAnchorPos.x + SLIDE_OFFSET, _RectAnchorPos.y});
	SetActive(true);
}

// The old count is read before AddCoins changes it, which gives the pair to animate. If this very
// addition fills the bank, the pair is still set and the coins fly in; the bounce is for a bank
// that was full beforehand.
void PiggyBankButton::AfterCompletedNewLevel(std::function<void(bool)> callBack) {
	PiggyBankManager& bank = PiggyBankManager::Instance();
	std::optional<std::pair<int, int>> added;
	if (bank.HasValid() && !bank.Context.HasMaxedOut) {
		const int before = bank.Context.CurrentCoin;
		bank.AddCoins();
		added = std::make_pair(before, bank.Context.CurrentCoin);
	}
	AfterPaidLevel(added, std::move(callBack));
}

void PiggyBankButton::AfterPaidLevel(std::optional<std::pair<int, int>> paidCoins, std::function<void(bool)> callBack) {
	gameObject()->SetActive(false);
	SlideIn();
	// The bank holds the level's coins already; the count climbs to them from where it stood.
	if (paidCoins && coinText)
		coinText->SetText(std::to_string(paidCoins->first));
	const PiggyBankManager& bank = PiggyBankManager::Instance();
	// Nothing to play: the bank does not run, or no coins were added though it is not full. The
	// callback then fires at once, so it must not be an empty function.
	if (!bank.HasValid() || (!paidCoins && !bank.Context.HasMaxedOut)) {
		callBack(false);
		return;
	}
	Engine::RectTransform* rect = Engine::RectTransform::Of(gameObject());
	Engine::UiTweens::AnchorPos(rect, _RectAnchorPos, SLIDE_SECONDS)->OnComplete([this, paidCoins, callBack] {
		if (paidCoins)
			StartCoroutine(PlayAnim(paidCoins->first, paidCoins->second, callBack));
		else
			StartCoroutine(PlayMaxedOutAnim(callBack));
	});
}

void PiggyBankButton::LaunchCoins(std::function<void(GameObject*, int)> landed) {
	// The button and the handler are parameters, not captures: a coroutine copies its parameters
	// into its frame, while captures live in the lambda object, which is gone once this function
	// returns.
	auto launch = [](PiggyBankButton* self, std::function<void(GameObject*, int)> land) -> Engine::Routine {
		for (int i = 0; i < _AnimNum; ++i) {
			if (i > 0)
				co_await Engine::Wait::Seconds(0.1);
			GameObject* coin = self->piggyCoinPool->GetObject(self->animationContainer->GetTransform());
			if (!coin)
				continue;
			Engine::Transform* at = coin->GetTransform();
			at->SetLocalPosition(COIN_START);
			TransformTweens::LocalJump(at, COIN_LANDING, 195, 1, 0.5)
			    ->SetEase(Engine::Ease::Linear)
			    .OnComplete([self, coin, land] {
				    // Read before the handler lowers the counter, so only the first landing sees
				    // the full number and starts the pulse.
				    const int left = self->landing;
				    if (left == _AnimNum)
					    self->StartPulse();
				    land(coin, left);
			    });
		}
	};
	StartCoroutine(launch(this, std::move(landed)));
}

void PiggyBankButton::StartPulse() {
	Engine::Transform* at = UiContainer->GetTransform();
	at->SetLocalScale(Vector3{1.05f, 0.95f, 1});
	// Loops without end between the two squashed shapes; EndAnimation has to kill it.
	TransformTweens::Scale(at, Vector3{0.95f, 1.05f, 1}, 0.1)
	    ->SetEase(Engine::Ease::InOutQuad)
	    .SetLoops(-1, Engine::LoopType::Yoyo);
}

void PiggyBankButton::EndAnimation(std::function<void()> beforeBack, std::function<void(bool)> callBack) {
	Engine::Transform* at = UiContainer->GetTransform();
	// The endless pulse works on the same scale and would fight the tweens below. After the kill,
	// the container settles to 1.0, waits 0.2 s and swells to 1.2.
	Engine::Tweens::Kill(at);
	TransformTweens::Scale(at, 1.0f, 0.05)->OnComplete([at, beforeBack, callBack] {
		TransformTweens::Scale(at, 1.2f, 0.1)->SetDelay(0.2).OnComplete([at, beforeBack, callBack] {
			// Runs at the peak of the swell, and the callback fires there too, without waiting for
			// the shrink back to 1.0.
			if (beforeBack)
				beforeBack();
			TransformTweens::Scale(at, 1.0f, 0.1);
			CommHelper::PlayAudio("collect_coins");
			callBack(true);
		});
	});
}

Engine::Routine PiggyBankButton::PlayAnim(int coinFrom, int coinTo, std::function<void(bool)> callBack) {
	co_await Engine::Wait::Seconds(0.2);
	Pelkan::Log::Info(_LogTag, "金币增加动画");
	landing = _AnimNum;
	if (!piggyCoinPool) {
		callBack(false);
		co_return;
	}
	// Shared by all landings, since the coroutine's own variables are gone by the time the coins
	// arrive.
	auto shown = std::make_shared<int>(coinFrom);
	LaunchCoins([this, shown, coinTo, callBack](GameObject* coin, int) {
		Pelkan::ObjPool::ReturnObjectToPool(coin);
		*shown += 2;
		// Each landing shows two more, whatever was really added: from 40 the label reads 42, then
		// 44. The exact total is written by the step passed to EndAnimation.
		coinText->SetText(std::to_string(*shown));
		CommHelper::PlayAudio("coin_word");
		if (--landing == 0) {
			// Moves the counter off zero once the last coin is in; the next animation sets it
			// again.
			landing = 1000;
			EndAnimation([this, coinTo] { coinText->SetText(std::to_string(coinTo)); }, callBack);
		}
	});
}

Engine::Routine PiggyBankButton::PlayMaxedOutAnim(std::function<void(bool)> callBack) {
	Pelkan::Log::Info(_LogTag, "溢出时的动画");
	co_await Engine::Wait::Seconds(0.2);
	landing = _AnimNum;
	if (!piggyCoinPool) {
		callBack(false);
		co_return;
	}
	LaunchCoins([this, callBack](GameObject* coin, int left) {
		CommHelper::PlayAudio("coin_word");
		// Coins bounce off alternately by the parity of the landings left: an even number sends
		// one to x = 8 - 250 = -242, an odd one to 258, both at y = 110.
		const float side = left % 2 == 0 ? -250.0f : 250.0f;
		// The coin returns to the pool only after this second jump, while the countdown goes on at
		// the first landing, so the closing swell may start with the last coin still in the air.
		TransformTweens::LocalJump(coin->GetTransform(), COIN_LANDING + Vector3{side, 50, 0}, 80, 1, 0.3)
		    ->SetEase(Engine::Ease::Linear)
		    .OnComplete([coin] { Pelkan::ObjPool::ReturnObjectToPool(coin); });
		if (--landing == 0) {
			landing = 1000;
			EndAnimation(nullptr, callBack);
		}
	});
}

Engine::Routine PiggyBankButton::PlayAnim2(int, int coinTo) {
	co_await Engine::Wait::NextFrame();
	coinText->SetText(std::to_string(coinTo));
}

} // namespace Gridwell
