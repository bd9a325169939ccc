/*
 * Runs the hunt for a hidden word whose letters the player gathers from words found in normal
 * crush levels. Initial loads the saved context and the word list, then subscribes to two events:
 * a level start pays an outstanding reward, chooses a word if there is none and announces letters
 * to look for, and a found word adds its letters. The last letter completes the word;
 * ShowCompletedPopup then credits the reward, clears the word and opens the popup. Everything
 * turns on the one Context, which is saved as a whole and copied for each popup.
 */
#include "play/words/SecretWordsManager.h"

#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "platform/base/Args.h"
#include "platform/base/Format.h"
#include "platform/resources/Resources.h"
#include "play/board/BoardData.h"
#include "play/sources/ActiveLevel.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "play/view/GameViewHooks.h"

#include <algorithm>

namespace Gridwell {

using Engine::Format::Fill;
using Json = nlohmann::ordered_json;
using Pelkan::Log;

namespace {

// The list is cut to this length before a new word goes in front, so it holds up to 31 entries
// after a choice.
constexpr size_t HISTORY_LENGTH = 30;

std::string Join(const std::set<char16_t>& letters) {
	std::string text;
	for (char16_t letter : letters) {
		text += (text.empty() ? "" : ",") + BoardData::ToUtf8(std::u16string(1, letter));
	}
	return text;
}

bool Contains(const std::set<char16_t>& set, char16_t letter) {
	return set.find(letter) != set.end();
}

} // namespace

std::set<char16_t> SecretWordsManager::GetLetters(const std::string& word) {
	const std::u16string letters = BoardData::ToBoardWord(word);
	return {letters.begin(), letters.end()};
}

// With given letters ABCD and words using only A, B and C the result is ABCD; if the words also
// need E, it is ABCE. std::includes needs sorted ranges, which the sets are.
std::set<char16_t> SecretWordsManager::LevelLetters(const LevelData& level) {
	std::set<char16_t> given = GetLetters(level.Letters);
	std::set<char16_t> used = GetLetters(level.Words);
	// A word-search level carries its category in "q", as its hint: letters its words lack are none of its own.
	if (std::includes(given.begin(), given.end(), used.begin(), used.end()))
		return given;
	return used;
}

std::set<char16_t> SecretWordsManager::GetLetters(const std::vector<std::string>& words) {
	std::set<char16_t> letters;
	for (const std::string& word : words) {
		letters.merge(GetLetters(word));
	}
	return letters;
}

// HasStart turns true only at the end, and the event methods do nothing without it, so on a first
// call a reached word limit or an empty list leaves the feature off. The context is loaded before
// the limit is tested because the count comes from it.
void SecretWordsManager::Initial() {
	try {
		if (!isRegistered) {
			Pelkan::SaveManager::Instance().Register(this);
			isRegistered = true;
		}
		LoadData(Pelkan::SaveManager::Instance().LoadSave(this));
		if (Context.FoundTotalNum >= ConfigHelper::Instance().MaxSecretWords) {
			Log::Info(_LogTag, "找到秘密单词达到上限,已停用找秘密单词功能");
			return;
		}
		Log::Info(_LogTag, "正在加载秘密单词库...");
		const bool loaded = LoadWords();
		Log::Info(_LogTag, Fill("加载了{0}个秘密单词", SecretWords.size()));
		if (!loaded) {
			Log::Info(_LogTag, "秘密单词词库为空");
			return;
		}
		AddListener();
		HasStart = true;
		Log::Info(_LogTag, Fill("已找到总数:{0},当前秘密单词:{1},已完成:{2},已领取奖励:{3},已找到字母:{4}",
		                        Context.FoundTotalNum, Context.CurrentWord, Context.HasCompleted,
		                        Context.HasCollectReward, Join(Context.FoundCharacters)));
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "初始化秘密单词", std::current_exception());
	}
}

Json SecretWordsManager::GetSaveData() {
	Json record = Json::object();
	record["Context"] = Context.ToJson().dump();
	return record;
}

