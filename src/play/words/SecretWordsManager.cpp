#include "play/words/SecretWordsManager.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "platform/base/Format.h"
#include "platform/resources/Resources.h"

namespace Gridwell {

void SecretWordsManager::Initial() {
	try {
		if (!isRegistered) {
			Pelkan::SaveManager::Instance().Register(this);
			isRegistered = true;
		}
		const auto& record = Pelkan::SaveManager::Instance().LoadSave(this);
		if (record.is_object() && record.contains("FoundWords") && record["FoundWords"].is_array())
			for (const auto& word : record["FoundWords"])
				if (word.is_string())
					FoundWords.insert(word.get<std::string>());
		if (static_cast<int>(FoundWords.size()) >= ConfigHelper::Instance().MaxSecretWords) {
			Pelkan::Log::Info(_LogTag, "找到秘密单词达到上限,已停用找秘密单词功能");
			return;
		}
		if (auto text = Engine::Resources::LoadText(ResPath::SecretFileName))
			for (const std::string& line : Engine::Format::Split(text->text, '\n'))
				if (std::string word = Engine::Format::Upper(Engine::Format::Trim(line)); !word.empty())
					SecretWords.insert(word);
		if (SecretWords.empty()) {
			Pelkan::Log::Info(_LogTag, "秘密单词词库为空");
			return;
		}
		HasStart = true;
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "初始化秘密单词", std::current_exception());
	}
}

nlohmann::ordered_json SecretWordsManager::GetSaveData() {
	nlohmann::ordered_json record;
	record["FoundWords"] = nlohmann::ordered_json(std::vector<std::string>(FoundWords.begin(), FoundWords.end()));
	return record;
}

} // namespace Gridwell
