/*
 * Lets an operator edit a lower bound, an upper bound and an access level for a target field, by
 * typing, by plus and minus keys or on a keypad laid over the rows. Setters put the accepted
 * values into State and ShowValues copies them into the rows; what is typed stays in the rows
 * until PressOk has checked it and stored it. The keypad edits one row through its own buffer and
 * hands the number back to that row only. OK and Cancel raise the same event, so the receiver asks
 * Confirmed which it was, then reads the values.
 */
#include "platform/qt/qt_ini_eingabe.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <utility>

#include "platform/qt/bounds_rules.h"
#include "platform/qt/colour.h"
#include "platform/qt/keypad_buffer.h"
#include "platform/qt/number_pad.h"
#include "platform/qt/page_fonts.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/raised_panel.h"

namespace pressidor::qt {

namespace {

QString Number(double d) { return QString::fromStdString(FormatNumber(d)); }

// Counts root itself as within. A null w gives false, so focus that comes from no widget is not
// taken as coming from the dialog.
bool Within(const QWidget* w, const QWidget* root) {
  for (; w; w = w->parentWidget())
    if (w == root) return true;
  return false;
}

// One value of the dialog: its caption, the typed text, and the keys that step it within its range.
struct ValueRow {
  QLabel* caption = nullptr;
  QLineEdit* edit = nullptr;
  QPushButton *down = nullptr, *up = nullptr;
  // Only Step keeps to this range; typed text may lie outside it until PressOk checks. For the two
  // bounds ShowValues sets all three, for the access level the constructor sets the ends and the
  // step stays 1.
  double low = 0, high = 0, step = 1;

  // nullopt when the text is no number, which callers must tell apart from 0.
  std::optional<double> Typed() const { return ParseTypedNumber(edit->text().toStdString()); }
  void Show(double value) { edit->setText(Number(value)); }
  void Step(int steps) {
    // A text that is no number steps from the nearer end of the range.
    const double from = Typed().value_or(steps > 0 ? low - step : high + step);
    // On 0 to 1000 with step 10, 995 steps up to 1005 and is held at 1000; text that is no number
    // starts from -10 going up and so lands on 0. The clamp needs low not above high, which
    // ShowValues ensures by ordering the absolute bounds.
    Show(std::clamp(from + steps * step, low, high));
  }
  void Mark(bool refused) {
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, refused ? kRefusedRed : QColor(Qt::black));
    edit->setPalette(pal);
  }
  void SetVisible(bool visible) {
    for (QWidget* w : {static_cast<QWidget*>(caption), static_cast<QWidget*>(edit), static_cast<QWidget*>(down),
                       static_cast<QWidget*>(up)})
      w->setVisible(visible);
  }
};

}  // namespace

// Lives on the heap for as long as the dialog, so the signal handlers may keep pointers to the
// rows inside it.
struct QtIniEingabe::State {
  explicit State(const TextCatalogue& t) : texts(t) {}
  const TextCatalogue& texts;
  bool aktiv = false;
  // True only after an accepted OK. Cancel and a new activation clear it; ending the activity
  // leaves it readable.
  bool confirmed = false;
  // The accepted values, not the typed ones. The absolute bounds may come in either order and are
  // sorted where they are used.
  double abs_min = 0, abs_max = 0, min = 0, max = 0;
  std::int16_t pass = 0;
  std::string variable1, variable2;
  // Not owned. The field has to exist as long as it is set here, since the destructor still
  // reaches it while the dialog is active.
  Sollwert* target = nullptr;
  CaptionOfSlot caption_of;
  // Set while ShowValues fills the rows, so that the textChanged handler does not judge a
  // half-filled dialog.
  bool loading = false;
  bool refusing = false;
  bool sizes_due = false;  // sized while hidden: done when it is first shown

  QLabel *title = nullptr, *range_caption = nullptr, *range = nullptr, *hint = nullptr;
  ValueRow min_row, max_row, pass_row;
  QPushButton *ok = nullptr, *cancel = nullptr;
  QMetaObject::Connection focus_watch;

