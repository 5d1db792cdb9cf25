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

// The smallest text height that stays legible on the 800 panel, in pixels.
constexpr int kMinHintPixels = 12;
constexpr int kKeySpacing = 6;  // pixels between the keys

bool WithinBounds(double n, const QtSollwert* field) {
  if (!field) return true;
  if (auto lo = field->LowerLimit(); lo && n < *lo) return false;
  if (auto hi = field->UpperLimit(); hi && n > *hi) return false;
  return true;
}

QString Number(const std::optional<double>& n) { return n ? QString::fromStdString(FormatNumber(*n)) : QString(); }

std::string StartText(const pressidor::Value& v) { return v.IsNumeric() ? FormatNumber(v.RawNumber()) : std::string(); }

}  // namespace

struct QtEingabemaske::State {
  explicit State(const TextCatalogue& t) : texts(t) {}
  const TextCatalogue& texts;
  bool aktiv = false;
  bool sizes_due = false;  // sized while hidden: done when it is first shown
  Sollwert* target = nullptr;
  QtSollwert* field = nullptr;  // the target when it is one of ours: bounds and the editing mark
  pressidor::Value original;
  KeypadBuffer buffer;
  bool refused = false;  // Enter was refused: the hint names the bounds
  bool red = false;      // the typed value shows red
  bool enter_ready = true;

  QLabel* display = nullptr;
  QLabel* hint = nullptr;
  QPushButton *enter = nullptr, *esc = nullptr, *clear = nullptr;
  std::vector<QPushButton*> keys;

  QString Text(const DialogText& t) const { return QString::fromStdString(texts.Text(t)); }
  // "100 … 900", or the template's words around the bounds.
  QString BoundsLine(const DialogText* words) const {
    if (!field || (!field->LowerLimit() && !field->UpperLimit())) return {};
    const QString lo = Number(field->LowerLimit()), hi = Number(field->UpperLimit());
    if (!words) return lo + QString::fromUtf8(" \u2026 ") + hi;
    return Text(*words).arg(lo, hi);
  }
  bool Unchanged() const { return buffer.Text() == StartText(original); }
};

