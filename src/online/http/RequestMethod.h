#pragma once

#include <cstdint>
#include <string>

namespace Pelkan::Tools {

// The HTTP method of a JSON request; the wire form is the name in upper case.
enum class RequestMethod : int32_t { Get = 0, Put = 1, Patch = 2, Post = 3, Delete = 4 };

inline std::string RequestMethodName(RequestMethod method) {
	switch (method) {
	case RequestMethod::Get:
		return "GET";
	case RequestMethod::Put:
		return "PUT";
	case RequestMethod::Patch:
		return "PATCH";
	case RequestMethod::Post:
		return "POST";
	case RequestMethod::Delete:
		return "DELETE";
	}
	return "GET";
}

} // namespace Pelkan::Tools
