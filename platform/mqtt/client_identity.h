#pragma once
// The client id a service goes by when its settings name none: the same after every restart, so that a
// restarted panel takes up its own status topic again instead of leaving one retained per process, and
// still unique among the services running on this computer at once.

#include <string>

namespace pressidor::mqtt {

class ClientIdentity {
 public:
  // `given` (the settings' client_id) when not empty; else "pressidor-" + program + "-" + host, with "-2",
  // "-3", ... for the second and further services of that program running here at once. The claim is a lock
  // the system drops when the process ends, however it ends. Without a lock to take (no writable lock
  // folder) it falls back to an id with the process id in it, and says so in the log.
  explicit ClientIdentity(const std::string& given);
  ~ClientIdentity();
  ClientIdentity(const ClientIdentity&) = delete;
  ClientIdentity& operator=(const ClientIdentity&) = delete;

  const std::string& Id() const { return id_; }

 private:
  std::string id_;
  int lock_fd_ = -1;
};

}  // namespace pressidor::mqtt
