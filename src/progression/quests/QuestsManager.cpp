/*
 * Creates the quests, moves them forward as words are found and removes them when they are over or
 * past their deadline. Initial restores the rotation state, drops expired quests, adds missing
 * ones and subscribes to found words. OnFoundLevelWord turns each word into a trigger, and
 * AddProgress applies it to the quests bound to that trigger. The quests live in UserInfo, while
 * this class saves only the time and index of the last daily quest. Pointers to quests lead into
 * that vector and end with any change to it, so tasks and bindings hold ids.
 */
#include "progression/quests/QuestsManager.h"

#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/ExtensionHelper.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/popups/TopMessagePopup.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "data/tasks/TaskManager.h"
#include "platform/base/Format.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Resources.h"
#include "play/game/ExtensionMethod.h"
#include "play/sources/ActiveLevel.h"
#include "progression/tournament/GroupLeaderboardManager.h"

#include <algorithm>

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;
using Pelkan::Model::QuestEntity;
using Pelkan::Model::QuestType;
using Json = nlohmann::ordered_json;

namespace {

// One fixed entry of the daily rotation, which SelectAQuest turns into a QuestEntity.
struct DailyQuest {
	const char* Id;
	const char* Name;
	const char* Describe;
	// Must be one of the triggers that OnFoundLevelWord raises, or the quest never advances.
	int TrigerId;
	const char* HeadImageName;
	// The number of words to find, used as the stage's goal.
	int Words;
	std::map<std::string, int> Reward;
	// In hours: SelectAQuest adds it to the begin time to get the deadline.
	int ValidTime;
};

// The rotation, by LastIndex.
const DailyQuest& Daily(int index) {
	static const DailyQuest QUESTS[] = {
	    {"2",
	     "LengthFive",
	     "Find {0} answer words with length 5.",
	     Pelkan::TriggerId::WordLengthWithFive(),
	     "FiveLength",
	     12,
	     {{"Coin", 10}, {"LettersHint", 1}},
	     2},
	    {"3",
	     "FindITLWords",
	     "Find {0} answer words starting with I,T or L.",
	     Pelkan::TriggerId::WordStartWithITL(),
	     "ITL",
	     16,
	     {{"Coin", 5}, {"Search", 1}},
	     2},
	    {"4",
	     "FindReverseWords",
	     "Find {0} answer words spelled right-to-left or down-up.",
	     Pelkan::TriggerId::WordWithReverseOrder(),
	     "Reverse",
	     50,
	     {{"Coin", 25}, {"LettersHint", 1}},
	     2},
	    {"5",
	     "FindWOQWords",
	     "Find {0} answer words starting with W,O or Q.",
	     Pelkan::TriggerId::WordStartWithOQW(),
	     "OQW",
	     16,
	     {{"Coin", 5}, {"Search", 1}},
	     2},
	    {"6",
	     "FindAGMWords",
	     "Find {0} answer words starting with A,G or M.",
	     Pelkan::TriggerId::WordStartWithAGM(),
	     "AGM",
	     25,
	     {{"Coin", 50}, {"Search", 1}},
	     5},
	};
	// The index is not checked here, so callers must keep it between 0 and DAILY_COUNT - 1.
	return QUESTS[index];
}

// Must match the number of entries in QUESTS. A new entry is not reached until this is raised, and
// a value too high would read past the table.
constexpr int DAILY_COUNT = 5;

std::vector<QuestEntity>& Quests() {
	return UserInfo::Instance().Quests;
}

bool StartsWithOneOf(const std::string& word, const char* letters) {
	// The comparison is exact, so only words in capitals match. The empty check is needed because
	// front on an empty string is undefined.
	return !word.empty() && std::string_view(letters).find(word.front()) != std::string_view::npos;
}

} // namespace

