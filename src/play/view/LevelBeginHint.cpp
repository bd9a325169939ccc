/*
 * Fills, pops up and fades out the banner at the start of a level. A show cancels a waiting fade,
 * clears everything through Reset, puts in either the date or the hint, and then grows the object
 * from a small scale. A hide starts FadeOut, a routine that waits, tweens the banner away and ends
 * in the same Reset. The level and the puzzle date are fetched through GameViewHooks, and an unset
 * hook counts as having no level or no date.
 */
#include "play/view/LevelBeginHint.h"

#include "core/themes/KvText.h"
#include "data/hub/CommHelper.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameViewHooks.h"

#include <algorithm>

namespace Gridwell {

namespace {

constexpr float START_SCALE = 0.1f;
constexpr double GROW_SECONDS = 0.4;
constexpr double FADE_SECONDS = 0.3;
constexpr float FADE_DROP_Y = -300;
constexpr int EARLY_LEVELS = 20;

// Steps from lead byte to lead byte, so the input must be valid UTF-8. A four-byte character
// counts as 2 because UTF-16 stores it as a surrogate pair; "é" takes two bytes but counts as 1.
size_t Utf16Length(const std::string& utf8) {
	size_t units = 0;
	for (size_t i = 0; i < utf8.size();) {
		const auto lead = static_cast<unsigned char>(utf8[i]);
		const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
		units += length == 4 ? 2 : 1;
		i += length;
	}
	return units;
}

std::string LinePerWord(std::string hint) {
	std::replace(hint.begin(), hint.end(), ' ', '\n');
	return hint;
}

} // namespace

// "HELLO WONDERFUL" has runs of 5 and 9 units, so the longest is 9 and the row is 1. An empty hint
// gives row 0.
size_t LevelBeginHint::FontRow(const std::string& hint) {
	size_t longest = 0;
	size_t start = 0;
	// The bound includes the size itself, so an empty hint still makes one pass; after the last
	// word, start is size + 1 and the loop ends.
	while (start <= hint.size()) {
		size_t end = hint.find(' ', start);
		if (end == std::string::npos)
			end = hint.size();
		longest = std::max(longest, Utf16Length(hint.substr(start, end - start)));
		start = end + 1;
	}
	if (longest <= 6)
		return 0;
	if (longest <= 9)
		return 1;
	if (longest <= 11)
		return 2;
	if (longest <= 13)
		return 3;
	if (longest <= 15)
		return 4;
	return 5;
}

void LevelBeginHint::SetActive(bool show) {
	std::shared_ptr<ActiveLevel> level =
	    GameViewHooks::CurrentActiveLevel ? GameViewHooks::CurrentActiveLevel() : nullptr;
	if (!show) {
		// Nothing to fade on a hidden banner, and a routine asked for there could not be stopped by the next show.
		if (!gameObject()->ActiveInHierarchy())
			return;
		const bool daily = level && level->PlayMode != PlayMode::Normal;
		// A hide without a level waits 0.6 s, like a normal level above 20; level 20 itself still
		// gets 0.4 s.
		const float delay = daily ? 0.7f : (level && level->CurrentLevelNumber() <= EARLY_LEVELS ? 0.4f : 0.6f);
		if (fadeOut.IsRunning())
			StopCoroutine(fadeOut);
		fadeOut = StartCoroutine(FadeOut(delay));
		return;
	}
	// Stopped before anything is filled in, or the old routine would wake later and its Reset
	// would hide the new banner.
	if (fadeOut.IsRunning())
		StopCoroutine(fadeOut);
	Reset();
	if (!level || !level->levelData)
		return;
	// Stays null when a part or the date is missing; then both children remain off, as Reset left
	// them.
	Engine::GameObject* shown = nullptr;
	if (level->PlayMode != PlayMode::Normal) {
		const std::optional<Engine::DateTime> date =
		    GameViewHooks::DailyPuzzleDate ? GameViewHooks::DailyPuzzleDate() : std::nullopt;
		if (dateGroup && monthText && dayText && date) {
			monthText->SetText(CommHelper::GetMonthShortName(date->Month()));
			dayText->SetText(std::to_string(date->Day()));
			shown = dateGroup;
		}
	} else if (beginHintText) {
		const std::string& hint = level->levelData->Hint;
		// The table needs a row for each result of FontRow, 0 to 5, with two values in each,
		// because at() throws on a missing index.
		const std::vector<float>& row = textProperty.at(FontRow(hint));
		if (auto* text = beginHintText->gameObject()->GetComponent<Engine::Text>()) {
			text->SetFontSize(static_cast<int>(row.at(0)));
			// Under best fit the row's size is the largest, so a word too wide for the banner shrinks.
			text->SetResizeTextMaxSize(static_cast<int>(row.at(0)));
			text->SetLineSpacing(row.at(1));
		}
		beginHintText->SetText(LinePerWord(hint));
		shown = beginHintText->gameObject();
	}
	if (shown)
		shown->SetActive(true);
	auto* group = gameObject()->GetComponent<Engine::CanvasGroup>();
	if (group)
		group->alpha = 1;
	transform()->SetLocalPosition({});
	// Set before the object is activated, so the banner does not flash at full size; OutBack then
	// overshoots 1 slightly and settles.
	transform()->SetLocalScale(Engine::Vector3::One() * START_SCALE);
	gameObject()->SetActive(true);
	Engine::TransformTweens::Scale(transform(), 1.0f, GROW_SECONDS)->SetEase(Engine::Ease::OutBack);
}

// The second wait lasts as long as the tweens, so Reset hides the banner as they end: on an early
// level that is 0.4 + 0.3 = 0.7 s after the hide.
Engine::Routine LevelBeginHint::FadeOut(float delay) {
	co_await Engine::Wait::Seconds(delay);
	if (auto* group = gameObject()->GetComponent<Engine::CanvasGroup>())
		Engine::UiTweens::Fade(group, 0.0f, FADE_SECONDS);
	Engine::TransformTweens::LocalMoveY(transform(), FADE_DROP_Y, FADE_SECONDS);
	co_await Engine::Wait::Seconds(FADE_SECONDS);
	Reset();
}

// Undoes what FadeOut changed and empties the texts. The scale is left alone, since each show sets
// it anew.
void LevelBeginHint::Reset() {
	for (KvText* text : {monthText, dayText, beginHintText})
		if (text)
			text->SetText("");
	if (beginHintText)
		beginHintText->gameObject()->SetActive(false);
	if (dateGroup)
		dateGroup->SetActive(false);
	gameObject()->SetActive(false);
	auto* group = gameObject()->GetComponent<Engine::CanvasGroup>();
	if (group) {
		// Killed before alpha is restored; a fade still running would overwrite the 1. The same
		// order holds for the move and the position below.
		Engine::Tweens::Kill(group);
		group->alpha = 1;
	}
	Engine::Tweens::Kill(transform());
	transform()->SetLocalPosition({});
}

} // namespace Gridwell
