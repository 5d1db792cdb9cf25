#pragma once
#include <string>

namespace pressidor {

// The full path of the loaded component library, for containers to give as their ComponentFilePath;
// throws 3146 when the loader cannot tell.
std::string LoadedComponentPath();

}  // namespace pressidor
