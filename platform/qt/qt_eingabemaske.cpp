#include "platform/qt/qt_eingabemaske.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/keypad_buffer.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/raised_panel.h"

namespace pressidor::qt {

namespace {

bool WithinBounds(double n, const QtSollwert* field) {
  if (!field) return true;
  if (auto lo = field->LowerLimit(); lo && n < *lo) return false;
  if (auto hi = field->UpperLimit(); hi && n > *hi) return false;
  return true;
}

QString BoundsText(const QtSollwert* field) {
  if (!field) return {};
  const auto lo = field->LowerLimit(), hi = field->UpperLimit();
  if (!lo && !hi) return {};
  const QString a = lo ? QString::fromStdString(FormatNumber(*lo)) : QString();
  const QString b = hi ? QString::fromStdString(FormatNumber(*hi)) : QString();
  return a + QString::fromUtf8(" \u2026 ") + b;
}

}  // namespace

struct QtEingabemaske::State {
  bool aktiv = false;
  Sollwert* target = nullptr;
  QtSollwert* field = nullptr;  // the target when it is one of ours: bounds and the editing mark
  pressidor::Value original;
  Colour original_colour = kBlack;
  bool colour_known = false;
  KeypadBuffer buffer;
  bool refused = false;

  QLabel* display = nullptr;
  QLabel* bounds = nullptr;
  std::vector<QPushButton*> keys;
};

QtEingabemaske::QtEingabemaske(const ChildDesign& d, TwipsScale scale, EventSink sink, QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, std::move(sink)), s_(new State) {
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(false);
  // A keypad reads 7 8 9 from the left in every language.
  setLayoutDirection(Qt::LeftToRight);

  auto* column = new QVBoxLayout(this);
  s_->display = new QLabel(this);
  s_->display->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
  s_->display->setFrameShape(QFrame::Panel);
  s_->display->setFrameShadow(QFrame::Sunken);
  s_->display->setAutoFillBackground(true);
  QPalette pal = s_->display->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  s_->display->setPalette(pal);
  s_->bounds = new QLabel(this);
  s_->bounds->setAlignment(Qt::AlignCenter);
  column->addWidget(s_->display, 3);
  column->addWidget(s_->bounds, 1);

  auto* grid = new QGridLayout;
  grid->setSpacing(6);
  auto add = [&](const QString& text, int row, int col, int span, auto action) {
    auto* b = new QPushButton(text, this);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(b, &QPushButton::clicked, this, action);
    grid->addWidget(b, row, col, 1, span);
    s_->keys.push_back(b);
  };
  const char* digits = "789456123";
  for (int i = 0; i < 9; ++i) {
    const char c = digits[i];
    add(QString(QChar(c)), i / 3, i % 3, 1, [this, c] { PressDigit(c); });
  }
  add(QString::fromUtf8("\u00B1"), 3, 0, 1, [this] { PressSign(); });
  add("0", 3, 1, 1, [this] { PressDigit('0'); });
  add(".", 3, 2, 1, [this] { PressPoint(); });
  add(QString::fromUtf8("\u2190"), 4, 0, 1, [this] { PressBackspace(); });
  add("C", 4, 1, 2, [this] { PressClear(); });
  add("Esc", 5, 0, 1, [this] { PressEscape(); });
  add("Enter", 5, 1, 2, [this] { PressEnter(); });
  column->addLayout(grid, 12);
  ApplySizes(height());
}

QtEingabemaske::~QtEingabemaske() = default;

bool QtEingabemaske::Aktiv() { return s_->aktiv; }

void QtEingabemaske::SetAktiv(bool aktiv) {
  if (aktiv == s_->aktiv) return;
  s_->aktiv = aktiv;
  s_->refused = false;
  if (aktiv) {
    s_->original = s_->target ? s_->target->Value() : pressidor::Value();
    s_->colour_known = false;
    if (s_->target) {
      try {
        s_->original_colour = s_->target->ForeColor();
        s_->colour_known = true;
      } catch (const Failure&) {
        // A field without a text colour is not coloured.
      }
    }
    s_->buffer.Start(s_->original.IsNumeric() ? FormatNumber(s_->original.RawNumber()) : std::string());
    if (s_->field) s_->field->SetEditing(true);
  } else if (s_->field) {
    s_->field->SetEditing(false);
  }
  update();
  s_->display->setText(QString::fromStdString(s_->buffer.Text()));
  s_->bounds->setText(BoundsText(s_->field));
  ShowRefusal(false);
}

void QtEingabemaske::ShowRefusal(bool refused) {
  s_->refused = refused;
  // Both the typed value and the bounds it breaks turn red.
  QPalette pal = s_->display->palette();
  pal.setColor(QPalette::WindowText, refused ? QColor(200, 0, 0) : QColor(Qt::black));
  s_->display->setPalette(pal);
  s_->bounds->setStyleSheet(refused ? "color: #c80000; font-weight: bold;" : "");
}

void QtEingabemaske::SetZielfeld(Sollwert& field) {
  if (&field == s_->target) return;
  if (s_->aktiv && s_->field) s_->field->SetEditing(false);
  s_->target = &field;
  s_->field = dynamic_cast<QtSollwert*>(&field);
  if (s_->aktiv) {
    // A new target while open starts the entry over on it.
    s_->aktiv = false;
    SetAktiv(true);
  }
}

void QtEingabemaske::SetVisible(bool visible) {
  ChildCore::SetVisible(visible);
  if (visible) {
    raise();  // above the slot it covers
    if (s_->aktiv) setFocus(Qt::OtherFocusReason);
  }
}

void QtEingabemaske::SetFocus() { setFocus(Qt::OtherFocusReason); }

void QtEingabemaske::PressDigit(char digit) { Press(PadKey::Digit, digit); }
void QtEingabemaske::PressPoint() { Press(PadKey::Point); }
void QtEingabemaske::PressSign() { Press(PadKey::Sign); }
void QtEingabemaske::PressBackspace() { Press(PadKey::Backspace); }
void QtEingabemaske::PressClear() { Press(PadKey::Clear); }

void QtEingabemaske::Press(PadKey key, char digit) {
  if (!s_->aktiv || !s_->target) return;
  if (!s_->buffer.Press(key, digit)) return;
  s_->display->setText(QString::fromStdString(s_->buffer.Text()));
  const auto n = s_->buffer.Number();
  ShowRefusal(n && !WithinBounds(*n, s_->field));
  if (!n || s_->refused) return;
  const pressidor::Value v = NumberValue(*n);
  const pressidor::Value now = s_->target->Value();
  if (now.IsNumeric() && now.RawNumber() == *n) return;
  s_->target->SetValue(v);
  if (s_->colour_known) s_->target->SetForeColor(kFieldGreen);
  Raise(EventKind::Eingabemaske_EingabeAenderung);
}

void QtEingabemaske::PressEnter() {
  if (!s_->aktiv) return;
  const auto n = s_->buffer.Number();
  const bool unchanged =
      s_->target && s_->buffer.Text() == (s_->original.IsNumeric() ? FormatNumber(s_->original.RawNumber()) : "");
  if (!unchanged && (!n || !WithinBounds(*n, s_->field))) {
    ShowRefusal(true);
    return;
  }
  Raise(EventKind::Eingabemaske_Eingabefertig);
}

void QtEingabemaske::PressEscape() {
  if (!s_->aktiv) return;
  if (s_->target && !(s_->target->Value() == s_->original && s_->target->Value().kind() == s_->original.kind())) {
    s_->target->SetValue(s_->original);
    if (s_->colour_known) s_->target->SetForeColor(s_->original_colour);
  }
  Raise(EventKind::Eingabemaske_Eingabefertig);
}

QString QtEingabemaske::Display() const { return s_->display->text(); }
bool QtEingabemaske::Refused() const { return s_->refused; }

void QtEingabemaske::keyPressEvent(QKeyEvent* event) {
  const int k = event->key();
  if (k >= Qt::Key_0 && k <= Qt::Key_9) {
    PressDigit(static_cast<char>('0' + (k - Qt::Key_0)));
  } else if (k == Qt::Key_Period || k == Qt::Key_Comma) {
    PressPoint();
  } else if (k == Qt::Key_Minus) {
    PressSign();
  } else if (k == Qt::Key_Backspace) {
    PressBackspace();
  } else if (k == Qt::Key_Delete) {
    PressClear();
  } else if (k == Qt::Key_Return || k == Qt::Key_Enter) {
    PressEnter();
  } else if (k == Qt::Key_Escape) {
    PressEscape();
  } else {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}

void QtEingabemaske::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintRaisedPanel(p, rect());
}

void QtEingabemaske::resizeEvent(QResizeEvent*) { ApplySizes(height()); }

void QtEingabemaske::ApplySizes(int h) {
  QFont big = font();
  big.setBold(true);
  big.setPixelSize(std::max(10, h / 16));
  s_->display->setFont(big);
  QFont small = font();
  small.setPixelSize(std::max(8, h / 36));
  s_->bounds->setFont(small);
  QFont keys = font();
  keys.setBold(true);
  keys.setPixelSize(std::max(9, h / 26));
  for (auto* b : s_->keys) b->setFont(keys);
  const int m = std::max(4, h / 80);
  layout()->setContentsMargins(m, m, m, m);
}

}  // namespace pressidor::qt
