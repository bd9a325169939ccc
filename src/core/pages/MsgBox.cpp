/*
 * Passes the message to the toast instance and drops it silently when there is none.
 */
#include "core/pages/MsgBox.h"

#include "core/pages/Toast.h"

namespace Pelkan {

void MsgBox::Toast(const std::string& msg) {
	if (Pelkan::Toast* toast = Pelkan::Toast::Instance()) {
		toast->Show(msg);
	}
}

} // namespace Pelkan
