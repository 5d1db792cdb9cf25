/*
 * Throws the failure that names both the child and its unsupported member.
 */
#include "platform/children.h"

namespace pressidor {

void NotSupported(const std::string& child, const std::string& member) {
  // For "Tacho(1)" and "Font", the description ends in " (Font)" and the source is "Tacho(1)".
  Fail(ErrorNumber::ObjectDoesntSupportProperty,
       std::string(StandardDescription(ErrorNumber::ObjectDoesntSupportProperty)) + " (" + member + ")", child);
}

}  // namespace pressidor
