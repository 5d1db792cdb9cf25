#include "platform/qt/qt_ini_eingabe.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include "platform/qt/bounds_rules.h"
#include "platform/qt/keypad_buffer.h"
#include "platform/qt/raised_panel.h"

namespace pressidor::qt {

namespace {

// Shows numbers as the page does ("250", "2.5"), not with a fixed count of decimals.
class NumberSpinBox : public QDoubleSpinBox {
 public:
  explicit NumberSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
    setLocale(QLocale::c());
    setDecimals(3);
    setSingleStep(1);
    setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    setAccelerated(true);
  }
  QString textFromValue(double value) const override { return QString::fromStdString(FormatNumber(value)); }
};

bool Within(const QWidget* w, const QWidget* root) {
  for (; w; w = w->parentWidget())
    if (w == root) return true;
  return false;
}

}  // namespace

struct QtIniEingabe::State {
  explicit State(const TextCatalogue& t) : texts(t) {}
  const TextCatalogue& texts;
  bool aktiv = false;
  double abs_min = 0, abs_max = 0, min = 0, max = 0;
  std::int16_t pass = 0;
  std::string variable1, variable2;
  Sollwert* target = nullptr;
  bool loading = false;

  QLabel *range_caption = nullptr, *range = nullptr, *min_caption = nullptr, *max_caption = nullptr,
         *pass_caption = nullptr, *hint = nullptr;
  NumberSpinBox *min_box = nullptr, *max_box = nullptr;
  QSpinBox* pass_box = nullptr;
  QPushButton *ok = nullptr, *cancel = nullptr;
  std::vector<QPushButton*> steppers;
  QMetaObject::Connection focus_watch;

  QString Text(const char* key, const char* fallback) const {
    const auto t = texts.Find(std::string("IniEingabe.") + key);
    return t ? QString::fromStdString(*t) : QString::fromUtf8(fallback);
  }
};

QtIniEingabe::QtIniEingabe(const ChildDesign& d, TwipsScale scale, EventSink sink, const TextCatalogue& texts,
                           QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, std::move(sink)), s_(new State(texts)) {
  setFocusPolicy(Qt::StrongFocus);
  auto* grid = new QGridLayout(this);
  s_->range_caption = new QLabel(this);
  s_->range = new QLabel(this);
  s_->min_caption = new QLabel(this);
  s_->max_caption = new QLabel(this);
  s_->pass_caption = new QLabel(this);
  s_->hint = new QLabel(this);
  s_->hint->setStyleSheet("color: #c80000; font-weight: bold;");
  s_->hint->setWordWrap(true);
  s_->min_box = new NumberSpinBox(this);
  s_->max_box = new NumberSpinBox(this);
  s_->pass_box = new QSpinBox(this);
  s_->pass_box->setRange(0, 32767);
  s_->pass_box->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
  s_->ok = new QPushButton(this);
  s_->cancel = new QPushButton(this);
  s_->ok->setFocusPolicy(Qt::NoFocus);
  s_->cancel->setFocusPolicy(Qt::NoFocus);
  connect(s_->ok, &QPushButton::clicked, this, [this] { PressOk(); });
  connect(s_->cancel, &QPushButton::clicked, this, [this] { PressCancel(); });
  auto clear_hint = [this] {
    if (!s_->loading) s_->hint->clear();
  };
  connect(s_->min_box, &QDoubleSpinBox::valueChanged, this, clear_hint);
  connect(s_->max_box, &QDoubleSpinBox::valueChanged, this, clear_hint);

  // Each value between a minus and a plus key, large enough for a finger.
  auto stepper = [this](QAbstractSpinBox* box, const char* text, int step_sign) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(b, &QPushButton::clicked, box, [box, step_sign] { box->stepBy(step_sign); });
    s_->steppers.push_back(b);
    return b;
  };
  grid->addWidget(s_->range_caption, 0, 0);
  grid->addWidget(s_->range, 0, 1, 1, 3);
  int row = 1;
  for (auto [caption, box] : {std::pair<QLabel*, QAbstractSpinBox*>{s_->min_caption, s_->min_box},
                              {s_->max_caption, s_->max_box},
                              {s_->pass_caption, s_->pass_box}}) {
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(caption, row, 0);
    grid->addWidget(stepper(box, "\u2212", -1), row, 1);
    grid->addWidget(box, row, 2);
    grid->addWidget(stepper(box, "+", 1), row, 3);
    grid->setRowStretch(row, 2);
    ++row;
  }
  grid->addWidget(s_->hint, 4, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(s_->cancel);
  buttons->addWidget(s_->ok);
  s_->ok->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  s_->cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  grid->addLayout(buttons, 5, 0, 1, 4);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(4, 1);
  grid->setRowStretch(5, 2);
  grid->setColumnStretch(2, 1);

  // The design's switches: "grenzen" shows the bounds, "passwort" the access level.
  for (QWidget* w : {static_cast<QWidget*>(s_->range_caption), static_cast<QWidget*>(s_->range),
                     static_cast<QWidget*>(s_->min_caption), static_cast<QWidget*>(s_->min_box),
                     static_cast<QWidget*>(s_->max_caption), static_cast<QWidget*>(s_->max_box)})
    w->setVisible(d.grenzen);
  s_->pass_caption->setVisible(d.passwort);
  s_->pass_box->setVisible(d.passwort);
  for (std::size_t i = 0; i < s_->steppers.size(); ++i) s_->steppers[i]->setVisible(i < 4 ? d.grenzen : d.passwort);

  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    s_->focus_watch = connect(app, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
      // Focus leaving for nowhere (another window came to front) is no loss to another child.
      if (now && Within(old, this) && !Within(now, this)) Raise(EventKind::IniEingabe_LostFocus);
    });
  }
  Retranslate();
  ShowValues();
  ApplySizes(height());
}

