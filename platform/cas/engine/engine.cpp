#include "platform/cas/engine/engine.h"

namespace cas {

bool IsLocalCopy(std::string_view dialString) { return dialString == "\\"; }

}  // namespace cas