QtEingabemaske::QtEingabemaske(const ChildDesign& d, TwipsScale scale, EventSink sink, const TextCatalogue& texts,
                               QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, std::move(sink)), s_(new State(texts)) {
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
  s_->hint = new QLabel(this);
  s_->hint->setAlignment(Qt::AlignCenter);
  s_->hint->setWordWrap(true);
  column->addWidget(s_->display, 3);
  column->addWidget(s_->hint, 1);

  auto* grid = new QGridLayout;
  grid->setSpacing(kKeySpacing);
  auto add = [&](const QString& text, int row, int col, int span, auto action) {
    auto* b = new QPushButton(text, this);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(b, &QPushButton::clicked, this, action);
    grid->addWidget(b, row, col, 1, span);
    s_->keys.push_back(b);
    return b;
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
  s_->clear = add({}, 4, 1, 2, [this] { PressClear(); });
  s_->esc = add({}, 5, 0, 1, [this] { PressEscape(); });
  s_->enter = add({}, 5, 1, 2, [this] { PressEnter(); });
  column->addLayout(grid, 12);
  Retranslate();  // and with the keys' words, the sizes
}

QtEingabemaske::~QtEingabemaske() = default;

void QtEingabemaske::Retranslate() {
  s_->clear->setText(s_->Text(texts::kKeypadClear));
  s_->esc->setText(s_->Text(texts::kKeypadEsc));
  s_->enter->setText(s_->Text(texts::kKeypadEnter));
  ApplySizes(height());
  ShowEntry(s_->refused);
}

bool QtEingabemaske::Aktiv() { return s_->aktiv; }

void QtEingabemaske::SetAktiv(bool aktiv) {
  if (aktiv == s_->aktiv) return;
  s_->aktiv = aktiv;
  if (aktiv) {
    s_->original = s_->target ? s_->target->Value() : pressidor::Value();
    s_->buffer.Start(StartText(s_->original));
    if (s_->field) s_->field->SetEditing(true);
  } else if (s_->field) {
    s_->field->SetEditing(false);
  }
  ShowEntry(false);
}

void QtEingabemaske::ShowEntry(bool refusal) {
  const auto n = s_->buffer.Number();
  const bool takes = s_->Unchanged() || (n && WithinBounds(*n, s_->field));
  s_->refused = refusal;
  s_->enter_ready = takes;
  s_->display->setText(QString::fromStdString(s_->buffer.Text()));
  // The typed value and, on a refused Enter, the bounds it breaks turn red.
  const bool red = refusal || (n && !takes);
  s_->red = red;
  QPalette pal = s_->display->palette();
  pal.setColor(QPalette::WindowText, red ? kRefusedRed : QColor(Qt::black));
  s_->display->setPalette(pal);
  s_->hint->setText(s_->BoundsLine(refusal ? &texts::kKeypadAllowed : nullptr));
  QPalette hint = palette();
  hint.setColor(QPalette::WindowText, refusal ? kRefusedRed : QColor(Qt::black));
  s_->hint->setPalette(hint);
  QFont f = s_->hint->font();
  f.setBold(refusal);
  s_->hint->setFont(f);
  // Enter stays clickable, so that a click on it can say why it does nothing.
  QPalette key = palette();
  if (!takes) key.setColor(QPalette::ButtonText, key.color(QPalette::Disabled, QPalette::ButtonText));
  s_->enter->setPalette(key);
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
void QtEingabemaske::PressMinus() { Press(PadKey::Minus); }
void QtEingabemaske::PressBackspace() { Press(PadKey::Backspace); }
void QtEingabemaske::PressClear() { Press(PadKey::Clear); }

void QtEingabemaske::Press(PadKey key, char digit) {
  if (!s_->aktiv || !s_->target) return;
  if (!s_->buffer.Press(key, digit)) return;
  ShowEntry(false);
}

void QtEingabemaske::PressEnter() {
  if (!s_->aktiv) return;
  if (!s_->enter_ready) {
    ShowEntry(true);
    return;
  }
  const auto n = s_->buffer.Number();
  const bool changed = !s_->Unchanged() && n && !(s_->original.IsNumeric() && s_->original.RawNumber() == *n);
  if (changed && s_->target) {
    s_->target->SetValue(NumberValue(*n));
    try {
      s_->target->SetForeColor(kFieldGreen);
    } catch (const Failure&) {
      // A field without a text colour is not coloured.
    }
    Raise(EventKind::Eingabemaske_EingabeAenderung);
  }
  Raise(EventKind::Eingabemaske_Eingabefertig);
}

void QtEingabemaske::PressEscape() {
  if (!s_->aktiv) return;
  Raise(EventKind::Eingabemaske_Eingabefertig);
}

QString QtEingabemaske::Display() const { return s_->display->text(); }
bool QtEingabemaske::Refused() const { return s_->red; }
bool QtEingabemaske::EnterReady() const { return s_->enter_ready; }
QString QtEingabemaske::HintText() const { return s_->hint->text(); }

void QtEingabemaske::keyPressEvent(QKeyEvent* event) {
  const int k = event->key();
  if (k >= Qt::Key_0 && k <= Qt::Key_9) {
    PressDigit(static_cast<char>('0' + (k - Qt::Key_0)));
  } else if (k == Qt::Key_Period || k == Qt::Key_Comma) {
    PressPoint();
  } else if (k == Qt::Key_Minus) {
    PressMinus();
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

void QtEingabemaske::showEvent(QShowEvent*) {
  if (s_->sizes_due) ApplySizes(height());
}

void QtEingabemaske::ApplySizes(int h) {
  // Measuring the keys' words loads their fonts, which the page's first frame need not wait for: the mask is
  // sized when it is shown.
  s_->sizes_due = !isVisible();
  if (s_->sizes_due) return;
  QFont big = font();
  big.setBold(true);
  big.setPixelSize(std::max(10, h / 16));
  s_->display->setFont(big);
  QFont small = s_->hint->font();
  small.setPixelSize(std::max(kMinHintPixels, h / 30));
  s_->hint->setFont(small);
  QFont keys = font();
  keys.setBold(true);
  keys.setPixelSize(std::max(9, h / 26));
  const int m = std::max(4, h / 80);
  layout()->setContentsMargins(m, m, m, m);
  // A word on a key shrinks until it fits the key ("Abbruch" on the 800 panel's one-column Esc).
  const int column = (width() - 2 * m - 2 * kKeySpacing) / 3;
  for (auto* b : s_->keys) {
    const int span = (b == s_->clear || b == s_->enter) ? 2 : 1;
    const int room = span * column + (span - 1) * kKeySpacing - 8;
    QFont f = keys;
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(b->text()) > room) f.setPixelSize(f.pixelSize() - 1);
    b->setFont(f);
  }
}

}  // namespace pressidor::qt
