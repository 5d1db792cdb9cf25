#pragma once
// The page on a host's widget. The page reads its machine and access level once, so the host's logic asks for
// a new instance whenever either changes (host::PageHost); the slot replaces the page on the event loop, never
// inside one of the page's own handlers or timer ticks, which are still running when the host decides, and
// never while a modal box is open, which may be the page's own. Nor is a page made before its variables are
// ready (a panel PC that starts before its broker): its start-up reads would fail and keep what they failed
// to read; the slot waits, and makes it once they are.

#include <QTimer>
#include <functional>
#include <memory>

#include "host/page_host.h"

class QWidget;

namespace pressidor::qt {
class PressidorWidget;
}

namespace pressidor::assembly {

class ProjectPlatform;

class PageSlot : public host::PageHost {
 public:
  struct Hooks {
    // A new page before its start-up: the host names its machine and connects to its signals.
    std::function<void(qt::PressidorWidget& page)> made;
    // After each change: the page that stands now, or nullptr while the page is withdrawn.
    std::function<void(qt::PressidorWidget* page)> settled;
    // Once a second: after the page's own refresh (and after the one as it is shown), or from the slot's own
    // timer while there is no page.
    std::function<void()> tick;
  };

  // The platform and the parent must outlive the slot.
  PageSlot(ProjectPlatform& platform, QWidget& parent, Hooks hooks);
  ~PageSlot() override;
  PageSlot(const PageSlot&) = delete;
  PageSlot& operator=(const PageSlot&) = delete;

  bool EditPending() override;
  void DiscardPendingEdit() override;
  void Rebuild() override;
  void Withdraw() override;

  // Carries out an asked-for change now instead of on the event loop, unless a modal box is open.
  void Settle();
  // The page standing now; nullptr while there is none.
  qt::PressidorWidget* Page() const { return page_.get(); }
  // A page is wanted but waits for the variables to be ready.
  bool WaitingForVariables() const { return waiting_; }
  // How many page instances were made so far.
  int Builds() const { return builds_; }

 private:
  void Schedule();
  void Build();
  void Tick();

  ProjectPlatform& platform_;
  QWidget& parent_;
  Hooks hooks_;
  QTimer settle_timer_;  // the slot's own, so that a change asked for never outlives it
  QTimer idle_timer_;    // the host's tick while there is no page to give one
  std::unique_ptr<qt::PressidorWidget> page_;
  int builds_ = 0;
  bool want_page_ = true, settling_ = false, waiting_ = false;
};

}  // namespace pressidor::assembly
