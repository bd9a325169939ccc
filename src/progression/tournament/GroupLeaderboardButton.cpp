/*
 * Shows the running tournament in two places, a Home button and a cup on the game screen, both fed
 * from the manager's Context. The Home button redraws when the score event arrives, while the cup
 * keeps its own counter that trails the real score and catches up one point per ScoreIncrease.
 * Both hide through the manager's OverAction when the run ends, and a click picks the popup by the
 * run's status. The cup sorts the board before it reads the rank; the Home button shows the rank
 * of the last sort.
 */
#include "progression/tournament/GroupLeaderboardButton.h"

#include "core/controls/CountDownControl.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "data/hub/CommHelper.h"
#include "data/settings/ResPath.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/sources/ActiveLevel.h"
#include "progression/tournament/GroupLeaderboardManager.h"

#include <algorithm>

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;

namespace {

GroupLeaderboardManager& Group() {
	return GroupLeaderboardManager::Instance();
}

Pelkan::PopupManager* Popups() {
	return Pelkan::PopupManager::Instance();
}

// The rank and score badges share the button's width, so they never reach over the buttons beside it.
constexpr float BADGE_WIDTH = 74;

// Returns the label so that the caller can keep it for later text changes. With centred pivots the
// icon covers 2 to 34 of the 74 units and the label, 74 - 36 = 38 wide, covers 34 to 72, so the
// two do not overlap.
Engine::Text* Badge(GameObject* parent, const std::string& name, Engine::Vector2 anchor, Engine::Vector2 offset,
                    const std::string& icon) {
	GameObject* badge = Kit::Rect(name, parent, anchor, offset, {BADGE_WIDTH, 44});
	Kit::AddPanel(badge, Color::FromRgb(0x2E3B55));
	GameObject* mark = Kit::Rect("Icon", badge, {0, 0.5f}, {18, 0}, {32, 32});
	Kit::AddImage(mark, Kit::Icon(icon), Color::White())->SetRaycastTarget(false);
	GameObject* label = Kit::Rect("Text", badge, {0.5f, 0.5f}, {16, 0}, {BADGE_WIDTH - 36, 44});
	return Kit::AddLabel(label, "", 30, Color::White());
}

} // namespace

// Home button.

void GroupLeaderboardButton::Awake() {
	KvButton::Awake();
	AddListener([this] { Click(); });
	// The handler captures this, so the token is kept and OnDestroy unregisters it before the
	// button goes away.
	scoreToken = Pelkan::EventManager::Instance().RegisterEventHandler(Pelkan::EventId::GroupLeaderboardScoreChanged(),
	                                                                   [this](const Engine::Args&) { Renew(); });
}

void GroupLeaderboardButton::OnDestroy() {
	Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::GroupLeaderboardScoreChanged(),
	                                                        scoreToken);
	KvButton::OnDestroy();
}

void GroupLeaderboardButton::BuildView() {
	GameObject* self = gameObject();
	rankText = Badge(self, "Rank", {0, 1}, {BADGE_WIDTH / 2, 0}, "Cup");
	scoreText = Badge(self, "Score", {1, 1}, {-BADGE_WIDTH / 2, 0}, "Star");
	// Below the caption and no wider than the row's step, clear of the neighbours' countdowns.
	GameObject* countdown = Kit::Rect("CountDown", self, {0.5f, 0}, {0, -80}, {188, 44});
	countDownControl = countdown->AddComponent<Pelkan::CountDownControl>();
	auto field = [&](const std::string& name, float x) {
		GameObject* box = Kit::Rect(name, countdown, {0.5f, 0.5f}, {x, 0}, {60, 44});
		Kit::AddPanel(box, Color::FromRgb(0x2E3B55));
		return Kit::AddLabel(box, "00", 28, Color::White());
	};
	countDownControl->hourText = field("Hours", -64);
	countDownControl->minuteText = field("Minutes", 0);
	countDownControl->secondText = field("Seconds", 64);
	// Hidden until InitialOnce finds a running tournament with time left.
	countdown->SetActive(false);
}