  // The keypad for one value, over the rows: its caption, the number typed, the line beneath, the keys.
  QStackedLayout* pages = nullptr;
  QWidget *rows_page = nullptr, *pad_page = nullptr;
  QLabel *pad_caption = nullptr, *pad_display = nullptr, *pad_hint = nullptr;
  NumberPad* pad = nullptr;
  KeypadBuffer pad_buffer;
  ValueRow* pad_row = nullptr;  // the value the keypad is open for; nullptr while closed
  // The row's text when the keypad opened; PadEnter compares with it to see whether anything was
  // changed.
  std::string pad_start;

  QString Text(const DialogText& t) const { return QString::fromStdString(texts.Text(t)); }
  // nullptr without a target, and also for a Sollwert that is no QtSollwert; callers then skip the
  // editing mark.
  QtSollwert* Field() const { return dynamic_cast<QtSollwert*>(target); }
  ValueRow* Row(int i) { return i == 0 ? &min_row : i == 1 ? &max_row : i == 2 ? &pass_row : nullptr; }
  // One label serves refusals in red and warnings in amber. An empty text never counts as a
  // refusal, so clearing the hint also clears refusing.
  void SetHint(const QString& text, bool refusal) {
    refusing = refusal && !text.isEmpty();
    hint->setText(text);
    QPalette pal = hint->palette();
    pal.setColor(QPalette::WindowText, refusal ? kRefusedRed : kWarningAmber);
    hint->setPalette(pal);
  }
};

QtIniEingabe::QtIniEingabe(const ChildDesign& d, TwipsScale scale, EventSink sink, const TextCatalogue& texts,
                           QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, std::move(sink)), s_(new State(texts)) {
  // The dialog must be able to hold the focus itself: while the keypad is open no line edit has
  // it, and the keys arrive in keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);
  s_->pages = new QStackedLayout(this);
  s_->rows_page = new QWidget(this);
  s_->pad_page = new QWidget(this);
  s_->pages->addWidget(s_->rows_page);
  s_->pages->addWidget(s_->pad_page);
  QWidget* rows = s_->rows_page;
  auto* grid = new QGridLayout(rows);
  s_->title = new QLabel(rows);
  s_->title->setAlignment(Qt::AlignCenter);
  s_->range_caption = new QLabel(rows);
  s_->range = new QLabel(rows);
  s_->hint = new QLabel(rows);
  s_->hint->setWordWrap(true);
  s_->ok = new QPushButton(rows);
  s_->cancel = new QPushButton(rows);
  // Without focus of their own, the buttons leave it in the value being edited when they are
  // touched.
  s_->ok->setFocusPolicy(Qt::NoFocus);
  s_->cancel->setFocusPolicy(Qt::NoFocus);
  connect(s_->ok, &QPushButton::clicked, this, [this] { PressOk(); });
  connect(s_->cancel, &QPushButton::clicked, this, [this] { PressCancel(); });

  grid->addWidget(s_->title, 0, 0, 1, 4);
  grid->addWidget(s_->range_caption, 1, 0);
  grid->addWidget(s_->range, 1, 1, 1, 3);
  int row = 2;
  // Grid rows 2 to 4, in the order of State::Row, which eventFilter and TouchValue count by.
  for (ValueRow* v : {&s_->min_row, &s_->max_row, &s_->pass_row}) {
    v->caption = new QLabel(rows);
    v->edit = new QLineEdit(rows);
    v->edit->installEventFilter(this);  // a touch opens the keypad
    v->edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    v->edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Each value between a minus and a plus key, large enough for a finger.
    v->down = new QPushButton(QString::fromUtf8("\u2212"), rows);
    v->up = new QPushButton("+", rows);
    for (QPushButton* b : {v->down, v->up}) {
      b->setFocusPolicy(Qt::NoFocus);
      b->setAutoRepeat(true);
      b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    connect(v->down, &QPushButton::clicked, this, [v] { v->Step(-1); });
    connect(v->up, &QPushButton::clicked, this, [v] { v->Step(1); });
    // Fires for typing, stepping and the keypad alike. Any change takes back the row's red and
    // replaces an earlier refusal with the setpoint check.
    connect(v->edit, &QLineEdit::textChanged, this, [this, v] {
      if (s_->loading) return;
      v->Mark(false);
      ShowSetpointWarning();
    });
    grid->addWidget(v->caption, row, 0);
    grid->addWidget(v->down, row, 1);
    grid->addWidget(v->edit, row, 2);
    grid->addWidget(v->up, row, 3);
    grid->setRowStretch(row, 2);
    ++row;
  }
  grid->addWidget(s_->hint, 5, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(s_->cancel);
  buttons->addWidget(s_->ok);
  s_->ok->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  s_->cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  grid->addLayout(buttons, 6, 0, 1, 4);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(1, 1);
  grid->setRowStretch(5, 1);
  grid->setRowStretch(6, 2);
  grid->setColumnStretch(2, 1);
  s_->pass_row.low = kLowestPass;
  s_->pass_row.high = kHighestPass;

  auto* column = new QVBoxLayout(s_->pad_page);
  s_->pad_caption = new QLabel(s_->pad_page);
  s_->pad_caption->setAlignment(Qt::AlignCenter);
  s_->pad_display = NumberDisplay(s_->pad_page);
  s_->pad_hint = NumberHint(s_->pad_page);
  // The three callbacks are a key for the buffer, Enter and Escape. The display is drawn again
  // only when the buffer's Press returns true, and then without a refusal, so the next key press
  // takes back a red hint.
  s_->pad = new NumberPad({[this](PadKey key, char digit) {
                             if (s_->pad_buffer.Press(key, digit)) ShowPad(false);
                           },
                           [this] { PadEnter(); }, [this] { ClosePad(); }},
                          s_->pad_page);
  column->addWidget(s_->pad_caption);
  column->addWidget(s_->pad_display);
  column->addWidget(s_->pad_hint);
  column->addWidget(s_->pad, 1);

  // The design's switches: "grenzen" shows the bounds, "passwort" the access level.
  s_->range_caption->setVisible(d.grenzen);
  s_->range->setVisible(d.grenzen);
  s_->min_row.SetVisible(d.grenzen);
  s_->max_row.SetVisible(d.grenzen);
  s_->pass_row.SetVisible(d.passwort);

  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    s_->focus_watch = connect(app, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
      // Focus leaving for nowhere (another window came to front) is no loss to another child.
      if (now && Within(old, this) && !Within(now, this)) Raise(EventKind::IniEingabe_LostFocus);
    });
  }
  Retranslate();  // and with the captions' words, the sizes
  ShowValues();
}

