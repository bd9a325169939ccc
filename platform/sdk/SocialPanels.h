#pragma once

#include "platform/scene/Component.h"
#include "platform/sdk/SocialSdk.h"

#include <functional>
#include <string>

namespace Engine {

class GameObject;
class Text;

// Draws what the social SDK stand-in shows, on a canvas of its own above everything: the login panel
// (the account to link, "Continue" and "Cancel") and the share panel (the link, "Post" and "Cancel").
// Registers itself with the SDK while it lives. Main thread.
class SocialPanels : public Component, public SocialPresenter {
public:
	void ShowLoginPanel(const std::string& accountName, std::function<void(bool)> answered) override;
	void ShowSharePanel(const std::string& url, std::function<void(bool)> answered) override;

	// The shown panel's buttons, or null.
	GameObject* AcceptButton() const;
	GameObject* CancelButton() const;
	GameObject* Panel() const { return panel; }

protected:
	void Awake() override;
	void OnDestroy() override;

private:
	void Build();
	void Show(const std::string& title, const std::string& body, const std::string& accept,
	          std::function<void(bool)> answered);
	void Answer(bool accepted);

	GameObject* panel = nullptr;
	GameObject* acceptButton = nullptr;
	GameObject* cancelButton = nullptr;
	Text* title = nullptr;
	Text* body = nullptr;
	Text* acceptText = nullptr;
	std::function<void(bool)> answered;
};

} // namespace Engine
