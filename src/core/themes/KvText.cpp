/*
 * Reads and writes the text component of its own object and answers SkinWidget's restyling calls
 * for text.
 */
#include "core/themes/KvText.h"

#include "core/framework/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

namespace Gridwell {

void KvText::Awake() {
	SkinWidget::Awake();
	txt = gameObject()->GetComponent<Engine::Text>();
	if (!txt) {
		Pelkan::Log::Error(TypeName(), "缺少Text组件");
	}
}

std::string KvText::Text() const {
	return txt ? txt->text() : std::string();
}

void KvText::SetText(const std::string& value) {
	// Looked up here too, so text can be set before Awake has run.
	if (!txt) {
		txt = gameObject()->GetComponent<Engine::Text>();
	}
	if (txt) {
		txt->SetText(value);
	}
}

void KvText::RenewBySprite(std::shared_ptr<const Engine::Sprite>, bool) {
	// A Combi skin also gets here; after the log entry, Refresh goes on to its template and
	// gradient.
	Pelkan::Log::Error(TypeName(), "文本控件不支持sprite资源");
}

void KvText::RenewByPrefab(const Engine::ObjectTemplate& prefab) {
	RebuildPrefab(gameObject(), instantiatedObj, prefab);
}

} // namespace Gridwell
