/*
 * Lays out the keys as buttons in a grid and reports each press to the handlers given at
 * construction; it keeps no number itself. A click and a keystroke passed to TypeKey end in the
 * same handlers. The word keys are blank until SetWords is called. SetWords, SetKeyPixels and a
 * resize each end in FitWords, since text, font size and key width together decide whether a word
 * fits.
 */
#include "platform/qt/number_pad.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace pressidor::qt {

namespace {
constexpr int kKeySpacing = 6;  // pixels between the keys
}

struct NumberPad::Parts {
  Handlers handlers;
  std::vector<QPushButton*> keys;
  QPushButton *clear = nullptr, *escape = nullptr, *enter = nullptr;
  int pixels = 12;
};

NumberPad::NumberPad(Handlers handlers, QWidget* parent) : QWidget(parent), s_(new Parts) {
  s_->handlers = std::move(handlers);
  // A grid layout mirrors its columns in a right-to-left language, which would put 9 where 7
  // belongs.
  setLayoutDirection(Qt::LeftToRight);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(kKeySpacing);
  auto add = [&](const QString& text, int row, int col, int span, std::function<void()> action) {
    auto* b = new QPushButton(text, this);
    // A touched key does not take the focus from the widget that has it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setMinimumSize(kMinTouchPixels, kMinTouchPixels);
    connect(b, &QPushButton::clicked, this, std::move(action));
    grid->addWidget(b, row, col, 1, span);
    s_->keys.push_back(b);
    return b;
  };
  // Builds the click action; the handler is looked up at the click, and an empty one is passed
  // over.
  auto edit = [this](PadKey key, char digit = 0) {
    return [this, key, digit] {
      if (s_->handlers.edit) s_->handlers.edit(key, digit);
    };
  };
  const char* digits = "789456123";
  // Row and column follow from the index: i = 4 is '5' in row 1, column 1.
  for (int i = 0; i < 9; ++i) add(QString(QChar(digits[i])), i / 3, i % 3, 1, edit(PadKey::Digit, digits[i]));
  add(QString::fromUtf8("\u00B1"), 3, 0, 1, edit(PadKey::Sign));
  add("0", 3, 1, 1, edit(PadKey::Digit, '0'));
  add(".", 3, 2, 1, edit(PadKey::Point));
  add(QString::fromUtf8("\u2190"), 4, 0, 1, edit(PadKey::Backspace));
  s_->clear = add({}, 4, 1, 2, edit(PadKey::Clear));
  s_->escape = add({}, 5, 0, 1, [this] {
    if (s_->handlers.escape) s_->handlers.escape();
  });
  s_->enter = add({}, 5, 1, 2, [this] {
    if (s_->handlers.enter) s_->handlers.enter();
  });
}

NumberPad::~NumberPad() = default;

void NumberPad::SetWords(const QString& clear, const QString& escape, const QString& enter) {
  s_->clear->setText(clear);
  s_->escape->setText(escape);
  s_->enter->setText(enter);
  FitWords();
}

void NumberPad::SetKeyPixels(int pixels) {
  s_->pixels = pixels;
  FitWords();
}

QPushButton* NumberPad::EnterKey() const { return s_->enter; }
const std::vector<QPushButton*>& NumberPad::Keys() const { return s_->keys; }

void NumberPad::resizeEvent(QResizeEvent*) { FitWords(); }

void NumberPad::FitWords() {
  QFont keys = font();
  keys.setBold(true);
  keys.setPixelSize(std::max(9, s_->pixels));
  // A word on a key shrinks until it fits the key ("Abbruch" on the 800 panel's one-column Esc).
  const int column = (width() - 2 * kKeySpacing) / 3;
  for (auto* b : s_->keys) {
    const int span = (b == s_->clear || b == s_->enter) ? 2 : 1;
    // A key across two columns also gains the gap between them, and 8 pixels are kept back: at a
    // width of 300 a column is 96, which leaves 88 for a single key and 190 for a double one.
    const int room = span * column + (span - 1) * kKeySpacing - 8;
    // Each fit starts from the full size, so a word grows again when its key does; shrinking stops
    // at 8 pixels even if the word is still too wide.
    QFont f = keys;
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(b->text()) > room) f.setPixelSize(f.pixelSize() - 1);
    b->setFont(f);
  }
}

bool NumberPad::TypeKey(int k) {
  const Handlers& h = s_->handlers;
  auto edit = [&](PadKey key, char digit = 0) {
    // A key of the pad counts as used even without a handler.
    if (h.edit) h.edit(key, digit);
    return true;
  };
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return edit(PadKey::Digit, static_cast<char>('0' + (k - Qt::Key_0)));
  switch (k) {
    case Qt::Key_Period:
    case Qt::Key_Comma: return edit(PadKey::Point);
    case Qt::Key_Minus: return edit(PadKey::Minus);
    case Qt::Key_Backspace: return edit(PadKey::Backspace);
    case Qt::Key_Delete: return edit(PadKey::Clear);
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (h.enter) h.enter();
      return true;
    case Qt::Key_Escape:
      if (h.escape) h.escape();
      return true;
    default: return false;
  }
}

QLabel* NumberDisplay(QWidget* parent) {
  auto* display = new QLabel(parent);
  // AlignAbsolute keeps the number at the right in a right-to-left layout, where AlignRight alone
  // would turn to the left.
  display->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
  display->setFrameShape(QFrame::Panel);
  display->setFrameShadow(QFrame::Sunken);
  display->setAutoFillBackground(true);
  QPalette pal = display->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  display->setPalette(pal);
  return display;
}

QLabel* NumberHint(QWidget* parent) {
  auto* hint = new QLabel(parent);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  return hint;
}

}  // namespace pressidor::qt
