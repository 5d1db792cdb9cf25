#pragma once
// libmosquitto, loaded on its first use: a panel whose values come from elsewhere never maps it, nor the TLS
// libraries it brings (together some 1.8 MB of the panel's memory). The functions keep the library's own
// types; call them as Mosquitto().publish(...).

#include <mosquitto.h>

namespace pressidor::mqtt {

struct MosquittoLibrary {
  decltype(&::mosquitto_lib_init) lib_init;
  decltype(&::mosquitto_new) create;
  decltype(&::mosquitto_destroy) destroy;
  decltype(&::mosquitto_threaded_set) threaded_set;
  decltype(&::mosquitto_int_option) int_option;
  decltype(&::mosquitto_username_pw_set) username_pw_set;
  decltype(&::mosquitto_will_set) will_set;
  decltype(&::mosquitto_tls_set) tls_set;
  decltype(&::mosquitto_connect_callback_set) connect_callback_set;
  decltype(&::mosquitto_disconnect_callback_set) disconnect_callback_set;
  decltype(&::mosquitto_message_callback_set) message_callback_set;
  decltype(&::mosquitto_publish_v5_callback_set) publish_v5_callback_set;
  decltype(&::mosquitto_subscribe_callback_set) subscribe_callback_set;
  decltype(&::mosquitto_connect_async) connect_async;
  decltype(&::mosquitto_loop) loop;
  decltype(&::mosquitto_disconnect) disconnect;
  decltype(&::mosquitto_publish) publish;
  decltype(&::mosquitto_subscribe) subscribe;
  decltype(&::mosquitto_subscribe_multiple) subscribe_multiple;
  decltype(&::mosquitto_socket) socket;
  decltype(&::mosquitto_strerror) strerror;
  decltype(&::mosquitto_reason_string) reason_string;
};

// The library, loaded and initialised on the first call. Fails 53 naming the library when it cannot be loaded
// or lacks a function, and again on every later call.
const MosquittoLibrary& Mosquitto();

}  // namespace pressidor::mqtt
