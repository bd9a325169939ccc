#include "data/levels/GameDataHelper.h"

#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "platform/base/Format.h"
#include "platform/resources/Resources.h"

#include <chrono>

namespace Gridwell {

namespace Format = Engine::Format;
using Pelkan::Log;

void GameDataHelper::Initial() {
	Pelkan::EventManager::Instance().RegisterEventHandler("GetRemoteConfigSuccess",
	                                                      Engine::MakeDelegate(this, &GameDataHelper::OnRemoteConfig));
	LoadWordFile();
	InitialAboutStoreCondition();
}

void GameDataHelper::OnRemoteConfig(const Engine::Args&) {
	InitialAboutStoreCondition();
}

void GameDataHelper::LoadWordFile() {
	Log::Info(_LogTag, "正在处理词库数据...");
	auto began = std::chrono::steady_clock::now();
	for (const std::string& name : {ResPath::WordLibraryFileName, ResPath::BonusWordsFileName}) {
		Log::Info(_LogTag, "正在处理文件[" + name + "]...");
		try {
			auto text = Engine::Resources::LoadText(name);
			if (!text || text->text.empty()) {
				Log::Info(_LogTag, "文件[" + name + "]不存在或为空");
				continue;
			}
			AddWords(text->text);
			Log::Info(_LogTag, "处理文件[" + name + "]完成");
		} catch (const std::exception&) {
			Pelkan::EventLog::Instance().ReportException(_LogTag, "处理词库文件[" + name + "]",
			                                             std::current_exception());
		}
	}
	auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
	Log::Info(_LogTag, Format::Fill("处理词库数据完成,共{0}个单词,耗时:{1}ms", AllWords.size(), spent.count()));
}

void GameDataHelper::AddWords(const std::string& text) {
	for (const auto& piece : Format::Split(text, ',')) {
		std::string word = Format::Trim(piece);
		if (!word.empty())
			AllWords.insert(std::move(word));
	}
}

void GameDataHelper::InitialAboutStoreCondition() {
	try {
		const std::string& conditions = ConfigHelper::Instance().ShowStoreSaleConditions;
		if (!conditions.empty()) {
			auto pieces = Format::Split(conditions, ',');
			int level = pieces.size() > 0 ? Format::ParseInt(pieces[0]).value_or(-1) : -1;
			int openings = pieces.size() > 1 ? Format::ParseInt(pieces[1]).value_or(-1) : -1;
			ShowSaleImageConditions = {level >= 2 ? level : 5, openings >= 0 ? openings : 10};
		}
	} catch (const std::exception&) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "解析商店打折图标展示条件", std::current_exception());
	}
	Log::Info(_LogTag, Format::Fill("[ShowStoreSaleConditions]Level:{0},OpenStoreTimes:{1}",
	                                ShowSaleImageConditions.first, ShowSaleImageConditions.second));
}

} // namespace Gridwell
