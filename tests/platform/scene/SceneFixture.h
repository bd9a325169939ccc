#pragma once

#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A scene run through the App's frame phases on a manual clock.
class SceneFixture : public testing::Test {
protected:
	void Frame(double dt = 0.1) {
		clock.Advance(dt);
		Engine::Time::AdvanceFrame(dt);
		scene.RunStart();
		scene.RunFixedUpdate();
		scene.RunUpdate();
		scene.Routines().RunFrame();
		scene.RunLateUpdate();
		scene.FlushDestroyed();
		scene.Routines().RunEndOfFrame();
	}

	// The log since the last call.
	std::vector<std::string> Take() { return std::exchange(log, {}); }

	// The log outlives the scene, whose end still reaches recorders.
	std::vector<std::string> log;
	Engine::ManualClock clock;
	Engine::Scene scene;
};

// Writes "<label>.<hook>" for every hook it receives.
class Recorder : public Engine::Component {
public:
	Recorder(std::vector<std::string>& log, std::string label) : log(log), label(std::move(label)) {}

protected:
	void Awake() override { Note("Awake"); }
	void OnEnable() override { Note("OnEnable"); }
	void Start() override { Note("Start"); }
	void Update() override { Note("Update"); }
	void LateUpdate() override { Note("LateUpdate"); }
	void OnDisable() override { Note("OnDisable"); }
	void OnDestroy() override { Note("OnDestroy"); }
	void OnMessage(std::string_view name, const Engine::Args& args) override {
		Note("message " + std::string(name) + " " + std::to_string(Engine::ArgOr<int>(args, 0, -1)));
	}

private:
	void Note(const std::string& hook) { log.push_back(label + "." + hook); }

	std::vector<std::string>& log;
	std::string label;
};