void GroupLeaderboardButton::SetActive(bool show, bool playAnim) {
	const GroupLeaderboardManager& group = Group();
	const auto status = group.Context.Status;
	// The range test relies on the enum's order: Initialized, Started and Completed must stay next
	// to each other, with Unopened before and Over after them.
	const bool visible = show && group.HasStart && status >= GroupLeaderBoardStatus::Initialized &&
	                     status <= GroupLeaderBoardStatus::Completed;
	KvButton::SetActive(visible, playAnim);
	if (!visible)
		return;
	// Put off until the first visible show, when the Context holds a run whose end time the
	// countdown can use.
	if (!_HasInitialized)
		InitialOnce();
	Renew();
}

void GroupLeaderboardButton::InitialOnce() {
	Renew();
	// Calls the base version directly, which hides the button at once without going through the
	// status test and Renew of the override.
	Group().OverAction.Add(Engine::Delegate<>(std::function<void()>([this] { KvButton::SetActive(false, false); })));
	if (countDownControl) {
		if (Group().IsRunning()) {
			const bool ahead = countDownControl->SetValue("GroupLeaderboardIconTimer", Group().Context.EndTime,
			                                              [this] { countDownControl->SetActive(false); });
			countDownControl->SetActive(ahead);
		} else {
			countDownControl->SetActive(false);
		}
	}
	_HasInitialized = true;
}

// Labels may be null and are then skipped. The rank is taken as stored, without a call to Order,
// so it can lag behind the score until the next sort.
void GroupLeaderboardButton::Renew() {
	if (rankText)
		rankText->SetText(std::to_string(Group().Context.MyRank));
	if (scoreText)
		scoreText->SetText(std::to_string(Group().Context.Score));
}

void GroupLeaderboardButton::Click() {
	const GroupLeaderboardManager& group = Group();
	if (!group.HasStart || !Popups())
		return;
	// Unopened and Over fall to the default and open nothing.
	switch (group.Context.Status) {
	case GroupLeaderBoardStatus::Initialized:
		Popups()->Show("GroupLeaderboardBeginPopup");
		break;
	case GroupLeaderBoardStatus::Started:
	case GroupLeaderBoardStatus::Completed:
		Popups()->Show("GroupLeaderboardPopup", [this](bool, const Engine::Args&) { PlayAttention(); }, {});
		break;
	default:
		break;
	}
}

void GroupLeaderboardButton::PlayAttention() {
	// The run can end while the board is up, and OverAction then hides this button; a hidden
	// button is not animated.
	if (!ActiveSelf())
		return;
	Engine::Transform* transform = gameObject()->GetTransform();
	auto sequence = Engine::Tweens::MakeSequence();
	// A pause of 0.3 s and six steps of 0.2 s make 1.5 s in all. Each stretch is followed by a
	// return to 1.0, so the button ends at its normal size.
	sequence->AppendInterval(0.3);
	sequence->Append(Engine::TransformTweens::ScaleY(transform, 1.2f, 0.2));
	sequence->Append(Engine::TransformTweens::ScaleY(transform, 1.0f, 0.2));
	sequence->Append(Engine::TransformTweens::ScaleX(transform, 1.2f, 0.2));
	sequence->Append(Engine::TransformTweens::ScaleX(transform, 1.0f, 0.2));
	sequence->Append(Engine::TransformTweens::Scale(transform, 1.1f, 0.2));
	sequence->Append(Engine::TransformTweens::Scale(transform, 1.0f, 0.2));
}

// In-game cup.

void GroupLeaderboardCupButton::Awake() {
	KvButton::Awake();
	AddListener([this] { Click(); });
	overToken = Group().OverAction.Add(
	    Engine::Delegate<>(std::function<void()>([this] { KvButton::SetActive(false, false); })));
}

void GroupLeaderboardCupButton::OnDestroy() {
	Group().OverAction.RemoveToken(overToken);
	KvButton::OnDestroy();
}

