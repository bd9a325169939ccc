#pragma once

#include <string>

namespace Pelkan {

// The one way features show a toast: MsgBox::Toast("Purchase Success").
class MsgBox {
public:
	static void Toast(const std::string& msg);
};

} // namespace Pelkan
