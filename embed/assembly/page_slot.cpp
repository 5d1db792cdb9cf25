#include "embed/assembly/page_slot.h"

#include <QApplication>

#include "control/child_event.h"
#include "embed/assembly/project_platform.h"
#include "platform/qt/pressidor_widget.h"
#include "platform/qt/qt_message_box.h"

namespace pressidor::assembly {

namespace {
// How often a new page waits for a modal box to close, in milliseconds.
constexpr int kSettleRetryMs = 100;
}  // namespace

PageSlot::PageSlot(ProjectPlatform& platform, QWidget& parent, Hooks hooks)
    : platform_(platform), parent_(parent), hooks_(std::move(hooks)) {
  settle_timer_.setSingleShot(true);
  QObject::connect(&settle_timer_, &QTimer::timeout, [this] { Settle(); });
  idle_timer_.setInterval(1000);
  QObject::connect(&idle_timer_, &QTimer::timeout, [this] { Tick(); });
}

PageSlot::~PageSlot() {
  // The page's Terminate still finds the platform, and its boxes no parent that is gone.
  platform_.Messages().ShowOver(&parent_, &platform_.Texts());
  page_.reset();
}

bool PageSlot::EditPending() {
  if (!page_) return false;
  const State& st = page_->Component().state();
  return st.ValuesChanged || st.ConfirmPending;
}

void PageSlot::DiscardPendingEdit() {
  if (!page_) return;
  ChildEvent discard(EventKind::Fußzeile_TasteClick);
  discard.key = 11;
  page_->Component().Raise(discard);
}

void PageSlot::Rebuild() {
  // The old page takes no touch from now on: the level or machine it read no longer holds.
  if (page_) page_->setEnabled(false);
  want_page_ = true;
  Schedule();
}

void PageSlot::Withdraw() {
  if (page_) page_->setEnabled(false);
  want_page_ = false;
  Schedule();
}

void PageSlot::Schedule() {
  if (settling_) return;
  settling_ = true;
  settle_timer_.start(0);
}

void PageSlot::Settle() {
  // Once per change, whichever comes first: the queued call or a direct one.
  if (!settling_) return;
  // A modal box may be the page's own, shown from inside one of its procedures, and the procedure may still be
  // running after its box closed (the pass of the event loop that closed it goes on with other events): the
  // page must outlive both.
  if (QApplication::activeModalWidget() || (page_ && page_->Handling())) {
    settle_timer_.start(kSettleRetryMs);
    return;
  }
  settle_timer_.stop();
  settling_ = false;
  // The old page first: its Terminate runs before the new one starts up.
  if (page_) {
    platform_.Messages().ShowOver(&parent_, &platform_.Texts());  // never over a page that is gone
    page_->setEnabled(false);
    page_->hide();
    page_.reset();
  }
  waiting_ = want_page_ && !platform_.VariablesReady();
  if (want_page_ && !waiting_) {
    Build();
    idle_timer_.stop();
  } else {
    idle_timer_.start();
  }
  if (hooks_.settled) hooks_.settled(page_.get());
}

void PageSlot::Build() {
  page_ = std::make_unique<qt::PressidorWidget>(platform_.PageModule(), platform_.Texts(), &parent_);
  if (hooks_.made) hooks_.made(*page_);
  // The host follows every refresh, the one as the page is shown included, so its first frame is whole.
  QObject::connect(&page_->Signals(), &qt::SiteSignals::Refreshed, page_.get(), [this] { Tick(); });
  page_->SetPresetWrites(&platform_.PresetWrites());
  platform_.Messages().ShowOver(page_.get(), &platform_.Texts());
  page_->Initialize();
  platform_.ShowStatus(*page_);
  page_->show();
  ++builds_;
}

void PageSlot::Tick() {
  if (page_)
    platform_.ShowStatus(*page_);
  else
    platform_.ReportBrokerLog();
  if (waiting_ && platform_.VariablesReady()) Schedule();
  if (hooks_.tick) hooks_.tick();
}

}  // namespace pressidor::assembly
