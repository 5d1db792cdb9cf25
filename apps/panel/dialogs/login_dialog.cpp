/*
 * Collects a user name and a secret from touch buttons, keypad or keyboard and hands both to the
 * try_login callback, whose result comes back through Answer. Touches go through Pick and Type,
 * keys through keyPressEvent, and both fill the same picked_ and pin_, which PressOk reads. The
 * message line shows one state at a time: checking_ blocks a further OK until Answer runs, and
 * locked_until_ makes Tick rewrite the line until the lockout has run down. ShowPin has to follow
 * each change of pin_, since the label holds only dots.
 */
#include "apps/panel/dialogs/login_dialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <algorithm>

#include "apps/panel/dialogs/host_texts.h"

namespace pressidor::panel {

namespace {
// Counted in QChars, for the keypad and the keyboard alike; what is entered beyond it is dropped
// without a message.
constexpr int kMaxSecretChars = 128;
}

LoginDialog::LoginDialog(QWidget& screen, const qt::TextCatalogue& texts, const std::vector<UserAccount>& users,
                         TryLogin try_login, host::SteadyClock clock)
    : PanelDialog(screen, HostText(texts, host_texts::kLoginTitle)),
      texts_(texts),
      try_login_(std::move(try_login)),
      clock_(clock ? std::move(clock) : host::SteadyClock([] { return std::chrono::steady_clock::now(); })) {
  auto* row = new QHBoxLayout;
  Body().addLayout(row, 1);

  // The users, one touch button each.
  auto* list = new QVBoxLayout;
  for (const UserAccount& u : users) {
    const QString name = QString::fromStdString(u.name);
    QPushButton* b = MakeButton(name, [this, name] { Pick(name); });
    b->setCheckable(true);
    b->setObjectName("user");
    list->addWidget(b);
    user_buttons_.push_back(b);
  }
  list->addStretch(1);
  row->addLayout(list, 1);

  // The PIN as dots and the keypad.
  auto* pad = new QGridLayout;
  pin_label_ = new QLabel(this);
  pin_label_->setObjectName("pin");
  pin_label_->setAlignment(Qt::AlignCenter);
  pin_label_->setMinimumHeight(PanelDialog::kMinButtonPixels);
  pin_label_->setFrameShape(QFrame::Panel);
  pin_label_->setFrameShadow(QFrame::Sunken);
  pad->addWidget(new QLabel(HostText(texts, host_texts::kLoginPin), this), 0, 0, 1, 3);
  pad->addWidget(pin_label_, 1, 0, 1, 3);
  const char* keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "\u2190"};
  for (int i = 0; i < 12; ++i) {
    const QString key = QString::fromUtf8(keys[i]);
    // Rows 0 and 1 hold the caption and the dots, so the keys start at row 2: "C" (i = 9) lands in
    // row 5, column 0, and the arrow (i = 11) in row 5, column 2.
    pad->addWidget(MakeButton(key, [this, key] { Type(key); }), 2 + i / 3, i % 3);
  }
  row->addLayout(pad, 1);

  message_ = new QLabel(this);
  message_->setObjectName("message");
  message_->setWordWrap(true);
  message_->setStyleSheet("color: #a00000");
  // Two lines, whatever it says or does not: a message that comes or goes moves nothing.
  message_->setFixedHeight(message_->fontMetrics().lineSpacing() * 2 + 4);
  Body().addWidget(message_);
  if (users.empty()) message_->setText(HostText(texts, host_texts::kLoginNoUsers));

  AddButton(HostText(texts, host_texts::kCancel), [this] { Close(); });
  AddButton(HostText(texts, host_texts::kOK), [this] { PressOk(); });
  ShowPin();
}

// The label that Wipe redraws is a child widget, deleted only later by the base destructor, so it
// still exists here.
LoginDialog::~LoginDialog() { Wipe(); }

void LoginDialog::Pick(const QString& name) {
  // Digits typed for another name are not this one's PIN.
  if (name != picked_) Wipe();
  picked_ = name;
  // Every button is set, the touched one too: a checkable button toggles on its own click, so a
  // second touch on the picked user would otherwise unmark it.
  for (QPushButton* b : user_buttons_) b->setChecked(b->text() == name);
  // The countdown ends with the pick; left running, the next Tick would write it over the cleared
  // message line.
  locked_until_.reset();
  message_->clear();
}

