#include "data/profile/UserInfo.h"

#include "core/framework/EventLog.h"
#include "platform/base/Console.h"
#include "platform/base/Format.h"

#include <gtest/gtest.h>

#include <functional>

namespace Gridwell {
namespace {

using Engine::DateTime;
using Json = nlohmann::ordered_json;
namespace Format = Engine::Format;

// Collects the titles of reported exceptions while it lives.
class ReportedTitles {
public:
	ReportedTitles() {
		token = Pelkan::EventLog::Instance().OnExceptionOccurred.Add(
		    Engine::Delegate<const std::string&, std::exception_ptr, std::shared_ptr<Pelkan::EventParameters>>(
		        [this](const std::string& title, std::exception_ptr, std::shared_ptr<Pelkan::EventParameters>) {
			        titles.push_back(title);
		        }));
	}
	~ReportedTitles() { Pelkan::EventLog::Instance().OnExceptionOccurred.RemoveToken(token); }

	std::vector<std::string> titles;

private:
	uint64_t token = 0;
};

TEST(UserInfo, AFirstRunKeepsTheConstructionValuesAndCountsOneOpening) {
	for (const Json& record : {Json(), Json::object()}) {
		UserInfo user;

		EXPECT_FALSE(user.ParseData(record));

		EXPECT_EQ(user.OpenGameTimes(), 1);
		EXPECT_TRUE(user.IsMusicOn());
		EXPECT_TRUE(user.IsSoundOn());
		EXPECT_TRUE(user.IsNotificationOn());
		EXPECT_EQ(user.FirstOpenDate, DateTime::Today());
		EXPECT_EQ(user.LastQuitTime(), DateTime::MinValue());
		EXPECT_FALSE(user.HasLogin());
	}
}

TEST(UserInfo, ReadsEachMemberTolerantly) {
	struct Case {
		const char* key;
		Json value;
		std::function<std::string(const UserInfo&)> read;
		std::string expected;
	};
	auto text = [](auto getter) { return [getter](const UserInfo& u) { return Format::ToText(getter(u)); }; };
	const Case cases[] = {
	    {"Coins", "35", text([](const UserInfo& u) { return u.Coins(); }), "35"},
	    {"Coins", "x", text([](const UserInfo& u) { return u.Coins(); }), "0"},
	    {"Coins", nullptr, text([](const UserInfo& u) { return u.Coins(); }), "0"},
	    {"RemoveAds", "TRUE", text([](const UserInfo& u) { return u.RemoveAds(); }), "True"},
	    {"RemoveAds", 1, text([](const UserInfo& u) { return u.RemoveAds(); }), "False"},
	    {"IsMusicOn", "", text([](const UserInfo& u) { return u.IsMusicOn(); }), "True"},
	    {"Costs", "4.99", text([](const UserInfo& u) { return u.Costs(); }), "4.99"},
	    {"Costs", 19.98, text([](const UserInfo& u) { return u.Costs(); }), "19.98"},
	    {"UserName", nullptr, [](const UserInfo& u) { return u.UserName(); }, ""},
	    {"LastLoginTime", "2026-03-04 05:06:07",
	     [](const UserInfo& u) { return Format::DateTimeText(*u.LastLoginTime()); }, "2026-03-04 05:06:07"},
	    {"LastLoginTime", "yesterday", [](const UserInfo& u) { return Format::ToText(u.LastLoginTime().has_value()); },
	     "False"},
	    {"FirstOpenDate", "2025-01-02", [](const UserInfo& u) { return Format::DateText(u.FirstOpenDate); },
	     "2025-01-02"},
	    {"PurchasedGoodIds", ",a,,b,",
	     [](const UserInfo& u) {
		     return Format::Join(std::vector<std::string>(u.PurchasedGoods().begin(), u.PurchasedGoods().end()), "|");
	     },
	     "a|b"},
	    {"OtherInfo", Json::array({1}), [](const UserInfo& u) { return u.OtherInfo.dump(); }, "{}"},
	    {"OtherInfo", Json{{"OpenStoreTimes", 3}}, [](const UserInfo& u) { return u.OtherInfo.dump(); },
	     R"({"OpenStoreTimes":3})"},
	};
	for (const auto& c : cases) {
		UserInfo user;
		user.ParseData(Json{{"PassedLevel", 1}, {c.key, c.value}});
		EXPECT_EQ(c.read(user), c.expected) << c.key << " = " << c.value.dump();
	}
}

TEST(UserInfo, ACounterOutOfItsRangeFallsBackAndTheLoadSaysSoInOneLine) {
	struct Case {
		const char* key;
		Json value;
		std::function<int(const UserInfo&)> read;
		int expected;
		bool reported;
	};
	auto level = [](const UserInfo& u) { return u.PassedLevel(); };
	auto coins = [](const UserInfo& u) { return u.Coins(); };
	auto openings = [](const UserInfo& u) { return u.OpenGameTimes(); };
	const Case cases[] = {
	    {"PassedLevel", 42, level, 42, false},
	    {"PassedLevel", "42", level, 42, false},
	    {"PassedLevel", 42.0, level, 42, false},
	    {"PassedLevel", Json::parse("99999999999999999999"), level, 0, true},
	    {"PassedLevel", Json::array({1, 2}), level, 0, true},
	    {"PassedLevel", -3, level, 0, true},
	    {"PassedLevel", 2147483648LL, level, 0, true},
	    {"PassedLevel", "", level, 0, false},
	    {"Coins", 1e300, coins, 0, true},
	    {"Coins", 12.5, coins, 0, true},
	    {"GameScore", Json::object(), [](const UserInfo& u) { return u.GameScore(); }, 0, true},
	    {"FreeToolsTimes", Json{{"Shuffle", 1e20}}, [](const UserInfo& u) { return u.FreeToolsTimes().at("Shuffle"); },
	     0, true},
	    // A saved record proves an earlier run: the count never falls back to a first run.
	    {"OpenGameTimes", -2147483647, openings, 2, true},
	    {"OpenGameTimes", 2147483647, openings, 2147483647, false},
	};
	for (const auto& c : cases) {
		Engine::Console::Capture console;
		UserInfo user;
		user.ParseData(Json{{"UserId", "u"}, {c.key, c.value}});
		EXPECT_EQ(c.read(user), c.expected) << c.key << " = " << c.value.dump();
		EXPECT_EQ(console.Count("[WARN][UserInfo] The saved profile held values that cannot be used"),
		          c.reported ? 1u : 0u)
		    << c.key << " = " << c.value.dump();
		if (c.reported) {
			EXPECT_TRUE(console.Contains(std::string(c.key == std::string("FreeToolsTimes") ? "Shuffle" : c.key) + "="))
			    << "the line names the field";
		}
	}
}

TEST(UserInfo, MergesFreeToolCountsMemberByMember) {
	UserInfo user;
	user.FreeToolsTimes()["Shuffle"] = 1;
	user.FreeToolsTimes()["Search"] = 2;

	user.ParseData(Json{{"FreeToolsTimes", Json::object()}});
	EXPECT_EQ(user.FreeToolsTimes().at("Shuffle"), 1);

	user.ParseData(Json{{"FreeToolsTimes", Json{{"Shuffle", "3"}, {"Bee", "x"}}}});
	EXPECT_EQ(user.FreeToolsTimes().at("Shuffle"), 3);
	EXPECT_EQ(user.FreeToolsTimes().at("Search"), 2);
	EXPECT_EQ(user.FreeToolsTimes().at("Bee"), 0);
}

TEST(UserInfo, ResetsTheRewardedAdCountOnlyOnANewDay) {
	struct Case {
		DateTime lastQuit;
		int expected;
	};
	const Case cases[] = {{DateTime::Now().AddDays(-1), 0}, {DateTime::Now(), 4}, {DateTime::MinValue(), 0}};
	for (const auto& c : cases) {
		UserInfo user;
		Json record{{"WatchRewardAdTimes", 4}};
		if (c.lastQuit != DateTime::MinValue())
			record["LastQuitTime"] = Format::DateTimeText(c.lastQuit);
		user.ParseData(record);
		EXPECT_EQ(user.WatchRewardAdTimes(), c.expected) << Format::DateTimeText(c.lastQuit);
	}
}

TEST(UserInfo, ALinkedProfileCountsAsLoggedInBefore) {
	UserInfo user;
	user.ParseData(Json{{"FacebookId", "123"}});

	EXPECT_TRUE(user.HasLogin());
	EXPECT_FALSE(user.CheckIsFirstLogin());
}

TEST(UserInfo, NameFallsBackToSocialIdThenTheTailOfTheUserId) {
	UserInfo user;
	user.SetUserId("0123456789abcdef");
	EXPECT_EQ(user.Name(), "ID89abcdef");
	user.SetUserId("short");
	EXPECT_EQ(user.Name(), "IDshort");
	user.SetFacebookId("fb");
	EXPECT_EQ(user.Name(), "fb");
	user.SetUserName("Ann");
	EXPECT_EQ(user.Name(), "Ann");
}

TEST(UserInfo, PurchaseAddsCostsAndRaisesTheHighestPrice) {
	UserInfo user;
	user.SetCosts(*Engine::Decimal::Parse("10"));
	user.SetMaxPrice(*Engine::Decimal::Parse("1.99"));

	user.Purchase(*Engine::Decimal::Parse("4.99"));

	EXPECT_EQ(user.Costs(), *Engine::Decimal::Parse("14.99"));
	EXPECT_EQ(user.MaxPrice(), *Engine::Decimal::Parse("4.99"));
	EXPECT_EQ(user.LastPurchaseDate(), DateTime::Today());
}

TEST(UserInfo, SocialLoginMarksTheFirstAndLaterLogins) {
	UserInfo user;
	user.SetFacebookInfo("42", "secret");
	EXPECT_EQ(user.IsFirstLogin(), true);
	EXPECT_TRUE(user.LoginSuccess());
	user.SetFacebookInfo("42", "secret2");
	EXPECT_EQ(user.IsFirstLogin(), false);
	EXPECT_EQ(user.Token(), "secret2");
}

TEST(UserInfo, TheSavedRecordReadsBackIntoAnEqualProfile) {
	UserInfo user;
	user.SetUserId("u1");
	user.SetFacebookId("77");
	user.SetToken("tok");
	user.SetPassedLevel(120);
	user.SetCoins(35);
	user.SetCosts(*Engine::Decimal::Parse("14.99"));
	user.SetIsSoundOn(false);
	user.SetOpenGameTimes(4);
	user.FreeToolsTimes()["Shuffle"] = 2;
	user.PurchasedGoods() = {"p1", "p2"};
	user.SetLastLoginTime(DateTime(2026, 1, 2, 3, 4, 5));
	user.SetLastGetDailyRewardDate(DateTime(2026, 1, 3));
	user.HasPurchaseVip = true;
	user.SetWatchRewardAdTimes(3);
	user.Quests.resize(2);
	user.Quests[0].Id = "1";
	user.Quests[1].Id = "2";
	user.Quests[1].QuestType = Pelkan::Model::QuestType::Daily;
	user.ToolContext().FoundBounsWordsTimes = 6;
	user.GuidContext().HasTipQuest = true;
	user.GameContext().SetCompletedLevelsInThisWeek(9);
	user.OtherInfo["OpenStoreTimes"] = 5;

	Json record = Json::parse(user.GetSaveData().dump());
	UserInfo read;
	EXPECT_TRUE(read.ParseData(record));

	std::vector<std::string> keys;
	for (const auto& [key, value] : record.items())
		keys.push_back(key);
	EXPECT_EQ(keys, (std::vector<std::string>{"UserId",
	                                          "UserName",
	                                          "FacebookId",
	                                          "FacebookHeadImage",
	                                          "IsMusicOn",
	                                          "IsSoundOn",
	                                          "IsNotificationOn",
	                                          "RateStar",
	                                          "Token",
	                                          "RemoveAds",
	                                          "PassedLevel",
	                                          "PassedQuoteLevelNum",
	                                          "Coins",
	                                          "Costs",
	                                          "MaxPrice",
	                                          "GameScore",
	                                          "FreeToolsTimes",
	                                          "OpenGameTimes",
	                                          "LastLoginTime",
	                                          "HeadImage",
	                                          "PurchasedGoodIds",
	                                          "LastGetDailyRewardTime",
	                                          "LastQuitTime",
	                                          "LastAppVersion",
	                                          "WatchRewardAdTimes",
	                                          "LastPurchaseDate",
	                                          "FirstOpenDate",
	                                          "HasPurchaseVip",
	                                          "GameContext",
	                                          "ToolContext",
	                                          "GuidContext",
	                                          "Quests",
	                                          "OtherInfo"}));
	EXPECT_EQ(read.UserId(), "u1");
	EXPECT_EQ(read.Token(), "tok");
	EXPECT_EQ(read.PassedLevel(), 120);
	EXPECT_EQ(read.Coins(), 35);
	EXPECT_EQ(read.Costs(), user.Costs());
	EXPECT_FALSE(read.IsSoundOn());
	EXPECT_EQ(read.OpenGameTimes(), 5);
	EXPECT_EQ(read.FreeToolsTimes().at("Shuffle"), 2);
	EXPECT_EQ(read.PurchasedGoods(), user.PurchasedGoods());
	EXPECT_EQ(read.LastLoginTime(), user.LastLoginTime());
	EXPECT_EQ(read.LastGetDailyRewardDate(), user.LastGetDailyRewardDate());
	EXPECT_TRUE(read.HasPurchaseVip);
	EXPECT_EQ(read.WatchRewardAdTimes(), 3);
	ASSERT_EQ(read.Quests.size(), 2u);
	EXPECT_EQ(read.Quests[1].ToJson(), user.Quests[1].ToJson());
	EXPECT_EQ(read.ToolContext().FoundBounsWordsTimes, 6);
	EXPECT_TRUE(read.GuidContext().HasTipQuest);
	EXPECT_EQ(read.GameContext().CompletedLevelsInThisWeek(), 9);
	EXPECT_EQ(read.OtherInfo["OpenStoreTimes"], 5);
	EXPECT_EQ(Format::DateText(read.LastQuitTime()), Format::DateText(DateTime::Now()));
}

TEST(UserInfo, ABrokenNestedRecordFallsBackToItsDefaultAndIsReported) {
	struct Case {
		const char* key;
		Json value;
		const char* reportTitle;
	};
	const Case cases[] = {
	    {"ToolContext", "not json", "解析ToolContext"},
	    {"ToolContext", R"({"CurrentBounsStage":"two"})", "解析ToolContext"},
	    {"ToolContext", R"({"CurrentBounsStage":1e300})", "解析ToolContext"},
	    {"Quests", "[" + std::string(20000, '[') + std::string(20001, ']'), "解析任务数据"},
	    {"GuidContext", "{", "解析GuidContext"},
	    {"GuidContext", "null", nullptr},
	    {"Quests", "[{\"Id\":1},", "解析任务数据"},
	    {"FreeToolsTimes", "Shuffle:2", nullptr},
	    {"OtherInfo", "counters", nullptr},
	};
	for (const auto& c : cases) {
		ReportedTitles reports;
		UserInfo user;
		Json record{{"PassedLevel", 7}, {c.key, c.value}, {"Coins", 9}, {"GameContext", "5,0,0001-01-01,0,,,"}};

		EXPECT_NO_THROW(EXPECT_TRUE(user.ParseData(record))) << c.key;

		EXPECT_EQ(user.PassedLevel(), 7) << c.key;
		EXPECT_EQ(user.Coins(), 9) << c.key;
		EXPECT_EQ(user.ToolContext().CurrentBounsStage, 0) << c.key;
		if (c.reportTitle)
			EXPECT_EQ(reports.titles, std::vector<std::string>{c.reportTitle}) << c.key;
		else
			EXPECT_TRUE(reports.titles.empty()) << c.key;
	}
}

TEST(UserInfo, PlayingTheDailyPuzzleMarksItsTipAsShown) {
	UserInfo user;
	user.ParseData(Json{{"GuidContext", R"({"HasPlayDailyPuzzle":true})"}});

	EXPECT_TRUE(user.GuidContext().HasTipPlayDailupuzzle);
}

TEST(UserInfo, ReadingTheRecordAgainDoesNotDoubleTheQuests) {
	UserInfo user;
	Json record{{"Quests", R"([{"Id":"1"},{"Id":"2"}])"}};

	user.ParseData(record);
	user.ParseData(record);

	EXPECT_EQ(user.Quests.size(), 2u);
}

TEST(UserInfo, AnUnreadableQuestIsDroppedAloneAndTheOthersKeepTheirProgress) {
	UserInfo user;
	Engine::Console::Capture capture;
	user.ParseData(Json{{"Quests", R"([{"Id":"1","StageDetail":{"CurrentValue":4}},7,{"Id":"2"}])"}});

	ASSERT_EQ(user.Quests.size(), 2u);
	EXPECT_EQ(user.Quests[0].StageDetail->CurrentValue, 4);
	EXPECT_EQ(user.Quests[1].Id, "2");
	EXPECT_TRUE(capture.Contains("A saved quest cannot be read and is dropped"));
}

} // namespace
} // namespace Gridwell