QuestsParameters QuestsManager::StartParameters() {
	const ConfigHelper& config = ConfigHelper::Instance();
	// Daily quests are enabled only while the group leaderboard has not started.
	return QuestsParameters{!GroupLeaderboardManager::Instance().HasStart, config.DailyQuestRenewInterval,
	                        config.StartQuestLevel};
}

void QuestsManager::Initial(const QuestsParameters& parameters) {
	try {
		Parameters = parameters;
		// Registration comes before the level gate, so the manager takes part in saving even when
		// the gate stops it. The flag keeps a repeated Initial from registering twice.
		if (!isRegistered) {
			Pelkan::SaveManager::Instance().Register(this);
			isRegistered = true;
		}
		// Below the start level nothing is read or created and hasStart is left as it was, so a
		// later call with a higher level can go on from here.
		if (UserInfo::Instance().PassedLevel() < parameters.StartLevel) {
			Log::Info(_LogTag, Fill("没有达到任务启用的关卡等级:{0}", parameters.StartLevel));
			return;
		}
		ReadContext();
		RemoveExpired();
		// Once a Common quest is in the list no other is added, so the login quest keeps its
		// progress between runs.
		std::vector<QuestEntity>& quests = Quests();
		if (std::none_of(quests.begin(), quests.end(),
		                 [](const QuestEntity& quest) { return quest.QuestType == QuestType::Common; }))
			quests.push_back(CreateLoginQuest());
		const auto isDaily = [](const QuestEntity& quest) { return quest.QuestType == QuestType::Daily; };
		// A daily quest that is still in the list, even one whose reward waits, prevents a new
		// one. Deadline tasks are added again for quests that came with the profile. A collectable
		// quest gets none, because its deadline no longer matters.
		if (std::any_of(quests.begin(), quests.end(), isDaily)) {
			for (const QuestEntity& quest : quests)
				if (isDaily(quest) && !quest.CanCollect())
					AddDeadlineTask(quest);
		} else if (Parameters.EnabledDailyQuest) {
			const Engine::DateTime now = CommHelper::Now();
			// LastTime is the moment the last daily quest was added, not completed, so the
			// interval runs from one start to the next. With an interval of 24 hours, a quest
			// added at 10:00 allows the next one from 10:00 the day after.
			if ((now - Context.LastTime).TotalHours() >= Parameters.RenewInterval) {
				quests.push_back(SelectAQuest());
				Context.LastTime = now;
				AddDeadlineTask(quests.back());
			} else {
				Log::Info(_LogTag, Fill("距离上次完成任务时间不足{0}小时,不加入新的任务", Parameters.RenewInterval));
			}
		} else {
			Log::Info(_LogTag, "不可添加今日任务");
		}
		const auto dailyCount = std::count_if(quests.begin(), quests.end(), isDaily);
		Log::Info(_LogTag, Fill("上次完成任务时间:{0},当前任务总数:{1},其中今日任务数:{2}",
		                        Engine::Format::DateText(Context.LastTime), quests.size(), dailyCount));
		if (quests.empty()) {
			Log::Error(_LogTag, "没有任何有效任务");
			return;
		}
		// A token of 0 means not subscribed. Without this check a second Initial would count every
		// word twice.
		if (foundToken == 0)
			foundToken = Pelkan::EventManager::Instance().RegisterEventHandler(
			    Pelkan::EventId::FoundLevelWord(), [this](const Engine::Args& args) { OnFoundLevelWord(args); });
		// Set last, so a first setup that returns early or throws leaves word progress switched
		// off. The exception is reported and not passed on to the caller.
		hasStart = true;
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "初始化任务", std::current_exception());
	}
}

// Returns the manager to its state before Initial, except for the loaded sprites, which are kept.
void QuestsManager::ResetForTests() {
	if (foundToken != 0)
		Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::FoundLevelWord(), foundToken);
	foundToken = 0;
	hasStart = false;
	isRegistered = false;
	contextRead = false;
	Context = QuestContext{};
	Parameters = QuestsParameters{};
	QuestExpiredAction = {};
	QuestCompletedAction = {};
	QuestProgressChanged = false;
	_Mapping.clear();
}