QtIniEingabe::~QtIniEingabe() {
  // Deleting the focused field moves the focus; by then there is nobody left to tell.
  disconnect(s_->focus_watch);
  // A field still marked as being edited would otherwise keep that mark after the dialog is gone.
  if (s_->aktiv && s_->Field()) s_->Field()->SetEditing(false);
}

void QtIniEingabe::SetCaptionSource(CaptionOfSlot caption) { s_->caption_of = std::move(caption); }

// Only fixed words are set here; the range, the hint and the title are built in ShowValues. The
// sizes follow, since the caption column is as wide as its longest word.
void QtIniEingabe::Retranslate() {
  s_->range_caption->setText(s_->Text(texts::kBoundsRange));
  s_->min_row.caption->setText(s_->Text(texts::kBoundsMin));
  s_->max_row.caption->setText(s_->Text(texts::kBoundsMax));
  s_->pass_row.caption->setText(s_->Text(texts::kBoundsPass));
  s_->ok->setText(s_->Text(texts::kBoundsOk));
  s_->cancel->setText(s_->Text(texts::kBoundsCancel));
  s_->pad->SetWords(s_->Text(texts::kKeypadClear), s_->Text(texts::kKeypadEsc), s_->Text(texts::kKeypadEnter));
  ApplySizes(height());
}

// Copies the accepted values into the rows and drops whatever was typed. Every value setter ends
// here, so a setter called during editing discards unconfirmed text in all three rows.
void QtIniEingabe::ShowValues() {
  s_->loading = true;
  const double lo = std::min(s_->abs_min, s_->abs_max), hi = std::max(s_->abs_min, s_->abs_max);
  for (ValueRow* v : {&s_->min_row, &s_->max_row}) {
    v->low = lo;
    v->high = hi;
    // A hundredth of the range per key: 10 on 0 to 1000, 1 on -100 to 0.
    v->step = hi > lo ? std::max(1.0, (hi - lo) / 100) : 1;
  }
  s_->min_row.Show(s_->min);
  s_->max_row.Show(s_->max);
  s_->pass_row.Show(s_->pass);
  for (ValueRow* v : {&s_->min_row, &s_->max_row, &s_->pass_row}) v->Mark(false);
  s_->range->setText(Isolated(s_->texts, Number(s_->abs_min) + QString::fromUtf8(" \u2026 ") + Number(s_->abs_max)));
  QString title;
  // The slot number comes from the target's design. Without a target, without a ChildCore behind
  // it or without a caption source, the title stays empty and its label is hidden.
  if (auto* core = dynamic_cast<ChildCore*>(s_->target); core && s_->caption_of)
    title = s_->caption_of(core->Design().index);
  s_->title->setText(title);
  s_->title->setVisible(!title.isEmpty());
  s_->loading = false;
  // Checked once, after all rows hold their new values.
  ShowSetpointWarning();
}

