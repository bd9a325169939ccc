/*
 * Demangles a type's name through the C++ ABI and, if asked, strips its namespaces.
 */
#include "platform/scene/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Engine {

std::string TypeNameOf(const std::type_info& type, bool withNamespaces) {
	int status = 0;
	// The demangler allocates with malloc, hence free as the deleter.
	std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
	                                                 std::free);
	std::string name = status == 0 && demangled ? demangled.get() : type.name();
	if (withNamespaces) {
		return name;
	}
	// Cut at the last "::" outside template arguments.
	int depth = 0;
	// For "A::Box<B::C>" start becomes 3; the inner "::" lies at depth 1 and is ignored, giving
	// "Box<B::C>".
	size_t start = 0;
	for (size_t i = 0; i + 1 < name.size(); ++i) {
		if (name[i] == '<') {
			++depth;
		} else if (name[i] == '>') {
			--depth;
		} else if (depth == 0 && name[i] == ':' && name[i + 1] == ':') {
			start = i + 2;
		}
	}
	return name.substr(start);
}

} // namespace Engine