void QuestsManager::ReadContext() {
	const Json& saved = Pelkan::SaveManager::Instance().LoadSave(this);
	// Set only after the load has succeeded. If LoadSave throws, GetSaveData still treats the
	// state as unread and does not overwrite the stored one with defaults.
	contextRead = true;
	if (!saved.is_object() || saved.empty())
		return;
	Context.LastTime = Pelkan::ExtensionHelper::Parse(saved, "LastTime", Engine::DateTime::MinValue());
	// A run with the clock set far ahead would hold back every daily quest until then; a day's slack
	// allows for time zones and clocks a little out.
	const Engine::DateTime now = CommHelper::Now();
	// A time saved 20 hours ahead is kept, while one saved three days ahead becomes now, so the
	// wait is at most the renew interval from this moment.
	if (Context.LastTime > now.AddDays(1)) {
		Log::Warn(_LogTag, "The saved quest time " + Engine::Format::DateTimeText(Context.LastTime) +
		                       " is ahead of now; counted as now");
		Context.LastTime = now;
	}
	// A missing index becomes -1, which SelectAQuest raises to 0, the first entry of the rotation.
	Context.LastIndex = Pelkan::ExtensionHelper::Parse(saved, "LastIndex", -1);
}

Json QuestsManager::GetSaveData() {
	// Stopped at the level gate, the state was never read: the stored one is written back unchanged.
	if (!contextRead) {
		const Json& stored = Pelkan::SaveManager::Instance().LoadSave(this);
		if (stored.is_object() && !stored.empty())
			return stored;
	}
	Json data = Json::object();
	data["LastTime"] = Engine::Format::DateTimeText(Context.LastTime);
	data["LastIndex"] = Context.LastIndex;
	return data;
}

void QuestsManager::RemoveExpired() {
	std::vector<QuestEntity>& quests = Quests();
	const Engine::DateTime now = CommHelper::Now();
	// Going from the end means an erase shifts only elements already visited. The test before the
	// decrement also ends the loop correctly for an empty list, where an unsigned index could not
	// go below 0.
	for (size_t i = quests.size(); i-- > 0;) {
		const QuestEntity& quest = quests[i];
		// A quest past its deadline stays while a reward can still be collected. Quests without an
		// end time never expire here.
		if (quest.EndTime && *quest.EndTime <= now && !quest.CanCollect()) {
			Log::Info(_LogTag, "任务[" + quest.Name + "]过期移除");
			quests.erase(quests.begin() + static_cast<std::ptrdiff_t>(i));
		}
	}
}

QuestEntity QuestsManager::CreateLoginQuest() {
	QuestEntity quest;
	// GetContent recognises the login quest by this id. The daily quests use "2" to "6", so Find
	// stays unambiguous.
	quest.Id = "1";
	quest.QuestType = QuestType::Common;
	quest.Name = "Login";
	quest.Title = "A SPIRITUAL JOURNEY";
	quest.Describe = "Play {0} days in a row.";
	quest.TrigerId = Pelkan::TriggerId::Login();
	quest.HeadImageName = "Login";
	quest.StageDetail = QuestEntity::QuestStage(1000, "Gridwell.QuestsManager", "CalculateStageNumber");
	quest.StageDetail->Reward = {{"Coin", 50}, {"Search", 1}};
	quest.ShowInGame = false;
	return quest;
}