// Compares the target's present value with the typed bounds, not the stored ones. With 100 and 500
// typed, a setpoint of 600 brings the amber line, while 500 does not. It is only a warning:
// PressOk does not ask for it.
void QtIniEingabe::ShowSetpointWarning() {
  s_->SetHint({}, false);
  if (!s_->target) return;
  const pressidor::Value setpoint = s_->target->Value();
  const auto min = s_->min_row.Typed(), max = s_->max_row.Typed();
  // While a bound is half typed or the setpoint is not numeric there is nothing to compare, and
  // the hint stays empty.
  if (!setpoint.IsNumeric() || !min || !max) return;
  const double v = setpoint.RawNumber();
  if (v < *min || v > *max) s_->SetHint(Words(s_->texts, texts::kBoundsSetpointOutside, Number(v)), false);
}

// The two names are only kept for Variable1 and Variable2; nothing in the dialog works with them.
void QtIniEingabe::SetVariable1(const std::string& name) { s_->variable1 = name; }
void QtIniEingabe::SetVariable2(const std::string& name) { s_->variable2 = name; }
// These three return the accepted values, so during editing they still give the old ones.
pressidor::Value QtIniEingabe::PassWert() { return pressidor::Value::Integer(s_->pass); }
pressidor::Value QtIniEingabe::MaxWert() { return pressidor::Value::Double(s_->max); }
pressidor::Value QtIniEingabe::MinWert() { return pressidor::Value::Double(s_->min); }

void QtIniEingabe::SetPassWert(std::int16_t level) {
  s_->pass = level;
  ShowValues();
}
void QtIniEingabe::SetMaxWert(double value) {
  s_->max = value;
  ShowValues();
}
void QtIniEingabe::SetMinWert(double value) {
  s_->min = value;
  ShowValues();
}
void QtIniEingabe::SetAbsMaxWert(double value) {
  s_->abs_max = value;
  ShowValues();
}
void QtIniEingabe::SetAbsMinWert(double value) {
  s_->abs_min = value;
  ShowValues();
}

bool QtIniEingabe::Aktiv() { return s_->aktiv; }

// Setting the present state again does nothing, so typed text survives it. Starting clears
// confirmed and reloads the rows; ending takes the editing mark off the field and closes the
// keypad.
void QtIniEingabe::SetAktiv(bool aktiv) {
  if (aktiv == s_->aktiv) return;
  // Set before ClosePad, which moves the focus back into a row only while the dialog is active; on
  // ending it must not take the focus.
  s_->aktiv = aktiv;
  if (auto* field = s_->Field()) field->SetEditing(aktiv);
  ClosePad();
  if (aktiv) {
    s_->confirmed = false;
    ShowValues();
  }
}

// While the dialog is active, the editing mark moves from the old field to the new one. The same
// field again changes nothing and keeps the typed text.
void QtIniEingabe::SetZielfeld(Sollwert& field) {
  if (&field == s_->target) return;
  if (s_->aktiv && s_->Field()) s_->Field()->SetEditing(false);
  s_->target = &field;
  if (s_->aktiv && s_->Field()) s_->Field()->SetEditing(true);
  ShowValues();
}

void QtIniEingabe::SetVisible(bool visible) {
  ChildCore::SetVisible(visible);
  if (visible) raise();  // above the slot it covers
}

void QtIniEingabe::SetFocus() {
  // Asks whether the row is shown within the dialog, so the choice is right even before the dialog
  // itself is visible.
  QLineEdit* first = s_->min_row.edit->isVisibleTo(this) ? s_->min_row.edit : s_->pass_row.edit;
  first->setFocus(Qt::OtherFocusReason);
  first->selectAll();
}