void SecretWordsManager::LoadData(const Json& record) {
	if (!record.is_object()) {
		return;
	}
	auto found = record.find("Context");
	if (found == record.end() || !found->is_string() || found->get<std::string>().empty()) {
		return;
	}
	try {
		// The assignment happens only after parsing and conversion succeed, so a failure never
		// leaves Context half read.
		Context = SecretWordContext::FromJson(Pelkan::Json::JSon::Parse<Json>(found->get<std::string>()));
	} catch (const std::exception&) {
		// The saved text stays in the report; the fresh context goes on.
		Pelkan::EventLog::Instance().ReportException(_LogTag, "读取秘密单词存档", std::current_exception());
	}
}

bool SecretWordsManager::LoadWords() {
	SecretWords.clear();
	std::shared_ptr<const Engine::TextAsset> text = Engine::Resources::LoadText(ResPath::SecretFileName);
	if (!text) {
		return false;
	}
	// Repeats are dropped and list order is kept: "SUN, MOON,SUN" gives SUN, then MOON. The order
	// matters because ties in the selection go to the earlier word.
	std::set<std::string> seen;
	for (const std::string& piece : Engine::Format::Split(text->text, ',')) {
		const std::string word = Engine::Format::Trim(piece);
		if (!word.empty() && seen.insert(word).second) {
			SecretWords.emplace_back(word, GetLetters(word));
		}
	}
	return !SecretWords.empty();
}

// A token of 0 means not subscribed, so a repeated call adds no second handler.
void SecretWordsManager::AddListener() {
	auto& bus = Pelkan::EventManager::Instance();
	if (startToken == 0) {
		startToken = bus.RegisterEventHandler(Pelkan::EventId::StartLevel(), [this](const Engine::Args& args) {
			if (const auto* level = Engine::ArgAt<std::shared_ptr<ActiveLevel>>(args, 0); level && *level) {
				OnStartLevel(*level);
			}
		});
	}
	if (foundToken == 0) {
		foundToken = bus.RegisterEventHandler(Pelkan::EventId::FoundLevelWord(), [this](const Engine::Args& args) {
			const auto* word = Engine::ArgAt<std::string>(args, 0);
			const auto* level = Engine::ArgAt<std::shared_ptr<ActiveLevel>>(args, 1);
			if (word && level && *level) {
				OnFoundLevelWord(*word, *level);
			}
		});
	}
}

// levelData is tested here because OnStartLevel goes on to dereference it without asking again.
bool SecretWordsManager::IsNormalWordSearch(const ActiveLevel& level) {
	return level.GameCategory == GameCategory::Crush && level.PlayMode == PlayMode::Normal && level.levelData;
}

