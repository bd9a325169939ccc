/*
 * Simulates a social service on the desktop: login with a kept session, graph queries, link
 * sharing and an event log. Login and share calls first use up a scripted outcome, then turn to
 * the presenter, and have a fixed answer when there is none. A login sets the token and writes it
 * to a session file, which the next initialisation reads back. The mutex covers the graph address,
 * the account and the event file; token, scripts and presenter are used without it, so the calls
 * that touch them belong on one thread. Graph answers arrive on pool threads, the others on the
 * thread that triggers them.
 */
#include "platform/sdk/SocialSdk.h"

#include "platform/base/Console.h"
#include "platform/base/DateTime.h"
#include "platform/base/Guid.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"
#include "platform/threading/Task.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace Engine {

namespace {

constexpr const char* EVENTS_FILE = "social_events.jsonl";
// The login session, kept in the app's private data folder as the platform's SDK keeps it.
constexpr const char* SESSION_FILE = "social_session.json";

// Whole seconds on DateTime's own tick count. The session file stores its expiry on this scale, so
// both sides of the comparison must come from here.
int64_t NowSeconds() {
	return DateTime::UtcNow().Ticks() / TimeSpan::TICKS_PER_SECOND;
}

} // namespace

SocialSdk& SocialSdk::Instance() {
	static SocialSdk sdk;
	return sdk;
}

void SocialSdk::SetGraphUrl(std::string url) {
	std::lock_guard guard(lock);
	graphUrl = std::move(url);
}

void SocialSdk::SetAccount(std::string id, std::string name) {
	std::lock_guard guard(lock);
	accountId = std::move(id);
	accountName = std::move(name);
}

const std::string& SocialSdk::AccountId() const {
	return accountId;
}

void SocialSdk::ScriptInitialisation(InitOutcome outcome) {
	initOutcome = outcome;
}

// After initialisation the callback runs at once. Before it, the callback is stored, and with
// InitOutcome::Now it still runs inside this call; otherwise it waits for CompleteInitialisation.
void SocialSdk::Init(std::function<void()> initialised) {
	if (initialized) {
		if (initialised)
			initialised();
		return;
	}
	pendingInit = std::move(initialised);
	if (initOutcome == InitOutcome::Now)
		CompleteInitialisation();
}

void SocialSdk::CompleteInitialisation() {
	// A repeated call does nothing, and InitOutcome::Never holds even when completion is asked for
	// directly.
	if (initialized || initOutcome == InitOutcome::Never)
		return;
	initialized = true;
	// Restored before the callback runs, so that IsLoggedIn() already tells the truth inside it.
	// SetAccount has to come earlier still: a session is compared with the current account and
	// removed when the ids differ.
	RestoreSession();
	auto done = std::move(pendingInit);
	pendingInit = nullptr;
	if (done)
		done();
}

bool SocialSdk::IsInitialized() const {
	return initialized;
}

void SocialSdk::ActivateApp() {
	AppendLine({{"event", "fb_mobile_activate_app"}});
}

// Outcomes queue up, and each login takes one from the front.
void SocialSdk::ScriptNextLogin(Outcome outcome, std::string error) {
	loginScript.push_back({outcome, std::move(error)});
}

void SocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                         std::function<void(const LoginResult&)> answered) {
	// Without a script the login behaves as Panel: a kept session answers first, then the
	// presenter is asked, and without a presenter the login is accepted. Any other scripted
	// outcome bypasses both the session and the panel, so a test can cancel or renew a login while
	// a token exists.
	Outcome outcome = Outcome::Panel;
	std::string error;
	if (!loginScript.empty()) {
		outcome = loginScript.front().first;
		error = loginScript.front().second;
		loginScript.pop_front();
	}
	// Kept in a member because the panel may answer long after this call has returned, and
	// FinishLogin needs the list then.
	pendingPermissions = permissions;
	if (outcome == Outcome::Fail) {
		LoginResult result;
		result.Error = error;
		result.RawResult = "{\"error\":\"" + error + "\"}";
		answered(result);
		return;
	}
	// A kept session answers at once, as the platform's SDK does for a player still logged in.
	if (outcome == Outcome::Panel && token) {
		LoginResult result;
		result.LoggedIn = true;
		result.RawResult = "{\"user_id\":\"" + token->UserId + "\"}";
		answered(result);
		return;
	}
	if (outcome == Outcome::Panel && presenter) {
		presenter->ShowLoginPanel(accountName, [this, answered](bool accepted) { FinishLogin(accepted, answered); });
		return;
	}
	// Reached with a scripted outcome, or with Panel when no presenter is set; everything but
	// Cancel counts as accepted.
	FinishLogin(outcome != Outcome::Cancel, answered);
}

