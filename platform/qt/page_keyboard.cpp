/*
 * Moves the keyboard's focus between the setpoint fields and the footer keys, and shows a ring on
 * the focused one while the keyboard is what the operator used last. An event filter on the whole
 * application notes the kind of input in keyboard_ and hands Tab to Step; Move and FunctionKey
 * answer whether they used the key. A move to a field or key goes through Focus, which notes it in
 * last_ so that Settle can return there. Reachable is worked out anew each time, as fields and
 * keys may be locked or freed in between.
 */
#include "platform/qt/page_keyboard.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/qt/footer_key.h"
#include "platform/qt/pressidor_widget.h"
#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_ini_eingabe.h"
#include "platform/qt/qt_sollwert.h"

namespace pressidor::qt {

namespace {

// In the page's coordinates, so that widgets with different parents can be compared; w must lie
// inside page.
QRect RectOn(const QWidget* w, const QWidget* page) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); }

}  // namespace

PageKeyboard::PageKeyboard(PressidorWidget& page) : page_(page) {
  qApp->installEventFilter(this);
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    focus_watch_ = connect(app, &QApplication::focusChanged, this, [this] { ShowRings(); });
}

PageKeyboard::~PageKeyboard() {
  // QObject's destructor would undo both as well, but only after this class's members are gone.
  disconnect(focus_watch_);
  qApp->removeEventFilter(this);
}

// The order of the list is the order of Tab: fields 1 to 4, then the footer keys. An idle key is
// left out although it is enabled.
std::vector<QWidget*> PageKeyboard::Reachable() const {
  std::vector<QWidget*> out;
  for (int k = 1; k <= 4; ++k)
    if (auto* field = page_.Find<QtSollwert>("Sollwert", k); field && field->isVisibleTo(&page_) && field->isEnabled())
      out.push_back(field);
  if (auto* footer = page_.Find<QtFußzeile>("Fußzeile"))
    for (int key = 1; key <= QtFußzeile::kKeys; ++key)
      if (FooterKey& k = footer->Key(key); k.isVisibleTo(&page_) && k.LooksActive()) out.push_back(&k);
  return out;
}

bool PageKeyboard::IsReachable(const QWidget* w) const {
  const auto all = Reachable();
  return std::find(all.begin(), all.end(), w) != all.end();
}

bool PageKeyboard::InADialog(const QWidget* w) const {
  for (QWidget* dialog : {static_cast<QWidget*>(page_.Find<QtEingabemaske>("Eingabemaske")),
                          static_cast<QWidget*>(page_.Find<QtIniEingabe>("IniEingabe"))})
    if (dialog && dialog->isVisible() && (w == dialog || dialog->isAncestorOf(w))) return true;
  return false;
}

void PageKeyboard::Focus(QWidget* w, Qt::FocusReason reason) {
  // Set before setFocus, whose focusChanged signal runs ShowRings at once.
  keyboard_ = true;
  // Only the keyboard's own moves count: Qt moves the focus on by itself when a focused field is disabled.
  last_ = w;
  w->setFocus(reason);
  // The signal does not come when w already had the focus or the window is inactive.
  ShowRings();
}