// Works in three steps: gather the letters of the coming levels, filter the word list against
// them, then choose by pace. The current word changes only at the end, so a return on the way
// leaves none set and the next level start tries again.
void SecretWordsManager::SelectASecretWord(const ActiveLevel& level) {
	const ConfigHelper& config = ConfigHelper::Instance();
	if (Context.FoundTotalNum >= config.MaxSecretWords) {
		Log::Info(_LogTag, "找到秘密单词达到上限,已停用找秘密单词功能");
		return;
	}
	const int number = level.CurrentLevelNumber();
	const std::set<char16_t> levelLetters = LevelLetters(*level.levelData);
	// One entry per distinct letters over the next levels, the current one included.
	std::vector<std::set<char16_t>> window;
	std::set<std::set<char16_t>> seen;
	const auto& catalogue = CrushGameNormalHandler::Instance().LevelDictionary;
	for (int n = number; n < number + config.FoundSecretWordMaxStep; ++n) {
		auto found = catalogue.find(n);
		if (found == catalogue.end())
			continue;
		std::set<char16_t> letters = LevelLetters(*found->second);
		// Levels with equal letters share one entry, so window positions count letter sets, not
		// levels. Levels with ABC, ABC and DE give two entries, and a word finished by DE needs 2.
		if (seen.insert(letters).second)
			window.push_back(std::move(letters));
	}
	if (window.empty()) {
		Log::Error(_LogTag, "获取关卡数据失败");
		return;
	}
	std::set<char16_t> reachable;
	for (const auto& entry : window) {
		reachable.insert(entry.begin(), entry.end());
	}
	Log::Info(_LogTag, Fill("选择秘密单词,关卡编号:{0},设定步长:{1},当前步长:{2}", number,
	                        config.FoundSecretWordMaxStep, window.size()));
	if (Context.LastFoundWords.size() > HISTORY_LENGTH) {
		Context.LastFoundWords.resize(HISTORY_LENGTH);
	}

	struct Candidate {
		// Points into SecretWords, which must not change while candidates are in use.
		const std::string* word;
		int neededLevels = 0;
	};
	std::vector<Candidate> candidates;
	for (const auto& [word, letters] : SecretWords) {
		// A word needs a letter in the current level, so the hunt can begin there, and every
		// letter somewhere in the window, so it can be finished within it.
		const bool touchesLevel =
		    std::any_of(letters.begin(), letters.end(), [&](char16_t c) { return Contains(levelLetters, c); });
		const bool allReachable =
		    std::all_of(letters.begin(), letters.end(), [&](char16_t c) { return Contains(reachable, c); });
		const bool recent = std::find(Context.LastFoundWords.begin(), Context.LastFoundWords.end(), word) !=
		                    Context.LastFoundWords.end();
		if (touchesLevel && allReachable && !recent) {
			candidates.push_back({&word, 0});
		}
	}
	if (candidates.empty()) {
		Log::Error(_LogTag, Fill("关卡:{0}(字母:{1})找不到合适的秘密单词", number, level.levelData->Letters));
		return;
	}
	// Keep the candidates whose letters come in at most two a level, and note how many levels that takes.
	std::vector<Candidate> paced;
	for (Candidate candidate : candidates) {
		const std::set<char16_t> letters = GetLetters(*candidate.word);
		std::set<char16_t> gathered;
		// For the letters AERT, entries ARS and ETA bring A and R, then E and T, so the word is
		// kept with neededLevels 2. A first entry of AERS brings three at once and ends the
		// attempt. Entries that bring nothing are passed over but still count towards the number.
		for (size_t i = 0; i < window.size(); ++i) {
			std::set<char16_t> fresh;
			for (char16_t c : letters) {
				if (Contains(window[i], c) && !Contains(gathered, c)) {
					fresh.insert(c);
				}
			}
			if (fresh.empty()) {
				continue;
			}
			if (fresh.size() > 2) {
				break;
			}
			gathered.merge(fresh);
			if (gathered.size() == letters.size()) {
				candidate.neededLevels = static_cast<int>(i) + 1;
				paced.push_back(candidate);
				break;
			}
		}
	}
	Candidate chosen = candidates.front();
	if (paced.empty()) {
		Log::Info(_LogTag, "不存在单关卡找到字母不超过2,选择秘密单词[" + *chosen.word + "]");
	} else {
		Log::Info(_LogTag, Fill("单关卡找到字母不超过2的秘密单词总数为{0}", paced.size()));
		const auto fewer = [](const Candidate& a, const Candidate& b) { return a.neededLevels < b.neededLevels; };
		// The pace lengthens as the player finds more. With a limit of 100, totals 0 to 4 take the
		// quickest word, 5 to 50 a random one and 51 upwards the slowest. The early test comes
		// first, so it wins when the limit is small.
		if (Context.FoundTotalNum <= 4) {
			chosen = *std::min_element(paced.begin(), paced.end(), fewer);
			Log::Info(_LogTag,
			          Fill("选择需要关卡数最少的秘密单词[{0}],需要关卡数:{1}", *chosen.word, chosen.neededLevels));
		} else if (Context.FoundTotalNum > config.MaxSecretWords / 2) {
			// The first of equals: max_element keeps the first largest only with a strict comparison.
			chosen = paced.front();
			for (const Candidate& candidate : paced) {
				if (candidate.neededLevels > chosen.neededLevels) {
					chosen = candidate;
				}
			}
			Log::Info(_LogTag,
			          Fill("选择需要关卡数最多的秘密单词[{0}],需要关卡数:{1}", *chosen.word, chosen.neededLevels));
		} else {
			std::uniform_int_distribution<size_t> any(0, paced.size() - 1);
			chosen = paced[any(random)];
			Log::Info(_LogTag, Fill("随机选择秘密单词[{0}],需要关卡数:{1}", *chosen.word, chosen.neededLevels));
		}
	}
	const std::string word = *chosen.word;
	Context.LastFoundWords.insert(Context.LastFoundWords.begin(), word);
	// Everything tied to the previous word is reset together. A HasCollectReward left true would
	// make CanPopup refuse the new word's reward, and old letters would count as found.
	Context.HasCompleted = false;
	Context.CurrentWord = word;
	Context.CurrentLetters = GetLetters(word);
	Context.FoundCharacters.clear();
	std::tie(Context.RewardType, Context.RewardQuantity) = SelectReward();
	Context.HasCollectReward = false;
	Log::Info(_LogTag,
	          Fill("已选择秘密单词:{0},奖励类型:{1},奖励数量:{2}", word, Context.RewardType, Context.RewardQuantity));
}