// Opens the keypad for row 0 to 2. Nothing happens while the dialog is inactive, for another
// number or for a hidden row; while the keypad covers the rows they count as hidden too, so it
// cannot open twice.
void QtIniEingabe::TouchValue(int row) {
  ValueRow* v = s_->Row(row);
  if (!s_->aktiv || !v || !v->edit->isVisibleTo(this)) return;
  s_->pad_row = v;
  s_->pad_start = v->edit->text().toStdString();
  s_->pad_buffer.Start(s_->pad_start);
  // Which gauge, and which of its values.
  const QString gauge = s_->title->text();
  s_->pad_caption->setText(gauge.isEmpty() ? v->caption->text()
                                           : gauge + QString::fromUtf8(" \u00b7 ") + v->caption->text());
  s_->pages->setCurrentWidget(s_->pad_page);
  // Comes after the change of page, because hiding the page with the focused field moves the
  // focus.
  setFocus(Qt::OtherFocusReason);  // the keyboard types into the keypad now
  ShowPad(false);
}

// The number turns red as soon as it lies outside the row's range, such as 1200 on 0 to 1000, but
// the line beneath stays the plain range until Enter is refused. Text that is no number yet stays
// black until then.
void QtIniEingabe::ShowPad(bool refusal) {
  ValueRow* v = s_->pad_row;
  if (!v) return;
  s_->pad_display->setText(QString::fromStdString(s_->pad_buffer.Text()));
  const auto n = s_->pad_buffer.Number();
  const bool outside = n && (*n < v->low || *n > v->high);
  QPalette pal = s_->pad_display->palette();
  pal.setColor(QPalette::WindowText, refusal || outside ? kRefusedRed : QColor(Qt::black));
  s_->pad_display->setPalette(pal);
  const QString range = Isolated(s_->texts, Number(v->low) + QString::fromUtf8(" \u2026 ") + Number(v->high));
  s_->pad_hint->setText(refusal ? Words(s_->texts, texts::kBoundsOutOfRange, Number(v->low), Number(v->high)) : range);
  QPalette hint = s_->pad_hint->palette();
  hint.setColor(QPalette::WindowText, refusal ? kRefusedRed : QColor(Qt::black));
  s_->pad_hint->setPalette(hint);
}

// Puts the number into the row only; the bounds themselves change with PressOk. No number or one
// outside the range keeps the keypad open with the refusal shown.
void QtIniEingabe::PadEnter() {
  ValueRow* v = s_->pad_row;
  if (!v) return;
  // Unchanged text closes without a check, even if it lies outside the range, so the operator can
  // always leave as they came; PressOk judges it later.
  if (s_->pad_buffer.Text() == s_->pad_start) return ClosePad();
  const auto n = s_->pad_buffer.Number();
  if (!n || *n < v->low || *n > v->high) return ShowPad(true);
  v->Show(*n);
  ClosePad();
}

void QtIniEingabe::ClosePad() {
  // Cleared first, so PadOpen is false from here on. With no keypad open, v is null and the focus
  // stays where it is.
  ValueRow* v = std::exchange(s_->pad_row, nullptr);
  s_->pages->setCurrentWidget(s_->rows_page);
  if (v && s_->aktiv) {
    // Only after the rows' page is back, since a hidden field cannot take the focus.
    v->edit->setFocus(Qt::OtherFocusReason);
    v->edit->selectAll();
  }
}

bool QtIniEingabe::PadOpen() const { return s_->pad_row != nullptr; }
QString QtIniEingabe::PadDisplay() const { return s_->pad_display->text(); }
QString QtIniEingabe::PadHint() const { return s_->pad_hint->text(); }
const NumberPad& QtIniEingabe::Pad() const { return *s_->pad; }

// Swallows the press on a line edit, so it opens the keypad instead of placing the cursor. Other
// events pass through, and the fields can still be typed into from a keyboard.
bool QtIniEingabe::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return false;
  for (int row = 0; row < 3; ++row)
    if (watched == s_->Row(row)->edit) {
      TouchValue(row);
      return true;
    }
  return false;
}

