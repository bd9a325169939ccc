#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Facts about the machine and the few things the game asks of it: the persistent data folder,
// identity, screen, reachability, opening links and quitting. Safe from any thread. Tests and
// the App set the screen facts, the data folder (--data-dir), reachability and the hooks.
class Device {
public:
	struct Rect {
		float x = 0;
		float y = 0;
		float width = 0;
		float height = 0;
		bool operator==(const Rect&) const = default;
	};

	// Data folder: $XDG_DATA_HOME/quillmoor, else ~/.local/share/quillmoor; created on demand.
	static std::filesystem::path PersistentDataPath();
	static void SetPersistentDataPath(std::filesystem::path path);
	// Takes the data folder for this process, through a lock on its "instance.lock" kept until the process
	// ends, so two games never write over each other's saves. False only when another process holds it; in
	// a folder where no lock can be made (read-only) the saves fail and say so instead.
	static bool LockDataFolder();

	// Identity. UniqueId is a random id made once per data folder and kept in it, so the
	// machine's own id never leaves the machine.
	static std::string UniqueId();
	static std::string DeviceName();
	static std::string Model();
	static std::string OperatingSystem();
	// The language's English name from the locale ("English", "French"; "Unknown" when unset).
	static std::string Language();
	// The locale's two-letter territory ("US"), empty when the locale has none.
	static std::string Region();

	// Screen, in pixels; the safe area is the whole screen unless set.
	static int ScreenWidth();
	static int ScreenHeight();
	static float Dpi();
	static Rect SafeArea();
	static void SetScreen(int width, int height, float dpi);
	static void SetSafeArea(std::optional<Rect> area);

	// Network: whether some interface other than loopback is up, unless a test decided.
	static bool IsNetworkReachable();
	static void SetNetworkReachableForTests(std::optional<bool> reachable);

	// Opens an https, http, mailto or market link with the desktop's opener, never through a
	// shell; spaces and control characters are percent-escaped first. Returns false (and logs)
	// for any other scheme or when the opener cannot start.
	static bool OpenUrl(std::string_view url);
	// Replaces the opener (tests); an empty function restores xdg-open.
	static void SetUrlOpenerForTests(std::function<bool(const std::string&)> opener);
	static bool IsAllowedUrl(std::string_view url);

	// Asks the App to stop through the hook the App installs.
	static void Quit();
	static void SetQuitHandler(std::function<void()> handler);
};

} // namespace Engine
