/*
 * Builds and fills one row of a level list. Build creates the objects and hands them to the
 * component; Initial then fills them from a level and the player's progress. That progress is read
 * only while Initial runs, so a row follows later progress only when it is filled again. A press
 * hands the stored level to the listeners of OnLevelItemSelected.
 */
#include "modes/maps/LevelListItem.h"

#include "core/pages/ViewKit.h"
#include "core/themes/FrequencySpriteSource.h"
#include "core/themes/KvButton.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"
#include "play/sources/CrushGameNormalHandler.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

// Measures the whole hint first, so one within MaxHintLength comes back unchanged; a longer one is
// cut to at most CutHintLength units, with the dots added on top.
std::string LevelListItem::CutHint(const std::string& hint) {
	// UTF-16 length: a four-byte UTF-8 sequence is a surrogate pair, every other one a single unit.
	auto units = [](unsigned char lead) { return Engine::Utf8SequenceLength(lead) == 4 ? 2 : 1; };
	int total = 0;
	for (size_t at = 0; at < hint.size(); at += Engine::Utf8SequenceLength(static_cast<unsigned char>(hint[at])))
		total += units(static_cast<unsigned char>(hint[at]));
	if (total <= MaxHintLength)
		return hint;
	size_t end = 0;
	int kept = 0;
	while (end < hint.size()) {
		const unsigned char lead = static_cast<unsigned char>(hint[end]);
		// Stops before a character that would not fit whole: with one unit left, a four-byte
		// character, counting 2, is dropped rather than split.
		if (kept + units(lead) > CutHintLength)
			break;
		kept += units(lead);
		end += Engine::Utf8SequenceLength(lead);
	}
	// A sequence broken off at the end of the hint can carry the position past its size, hence the
	// clamp.
	return hint.substr(0, std::min(end, hint.size())) + "...";
}

bool LevelListItem::IsActive(const LevelData& level) {
	return level.GameLevelNumber == CrushGameNormalHandler::Instance().GetCurrentLevel();
}

// A level opens once the one before it is passed: level 7 is locked at passed level 5 and open at
// 6.
bool LevelListItem::IsLocked(const LevelData& level) {
	return UserInfo::Instance().PassedLevel() < level.GameLevelNumber - 1;
}

void LevelListItem::Initial(std::shared_ptr<LevelData> level) {
	levelData = std::move(level);
	if (!levelData)
		return;
	const LevelData& data = *levelData;
	if (levelNumberText)
		levelNumberText->SetText(Engine::Format::Fill("{0}", data.GameLevelNumber));
	if (levelHintText)
		levelHintText->SetText(CutHint(data.Hint));
	const bool locked = IsLocked(data);
	if (itemButton) {
		itemButton->SetInteractable(!locked);
		// Filling a row again would otherwise stack listeners, and one press would report several
		// times.
		itemButton->RemoveAllListeners();
		itemButton->AddListener([this] { OnClicked(); });
	}
	if (levelHintText)
		levelHintText->gameObject()->SetActive(!locked);
	if (lockedIcon)
		lockedIcon->SetActive(locked);
	if (activeLevelBorder)
		activeLevelBorder->SetActive(IsActive(data));
	// Rows made by Build leave backgroundImage unset and use the image on the row itself.
	Engine::Image* background = backgroundImage ? backgroundImage : gameObject()->GetComponent<Engine::Image>();
	if (!background)
		return;
	FrequencySpriteSource* sprites = FrequencySpriteSource::Instance();
	// The last level is tested first, so a category of a single level gets the bottom rounding.
	// Middle rows clear the sprite, which a refilled row may still carry.
	if (data.IsLastLevelInCategory)
		background->SetSprite(sprites ? sprites->BottomRoundBkg() : nullptr);
	else if (data.LevelIndex == 0)
		background->SetSprite(sprites ? sprites->TopRoundBkg() : nullptr);
	else
		background->SetSprite(nullptr);
	const float shade = data.GameLevelNumber % 2 != 0 ? OddShade : EvenShade;
	background->SetColor({shade, shade, shade, 1});
}

void LevelListItem::OnClicked() {
	OnLevelItemSelected.Invoke(levelData);
}

GameObject* LevelListItem::Build(GameObject* parent) {
	GameObject* row = Kit::Rect("LevelListItem", parent, {0.5f, 0.5f}, {0, 0}, {940, 120});
	// Shaded per row, and rounded at the ends of the list.
	Kit::AddPanel(row, Color::White());
	auto* button = row->AddComponent<KvButton>();
	// A row scaled by the press would overlap its neighbours.
	button->animType = KvButton::AnimType::None;
	GameObject* border = Kit::Rect("ActiveBorder", row, {0, 0.5f}, {10, 0}, {20, 120});
	Kit::AddPanel(border, Color::FromRgb(0x6FA35A))->SetRaycastTarget(false);
	GameObject* number = Kit::Rect("Number", row, {0, 0.5f}, {110, 0}, {160, 100});
	Engine::Text* numberText = Kit::AddLabel(number, "", 52, Color::FromRgb(0x3B2A1A));
	GameObject* hint = Kit::Rect("Hint", row, {0, 0.5f}, {560, 0}, {700, 100});
	Engine::Text* hintText = Kit::AddLabel(hint, "", 44, Color::FromRgb(0x3B2A1A), Engine::Text::FontStyle::Normal);
	hintText->SetAlignment(Engine::TextAnchor::MiddleLeft);
	GameObject* lock = Kit::Rect("Lock", row, {1, 0.5f}, {-80, 0}, {80, 80});
	Kit::AddImage(lock, Kit::Icon("Lock"), Color::White())->SetRaycastTarget(false);

	auto* item = row->AddComponent<LevelListItem>();
	item->itemButton = button;
	item->levelNumberText = numberText;
	item->levelHintText = hintText;
	item->lockedIcon = lock;
	item->activeLevelBorder = border;
	return row;
}

} // namespace Gridwell