// Each bound belongs to the lower band. Over the draws 1 to 9999 that SelectReward makes, 1000
// give coins, 4000 a Shuffle, 3000 a Search and 1999 a LettersHint.
std::pair<std::string, int> SecretWordsManager::RewardFor(int draw) {
	if (draw <= 1000) {
		return {"Coin", 20};
	}
	if (draw <= 5000) {
		return {"Shuffle", 1};
	}
	if (draw <= 8000) {
		return {"Search", 1};
	}
	return {"LettersHint", 1};
}

std::pair<std::string, int> SecretWordsManager::SelectReward() {
	std::uniform_int_distribution<int> draw(1, 9999);
	return RewardFor(draw(random));
}

void SecretWordsManager::OnStartLevel(const std::shared_ptr<ActiveLevel>& level) {
	if (!HasStart || !IsNormalWordSearch(*level) ||
	    level->CurrentLevelNumber() < ConfigHelper::Instance().UnlockFoundSecretWordLevelNum || level->IsCompleted()) {
		return;
	}
	// A word completed in a run that ended before its reward was handed over pays now.
	ShowCompletedPopup();
	// Paying clears the current word, so the same level start can go on to choose the next one.
	if (!Context.HasWord()) {
		SelectASecretWord(*level);
	}
	// Only the level's first start announces letters; a later one still pays or chooses above.
	if (level->StartTimes() > 1 || !Context.HasWord() || Context.HasCompleted) {
		return;
	}
	std::set<char16_t> missing;
	for (char16_t c : LevelLetters(*level->levelData)) {
		if (Contains(Context.CurrentLetters, c) && !Contains(Context.FoundCharacters, c)) {
			missing.insert(c);
		}
	}
	if (missing.empty()) {
		return;
	}
	Log::Info(_LogTag, Fill("关卡{0}包含字母{1}", level->CurrentLevelNumber(), Join(missing)));
	if (auto* popups = Pelkan::PopupManager::Instance()) {
		popups->Enqueue("TipFindingSecretWordPopup", Engine::MakeArgs(std::make_shared<SecretWordContext>(Context)));
	}
}

