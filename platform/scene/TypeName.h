#pragma once

#include <string>
#include <typeinfo>

namespace Engine {

// A readable C++ class name: with its namespaces ("Pelkan::GameController") or without ("GameController").
std::string TypeNameOf(const std::type_info& type, bool withNamespaces = false);

} // namespace Engine
