#pragma once
// The module-wide state that every instance of the component on one thread of the host shares.

#include "platform/platform.h"
#include "services/mglobal.h"
#include "storage/mservice.h"

namespace pressidor {

struct Module {
  explicit Module(Platform p) : global(p) {}
  MGlobal global;    // reporter, scale factors, the outside services
  MService service;  // INI line store, preset table
};

}  // namespace pressidor