void SocialSdk::FinishLogin(bool accepted, const std::function<void(const LoginResult&)>& answered) {
	LoginResult result;
	// A cancelled login leaves an existing token and its file untouched.
	if (!accepted) {
		result.Cancelled = true;
		result.RawResult = "{\"cancelled\":true}";
		answered(result);
		return;
	}
	AccessToken access;
	{
		// Held only while the id is copied; the callback below may call methods that take the
		// lock.
		std::lock_guard guard(lock);
		access.UserId = accountId;
	}
	access.TokenString = Guid::NewGuid().ToString();
	// 60 days, which is 5,184,000 seconds.
	access.ExpirySeconds = 60.0 * 24 * 3600;
	access.Permissions = pendingPermissions;
	// Token and file are in place before the callback runs, so it finds the player logged in.
	token = access;
	KeepSession(access);
	result.LoggedIn = true;
	result.RawResult = "{\"user_id\":\"" + access.UserId + "\"}";
	answered(result);
}

bool SocialSdk::IsLoggedIn() const {
	return token.has_value();
}

std::optional<SocialSdk::AccessToken> SocialSdk::CurrentAccessToken() const {
	return token;
}

void SocialSdk::LogOut() {
	token.reset();
	// The error_code overload does not throw when there is no file. Without the removal, the next
	// start would log the player in again.
	std::error_code error;
	std::filesystem::remove(Device::PersistentDataPath() / SESSION_FILE, error);
}

void SocialSdk::KeepSession(const AccessToken& access) {
	// The token holds a remaining time, the file a fixed moment. A login at second 1,000 is stored
	// as 5,185,000, and a start at second 2,000 finds 5,183,000 seconds left.
	const nlohmann::json kept = {{"UserId", access.UserId},
	                             {"TokenString", access.TokenString},
	                             {"ExpiresAt", NowSeconds() + static_cast<int64_t>(access.ExpirySeconds)},
	                             {"Permissions", access.Permissions}};
	// A failed write costs only the restart; the login stays valid for this run.
	if (!WriteFileAtomic(Device::PersistentDataPath() / SESSION_FILE, kept.dump()))
		Console::Warning("SocialSdk: the login session could not be kept; the next start asks again.");
}

void SocialSdk::RestoreSession() {
	const std::filesystem::path path = Device::PersistentDataPath() / SESSION_FILE;
	const std::optional<std::string> text = ReadFile(path);
	if (!text)
		return;
	const nlohmann::json kept = nlohmann::json::parse(*text, nullptr, false);
	std::error_code error;
	// The null default makes a missing key fail the same type test as a wrong type. The plain
	// lookups below depend on this, since operator[] on a const object requires the key to exist.
	// The file is deleted so that the warning does not return at each start.
	if (!kept.is_object() || !kept.value("UserId", nlohmann::json()).is_string() ||
	    !kept.value("TokenString", nlohmann::json()).is_string() ||
	    !kept.value("ExpiresAt", nlohmann::json()).is_number_integer()) {
		Console::Warning("SocialSdk: the kept login session is unreadable; it is dropped.");
		std::filesystem::remove(path, error);
		return;
	}
	AccessToken access;
	access.UserId = kept["UserId"].get<std::string>();
	access.TokenString = kept["TokenString"].get<std::string>();
	const int64_t left = kept["ExpiresAt"].get<int64_t>() - NowSeconds();
	{
		// Needed for accountId, which SetAccount may change on another thread.
		std::lock_guard guard(lock);
		// An expired session, or one of another account than the device's, is no session.
		if (left <= 0 || access.UserId != accountId) {
			std::filesystem::remove(path, error);
			return;
		}
	}
	access.ExpirySeconds = static_cast<double>(left);
	// Permissions are optional: a missing list leaves them empty, and entries that are not strings
	// are skipped.
	if (const auto permissions = kept.find("Permissions"); permissions != kept.end() && permissions->is_array())
		for (const auto& permission : *permissions)
			if (permission.is_string())
				access.Permissions.push_back(permission.get<std::string>());
	token = access;
}

std::string SocialSdk::LocalAnswer(const std::string& query) const {
	std::lock_guard guard(lock);
	// rfind with position 0 tests only the start of the query, so parameters after the path do not
	// matter. Friend lists come back empty; other queries get the account's profile.
	if (query.rfind("me/friends", 0) == 0 || query.rfind("/me/invitable_friends", 0) == 0)
		return R"({"data":[]})";
	nlohmann::json me = {{"id", accountId},
	                     {"name", accountName},
	                     {"picture", {{"data", {{"url", ""}, {"width", 100}, {"height", 100}}}}}};
	return me.dump();
}