QuestEntity QuestsManager::SelectAQuest() {
	// The index moves on before it is used: a saved 1 selects entry 2, and a saved 4 becomes 5 and
	// wraps to 0. The lower bound catches a negative index from a damaged save.
	++Context.LastIndex;
	if (Context.LastIndex >= DAILY_COUNT || Context.LastIndex < 0)
		Context.LastIndex = 0;
	const DailyQuest& daily = Daily(Context.LastIndex);
	QuestEntity quest;
	quest.Id = daily.Id;
	quest.Name = daily.Name;
	quest.Title = "FIND WORDS";
	quest.Describe = daily.Describe;
	quest.TrigerId = daily.TrigerId;
	quest.HeadImageName = daily.HeadImageName;
	quest.StageDetail = QuestEntity::QuestStage(1, daily.Words, 0);
	quest.StageDetail->Reward = daily.Reward;
	quest.QuestType = QuestType::Daily;
	// GetQuests sorts higher values first.
	quest.OrderIndex = 100;
	quest.ValidTime = daily.ValidTime;
	quest.BeginTime = CommHelper::Now();
	// A quest with a ValidTime of 2 that begins at 10:00 ends at 12:00.
	quest.EndTime = quest.BeginTime->AddHours(quest.ValidTime);
	quest.EnableTimer = true;
	quest.ShowInGame = true;
	return quest;
}

void QuestsManager::AddDeadlineTask(const QuestEntity& quest) {
	auto* tasks = Pelkan::TimeTask::TaskManager::Instance();
	if (!tasks || !quest.EndTime)
		return;
	auto task = std::make_shared<Pelkan::TimeTask::TaskEntity>();
	task->TaskType = Pelkan::TimeTask::TaskType::MultiTimes;
	// QuestCompleted removes the task by this same name, so the two must be built alike.
	task->Name = TaskPrefix + quest.Id;
	task->BeginTime = quest.BeginTime.value_or(CommHelper::Now());
	task->EndTime = *quest.EndTime;
	task->Interval = 1;
	// Nothing has to happen at each interval; the work is done in TaskCompleted.
	task->Action = [](const std::any&) {};
	task->Parameter = quest.Id;
	// The id is captured by value, because the quest may have moved in the vector or left it when
	// the task ends.
	task->TaskCompleted = [this, id = quest.Id] { QuestExpired(id); };
	tasks->Add(std::move(task));
}

QuestsManager::QuestPtr QuestsManager::Find(const std::string& id) {
	// Returns the first match. The pointer is good only until quests are added or removed.
	for (QuestEntity& quest : Quests())
		if (quest.Id == id)
			return &quest;
	return nullptr;
}

void QuestsManager::OnFoundLevelWord(const Engine::Args& args) {
	const auto* word = Engine::ArgAt<std::string>(args, 0);
	const auto* level = Engine::ArgAt<std::shared_ptr<ActiveLevel>>(args, 1);
	const auto* reversed = Engine::ArgAt<bool>(args, 2);
	// Counts words only in a normal main-game level that is not yet completed. ArgAt results are
	// checked as pointers, and a missing reversed flag simply counts as not reversed.
	if (!hasStart || !word || !level || !*level || !ExtensionMethod::IsMainGame(**level) ||
	    (*level)->PlayMode != PlayMode::Normal || (*level)->IsCompleted())
		return;
	QuestProgressChanged = false;
	const std::string found = *word;
	auto changed = [this, found] {
		QuestProgressChanged = true;
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::QuestProgressChanged(), Engine::MakeArgs(found));
	};
	using Pelkan::TriggerId;
	// One word serves one trigger, tried in the order reversed, five letters, first letter.
	// AddProgress returns true when a quest is bound to the trigger, and that ends the search. A
	// reversed ITEMS counts for the reverse quest if there is one, otherwise for the five-letter
	// quest, and only without either for the letter I.
	if (reversed && *reversed) {
		Log::DebugLog(_LogTag, "找到逆序单词");
		if (AddProgress(TriggerId::WordWithReverseOrder(), 1, changed))
			return;
	}
	if (found.size() == 5 && AddProgress(TriggerId::WordLengthWithFive(), 1, changed))
		return;
	if (StartsWithOneOf(found, "ITL"))
		AddProgress(TriggerId::WordStartWithITL(), 1, changed);
	else if (StartsWithOneOf(found, "OQW"))
		AddProgress(TriggerId::WordStartWithOQW(), 1, changed);
	else if (StartsWithOneOf(found, "AGM"))
		AddProgress(TriggerId::WordStartWithAGM(), 1, changed);
}

