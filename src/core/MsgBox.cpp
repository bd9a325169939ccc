/*
 * Forwards a message to the Toast instance and drops it when there is none.
 */
#include "core/MsgBox.h"

#include "core/Toast.h"

namespace Pelkan {

void MsgBox::Toast(const std::string& msg) {
	if (Pelkan::Toast* toast = Pelkan::Toast::Instance()) {
		toast->Show(msg);
	}
}

} // namespace Pelkan
