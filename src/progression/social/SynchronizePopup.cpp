/*
 * Lets the player compare two progress records, pick one and confirm it, then passes the choice to
 * a hook. BeforeShow takes the records and starts the comparison view; ChooseCloud and ChooseLocal
 * set _UseCloud and _Info together and switch to the confirmation view, from which Choose goes
 * back and Confirm closes the popup and reports. The two views are sibling containers in one
 * panel, and the methods that open one switch the other off. Both display routines wait a frame
 * before they fill their cards, so they read the records as they stand after the wait.
 */
#include "progression/social/SynchronizePopup.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/hooks/ProgressionHooks.h"

#include <cstdio>

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Pelkan::FirebaseEntity;
using Pelkan::Log;
namespace Format = Engine::Format;
namespace Kit = ViewKit;

namespace {

constexpr Color INK = Color::FromRgb(0x3B2A1A);

// Day first, padded with zeros: day 5 of month 3 begins "05/03/". A four-digit year makes ten
// characters, which fit the buffer with their terminator.
std::string DayText(const Engine::DateTime& time) {
	char text[16];
	std::snprintf(text, sizeof text, "%02d/%02d/%04d", time.Day(), time.Month(), time.Year());
	return text;
}

// Sets the colour in both cases, because a card is filled again on later shows and would otherwise
// keep an old highlight.
void Show(Engine::Text* text, const std::string& value, bool highlighted) {
	if (!text)
		return;
	text->SetText(value);
	text->SetColor(highlighted ? SynchronizeItem::HIGHLIGHT_COLOR : SynchronizeItem::PLAIN_COLOR);
}

// For the event log only. It holds the stored values, so a record with PassedLevel 41 is logged as
// 41 while its card shows 42.
std::string RecordText(const FirebaseEntity& record) {
	return Format::Fill("Level:{0}|QuotesLevel:{1}|Score:{2}|Coin:{3}", record.PassedLevel, record.PassedQuoteLevelNum,
	                    record.GameScore, record.Coins);
}

} // namespace

// Levels are stored as passed and shown as the next one to play. The comparisons are strict, so
// equal values stay plain on both cards: PassedLevel 41 against 38 shows a highlighted 42 on one
// card and a plain 39 on the other, while 41 against 41 shows two plain 42s.
void SynchronizeItem::Initial(const FirebaseEntity& data, const FirebaseEntity& compare) {
	Show(levelNum, std::to_string(data.PassedLevel + 1), compare.PassedLevel < data.PassedLevel);
	Show(quotesLevelNum, std::to_string(data.PassedQuoteLevelNum + 1),
	     compare.PassedQuoteLevelNum < data.PassedQuoteLevelNum);
	Show(coinNum, std::to_string(data.Coins), compare.Coins < data.Coins);
	Show(saveTimeText, DayText(data.LastOpenTime), data.LastOpenTime > compare.LastOpenTime);
}

SynchronizeItem* SynchronizePopup::BuildCard(const std::string& name, GameObject* parent, Engine::Vector2 offset,
                                             const std::string& title) {
	GameObject* card = Kit::Rect(name, parent, {0.5f, 0.5f}, offset, {420, 560});
	// Opaque, so the captions read over the dimmed screen behind.
	Kit::AddPanel(card, Color::FromRgb(0xF4E9D2));
	auto* item = card->AddComponent<SynchronizeItem>();
	Kit::PanelTitle(card, {0, -60}, {400, 80}, title, 52, INK);
	// The two arrays run in parallel: row n puts its caption on the left and stores the new label
	// in the field that values[n] points to. A further row needs an entry in both and a higher
	// loop bound.
	const char* captions[] = {"Level", "Quotes level", "Coins", "Saved"};
	Engine::Text** values[] = {&item->levelNum, &item->quotesLevelNum, &item->coinNum, &item->saveTimeText};
	for (int row = 0; row < 4; ++row) {
		const float y = -160.0f - 100.0f * static_cast<float>(row);
		GameObject* caption = Kit::Rect(captions[row], card, {0.5f, 1}, {-115, y}, {170, 70});
		Kit::AddLabel(caption, captions[row], 34, INK, Engine::Text::FontStyle::Normal);
		// Wide enough for a whole date.
		GameObject* value = Kit::Rect(std::string(captions[row]) + "Value", card, {0.5f, 1}, {85, y}, {230, 70});
		*values[row] = Kit::AddLabel(value, "", 36, SynchronizeItem::PLAIN_COLOR);
	}
	return item;
}

void SynchronizePopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, 0}, {980, 1240});
	Kit::PanelTitle(panel, {0, -90}, {900, 100}, "Choose your progress", 58, INK);
	closeButton =
	    Kit::MakeButton<KvButton>("Close", panel, {1, 1}, {-70, -70}, {100, 100}, Kit::Icon("button_red"), "X", 50)
	        ->gameObject();

	compareContainer = Kit::Fill("Compare", panel);
	cloudItem = BuildCard("CloudItem", compareContainer, {-230, 40}, "CLOUD");
	localItem = BuildCard("LocalItem", compareContainer, {230, 40}, "LOCAL");
	cloudButton = Kit::MakeButton<KvButton>("CloudButton", compareContainer, {0.5f, 0}, {-230, 150}, {380, 120},
	                                        Kit::Icon("button_blue"), "USE CLOUD", 46);
	localButton = Kit::MakeButton<KvButton>("LocalButton", compareContainer, {0.5f, 0}, {230, 150}, {380, 120},
	                                        Kit::Icon("button_green"), "USE LOCAL", 46);

	confirmContainer = Kit::Fill("Confirm", panel);
	item = BuildCard("Item", confirmContainer, {0, 140}, "");
	GameObject* question = Kit::Rect("Question", confirmContainer, {0.5f, 0}, {0, 330}, {880, 160});
	sourceText = Kit::AddLabel(question, "", 44, INK, Engine::Text::FontStyle::Normal);
	confirmButton = Kit::MakeButton<KvButton>("ConfirmButton", confirmContainer, {0.5f, 0}, {-230, 150}, {380, 120},
	                                          Kit::Icon("button_green"), "CONFIRM", 46);
	chooseButton = Kit::MakeButton<KvButton>("ChooseButton", confirmContainer, {0.5f, 0}, {230, 150}, {380, 120},
	                                         Kit::Icon("button_blue"), "BACK", 46);
	confirmContainer->SetActive(false);
}

void SynchronizePopup::Initialize() {
	// compareContainer doubles as the mark that BuildView has run.
	if (!compareContainer)
		BuildView();
	Pelkan::Popup::Initialize();
	cloudButton->AddListener([this] { ChooseCloud(); });
	localButton->AddListener([this] { ChooseLocal(); });
	confirmButton->AddListener([this] { Confirm(); });
	chooseButton->AddListener([this] { Choose(); });
}

void SynchronizePopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// A show without input leaves the records and containers as they were.
	if (inData.empty())
		return;
	const auto* cloud = Engine::ArgAt<std::shared_ptr<FirebaseEntity>>(inData, 0);
	const auto* local = Engine::ArgAt<std::shared_ptr<FirebaseEntity>>(inData, 1);
	// Both records or nothing: a card against a missing record would mislead.
	if (!cloud || !*cloud || !local || !*local) {
		_CloudInfo = nullptr;
		_LocalInfo = nullptr;
		compareContainer->SetActive(false);
		confirmContainer->SetActive(false);
		return;
	}
	_CloudInfo = *cloud;
	_LocalInfo = *local;
	// Drops the choice of an earlier show, so flag and record agree again before the player picks.
	_UseCloud = true;
	_Info = _CloudInfo;
	StartCoroutine(DisplayCompareContainer());
	auto entity = CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Feedback, "TipSynchronizedData",
	                                            std::to_string(_LocalInfo->PassedLevel), "提示数据同步",
	                                            Pelkan::EventPriority::Normal);
	entity->AddParameter("Cloud", RecordText(*_CloudInfo));
	entity->AddParameter("Local", RecordText(*_LocalInfo));
	Pelkan::EventLog::Instance().Info(entity);
}

void SynchronizePopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
}

// The two cards get the same records in opposite order, so each is highlighted where it leads the
// other. The records are tested again after the wait because another BeforeShow may have cleared
// them meanwhile.
Engine::Routine SynchronizePopup::DisplayCompareContainer() {
	confirmContainer->SetActive(false);
	cloudButton->gameObject()->SetActive(false);
	localButton->gameObject()->SetActive(false);
	compareContainer->SetActive(true);
	co_await Engine::Wait::NextFrame();
	if (!_CloudInfo || !_LocalInfo)
		co_return;
	cloudItem->Initial(*_CloudInfo, *_LocalInfo);
	localItem->Initial(*_LocalInfo, *_CloudInfo);
	Pelkan::AnimHelper::AnimShowByZoom(cloudButton->gameObject());
	Pelkan::AnimHelper::AnimShowByZoom(localButton->gameObject());
}

Engine::Routine SynchronizePopup::DisplayConfirmContainer() {
	compareContainer->SetActive(false);
	confirmButton->gameObject()->SetActive(false);
	chooseButton->gameObject()->SetActive(false);
	confirmContainer->SetActive(true);
	co_await Engine::Wait::NextFrame();
	// The chosen record is compared with the one not chosen, so the confirmation card keeps the
	// highlights it had in the side-by-side view. Picking cloud makes the local record the other
	// one.
	const std::shared_ptr<FirebaseEntity> other = _UseCloud ? _LocalInfo : _CloudInfo;
	if (!_Info || !other)
		co_return;
	item->Initial(*_Info, *other);
	sourceText->SetText(Format::Fill("Are you sure you want to use data from the <b><color=#FF6F14>{0}</color></b> ?",
	                                 _UseCloud ? "CLOUD" : "LOCAL"));
	co_await Engine::Wait::Seconds(0.1);
	Pelkan::AnimHelper::AnimShowByZoom(confirmButton->gameObject());
	Pelkan::AnimHelper::AnimShowByZoom(chooseButton->gameObject());
}

void SynchronizePopup::ChooseCloud() {
	Log::Info(_LogTag, "点击云端按钮");
	_UseCloud = true;
	_Info = _CloudInfo;
	StartCoroutine(DisplayConfirmContainer());
}

void SynchronizePopup::ChooseLocal() {
	Log::Info(_LogTag, "点击本地按钮");
	_UseCloud = false;
	_Info = _LocalInfo;
	StartCoroutine(DisplayConfirmContainer());
}

// Flag and record are copied before Hide, so the report does not depend on what hiding does to the
// members. The hook gets the cloud record whichever side was chosen; useCloud alone carries the
// decision.
void SynchronizePopup::Confirm() {
	const std::shared_ptr<FirebaseEntity> cloud = _CloudInfo;
	const bool useCloud = _UseCloud;
	Hide(false, {});
	if (!cloud)
		return;
	if (!ProgressionHooks::SynchronizeCloudData) {
		Log::Error(_LogTag, "Nothing applies the cloud-or-local choice; it keeps waiting");
		return;
	}
	ProgressionHooks::SynchronizeCloudData(useCloud, *cloud);
}

// The comparison cards were filled earlier and their buttons are still active, so switching the
// containers is enough. _UseCloud keeps the last pick until one of the two choice buttons sets it
// again.
void SynchronizePopup::Choose() {
	compareContainer->SetActive(true);
	confirmContainer->SetActive(false);
}

} // namespace Gridwell
