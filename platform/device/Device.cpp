/*
 * Answers questions about the Linux machine and carries out a few requests on it, using
 * environment variables, files under /sys and /etc, and system calls. Screen facts, the data
 * folder, overrides and hooks sit in one process-wide State behind a single mutex. That mutex is
 * not recursive, so a method that needs PersistentDataPath calls it before locking, and the hooks
 * are copied out under the lock and run after its release. The instance lock and the stored device
 * id both live inside the data folder, which is chosen on first use.
 */
#include "platform/device/Device.h"

#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "platform/base/Guid.h"
#include "platform/device/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Engine {

namespace {

// An empty optional means "not decided": dataPath and uniqueId are then filled in and kept, while
// safeArea and reachable fall back to a value worked out on each call.
struct State {
	std::mutex mutex;
	std::optional<std::filesystem::path> dataPath;
	std::optional<std::string> uniqueId;
	int screenWidth = 0;
	int screenHeight = 0;
	float dpi = 96;
	std::optional<Device::Rect> safeArea;
	std::optional<bool> reachable;
	std::function<bool(const std::string&)> opener;
	std::function<void()> quit;
};

// Built on the first call; C++ makes the initialisation of a local static thread-safe.
State& Shared() {
	static State state;
	return state;
}

// A relative XDG_DATA_HOME is passed over, since it would tie the folder to the working directory.
// With neither variable usable, the data goes under the temporary folder.
std::filesystem::path DefaultDataPath() {
	if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
		return std::filesystem::path(xdg) / "quillmoor";
	}
	if (const char* home = std::getenv("HOME"); home && *home) {
		return std::filesystem::path(home) / ".local" / "share" / "quillmoor";
	}
	return std::filesystem::temp_directory_path() / "quillmoor";
}

// Without a line break find gives npos and substr takes the whole text. An unreadable file gives
// an empty string, which Model turns into "PC".
std::string FirstLine(const std::filesystem::path& path) {
	const std::optional<std::string> text = ReadFile(path);
	if (!text) {
		return "";
	}
	return Format::Trim(text->substr(0, text->find('\n')));
}

// The locale name that decides messages: LC_ALL, then LC_MESSAGES, then LANG.
std::string LocaleName() {
	for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
		// A variable set to an empty string counts as unset, so an empty LC_ALL passes the choice
		// on to LC_MESSAGES.
		if (const char* value = std::getenv(variable); value && *value) {
			return value;
		}
	}
	return "";
}

// True means the program was started; whether the link then opened is not known here.
bool SpawnOpener(const std::string& url) {
	char program[] = "xdg-open";
	// argv needs pointers to writable characters, hence the local copies.
	std::string argument = url;
	char* argv[] = {program, argument.data(), nullptr};
	pid_t pid = 0;
	// posix_spawnp returns the error number itself, so the message is built from that and not from
	// errno.
	const int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
	if (error != 0) {
		Console::Error("Device.OpenUrl: cannot start xdg-open: " + std::string(std::strerror(error)));
		return false;
	}
	// Reap the opener so it does not linger as a zombie; it returns quickly.
	std::thread([pid] {
		int status = 0;
		waitpid(pid, &status, 0);
	}).detach();
	return true;
}

} // namespace

// The mutex covers only the choice of path; the folder is created after its release. The path is
// returned even when creation fails, so callers must still handle failing reads and writes.
std::filesystem::path Device::PersistentDataPath() {
	std::filesystem::path path;
	{
		std::lock_guard lock(Shared().mutex);
		if (!Shared().dataPath) {
			Shared().dataPath = DefaultDataPath();
		}
		path = *Shared().dataPath;
	}
	std::error_code error;
	std::filesystem::create_directories(path, error);
	if (error) {
		Console::Error("Device: cannot create the data folder " + path.string() + ": " + error.message());
	}
	return path;
}

void Device::SetPersistentDataPath(std::filesystem::path path) {
	std::lock_guard lock(Shared().mutex);
	Shared().dataPath = std::move(path);
	// The id belongs to the folder, so the next UniqueId call must read or make the one for the
	// new path.
	Shared().uniqueId.reset();
}

bool Device::LockDataFolder() {
	const std::filesystem::path file = PersistentDataPath() / "instance.lock";
	// Kept open for the life of the process: closing it would let the lock go.
	static int held = -1;
	// flock ties a lock to the open file, so opening it again here would conflict with our own
	// lock. Returning early keeps a repeated call from reporting the folder as taken.
	if (held >= 0) {
		return true;
	}
	// O_CLOEXEC keeps the descriptor out of spawned programs such as xdg-open, which could
	// otherwise hold the lock after this process ends.
	const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
	if (fd < 0) {
		return true;
	}
	if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
		// Read errno before close, which may change it. Only EWOULDBLOCK means the lock is held
		// elsewhere; other failures give true.
		const bool taken = errno == EWOULDBLOCK;
		::close(fd);
		return !taken;
	}
	held = fd;
	return true;
}