void SecretWordsManager::OnFoundLevelWord(const std::string& word, const std::shared_ptr<ActiveLevel>& level) {
	if (!HasStart || !Context.HasWord() || !IsNormalWordSearch(*level) || level->IsCompleted()) {
		return;
	}
	std::set<char16_t> fresh;
	// With current letters AERT and A already found, the word TEA adds E and T. Once all are
	// gathered nothing is fresh any more, so the total rises once per word.
	for (char16_t c : GetLetters(word)) {
		if (Contains(Context.CurrentLetters, c) && !Contains(Context.FoundCharacters, c)) {
			fresh.insert(c);
		}
	}
	if (fresh.empty()) {
		return;
	}
	Log::Info(_LogTag, Fill("关卡{0}找到字母:{1}", level->CurrentLevelNumber(), Join(fresh)));
	const std::vector<char16_t> letters(fresh.begin(), fresh.end());
	Context.FoundCharacters.insert(fresh.begin(), fresh.end());
	if (Context.FoundCharacters.size() >= Context.CurrentLetters.size()) {
		Context.HasCompleted = true;
		++Context.FoundTotalNum;
		Log::Info(_LogTag, Fill("秘密单词[{0}]已找到,总共找到了{1}个", Context.CurrentWord, Context.FoundTotalNum));
		std::shared_ptr<Pelkan::EventEntity> entity = CommHelper::CreateEventEntity(
		    _LogTag, Pelkan::EventCategory::Feedback, "FoundSecretWord", std::to_string(Context.FoundTotalNum),
		    "找到秘密单词[" + Context.CurrentWord + "]", Pelkan::EventPriority::Normal);
		entity->AddParameter("RewardType", Context.RewardType);
		entity->AddParameter("RewardQuantity", Context.RewardQuantity);
		Pelkan::EventLog::Instance().Info(entity);
	}
	Log::Info(_LogTag, "提示已找到字母");
	const bool completed = Context.HasCompleted;
	if (completed) {
		// A completed word is on disk at once; its reward follows when the tip closes, or at the next start.
		Pelkan::SaveManager::Instance().Save();
	}
	if (auto* popups = Pelkan::PopupManager::Instance()) {
		// The completed flag is captured as it stands now, since Context may have moved on when
		// the tip closes. ShowCompletedPopup asks CanPopup again, so a level start that paid in
		// the meantime does not lead to a second payment.
		popups->Enqueue(
		    "TipFindingSecretWordPopup",
		    [this, completed](bool, const Engine::Args&) {
			    if (completed) {
				    ShowCompletedPopup();
			    }
		    },
		    Engine::MakeArgs(std::make_shared<SecretWordContext>(Context), letters, word));
	}
}

bool SecretWordsManager::CanPopup() const {
	// A word still being gathered has no reward to hand over.
	return HasStart && Context.HasWord() && Context.HasCompleted && !Context.HasCollectReward;
}

// The order matters. The flag is set before paying so that a nested call stops at CanPopup, the
// copy is taken while it still holds the word the popup will spell, and the word is cleared before
// the save so that the stored state is ready for a new choice.
void SecretWordsManager::ShowCompletedPopup() {
	if (!CanPopup()) {
		return;
	}
	Context.HasCollectReward = true;
	Log::Info(_LogTag, Fill("已找到秘密单词[{0}],奖励类型:{1},奖励数量:{2}", Context.CurrentWord, Context.RewardType,
	                        Context.RewardQuantity));
	// Paid and saved before the popup shows it, so a quit before the claim keeps the reward.
	Credit(Context.RewardType, Context.RewardQuantity);
	auto completed = std::make_shared<SecretWordContext>(Context);
	Context.CurrentWord.clear();
	Pelkan::SaveManager::Instance().Save();
	if (auto* popups = Pelkan::PopupManager::Instance()) {
		popups->Enqueue("FoundSecretWordPopup", Engine::MakeArgs(completed));
	}
}

// Coins are handed over as an amount, but the tools as a new total: with 3 free uses left and a
// reward of 1, SetFreeToolTimes receives 4.
void SecretWordsManager::Credit(const std::string& type, int quantity) {
	if (quantity <= 0) {
		return;
	}
	if (type == "Coin") {
		if (GameViewHooks::GiveCoins) {
			GameViewHooks::GiveCoins(quantity, true, false);
		}
		return;
	}
	if (type != "Shuffle" && type != "Search" && type != "LettersHint") {
		Log::Error(_LogTag, "Unknown secret-word reward " + type + "; nothing is paid.");
		return;
	}
	if (GameViewHooks::SetFreeToolTimes) {
		GameViewHooks::SetFreeToolTimes(type, UserInfoEx::GetFreeToolTimes(UserInfo::Instance(), type) + quantity);
	}
}

// The handlers are removed before their tokens are zeroed, or the next AddListener would subscribe
// a second pair. isRegistered stays as it is, so a later Initial does not register with the
// SaveManager again.
void SecretWordsManager::ResetForTests() {
	auto& bus = Pelkan::EventManager::Instance();
	if (startToken) {
		bus.UnRegisterEventHandler(Pelkan::EventId::StartLevel(), startToken);
	}
	if (foundToken) {
		bus.UnRegisterEventHandler(Pelkan::EventId::FoundLevelWord(), foundToken);
	}
	startToken = foundToken = 0;
	HasStart = false;
	Context = SecretWordContext();
	SecretWords.clear();
}

} // namespace Gridwell