bool PageKeyboard::Step(bool forward) {
  QWidget* focus = page_.window()->focusWidget();
  if (InADialog(focus)) return false;
  const auto all = Reachable();
  if (all.empty()) return true;  // nothing the keyboard could press now: the focus stays
  const auto at = std::find(all.begin(), all.end(), focus);
  const auto n = static_cast<std::ptrdiff_t>(all.size());
  std::ptrdiff_t next = forward ? 0 : n - 1;
  // Adding n - 1 steps back without a negative remainder: of five, index 0 goes to (0 + 4) % 5 =
  // 4. From a focus outside the list, forward starts at the first and back at the last.
  if (at != all.end()) next = ((at - all.begin()) + (forward ? 1 : n - 1)) % n;
  Focus(all[static_cast<std::size_t>(next)], forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool PageKeyboard::Move(int key) {
  if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down) return false;
  QWidget* focus = page_.window()->focusWidget();
  if (InADialog(focus)) return false;
  const auto all = Reachable();
  if (all.empty()) return true;
  // This also catches a null focus, so that the code below can use it.
  if (std::find(all.begin(), all.end(), focus) == all.end()) {
    Focus(all.front(), Qt::OtherFocusReason);
    return true;
  }
  // The nearest one that way in the same row (or column); up and down, where none stands in the column, the
  // nearest that way at all, a step across counting twice a step along: between the fields and the footer.
  const QRect from = RectOn(focus, &page_);
  const bool across_is_y = key == Qt::Key_Left || key == Qt::Key_Right;
  QWidget* best = nullptr;
  bool best_in_line = false;
  long best_score = 0;
  for (QWidget* w : all) {
    if (w == focus) continue;
    const QRect to = RectOn(w, &page_);
    const QPoint d = to.center() - from.center();
    const long along = key == Qt::Key_Left ? -d.x() : key == Qt::Key_Right ? d.x() : key == Qt::Key_Up ? -d.y() : d.y();
    if (along <= 0) continue;
    const long across = std::labs(across_is_y ? d.y() : d.x());
    const bool in_line = across_is_y ? to.top() <= from.bottom() && to.bottom() >= from.top()
                                     : to.left() <= from.right() && to.right() >= from.left();
    if (!in_line && across_is_y) continue;
    // Up or down, a widget 100 along and 30 across scores 160 and loses to one 120 along and 10
    // across, which scores 140.
    const long score = in_line ? along : along + 2 * across;
    // One in line beats any that is not, whatever the scores; on a tie the earlier in Tab order
    // stays.
    if (!best || (in_line && !best_in_line) || (in_line == best_in_line && score < best_score))
      best = w, best_in_line = in_line, best_score = score;
  }
  if (best) Focus(best, Qt::OtherFocusReason);
  return true;
}

bool PageKeyboard::FunctionKey(int key) {
  // The codes are consecutive, so F1 presses footer key 1 and F11 key 11.
  if (key < Qt::Key_F1 || key > Qt::Key_F11) return false;
  // As a touch on the key: nothing while it is disabled.
  if (auto* footer = page_.Find<QtFußzeile>("Fußzeile")) footer->Click(key - Qt::Key_F1 + 1);
  return true;
}

void PageKeyboard::Settle() {
  if (!page_.isVisible()) return;
  QWidget* focus = page_.window()->focusWidget();
  const bool ours = focus == &page_ || page_.isAncestorOf(focus);
  // A dialog of the host beside the page, or of the page, keeps its own focus.
  if ((focus && !ours) || (focus && focus->isVisible() && InADialog(focus))) return;
  // A touch or click since the last move clears keyboard_, and then the focus does not jump back;
  // only a lost one goes to the page itself.
  const bool lost = !focus || !focus->isVisible() || !focus->isEnabled();
  // Back where the keyboard was, once it can be pressed again: Qt moved the focus on when the field was locked.
  if (keyboard_ && last_ && focus != last_ && IsReachable(last_))
    Focus(last_, Qt::OtherFocusReason);
  else if (lost)
    page_.setFocus(Qt::OtherFocusReason);
}

bool PageKeyboard::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::TouchBegin) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // Qt hands input to the QWindow before the widget; the cast lets only the widget's pass, and
  // other windows do not count.
  if (!w || w->window() != page_.window()) return false;
  const bool keyboard = type == QEvent::KeyPress;
  if (keyboard && (w == &page_ || page_.isAncestorOf(w))) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    const bool backtab =
        key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    // True ends the event here, so Qt does not move the focus a second time; Ctrl+Tab and Alt+Tab
    // go on.
    if ((tab || backtab) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && Step(tab)) return true;
  }
  if (keyboard != keyboard_) {
    keyboard_ = keyboard;
    ShowRings();
  }
  return false;
}

// Each one is set, not just the focused one, so the ring leaves its former place in the same pass.
void PageKeyboard::ShowRings() {
  QWidget* focus = page_.window()->focusWidget();
  for (int k = 1; k <= 4; ++k)
    if (auto* field = page_.Find<QtSollwert>("Sollwert", k)) field->SetFocusRing(keyboard_ && field == focus);
  if (auto* footer = page_.Find<QtFußzeile>("Fußzeile"))
    for (int key = 1; key <= QtFußzeile::kKeys; ++key)
      footer->Key(key).SetFocusRing(keyboard_ && &footer->Key(key) == focus);
}

}  // namespace pressidor::qt
