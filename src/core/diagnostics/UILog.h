#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/base/LogStream.h"
#include "platform/render/Color.h"
#include "platform/scene/Ref.h"

#include <string>
#include <string_view>

namespace Engine {
class Text;
}

namespace Pelkan::Tools {

// An on-screen view of the exceptions that reach the engine on the main thread, for looking at a device
// without a console. The first view in the scene receives; another one only warns and stays passive.
// The text grows without bound. Main thread only, the three static lines included.
class UILog : public BaseBehaviour {
public:
	// The view that receives lines.
	static inline Engine::Ref<UILog> instance;

	Engine::Ref<Engine::Text> logText;
	bool enableTextColor = false;
	Engine::Color warningColor = Engine::Color::White();
	Engine::Color errorColor = Engine::Color::White();

	~UILog() override;

	// The receiving view; while there is none, the first view in the scene, which then receives too.
	static UILog* Instance();

	// "[tag] message" to the console at the matching level, and to the view when there is one.
	static void Info(std::string_view tag, std::string_view message);
	static void Warn(std::string_view tag, std::string_view message);
	static void Error(std::string_view tag, std::string_view message);

protected:
	void Awake() override;
	void OnDestroy() override;

private:
	enum class LineKind { Plain, Warning, Error };

	void Subscribe();
	void Unsubscribe();
	void HandleLog(const std::string& message, const std::string& stackTrace, Engine::LogStream::Kind kind);
	void AddLine(const std::string& line, LineKind kind);

	bool subscribed = false;
};

} // namespace Pelkan::Tools
