#include "services/procedure.h"

#include <new>
#include <stdexcept>

#include "platform/failure.h"

namespace pressidor {

void Procedure::ReportCurrent() noexcept {
  try {
    throw;
  } catch (const Failure& f) {
    errors_.FehlerMelden(static_cast<double>(f.number), f.description, f.source, name_);
  } catch (const std::bad_alloc&) {
    errors_.FehlerMelden(static_cast<double>(ErrorNumber::OutOfMemory), StandardDescription(ErrorNumber::OutOfMemory),
                         "Pressidor", name_);
  } catch (const std::exception& e) {
    errors_.FehlerMelden(static_cast<double>(ErrorNumber::InternalError), e.what(), "Pressidor", name_);
  } catch (...) {
    errors_.FehlerMelden(static_cast<double>(ErrorNumber::InternalError),
                         StandardDescription(ErrorNumber::InternalError), "Pressidor", name_);
  }
}

}  // namespace pressidor
