/*
 * Demangles a type's name and puts "class " before it, even for a struct.
 */
#include "system/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>

namespace System {

std::string className(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler's buffer comes from malloc; after a failure this frees null, which does
    // nothing.
    std::free(demangled);
    return "class " + name;
}

}  // namespace System