bool QuestsManager::AddProgress(int triggerId, int progressValue, std::function<void()> progressChanged) {
	if (!hasStart)
		return false;
	// The bindings are built from the list at first use and hold ids, so an entry whose quest has
	// since left is skipped below when Find returns null.
	if (_Mapping.empty())
		for (const QuestEntity& quest : Quests())
			_Mapping[quest.TrigerId].insert(quest.Id);
	auto bound = _Mapping.find(triggerId);
	if (bound == _Mapping.end())
		return false;
	bool advanced = false;
	for (const std::string& id : bound->second) {
		QuestEntity* quest = Find(id);
		if (!quest || !quest->StageDetail || quest->StageDetail->IsCompleted())
			continue;
		// Taken before the change, so the steps below can tell whether this word crossed a mark.
		const int before = quest->StageDetail->CurrentValue;
		// A true result means the stage has just been completed, which replaces the percentage
		// messages.
		if (quest->AddProgress(progressValue)) {
			QuestCompleted(*quest);
			ShowMessage(MessageType::QuestCompleted(), "<b>Quest Completed</b>\nPick up your rewards later!", *quest);
			Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
			    _LogTag, Pelkan::EventCategory::QuestCompleted, quest->Name,
			    std::to_string(quest->StageDetail->CurrentStage), "完成任务", Pelkan::EventPriority::Normal));
		} else if (quest->QuestType == QuestType::Daily) {
			const float total = static_cast<float>(quest->StageDetail->CurrentStageTotal());
			if (total > 0) {
				const float from = static_cast<float>(before) / total;
				const float to = static_cast<float>(quest->StageDetail->CurrentValue) / total;
				// Each mark is announced only by the word that crosses it. With 12 words, the
				// fourth goes from 0.25 to 0.33 and shows 30%, and the eighth goes from 0.58 to
				// 0.67 and shows 60%. A step across both marks would show only the first.
				if (from < 0.3f && to >= 0.3f)
					ShowMessage(MessageType::QuestThirtyPercent(),
					            "<b>" + quest->Title + "</b>\nQuest is 30% completed!", *quest);
				else if (from < 0.6f && to >= 0.6f)
					ShowMessage(MessageType::QuestSixtyPercent(),
					            "<b>" + quest->Title + "</b>\nQuest is 60% completed!", *quest);
			}
		}
		advanced = true;
	}
	// Called once after the loop, however many quests advanced.
	if (progressChanged && advanced)
		progressChanged();
	// True means the trigger has a binding, even if its quests are finished and nothing advanced.
	return true;
}

void QuestsManager::ShowMessage(const std::string& kind, const std::string& text, const QuestEntity& quest) {
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Show("TopMessagePopup", Engine::MakeArgs(kind, text, GetQuestInfo(quest)));
}

void QuestsManager::QuestCompleted(QuestEntity& quest) {
	if (quest.QuestType == QuestType::Daily) {
		// Timer and deadline task are stopped before the events go out, so listeners see the final
		// state and the quest cannot expire while its reward waits.
		quest.EnableTimer = false;
		if (auto* tasks = Pelkan::TimeTask::TaskManager::Instance())
			tasks->Remove(TaskPrefix + quest.Id);
	}
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::QuestCompletedStatus(), {});
	QuestCompletedAction.Invoke(&quest);
}