QtIniEingabe::~QtIniEingabe() {
  // Deleting the focused field moves the focus; by then there is nobody left to tell.
  disconnect(s_->focus_watch);
}

void QtIniEingabe::Retranslate() {
  s_->range_caption->setText(s_->Text("Range", "Range"));
  s_->min_caption->setText(s_->Text("Min", "Min"));
  s_->max_caption->setText(s_->Text("Max", "Max"));
  s_->pass_caption->setText(s_->Text("Pass", "Access level"));
  s_->ok->setText(s_->Text("OK", "OK"));
  s_->cancel->setText(s_->Text("Cancel", "Cancel"));
}

void QtIniEingabe::ShowValues() {
  s_->loading = true;
  const double lo = std::min(s_->abs_min, s_->abs_max), hi = std::max(s_->abs_min, s_->abs_max);
  for (NumberSpinBox* box : {s_->min_box, s_->max_box}) {
    box->setRange(lo, hi);
    // A hundredth of the range per key: 10 on 0 to 1000, 1 on -100 to 0.
    box->setSingleStep(hi > lo ? std::max(1.0, (hi - lo) / 100) : 1);
  }
  s_->min_box->setValue(s_->min);
  s_->max_box->setValue(s_->max);
  s_->pass_box->setValue(s_->pass);
  s_->range->setText(QString::fromStdString(FormatNumber(s_->abs_min)) + QString::fromUtf8(" \u2026 ") +
                     QString::fromStdString(FormatNumber(s_->abs_max)));
  s_->hint->clear();
  s_->loading = false;
}

void QtIniEingabe::SetVariable1(const std::string& name) { s_->variable1 = name; }
void QtIniEingabe::SetVariable2(const std::string& name) { s_->variable2 = name; }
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

void QtIniEingabe::SetAktiv(bool aktiv) {
  if (aktiv == s_->aktiv) return;
  s_->aktiv = aktiv;
  if (aktiv) ShowValues();
}

void QtIniEingabe::SetZielfeld(Sollwert& field) { s_->target = &field; }

void QtIniEingabe::SetVisible(bool visible) {
  ChildCore::SetVisible(visible);
  if (visible) raise();  // above the slot it covers
}

void QtIniEingabe::SetFocus() {
  QWidget* first =
      s_->min_box->isVisibleTo(this) ? static_cast<QWidget*>(s_->min_box) : static_cast<QWidget*>(s_->pass_box);
  first->setFocus(Qt::OtherFocusReason);
}

void QtIniEingabe::EnterMin(double value) { s_->min_box->setValue(value); }
void QtIniEingabe::EnterMax(double value) { s_->max_box->setValue(value); }
void QtIniEingabe::EnterPass(int level) { s_->pass_box->setValue(level); }

void QtIniEingabe::PressOk() {
  if (!s_->aktiv) return;
  // Typed text that was not yet taken counts, as a spin box takes it on leaving.
  s_->min_box->interpretText();
  s_->max_box->interpretText();
  s_->pass_box->interpretText();
  const double min = s_->min_box->value(), max = s_->max_box->value();
  const int pass = s_->pass_box->value();
  switch (CheckBounds(min, max, pass, s_->abs_min, s_->abs_max)) {
    case BoundsProblem::None: break;
    case BoundsProblem::MinAboveMax: s_->hint->setText(s_->Text("MinAboveMax", "Min must not exceed Max")); return;
    default: s_->hint->setText(s_->Text("OutOfRange", "Outside the range")); return;
  }
  s_->min = min;
  s_->max = max;
  s_->pass = static_cast<std::int16_t>(pass);
  Raise(EventKind::IniEingabe_EingabeFertig);
}

void QtIniEingabe::PressCancel() {
  if (!s_->aktiv) return;
  ShowValues();
  Raise(EventKind::IniEingabe_EingabeFertig);
}

QString QtIniEingabe::RangeText() const { return s_->range->text(); }
QString QtIniEingabe::HintText() const { return s_->hint->text(); }
double QtIniEingabe::ShownMin() const { return s_->min_box->value(); }
double QtIniEingabe::ShownMax() const { return s_->max_box->value(); }
int QtIniEingabe::ShownPass() const { return s_->pass_box->value(); }
std::string QtIniEingabe::Variable1() const { return s_->variable1; }
std::string QtIniEingabe::Variable2() const { return s_->variable2; }

void QtIniEingabe::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    PressOk();
  } else if (event->key() == Qt::Key_Escape) {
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

void QtIniEingabe::ApplySizes(int height) {
  QFont f = font();
  f.setBold(true);
  f.setPixelSize(std::max(9, height / 14));
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setFont(f);
  const int m = std::max(4, height / 30);
  layout()->setContentsMargins(m, m, m, m);
  layout()->setSpacing(std::max(3, height / 60));
  // The captions keep their whole width; the keys are square, the fields take the rest.
  const QFontMetrics fm(f);
  int caption = 0;
  for (QLabel* l : {s_->range_caption, s_->min_caption, s_->max_caption, s_->pass_caption})
    caption = std::max(caption, fm.horizontalAdvance(l->text()));
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->setColumnMinimumWidth(0, caption + 4);
  const int key = std::max(16, height / 7);
  for (QPushButton* b : s_->steppers) b->setFixedWidth(key);
  for (QAbstractSpinBox* box :
       {static_cast<QAbstractSpinBox*>(s_->min_box), static_cast<QAbstractSpinBox*>(s_->max_box),
        static_cast<QAbstractSpinBox*>(s_->pass_box)})
    box->setMinimumWidth(key);
  layout()->invalidate();
}

}  // namespace pressidor::qt