void SocialSdk::GraphGet(const std::string& query, std::function<void(const GraphResult&)> answered) {
	std::string base;
	std::string bearer;
	{
		std::lock_guard guard(lock);
		base = graphUrl;
	}
	// Copied on the calling thread, so the task does not touch token and a later logout does not
	// alter a request under way.
	if (token)
		bearer = token->TokenString;
	if (base.empty()) {
		GraphResult result;
		result.RawResult = LocalAnswer(query);
		// The local answer also goes through a task, so callers see the same asynchronous order
		// with and without a server.
		Task::Run([answered, result](std::stop_token) { answered(result); }, "SocialSdk.Graph");
		return;
	}
	const bool full = query.rfind("http://", 0) == 0 || query.rfind("https://", 0) == 0;
	// One leading slash is dropped, so "/me" and "me" both give the base followed by "me"; the
	// base therefore has to end with a slash. A query that is already a full address is used
	// unchanged. front() requires the query not to be empty.
	std::string address = full ? query : base + (query.front() == '/' ? query.substr(1) : query);
	Task::Run(
	    [answered, address, bearer](std::stop_token) {
		    HttpRequest request;
		    request.Url = address;
		    if (!bearer.empty())
			    request.Headers.emplace_back("Authorization", "Bearer " + bearer);
		    HttpResponse response = HttpClient::Send(request);
		    GraphResult result;
		    // The body is passed on even with an error status, so the caller can read what the
		    // server said. Error stays empty for a completed reply below 400.
		    result.RawResult = response.Body;
		    if (!response.Completed)
			    result.Error = response.Error.empty() ? "no answer" : response.Error;
		    else if (response.Status >= 400)
			    result.Error = "status " + std::to_string(response.Status);
		    answered(result);
	    },
	    "SocialSdk.Graph");
}

void SocialSdk::ScriptNextShare(Outcome outcome, std::string error, std::string postId) {
	ShareResult result;
	result.Cancelled = outcome == Outcome::Cancel;
	result.Error = outcome == Outcome::Fail ? error : "";
	result.PostId = postId;
	// The two queues run in step: ShareLink pops both, so an entry must be added to both or to
	// neither.
	shareScript.push_back(result);
	shareOutcomes.push_back(outcome);
}

void SocialSdk::ShareLink(const std::string& url, std::function<void(const ShareResult&)> answered) {
	if (!shareScript.empty()) {
		ShareResult result = shareScript.front();
		Outcome outcome = shareOutcomes.front();
		shareScript.pop_front();
		shareOutcomes.pop_front();
		// A scripted Panel outcome goes on to the real panel when a presenter exists; without one,
		// the scripted result itself is the answer.
		if (outcome != Outcome::Panel || !presenter) {
			answered(result);
			return;
		}
	}
	if (!presenter) {
		ShareResult result;
		result.Error = "no share dialog";
		answered(result);
		return;
	}
	presenter->ShowSharePanel(url, [answered](bool accepted) {
		ShareResult result;
		result.Cancelled = !accepted;
		// Only an accepted share gets a post id, a new one each time.
		if (accepted)
			result.PostId = Guid::NewGuid().ToString();
		answered(result);
	});
}

void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            const nlohmann::json& parameters) {
	nlohmann::json line = {{"event", name}, {"parameters", parameters}};
	// A missing value is written as null, so the key is present in every line of this kind.
	line["valueToSum"] = valueToSum ? nlohmann::json(*valueToSum) : nlohmann::json(nullptr);
	AppendLine(line);
}

void SocialSdk::LogPurchase(double amount, const std::string& currency, const nlohmann::json& parameters) {
	AppendLine({{"purchase", amount}, {"currency", currency}, {"parameters", parameters}});
}

void SocialSdk::AppendLine(const nlohmann::json& line) {
	// Takes the lock itself, so callers must not hold it.
	std::lock_guard guard(lock);
	// An indent of -1 keeps the JSON on one line, which EventLines relies on when it reads line by
	// line. Invalid UTF-8 is replaced, where the default handler would throw.
	Engine::AppendLine(Device::PersistentDataPath() / EVENTS_FILE,
	                   line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::vector<nlohmann::json> SocialSdk::EventLines() const {
	// Shares the lock with AppendLine, so a line is not read while another thread is still writing
	// it.
	std::lock_guard guard(lock);
	std::vector<nlohmann::json> lines;
	std::ifstream file(Device::PersistentDataPath() / EVENTS_FILE);
	std::string text;
	while (std::getline(file, text)) {
		auto line = nlohmann::json::parse(text, nullptr, false);
		// Lines that do not parse are skipped, and a missing file gives an empty list.
		if (!line.is_discarded())
			lines.push_back(std::move(line));
	}
	return lines;
}

void SocialSdk::SetPresenter(SocialPresenter* value) {
	// The pointer is not owned. A presenter has to take itself out before it is destroyed, as
	// SocialPanels does in OnDestroy.
	presenter = value;
}

SocialPresenter* SocialSdk::Presenter() const {
	return presenter;
}

void SocialSdk::ResetForTests() {
	std::lock_guard guard(lock);
	graphUrl.clear();
	accountId = "local-player";
	accountName = "Quill Player";
	initOutcome = InitOutcome::Now;
	initialized = false;
	pendingInit = nullptr;
	loginScript.clear();
	shareScript.clear();
	shareOutcomes.clear();
	token.reset();
	std::error_code error;
	// The file has to go together with the token, or the next initialisation would bring the old
	// session back.
	std::filesystem::remove(Device::PersistentDataPath() / SESSION_FILE, error);
}

} // namespace Engine
