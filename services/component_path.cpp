#include "services/component_path.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/failure.h"

namespace pressidor {

namespace {
// Any object inside the library tells the loader which file it came from.
const char kAnchor = 0;
}  // namespace

std::string LoadedComponentPath() {
  Dl_info info{};
  if (::dladdr(&kAnchor, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
    Fail(ErrorNumber::NotAvailable, "The loader cannot tell the component library's file");
  }
  // The loader keeps the name it was given, which may be relative to a directory since left.
  const std::unique_ptr<char, decltype(&std::free)> resolved{::realpath(info.dli_fname, nullptr), &std::free};
  return resolved ? std::string(resolved.get()) : std::string(info.dli_fname);
}

}  // namespace pressidor
