#pragma once

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// Draws the social SDK's login and share panels; the answer says whether the player went on.
class SocialPresenter {
public:
	virtual ~SocialPresenter() = default;
	virtual void ShowLoginPanel(const std::string& accountName, std::function<void(bool accepted)> answered) = 0;
	virtual void ShowSharePanel(const std::string& url, std::function<void(bool accepted)> answered) = 0;
};

// The social network's SDK on this machine: initialisation with app activation, login with read
// permissions through a panel on screen, logout, graph GETs, link sharing and app and purchase events.
// Graph GETs go to a configured graph address; without one the SDK answers from its own local account,
// which has no friends. App and purchase events are appended as JSON lines to "social_events.jsonl"
// in the data folder. Answers come on the main thread, except graph answers, which come on a worker.
// Tests script the initialisation and the next login or share instead of the panels. Like the platform's
// SDK it keeps the login session across starts (in the data folder) until logout or expiry.
class SocialSdk {
public:
	struct AccessToken {
		std::string UserId;
		std::string TokenString;
		double ExpirySeconds = 0;
		std::vector<std::string> Permissions;
	};
	struct LoginResult {
		bool LoggedIn = false;
		bool Cancelled = false;
		std::string Error;
		std::string RawResult;
	};
	struct GraphResult {
		bool Cancelled = false;
		std::string Error;
		std::string RawResult;
	};
	struct ShareResult {
		bool Cancelled = false;
		std::string Error;
		std::string PostId;
	};
	enum class InitOutcome { Now, Late, Never };
	enum class Outcome { Panel, Accept, Cancel, Fail };

	static SocialSdk& Instance();

	// Settings: the graph address ("" answers locally) and the local account.
	void SetGraphUrl(std::string url);
	void SetAccount(std::string id, std::string name);
	const std::string& AccountId() const;

	// Initialisation. Late holds the answer until CompleteInitialisation; Never drops it.
	void ScriptInitialisation(InitOutcome outcome);
	void Init(std::function<void()> initialised);
	void CompleteInitialisation();
	bool IsInitialized() const;
	std::string GraphVersion() const { return "v12.0"; }
	std::string AppId() const { return "quillmoor-social-app"; }
	void ActivateApp();

	// Login.
	void ScriptNextLogin(Outcome outcome, std::string error = "");
	void LogInWithReadPermissions(const std::vector<std::string>& permissions,
	                              std::function<void(const LoginResult&)> answered);
	bool IsLoggedIn() const;
	std::optional<AccessToken> CurrentAccessToken() const;
	void LogOut();

	// Graph GET of a path relative to the graph address ("me?fields=...") or of a full paging address.
	void GraphGet(const std::string& query, std::function<void(const GraphResult&)> answered);

	// Sharing.
	void ScriptNextShare(Outcome outcome, std::string error = "", std::string postId = "");
	void ShareLink(const std::string& url, std::function<void(const ShareResult&)> answered);

	// Events.
	void LogAppEvent(const std::string& name, std::optional<float> valueToSum, const nlohmann::json& parameters);
	void LogPurchase(double amount, const std::string& currency, const nlohmann::json& parameters);
	std::vector<nlohmann::json> EventLines() const;

	void SetPresenter(SocialPresenter* presenter);
	SocialPresenter* Presenter() const;

	// A fresh SDK for the next test.
	void ResetForTests();

private:
	SocialSdk() = default;
	void FinishLogin(bool accepted, const std::function<void(const LoginResult&)>& answered);
	void KeepSession(const AccessToken& access);
	void RestoreSession();
	void AppendLine(const nlohmann::json& line);
	std::string LocalAnswer(const std::string& query) const;

	mutable std::mutex lock;
	std::string graphUrl;
	std::string accountId = "local-player";
	std::string accountName = "Quill Player";
	InitOutcome initOutcome = InitOutcome::Now;
	bool initialized = false;
	std::function<void()> pendingInit;
	std::deque<std::pair<Outcome, std::string>> loginScript;
	std::deque<ShareResult> shareScript;
	std::deque<Outcome> shareOutcomes;
	std::optional<AccessToken> token;
	std::vector<std::string> pendingPermissions;
	SocialPresenter* presenter = nullptr;
};

} // namespace Engine