// These act like typing: the text goes through textChanged, and nothing is stored before PressOk.
void QtIniEingabe::EnterMin(const QString& text) { s_->min_row.edit->setText(text); }
void QtIniEingabe::EnterMax(const QString& text) { s_->max_row.edit->setText(text); }
void QtIniEingabe::EnterPass(const QString& text) { s_->pass_row.edit->setText(text); }
void QtIniEingabe::StepPass(int steps) { s_->pass_row.Step(steps); }

// Checks in two stages, first that each visible row holds a number, then the rules between them.
// The first problem found ends it: the row is marked, the hint says why, the stored values stay
// and no event is raised.
void QtIniEingabe::PressOk() {
  if (!s_->aktiv) return;
  const auto min = s_->min_row.Typed(), max = s_->max_row.Typed(), pass = s_->pass_row.Typed();
  // Takes nullptr when no single row is to blame; then only the hint is set.
  auto refuse = [&](ValueRow* row, const QString& why) {
    if (row) {
      row->Mark(true);
      row->edit->setFocus(Qt::OtherFocusReason);
    }
    s_->SetHint(why, true);
  };
  auto allowed = [&](ValueRow& row) {
    return row.caption->text() + ": " + Words(s_->texts, texts::kBoundsOutOfRange, Number(row.low), Number(row.high));
  };
  // Hidden rows keep the values the dialog was given.
  const bool bounds = s_->min_row.edit->isVisibleTo(this), level = s_->pass_row.edit->isVisibleTo(this);
  // In the order of the rows, so with several unreadable texts the topmost is marked.
  for (auto [row, typed] : {std::pair{&s_->min_row, min}, {&s_->max_row, max}, {&s_->pass_row, pass}}) {
    if ((row == &s_->pass_row ? level : bounds) && !typed)
      return refuse(row, row->caption->text() + ": " + s_->Text(texts::kBoundsNotANumber));
  }
  // The loop above has returned for a visible row without a number, so the optionals read here
  // hold one.
  const double new_min = bounds ? *min : s_->min, new_max = bounds ? *max : s_->max;
  const double new_pass = level ? *pass : s_->pass;
  switch (
      CheckBounds(new_min, new_max, new_pass, std::min(s_->abs_min, s_->abs_max), std::max(s_->abs_min, s_->abs_max))) {
    case BoundsProblem::None: break;
    case BoundsProblem::MinBelowAbsolute: return refuse(&s_->min_row, allowed(s_->min_row));
    case BoundsProblem::MaxAboveAbsolute: return refuse(&s_->max_row, allowed(s_->max_row));
    case BoundsProblem::MinAboveMax: return refuse(&s_->min_row, s_->Text(texts::kBoundsMinAboveMax));
    case BoundsProblem::PassNotWhole:
    case BoundsProblem::PassOutOfRange: return refuse(&s_->pass_row, allowed(s_->pass_row));
    case BoundsProblem::NotANumber: return refuse(nullptr, s_->Text(texts::kBoundsNotANumber));
  }
  // All three are stored together, after every check, so a refusal never leaves a new minimum
  // beside an old maximum.
  s_->min = new_min;
  s_->max = new_max;
  s_->pass = static_cast<std::int16_t>(new_pass);
  // Must precede the event: its receiver tells OK from Cancel by Confirmed and may read the new
  // values at once.
  s_->confirmed = true;
  Raise(EventKind::IniEingabe_EingabeFertig);
}

// Puts the accepted values back into the rows, then raises the same event as OK with confirmed
// false. The dialog stays active until SetAktiv ends it.
void QtIniEingabe::PressCancel() {
  if (!s_->aktiv) return;
  ShowValues();
  s_->confirmed = false;
  Raise(EventKind::IniEingabe_EingabeFertig);
}

bool QtIniEingabe::Confirmed() const { return s_->confirmed; }
QString QtIniEingabe::Title() const { return s_->title->text(); }
QString QtIniEingabe::RangeText() const { return s_->range->text(); }
QString QtIniEingabe::HintText() const { return s_->hint->text(); }
bool QtIniEingabe::HintRefuses() const { return s_->refusing; }
QString QtIniEingabe::ShownMin() const { return s_->min_row.edit->text(); }
QString QtIniEingabe::ShownMax() const { return s_->max_row.edit->text(); }
QString QtIniEingabe::ShownPass() const { return s_->pass_row.edit->text(); }
std::string QtIniEingabe::Variable1() const { return s_->variable1; }
std::string QtIniEingabe::Variable2() const { return s_->variable2; }

