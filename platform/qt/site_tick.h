#pragma once
// A child that keeps time with its site: the site's one-second timer calls it on every tick, also while the
// component's own tick waits, so that one timer wakes the panel rather than one per child.

namespace pressidor::qt {

class FollowsSiteTick {
 public:
  virtual ~FollowsSiteTick() = default;
  virtual void SiteTick() = 0;
};

}  // namespace pressidor::qt