void GroupLeaderboardCupButton::BuildView() {
	GameObject* self = gameObject();
	// The whole button serves as the icon, so IconTran returns the button's own transform as the
	// target for the stars.
	cupIcon = self;
	GameObject* score = Kit::Rect("Score", self, {0.5f, 0}, {0, -24}, {150, 48});
	Kit::AddPanel(score, Color::FromRgb(0x2E3B55));
	scoreText = Kit::AddLabel(score, "0", 32, Color::White());
	// On the cup's corner, pulled in far enough to stay on screen in the right-hand column.
	GameObject* rank = Kit::Rect("Rank", self, {1, 1}, {-20, 0}, {64, 64});
	// Deep enough for the white rank.
	Kit::AddPanel(rank, Color::FromRgb(0x9A5B12));
	rankText = Kit::AddLabel(rank, "", 30, Color::White());
	GameObject* tip = Kit::Rect("RankTip", self, {0.5f, 1}, {0, 50}, {140, 60});
	animRankTip = tip->AddComponent<Engine::CanvasGroup>();
	// The tip stays invisible until RankChange fades it in.
	animRankTip->alpha = 0;
	rankChangeText = Kit::AddLabel(tip, "", 40, Color::FromRgb(0x3FBF5A));
}

// A null level skips the level test. Since IsRunning leaves out Completed, the cup is gone while
// the prize is pending, whereas the Home button still shows.
bool GroupLeaderboardCupButton::EnableShow(const ActiveLevel* level) {
	if (level && level->IsCompleted())
		return false;
	return Group().IsRunning();
}

void GroupLeaderboardCupButton::SetActive(bool show, bool playAnim) {
	// EnableShow is asked without a level here, so a caller that cares whether the level is new
	// has to test that itself.
	const bool visible = show && EnableShow();
	KvButton::SetActive(visible, playAnim);
	if (visible)
		Renew();
}

void GroupLeaderboardCupButton::Renew() {
	GroupLeaderboardManager& group = Group();
	// Jumps to the full score, including points whose stars are still flying; ScoreIncrease caps
	// its count so that those stars add nothing when they land.
	_AnimCount = group.Context.Score;
	scoreText->SetText(std::to_string(_AnimCount));
	animRankTip->alpha = 0;
	// Order rewrites MyRank from the current score, so it has to run before the rank is read.
	group.Order();
	rankText->SetText(std::to_string(group.Context.MyRank));
}

void GroupLeaderboardCupButton::ScoreIncrease() {
	GroupLeaderboardManager& group = Group();
	// A refresh while a star was on its way has shown its point already.
	_AnimCount = std::min(_AnimCount + 1, group.Context.Score);
	scoreText->SetText(std::to_string(_AnimCount));
	// Remembered before Order, which overwrites MyRank.
	_OldRank = group.Context.MyRank;
	group.Order();
	rankText->SetText(std::to_string(group.Context.MyRank));
	if (group.Context.MyRank != _OldRank)
		RankChange(group.Context.MyRank - _OldRank);
}

void GroupLeaderboardCupButton::RankChange(int change) {
	// A smaller rank is better, so the sign is turned round: from 5 to 3 the change is -2 and the
	// tip reads "+2"; from 3 to 4 it reads "-1". The caller leaves out a change of zero.
	rankChangeText->SetText(change < 0 ? "+" + std::to_string(-change) : "-" + std::to_string(change));
	// A fade still running from an earlier change would go on driving alpha against the new one.
	Engine::Tweens::Kill(animRankTip);
	animRankTip->alpha = 0;
	CommHelper::PlayAudio(ResPath::AddScoreAudio);
	Engine::CanvasGroup* tip = animRankTip;
	// Fades in over 0.1 s, holds for 0.3 s and fades out over 0.1 s. The inner step needs the tip
	// alone, so it captures that pointer and not this.
	Engine::UiTweens::Fade(tip, 1.0f, 0.1)->OnComplete([tip] {
		Engine::UiTweens::Fade(tip, 0.0f, 0.1)->SetDelay(0.3);
	});
}

Engine::Transform* GroupLeaderboardCupButton::IconTran() const {
	return cupIcon ? cupIcon->GetTransform() : nullptr;
}

void GroupLeaderboardCupButton::Click() {
	const GroupLeaderboardManager& group = Group();
	if (!group.HasStart || !Popups())
		return;
	if (group.Context.Status == GroupLeaderBoardStatus::Initialized) {
		Popups()->Show("GroupLeaderboardBeginPopup");
	} else if (group.Context.Status == GroupLeaderBoardStatus::Started ||
	           group.Context.Status == GroupLeaderBoardStatus::Completed) {
		Popups()->Show("GroupLeaderboardPopup");
		Renew();
	}
}

} // namespace Gridwell