// With nobody picked, a step forward takes the first user and a step back the last. Otherwise it
// stops at the ends without wrapping: of three users, from index 2, a step of 1 gives clamp(3, 0,
// 2) = 2, the same user, and Pick then keeps the digits typed.
void LoginDialog::PickNext(int step) {
  if (user_buttons_.empty()) return;
  const auto n = static_cast<int>(user_buttons_.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (user_buttons_[static_cast<std::size_t>(i)]->text() == picked_) at = i;
  const int next = at < 0 ? (step > 0 ? 0 : n - 1) : std::clamp(at + step, 0, n - 1);
  Pick(user_buttons_[static_cast<std::size_t>(next)]->text());
}

// "C" clears only when it is the whole string, as the keypad sends it; inside a longer string it
// is added like any other letter. The left arrow deletes the last character wherever it stands.
void LoginDialog::Type(const QString& keys) {
  for (const QChar c : keys) {
    if (c == 'C' && keys.size() == 1) {
      Wipe();
    } else if (c == QChar(0x2190)) {
      if (!pin_.isEmpty()) {
        // chop only shortens the string, so the character is overwritten first and does not stay
        // behind in the buffer.
        pin_[pin_.size() - 1] = QChar('0');
        pin_.chop(1);
      }
    } else if (c.isPrint() && !c.isSpace() && pin_.size() < kMaxSecretChars) {
      pin_ += c;
    }
  }
  ShowPin();
}

void LoginDialog::PressOk() {
  if (checking_) return;
  if (picked_.isEmpty()) {
    message_->setText(HostText(texts_, host_texts::kLoginPick));
    return;
  }
  std::string secret = pin_.toStdString();
  Wipe();
  // Set before the call, because the result may arrive while try_login_ is still running; set
  // afterwards, it would undo what Answer cleared and block OK for good.
  checking_ = true;
  message_->setText(HostText(texts_, host_texts::kLoginChecking));
  // The callback holds only a weak pointer: alive_ goes with the dialog, lock() then fails and a
  // late result is dropped.
  const std::weak_ptr<LoginDialog*> alive = alive_;
  try_login_(picked_.toStdString(), secret, [alive](const host::LoginResult& r) {
    if (const auto dialog = alive.lock()) (*dialog)->Answer(r);
  });
  // The callback got a reference to this local string, so a check that goes on after try_login_
  // returns needs its own copy.
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

void LoginDialog::Answer(const host::LoginResult& r) {
  // Cleared for every outcome, so that the user can try again after any refusal.
  checking_ = false;
  switch (r.outcome) {
    case host::LoginOutcome::LoggedIn: Close(); return;
    case host::LoginOutcome::WrongSecret:
      message_->setText(HostText(texts_, host_texts::kLoginWrong, QString::number(r.tries_left)));
      break;
    case host::LoginOutcome::LockedOut:
      locked_until_ = clock_() + std::chrono::seconds(r.locked_seconds);
      ShowLock();
      break;
    case host::LoginOutcome::EditPending: message_->setText(HostText(texts_, host_texts::kEditPending)); break;
    case host::LoginOutcome::Unavailable:
      message_->setText(HostText(texts_, host_texts::kLoginUnavailable, QString::fromStdString(r.problem)));
      break;
  }
}

void LoginDialog::Tick() {
  if (locked_until_) ShowLock();
}

void LoginDialog::ShowLock() {
  using namespace std::chrono;
  // Rounded up, so the line never shows 0 while the lock still holds: with 0.3 seconds left it
  // says 1.
  const auto left = ceil<seconds>(*locked_until_ - clock_()).count();
  if (left <= 0) {
    // Without a lock time Tick does nothing, so the unlocked text is written once and later
    // messages are not overwritten.
    locked_until_.reset();
    message_->setText(HostText(texts_, host_texts::kLoginUnlocked));
    return;
  }
  message_->setText(HostText(texts_, host_texts::kLoginLocked, QString::number(left)));
}

QString LoginDialog::ShownPin() const { return pin_label_->text(); }
QString LoginDialog::Message() const { return message_->text(); }

void LoginDialog::Wipe() {
  pin_.fill(QChar('0'));
  pin_.clear();
  ShowPin();
}

void LoginDialog::ShowPin() { pin_label_->setText(QString(pin_.size(), QChar(0x25CF))); }

// Replaces the base class's keys altogether: the arrows change the user instead of moving the
// focus, and Enter means OK.
void LoginDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: PressOk(); return;
    case Qt::Key_Backspace: Type(QString(QChar(0x2190))); return;
    case Qt::Key_Escape: Cancel(); return;
    case Qt::Key_Up:
    case Qt::Key_Left: PickNext(-1); return;
    case Qt::Key_Down:
    case Qt::Key_Right: PickNext(1); return;
    default: break;
  }
  // One character at a time, so that a typed "C" is a letter of a password, not the clear key; a blank is
  // none (Space presses a button elsewhere), nor is a Tab.
  for (const QChar c : event->text())
    if (c.isPrint() && !c.isSpace() && pin_.size() < kMaxSecretChars) pin_ += c;
  ShowPin();
}

}  // namespace pressidor::panel