std::string Device::UniqueId() {
	// Must come before the lock: PersistentDataPath takes the same mutex and would deadlock.
	const std::filesystem::path file = PersistentDataPath() / "device_id";
	std::lock_guard lock(Shared().mutex);
	if (Shared().uniqueId) {
		return *Shared().uniqueId;
	}
	const std::optional<std::string> stored = ReadFile(file);
	// Text that Guid::Parse refuses is treated like a missing file and replaced by a new id. The
	// lock stays held from the read to the write, so two threads cannot each make an id.
	if (stored && Guid::Parse(Format::Trim(*stored))) {
		Shared().uniqueId = Format::Trim(*stored);
	} else {
		Shared().uniqueId = Guid::NewGuid().ToString();
		WriteFileAtomic(file, *Shared().uniqueId);
	}
	return *Shared().uniqueId;
}

std::string Device::DeviceName() {
	char name[256] = {};
	// The last byte is left out of the size and stays zero, because a truncated host name need not
	// be terminated.
	if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
		return "localhost";
	}
	return name;
}

std::string Device::Model() {
	const std::string product = FirstLine("/sys/class/dmi/id/product_name");
	return product.empty() ? "PC" : product;
}

std::string Device::OperatingSystem() {
	std::string pretty;
	if (const std::optional<std::string> release = ReadFile("/etc/os-release")) {
		for (const std::string& line : Format::Split(*release, '\n')) {
			if (Format::StartsWith(line, "PRETTY_NAME=")) {
				// "PRETTY_NAME=" is 12 characters long. A line PRETTY_NAME="Some Linux 1" leaves
				// the quoted value, and the surrounding quotes are then stripped to give Some
				// Linux 1.
				pretty = line.substr(12);
				if (pretty.size() >= 2 && pretty.front() == '"' && pretty.back() == '"') {
					pretty = pretty.substr(1, pretty.size() - 2);
				}
			}
		}
	}
	utsname machine{};
	const std::string kernel = uname(&machine) == 0 ? std::string(machine.release) : "";
	if (pretty.empty()) {
		pretty = "Linux";
	}
	return kernel.empty() ? pretty : pretty + " (Linux " + kernel + ")";
}

std::string Device::Language() {
	static constexpr std::pair<std::string_view, std::string_view> NAMES[] = {
	    {"af", "Afrikaans"},  {"ar", "Arabic"},    {"eu", "Basque"},        {"be", "Belarusian"}, {"bg", "Bulgarian"},
	    {"ca", "Catalan"},    {"zh", "Chinese"},   {"cs", "Czech"},         {"da", "Danish"},     {"nl", "Dutch"},
	    {"en", "English"},    {"et", "Estonian"},  {"fo", "Faroese"},       {"fi", "Finnish"},    {"fr", "French"},
	    {"de", "German"},     {"el", "Greek"},     {"he", "Hebrew"},        {"hu", "Hungarian"},  {"is", "Icelandic"},
	    {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},      {"ko", "Korean"},     {"lv", "Latvian"},
	    {"lt", "Lithuanian"}, {"nb", "Norwegian"}, {"no", "Norwegian"},     {"pl", "Polish"},     {"pt", "Portuguese"},
	    {"ro", "Romanian"},   {"ru", "Russian"},   {"sr", "SerboCroatian"}, {"sk", "Slovak"},     {"sl", "Slovenian"},
	    {"es", "Spanish"},    {"sv", "Swedish"},   {"th", "Thai"},          {"tr", "Turkish"},    {"uk", "Ukrainian"},
	    {"vi", "Vietnamese"}, {"hi", "Hindi"},
	};
	const std::string locale = LocaleName();
	// Cuts at the territory, encoding or modifier, whichever comes first: "pt_BR.UTF-8" gives
	// "pt", and a name with none of them is kept whole.
	const std::string code = Format::Lower(locale.substr(0, locale.find_first_of("_.@")));
	if (code == "zh") {
		// Traditional script for Taiwan and Hong Kong, simplified otherwise.
		const bool traditional = locale.find("_TW") != std::string::npos || locale.find("_HK") != std::string::npos;
		return traditional ? "ChineseTraditional" : "ChineseSimplified";
	}
	for (auto [key, name] : NAMES) {
		if (code == key) {
			return std::string(name);
		}
	}
	// The "C" and "POSIX" locales name no language but print English messages; "C.UTF-8" is cut to
	// "c" above and lands here too.
	return code == "c" || code == "posix" ? "English" : "Unknown";
}

