#include "platform/qt/qt_eingabemaske.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/colour.h"
#include "platform/qt/keypad_buffer.h"
#include "platform/qt/number_pad.h"
#include "platform/qt/page_fonts.h"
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

// A missing bound becomes an empty string, so a field with only a lower limit of 100 shows the 100
// and the dots with nothing after them.
QString Number(const std::optional<double>& n) { return n ? QString::fromStdString(FormatNumber(*n)) : QString(); }

// Used both to fill the buffer and to test for a change, so that an untouched entry compares equal
// to its start. A value that is not numeric starts as empty text.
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
  bool warns = false;    // the hint warns of a value above the limit
  bool enter_ready = true;
  LimitOfSlot limit_of;

  QLabel* display = nullptr;
  QLabel* hint = nullptr;
  NumberPad* pad = nullptr;

  QString Text(const DialogText& t) const { return QString::fromStdString(texts.Text(t)); }
  // "100 … 900", or the template's words around the bounds.
  QString BoundsLine(const DialogText* words) const {
    if (!field || (!field->LowerLimit() && !field->UpperLimit())) return {};
    const QString lo = Number(field->LowerLimit()), hi = Number(field->UpperLimit());
    if (!words) return Isolated(texts, lo + QString::fromUtf8(" \u2026 ") + hi);
    return Words(texts, *words, lo, hi);
  }
  bool Unchanged() const { return buffer.Text() == StartText(original); }
  std::optional<double> Limit() const {
    if (!limit_of || !field) return std::nullopt;
    return limit_of(field->Design().index);
  }
};

QtEingabemaske::QtEingabemaske(const ChildDesign& d, TwipsScale scale, EventSink sink, const TextCatalogue& texts,
                               QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, std::move(sink)), s_(new State(texts)) {
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(false);
  // A keypad reads 7 8 9 from the left in every language.
  setLayoutDirection(Qt::LeftToRight);

  auto* column = new QVBoxLayout(this);
  s_->display = NumberDisplay(this);
  s_->hint = NumberHint(this);
  column->addWidget(s_->display, 3);
  column->addWidget(s_->hint, 1);

  s_->pad = new NumberPad(
      {[this](PadKey key, char digit) { Press(key, digit); }, [this] { PressEnter(); }, [this] { PressEscape(); }},
      this);
  column->addWidget(s_->pad, 12);
  Retranslate();  // and with the keys' words, the sizes
}

QtEingabemaske::~QtEingabemaske() = default;

void QtEingabemaske::SetLimitSource(LimitOfSlot limit) { s_->limit_of = std::move(limit); }

void QtEingabemaske::Retranslate() {
  s_->pad->SetWords(s_->Text(texts::kKeypadClear), s_->Text(texts::kKeypadEsc), s_->Text(texts::kKeypadEnter));
  ApplySizes(height());
  ShowEntry(s_->refused);
}

bool QtEingabemaske::Aktiv() { return s_->aktiv; }

void QtEingabemaske::SetAktiv(bool aktiv) {
  // A repeated call must not restart the buffer, or it would throw away what has been typed.
  if (aktiv == s_->aktiv) return;
  s_->aktiv = aktiv;
  if (aktiv) {
    // Reads the target, so SetZielfeld has to come first for the entry to start from a value.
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
  // Above the limit the machine would run into its alarm: said, but not refused.
  const auto limit = s_->Limit();
  s_->warns = !refusal && !red && n && limit && *n > *limit && !s_->Unchanged();
  s_->hint->setText(s_->warns ? Words(s_->texts, texts::kKeypadAboveLimit, Number(limit))
                              : s_->BoundsLine(refusal ? &texts::kKeypadAllowed : nullptr));
  QPalette hint = palette();
  hint.setColor(QPalette::WindowText, refusal ? kRefusedRed : s_->warns ? kWarningAmber : QColor(Qt::black));
  s_->hint->setPalette(hint);
  QFont f = s_->hint->font();
  f.setBold(refusal || s_->warns);
  s_->hint->setFont(f);
  // Enter stays clickable, so that a click on it can say why it does nothing.
  QPalette key = palette();
  if (!takes) key.setColor(QPalette::ButtonText, key.color(QPalette::Disabled, QPalette::ButtonText));
  s_->pad->EnterKey()->setPalette(key);
}

void QtEingabemaske::SetZielfeld(Sollwert& field) {
  // Naming the same field again leaves a running entry as it is.
  if (&field == s_->target) return;
  // The old field must lose its editing mark before the pointers move on, as nothing here could
  // reach it afterwards.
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
    // A pad shown before it is activated does not take the focus here; SetFocus can give it later.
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
  // A key the buffer turns down leaves the display alone, including a refusal hint. An accepted
  // key clears that hint through ShowEntry(false).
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
  // The numeric comparison keeps a mere change of spelling from being written. If the original was
  // not numeric, a number that was typed in counts as a change.
  const bool changed = !s_->Unchanged() && n && !(s_->original.IsNumeric() && s_->original.RawNumber() == *n);
  if (changed && s_->target) {
    // Value and colour are set before EingabeAenderung is raised, so its handler finds the new
    // value in the field. A Failure from SetValue is not caught here and would skip both events.
    s_->target->SetValue(NumberValue(*n));
    try {
      s_->target->SetForeColor(kFieldGreen);
    } catch (const Failure&) {
      // A field without a text colour is not coloured.
    }
    Raise(EventKind::Eingabemaske_EingabeAenderung);
  }
  // Raised for an unchanged entry too; a change is told by the EingabeAenderung that comes before
  // it.
  Raise(EventKind::Eingabemaske_Eingabefertig);
}

void QtEingabemaske::PressEscape() {
  if (!s_->aktiv) return;
  // Same closing event as Enter, but the target is not written and no EingabeAenderung precedes
  // it.
  Raise(EventKind::Eingabemaske_Eingabefertig);
}

QString QtEingabemaske::Display() const { return s_->display->text(); }
bool QtEingabemaske::Refused() const { return s_->red; }
bool QtEingabemaske::EnterReady() const { return s_->enter_ready; }
QString QtEingabemaske::HintText() const { return s_->hint->text(); }
bool QtEingabemaske::HintWarns() const { return s_->warns; }
const NumberPad& QtEingabemaske::Pad() const { return *s_->pad; }

void QtEingabemaske::keyPressEvent(QKeyEvent* event) {
  if (s_->pad->TypeKey(event->key())) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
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
  const int m = std::max(4, h / 80);
  layout()->setContentsMargins(m, m, m, m);
  s_->pad->SetKeyPixels(h / 26);
}

}  // namespace pressidor::qt
