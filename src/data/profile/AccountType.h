#pragma once

namespace Gridwell {

// The kind of account a cloud record belongs to.
enum class AccountType { Anonymous = 0, Facebook = 1, Goolge = 2 };

} // namespace Gridwell
