/*
 * Tracks how far a quest has come through its stages, hands out the rewards earned and turns the
 * quest into JSON and back. AddProgress moves CurrentStage forward, while Collect moves
 * CollectIndex after it; the gap between the two is the number of rewards still waiting. Both the
 * progress loop and the shown texts get their targets from QuestStage::Target, which multiplies
 * Benchmark or calls a formula looked up by name. A quest without StageDetail is valid: it takes
 * no progress, yields no reward and has no stage to show.
 */
#include "data/profile/QuestEntity.h"

#include "core/framework/ExtensionHelper.h"
#include "core/framework/Log.h"
#include "platform/base/Format.h"

#include <stdexcept>

namespace Pelkan::Model {

using Json = nlohmann::ordered_json;
using Engine::Format::Fill;

namespace {

constexpr const char* STAGE_TAG = "QuestStage";

// Only the first "{0}" is replaced; a description without the slot comes back unchanged.
std::string FillTarget(const std::string& describe, int target) {
	std::string text = describe;
	const std::string slot = "{0}";
	if (size_t at = text.find(slot); at != std::string::npos) {
		text.replace(at, slot.size(), std::to_string(target));
	}
	return text;
}

// The "Z" is appended as plain text with no conversion, so the date must already be in UTC, which
// is also how IsOver compares EndTime.
Json DateOrNull(const std::optional<Engine::DateTime>& date) {
	return date ? Json(Engine::Format::DateTimeText(*date, "yyyy-MM-ddTHH:mm:ss") + "Z") : Json(nullptr);
}

std::map<std::string, int> ReadReward(const Json& json) {
	std::map<std::string, int> reward;
	auto found = json.find("Reward");
	if (found == json.end() || !found->is_object()) {
		return reward;
	}
	for (auto item = found->begin(); item != found->end(); ++item) {
		// With -1 as the fallback, a count that falls back is left out just like a negative one,
		// while a saved 0 is kept.
		const int count = ExtensionHelper::Parse(*found, item.key(), -1);
		if (count >= 0) {
			reward[item.key()] = count;
		}
	}
	return reward;
}

} // namespace

// The last argument becomes CurrentStage; CurrentValue starts at 0 whatever is passed.
QuestEntity::QuestStage::QuestStage(int total, int benchmark, int value)
    : TotalStage(total), CurrentStage(value), Benchmark(benchmark) {}

QuestEntity::QuestStage::QuestStage(int total, std::string assemblyName, std::string methodName)
    : TotalStage(total), UseDefaultFormula(false), AssemblyName(std::move(assemblyName)),
      MethodName(std::move(methodName)) {}

// Stages count from 0, so a Benchmark of 5 gives stage 2 a target of 5 × 3 = 15.
int QuestEntity::QuestStage::Target(int stage) const {
	return UseDefaultFormula ? Benchmark * (stage + 1) : Calculate(stage);
}

int QuestEntity::QuestStage::Calculate(int stage) const {
	// The lookup is done on first use and kept, so changing AssemblyName or MethodName afterwards
	// has no effect. A failed lookup is not kept: each call tries again and logs again. The 0 it
	// returns makes AddProgress refuse progress, as that is not above CurrentValue.
	if (!formula) {
		formula = FindFormula(AssemblyName, MethodName);
		if (!formula) {
			return 0;
		}
	}
	return formula(stage);
}

std::map<std::string, int> QuestEntity::QuestStage::Collect() {
	if (!IsEnableCollect()) {
		return {};
	}
	// One call collects one stage, and every stage pays the same Reward. With CurrentStage 3 and
	// CollectIndex 1, two calls pay out and the third returns an empty map.
	++CollectIndex;
	return Reward;
}

std::function<int(int)> QuestEntity::FindFormula(const std::string& assemblyName, const std::string& methodName) {
	// The one named formula in use; names come from saved records, so nothing else resolves.
	if (assemblyName != "Gridwell.QuestsManager") {
		Log::Error(STAGE_TAG, "获取类型[" + assemblyName + "]失败");
		return nullptr;
	}
	if (methodName != "CalculateStageNumber") {
		Log::Error(STAGE_TAG, "获取方法[" + methodName + "]失败");
		return nullptr;
	}
	return &LoginStageTarget;
}

int QuestEntity::LoginStageTarget(int stage) {
	static constexpr int FIRST[] = {1, 3, 5, 7, 10, 15, 20};
	if (stage >= 0 && stage < 7) {
		return FIRST[stage];
	}
	// Continues the table in steps of ten: stage 6 is 20 from the table, stage 7 is 70 - 40 = 30.
	return stage * 10 - 40;
}

// Spreads n over as many stages as it covers. With Benchmark 5, CurrentValue 3 and n 9, the first
// pass uses 2 to reach 5, the second uses 5 to reach 10, and the last 2 leave CurrentValue at 12
// in stage index 2. An n of 0 or less changes nothing and returns false.
bool QuestEntity::AddProgress(int n) {
	if (!StageDetail) {
		return false;
	}
	QuestStage& stage = *StageDetail;
	if (stage.IsCompleted()) {
		Log::Info(_LogTag, "任务[" + Name + "]已全部完成,不再增加进度");
		return false;
	}
	Log::Info(_LogTag, Fill("任务[{0}]进度增加:{1}", Name, n));
	bool completed = false;
	while (n > 0) {
		// Read again on each pass, because CurrentStage has moved on.
		const int target = stage.CurrentStageTotal();
		if (target <= stage.CurrentValue) {
			// A target that is already reached would complete every remaining stage in one call.
			Log::Error(_LogTag, Fill("任务[{0}]阶段[{1}]的目标{2}不大于当前进度{3},不增加进度", Name,
			                         stage.CurrentStage + 1, target, stage.CurrentValue));
			// Stages completed by earlier passes of this call still count, so the result may be
			// true here.
			return completed;
		}
		if (stage.CurrentValue + n < target) {
			stage.CurrentValue += n;
			break;
		}
		Log::Info(_LogTag, Fill("任务[{0}阶段[{1}]已完成", Name, stage.CurrentStage + 1));
		// Takes off only what this stage lacked. It must run before CurrentValue is set to the
		// target, or the difference would be 0 and the same progress would be spent twice.
		n -= target - stage.CurrentValue;
		++stage.CurrentStage;
		stage.CurrentValue = target;
		completed = true;
		// Whatever is left of n after the last stage is dropped, so CurrentValue rests on the
		// final target.
		if (stage.IsCompleted()) {
			Log::Info(_LogTag, "任务[" + Name + "]已全部完成");
			return true;
		}
	}
	return completed;
}

bool QuestEntity::IsOver() const {
	// A waiting reward keeps the quest open even past its EndTime or after its last stage, so it
	// can still be collected.
	if (CanCollect()) {
		return false;
	}
	// A quest without an EndTime does not expire; one whose EndTime is exactly now has expired.
	const bool expired = EndTime && *EndTime <= Engine::DateTime::UtcNow();
	return expired || (StageDetail && StageDetail->IsCompleted());
}

std::map<std::string, int> QuestEntity::Collect() {
	return StageDetail ? StageDetail->Collect() : std::map<std::string, int>{};
}

std::optional<std::pair<std::string, QuestEntity::QuestStage*>> QuestEntity::GetCurrentQuestsStage() {
	if (IsOver() || !StageDetail) {
		return std::nullopt;
	}
	// The text uses the target of the first uncollected stage, not the one in progress: with
	// Benchmark 5, CollectIndex 1 and CurrentStage 3 it shows 10. The pointer leads into this
	// quest, so it must not be kept once the quest is moved, destroyed or given a new StageDetail.
	return std::make_pair(FillTarget(Describe, StageDetail->DisplayTotal()), &*StageDetail);
}

std::optional<std::pair<std::string, std::map<std::string, int>>> QuestEntity::GetLatestCompletedStage() const {
	if (IsOver() || !StageDetail || StageDetail->CurrentStage <= 0) {
		return std::nullopt;
	}
	// CurrentStage is already the next stage. Under the default formula, taking off one Benchmark
	// steps back to the completed one: at CurrentStage 2 with Benchmark 5, 15 - 5 = 10.
	return std::make_pair(FillTarget(Describe, StageDetail->CurrentStageTotal() - StageDetail->Benchmark),
	                      StageDetail->Reward);
}

// The keys must match those FromJson reads. The resolved formula is not saved, only its two names,
// and it is looked up again after loading.
Json QuestEntity::ToJson() const {
	Json json = Json::object();
	json["QuestType"] = QuestType == QuestType::Daily ? "Daily" : "Common";
	json["Id"] = Id;
	json["Name"] = Name;
	json["Title"] = Title;
	json["TrigerId"] = TrigerId;
	json["HeadImageName"] = HeadImageName;
	if (StageDetail) {
		const QuestStage& stage = *StageDetail;
		Json detail = Json::object();
		detail["TotalStage"] = stage.TotalStage;
		detail["CurrentStage"] = stage.CurrentStage;
		detail["CollectIndex"] = stage.CollectIndex;
		detail["CurrentValue"] = stage.CurrentValue;
		detail["UseDefaultFormula"] = stage.UseDefaultFormula;
		detail["Benchmark"] = stage.Benchmark;
		detail["AssemblyName"] = stage.AssemblyName;
		detail["MethodName"] = stage.MethodName;
		detail["Reward"] = stage.Reward;
		json["StageDetail"] = detail;
	} else {
		json["StageDetail"] = nullptr;
	}
	json["Describe"] = Describe;
	json["ValidTime"] = ValidTime;
	json["BeginTime"] = DateOrNull(BeginTime);
	json["EndTime"] = DateOrNull(EndTime);
	json["EnableTimer"] = EnableTimer;
	json["ShowInGame"] = ShowInGame;
	json["OrderIndex"] = OrderIndex;
	return json;
}

QuestEntity QuestEntity::FromJson(const Json& json) {
	if (!json.is_object()) {
		throw std::invalid_argument("a quest that is not an object");
	}
	QuestEntity quest;
	const std::string type = ExtensionHelper::Parse(json, "QuestType", std::string("Common"));
	// Accepts the name or the number of Daily as text; any other value becomes Common.
	quest.QuestType = type == "Daily" || type == "0" ? QuestType::Daily : QuestType::Common;
	quest.Id = ExtensionHelper::Parse(json, "Id", std::string());
	quest.Name = ExtensionHelper::Parse(json, "Name", std::string());
	quest.Title = ExtensionHelper::Parse(json, "Title", std::string());
	quest.TrigerId = ExtensionHelper::Parse(json, "TrigerId", 0);
	quest.HeadImageName = ExtensionHelper::Parse(json, "HeadImageName", std::string());
	// A null or missing StageDetail leaves the quest without stages, which is how ToJson writes
	// such a quest.
	if (auto detail = json.find("StageDetail"); detail != json.end() && detail->is_object()) {
		QuestStage stage;
		stage.TotalStage = ExtensionHelper::Parse(*detail, "TotalStage", 0);
		stage.CurrentStage = ExtensionHelper::Parse(*detail, "CurrentStage", 0);
		stage.CollectIndex = ExtensionHelper::Parse(*detail, "CollectIndex", 0);
		stage.CurrentValue = ExtensionHelper::Parse(*detail, "CurrentValue", 0);
		stage.UseDefaultFormula = ExtensionHelper::Parse(*detail, "UseDefaultFormula", true);
		stage.Benchmark = ExtensionHelper::Parse(*detail, "Benchmark", 0);
		stage.AssemblyName = ExtensionHelper::Parse(*detail, "AssemblyName", std::string());
		stage.MethodName = ExtensionHelper::Parse(*detail, "MethodName", std::string());
		stage.Reward = ReadReward(*detail);
		quest.StageDetail = stage;
	}
	quest.Describe = ExtensionHelper::Parse(json, "Describe", std::string());
	quest.ValidTime = ExtensionHelper::Parse(json, "ValidTime", 2);
	quest.BeginTime = ExtensionHelper::Parse(json, "BeginTime", std::optional<Engine::DateTime>());
	quest.EndTime = ExtensionHelper::Parse(json, "EndTime", std::optional<Engine::DateTime>());
	quest.EnableTimer = ExtensionHelper::Parse(json, "EnableTimer", false);
	quest.ShowInGame = ExtensionHelper::Parse(json, "ShowInGame", true);
	quest.OrderIndex = ExtensionHelper::Parse(json, "OrderIndex", 0);
	return quest;
}

} // namespace Pelkan::Model
