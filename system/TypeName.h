#pragma once
// The readable name of a class, as error dialogs name the class whose registration failed:
// "class Plugin::AviFileReader" (the compiler's own name when it cannot be made readable).

#include <string>
#include <typeinfo>

namespace System {

std::string className(const std::type_info& type);

}  // namespace System
