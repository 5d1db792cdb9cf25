#pragma once
// What the host's logic asks of the screen that shows the page. The page reads its machine and access level
// once, at start-up: a change of either takes a new page instance.

namespace pressidor::host {

class PageHost {
 public:
  virtual ~PageHost() = default;
  // Whether a setpoint edit waits for accept or discard, or an entry is open.
  virtual bool EditPending() = 0;
  // Drops the pending edit as the discard key does.
  virtual void DiscardPendingEdit() = 0;
  // Replaces the page with a new instance.
  virtual void Rebuild() = 0;
  // Takes the page away until the next Rebuild: the access level it read may no longer hold.
  virtual void Withdraw() = 0;
};

}  // namespace pressidor::host
