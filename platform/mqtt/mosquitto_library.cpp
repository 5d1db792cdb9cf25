/*
 * Loads the shared library at run time and fills a table with its functions, looked up by name.
 * Load records the first error as text instead of failing; Mosquitto runs it once, keeps the
 * outcome for the life of the process and turns a recorded error into a failure on each call.
 */
#include "platform/mqtt/mosquitto_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/failure.h"

namespace pressidor::mqtt {

namespace {

// The soname of Debian's libmosquitto1, which the package depends on.
constexpr char kLibrary[] = "libmosquitto.so.1";

struct Loaded {
  MosquittoLibrary functions{};
  std::string error;  // empty when loaded
};

// The cast takes its type from the table's field, so each pointer has the signature declared in
// mosquitto.h. Only the first missing name is reported; later lookups leave that error in place.
template <typename Function>
void Resolve(void* handle, const char* name, Function& to, std::string& error) {
  to = reinterpret_cast<Function>(dlsym(handle, name));
  if (!to && error.empty()) error = std::string(kLibrary) + " has no function " + name;
}

Loaded Load() {
  Loaded l;
  // Never closed: the network threads use it to the end, and mosquitto_lib_cleanup is not safe with them.
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror may return null, which must not be appended to a string.
    const char* why = dlerror();
    l.error = std::string("cannot load ") + kLibrary + ": " + (why ? why : "unknown reason");
    return l;
  }
  MosquittoLibrary& f = l.functions;
  std::string& e = l.error;
  Resolve(handle, "mosquitto_lib_init", f.lib_init, e);
  Resolve(handle, "mosquitto_new", f.create, e);
  Resolve(handle, "mosquitto_destroy", f.destroy, e);
  Resolve(handle, "mosquitto_threaded_set", f.threaded_set, e);
  Resolve(handle, "mosquitto_int_option", f.int_option, e);
  Resolve(handle, "mosquitto_username_pw_set", f.username_pw_set, e);
  Resolve(handle, "mosquitto_will_set", f.will_set, e);
  Resolve(handle, "mosquitto_tls_set", f.tls_set, e);
  Resolve(handle, "mosquitto_connect_callback_set", f.connect_callback_set, e);
  Resolve(handle, "mosquitto_disconnect_callback_set", f.disconnect_callback_set, e);
  Resolve(handle, "mosquitto_message_callback_set", f.message_callback_set, e);
  Resolve(handle, "mosquitto_publish_v5_callback_set", f.publish_v5_callback_set, e);
  Resolve(handle, "mosquitto_subscribe_callback_set", f.subscribe_callback_set, e);
  Resolve(handle, "mosquitto_connect_async", f.connect_async, e);
  Resolve(handle, "mosquitto_loop", f.loop, e);
  Resolve(handle, "mosquitto_disconnect", f.disconnect, e);
  Resolve(handle, "mosquitto_publish", f.publish, e);
  Resolve(handle, "mosquitto_subscribe", f.subscribe, e);
  Resolve(handle, "mosquitto_subscribe_multiple", f.subscribe_multiple, e);
  Resolve(handle, "mosquitto_socket", f.socket, e);
  Resolve(handle, "mosquitto_strerror", f.strerror, e);
  Resolve(handle, "mosquitto_reason_string", f.reason_string, e);
  // Skipped when a lookup failed, because lib_init may itself be the null pointer.
  if (e.empty()) f.lib_init();
  return l;
}

}  // namespace

const MosquittoLibrary& Mosquitto() {
  // Initialising a local static is thread-safe: callers arriving together wait for one Load. An
  // initialiser that threw would be run again by the next call, so Load returns its error, and a
  // library installed later is not noticed until the process restarts.
  static const Loaded loaded = Load();
  if (!loaded.error.empty()) Fail(ErrorNumber::FileNotFound, "MQTT variables: " + loaded.error, "HmiVariables");
  return loaded.functions;
}

}  // namespace pressidor::mqtt