std::string Device::Region() {
	const std::string locale = LocaleName();
	const size_t underscore = locale.find('_');
	// Two characters must follow the underscore. In "en_US" it is at 2 and 2 + 3 fits the size 5,
	// giving "US"; "en_U" has size 4 and gives an empty string.
	if (underscore == std::string::npos || underscore + 3 > locale.size()) {
		return "";
	}
	return Format::Upper(locale.substr(underscore + 1, 2));
}

int Device::ScreenWidth() {
	std::lock_guard lock(Shared().mutex);
	return Shared().screenWidth;
}

int Device::ScreenHeight() {
	std::lock_guard lock(Shared().mutex);
	return Shared().screenHeight;
}

float Device::Dpi() {
	std::lock_guard lock(Shared().mutex);
	return Shared().dpi;
}

Device::Rect Device::SafeArea() {
	std::lock_guard lock(Shared().mutex);
	if (Shared().safeArea) {
		return *Shared().safeArea;
	}
	return Rect{0, 0, static_cast<float>(Shared().screenWidth), static_cast<float>(Shared().screenHeight)};
}

void Device::SetScreen(int width, int height, float dpi) {
	std::lock_guard lock(Shared().mutex);
	Shared().screenWidth = width;
	Shared().screenHeight = height;
	Shared().dpi = dpi;
}

void Device::SetSafeArea(std::optional<Rect> area) {
	std::lock_guard lock(Shared().mutex);
	Shared().safeArea = area;
}

bool Device::IsNetworkReachable() {
	{
		std::lock_guard lock(Shared().mutex);
		// A value set by a test wins, and the interfaces are not looked at.
		if (Shared().reachable) {
			return *Shared().reachable;
		}
	}
	ifaddrs* list = nullptr;
	if (getifaddrs(&list) != 0) {
		return false;
	}
	bool reachable = false;
	for (ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
		const unsigned flags = item->ifa_flags;
		// ifa_addr may be null for an interface without an address, and such an entry does not
		// count. The interface must be both up and running, so one with its cable unplugged is
		// normally left out.
		if (item->ifa_addr != nullptr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) {
			reachable = true;
		}
	}
	freeifaddrs(list);
	return reachable;
}

void Device::SetNetworkReachableForTests(std::optional<bool> reachable) {
	std::lock_guard lock(Shared().mutex);
	Shared().reachable = reachable;
}

bool Device::IsAllowedUrl(std::string_view url) {
	const size_t colon = url.find(':');
	// Something must follow the colon: in "https:" it is at 5 and 5 + 1 equals the size, so the
	// link is refused.
	if (colon == std::string_view::npos || colon + 1 == url.size()) {
		return false;
	}
	const std::string scheme = Format::Lower(url.substr(0, colon));
	return scheme == "https" || scheme == "http" || scheme == "mailto" || scheme == "market";
}

bool Device::OpenUrl(std::string_view url) {
	if (!IsAllowedUrl(url)) {
		Console::Error("Device.OpenUrl: refused a link that is not https, http, mailto or market: " +
		               std::string(url.substr(0, 200)));
		return false;
	}
	// Spaces, line breaks (a mail body) and control characters are escaped, so the opener gets one
	// well-formed link.
	std::string link;
	for (char c : url) {
		const unsigned char byte = static_cast<unsigned char>(c);
		// The high and low halves of the byte pick the two hex digits: a line feed, 0x0A, becomes
		// "%0A" and a space "%20". A "%" already in the link is left as it is, so existing escapes
		// are not escaped twice.
		if (byte <= 0x20 || byte == 0x7F) {
			static constexpr char HEX[] = "0123456789ABCDEF";
			link += {'%', HEX[byte >> 4], HEX[byte & 0x0F]};
		} else {
			link.push_back(c);
		}
	}
	// Called from a copy outside the lock, so an opener may use Device itself without deadlocking.
	std::function<bool(const std::string&)> opener;
	{
		std::lock_guard lock(Shared().mutex);
		opener = Shared().opener;
	}
	return opener ? opener(link) : SpawnOpener(link);
}

void Device::SetUrlOpenerForTests(std::function<bool(const std::string&)> opener) {
	std::lock_guard lock(Shared().mutex);
	Shared().opener = std::move(opener);
}

void Device::Quit() {
	// The handler also runs outside the lock, so it can safely call back into Device or install
	// another handler.
	std::function<void()> quit;
	{
		std::lock_guard lock(Shared().mutex);
		quit = Shared().quit;
	}
	if (quit) {
		quit();
	} else {
		Console::Warning("Device.Quit: no quit handler is installed; ignoring");
	}
}

void Device::SetQuitHandler(std::function<void()> handler) {
	std::lock_guard lock(Shared().mutex);
	Shared().quit = std::move(handler);
}

} // namespace Engine