void QuestsManager::AfterCollectReward(QuestEntity& quest) {
	if (quest.IsOver()) {
		// The id and name are copied first because quest refers to an element of the list that the
		// erase destroys. The caller must not use its reference afterwards either.
		const std::string id = quest.Id;
		const std::string name = quest.Name;
		std::vector<QuestEntity>& quests = Quests();
		std::erase_if(quests, [&id](const QuestEntity& each) { return each.Id == id; });
		Log::Info(_LogTag, Fill("任务{0}结束,剩余任务数:{1}", name, quests.size()));
	}
	// Sent whether or not the quest was removed, so the quest button refreshes its picture and its
	// mark.
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::QuestCompletedStatus(), {});
}

void QuestsManager::QuestExpired(const std::string& questId) {
	QuestEntity* quest = Find(questId);
	if (!quest)
		return;
	quest->EnableTimer = false;
	// The listeners get a copy when the quest leaves the list, so what they hold stays valid.
	QuestEntity copy = *quest;
	if (quest->IsOver()) {
		std::vector<QuestEntity>& quests = Quests();
		std::erase_if(quests, [&questId](const QuestEntity& each) { return each.Id == questId; });
		Log::Info(_LogTag, Fill("任务{0}过期,剩余任务数:{1}", copy.Name, quests.size()));
		// The pointer leads to the local copy, which lasts only until this method returns.
		QuestExpiredAction.Invoke(&copy);
		return;
	}
	// A quest that is not over stays in the list, and listeners get the live entry.
	QuestExpiredAction.Invoke(quest);
}

std::vector<QuestsManager::QuestPtr> QuestsManager::GetQuests() {
	std::vector<QuestPtr> open;
	for (QuestEntity& quest : Quests())
		if (!quest.IsOver())
			open.push_back(&quest);
	// The sort is stable, so quests with the same OrderIndex keep their order in the profile.
	std::stable_sort(open.begin(), open.end(),
	                 [](const QuestEntity* a, const QuestEntity* b) { return a->OrderIndex > b->OrderIndex; });
	return open;
}

std::string QuestsManager::GetContent(const QuestEntity& quest) const {
	if (quest.Id == "1" && quest.StageDetail)
		return std::to_string(quest.StageDetail->DisplayTotal());
	return "";
}

QuestsManager::Picture QuestsManager::GetSprite(const QuestEntity& quest) {
	// The sprites are loaded on the first request and shared from then on. If none were found, the
	// next request tries again.
	if (Sprites.empty())
		for (const auto& sprite : Engine::Resources::LoadAllSprites(ResPath::QuestSpriteName))
			if (sprite) {
				const std::string& name = sprite->name();
				// Keeps the part after the last slash: "a/Login" becomes "Login". Without a slash,
				// npos + 1 wraps to 0 and the whole name is the key.
				Sprites[name.substr(name.find_last_of('/') + 1)] = sprite;
			}
	auto found = Sprites.find(quest.HeadImageName);
	// An unknown name gives null, and the quest button and rows then keep the picture they have.
	return found == Sprites.end() ? nullptr : found->second;
}

std::pair<QuestsManager::Picture, std::optional<std::string>> QuestsManager::GetQuestInfo(const QuestEntity& quest) {
	return {GetSprite(quest), GetContent(quest)};
}

std::tuple<QuestsManager::Picture, bool, std::optional<Engine::DateTime>, std::optional<std::string>>
QuestsManager::GetInfoForQuestButton() {
	const std::vector<QuestPtr> open = GetQuests();
	// The missing text, unlike an empty one, tells the quest button to hide its day count.
	if (open.empty())
		return {nullptr, false, std::nullopt, std::nullopt};
	const QuestEntity& first = *open.front();
	return {GetSprite(first), first.EnableTimer, first.EndTime, GetContent(first)};
}

bool QuestsManager::CheckGlobalStageCompletedStatus() const {
	const std::vector<QuestEntity>& quests = UserInfo::Instance().Quests;
	// Looks through the whole list, not only the open quests that GetQuests returns.
	return std::any_of(quests.begin(), quests.end(), [](const QuestEntity& quest) { return quest.CanCollect(); });
}

} // namespace Gridwell
