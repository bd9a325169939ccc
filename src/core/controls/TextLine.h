#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/scene/Ref.h"

#include <string>

namespace Engine {
class Text;
}

namespace Pelkan {

// A strike-through line over a text: a stretched copy "DeleteLine" repeating a dash to the text's width,
// drawn once on the first frame.
class TextLine : public BaseBehaviour {
public:
	std::string _Content = "-";
	Engine::Ref<Engine::Text> _Text;

	void CreateLine();

protected:
	void Awake() override;
	void Start() override;
};

} // namespace Pelkan