void QtIniEingabe::keyPressEvent(QKeyEvent* event) {
  const int k = event->key();
  // An open keypad gets the key first, so Enter and Escape that it takes end the keypad and not
  // the whole dialog.
  if (s_->pad_row && s_->pad->TypeKey(k)) {
    event->accept();
    return;
  }
  // A line edit passes Return and Escape on to its parents, so they arrive here while a value has
  // the focus too.
  if (k == Qt::Key_Return || k == Qt::Key_Enter) {
    PressOk();
  } else if (k == Qt::Key_Escape) {
    PressCancel();
  } else {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}

void QtIniEingabe::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintRaisedPanel(p, rect());
}

void QtIniEingabe::resizeEvent(QResizeEvent*) { ApplySizes(height()); }

void QtIniEingabe::showEvent(QShowEvent*) {
  // Makes up for sizing that was put off while the dialog was hidden; without it the captions and
  // keys would first appear unsized.
  if (s_->sizes_due) ApplySizes(height());
}

// Ignores the height it is given. It sets a minimum height at its end, which can resize the dialog
// and call it again; measured from the design's height, the second run finds the same sizes and
// comes to rest.
void QtIniEingabe::ApplySizes(int) {
  // Measuring the captions loads their fonts, which the page's first frame need not wait for: the dialog is
  // sized when it is shown.
  s_->sizes_due = !isVisible();
  if (s_->sizes_due) return;
  // Fonts follow the dialog's height as the page laid it out, not the height the keys make it.
  const int height = Scale().ToPixelsY(Height());
  QFont f = font();
  f.setBold(true);
  f.setPixelSize(std::max(kMinHintPixels, height / 16));
  // Sets every child, so the labels and keys with sizes of their own must come after it. With a
  // height of 320, the text gets 20 pixels, the hints 16 and the keypad's number 32, unless the
  // minimum is larger.
  for (QWidget* w : findChildren<QWidget*>()) w->setFont(f);
  QFont small = f;
  small.setPixelSize(std::max(kMinHintPixels, height / 20));
  s_->hint->setFont(small);
  s_->pad_hint->setFont(small);
  QFont big = f;
  big.setPixelSize(std::max(14, height / 10));
  s_->pad_display->setFont(big);
  s_->pad->SetKeyPixels(f.pixelSize());
  const int m = std::max(4, height / 30);
  for (QLayout* l : {static_cast<QLayout*>(s_->rows_page->layout()), static_cast<QLayout*>(s_->pad_page->layout())}) {
    l->setContentsMargins(m, m, m, m);
    l->setSpacing(std::max(3, height / 60));
  }
  // The captions keep their whole width; the keys are square, the fields take the rest.
  const QFontMetrics fm(f);
  int caption = 0;
  for (QLabel* l : {s_->range_caption, s_->min_row.caption, s_->max_row.caption, s_->pass_row.caption})
    caption = std::max(caption, fm.horizontalAdvance(l->text()));
  auto* grid = static_cast<QGridLayout*>(s_->rows_page->layout());
  // The widest caption plus 4 pixels; hidden rows count too.
  grid->setColumnMinimumWidth(0, caption + 4);
  const int key = std::max(kMinTouchPixels, height / 8);
  for (ValueRow* v : {&s_->min_row, &s_->max_row, &s_->pass_row}) {
    v->down->setFixedWidth(key);
    v->up->setFixedWidth(key);
    v->down->setMinimumHeight(kMinTouchPixels);
    v->up->setMinimumHeight(kMinTouchPixels);
    v->edit->setMinimumSize(key, kMinTouchPixels);
  }
  for (QPushButton* b : {s_->ok, s_->cancel}) b->setMinimumHeight(kMinTouchPixels);
  // Drops the layout's stored sizes, so that the new fonts and minimum sizes count in the layout.
  s_->pages->invalidate();
  // As high as the keys need: at 800 pixels the page's design leaves a finger too little.
  setMinimumHeight(std::max(s_->rows_page->minimumSizeHint().height(), s_->pad_page->minimumSizeHint().height()));
}

}  // namespace pressidor::qt
