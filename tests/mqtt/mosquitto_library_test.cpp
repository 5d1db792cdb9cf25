#include "platform/mqtt/mosquitto_library.h"

#include <gtest/gtest.h>
#include <link.h>
#include <mqtt_protocol.h>

#include <cstring>
#include <utility>

namespace pressidor::mqtt {
namespace {

bool Mapped(const char* name) {
  bool found = false;
  std::pair<const char*, bool*> want(name, &found);
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* want = static_cast<std::pair<const char*, bool*>*>(data);
        if (info->dlpi_name && std::strstr(info->dlpi_name, want->first)) *want->second = true;
        return 0;
      },
      &want);
  return found;
}

// A program that never talks to a broker never maps the library; the service's first use loads it whole.
TEST(MosquittoLibraryTest, IsMappedOnlyFromItsFirstUse) {
  EXPECT_FALSE(Mapped("libmosquitto.so"));
  EXPECT_FALSE(Mapped("libssl.so"));
  const MosquittoLibrary& library = Mosquitto();
  EXPECT_TRUE(Mapped("libmosquitto.so"));
  EXPECT_STREQ(library.strerror(MOSQ_ERR_SUCCESS), "No error.");
  EXPECT_STREQ(library.reason_string(MQTT_RC_NOT_AUTHORIZED), "Not authorized");
  EXPECT_EQ(&Mosquitto(), &library);
}

}  // namespace
}  // namespace pressidor::mqtt
