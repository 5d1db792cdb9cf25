/*
 * Builds a frameless modal dialog from a text and a row of buttons, with its measures taken from
 * the font of the page beneath. The constructor lays everything out and fixes the width; the show
 * event settles the height, centres the box and places the focus. A click stores the button's
 * index before it accepts, so the choice is ready when exec() returns.
 */
#include "platform/qt/panel_message_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/qt/qt_label.h"
#include "platform/qt/raised_panel.h"

namespace pressidor::qt {

QFont PageTextFont(const QWidget* page) {
  if (page) {
    // The children have no meta-object of their own, so they are told apart by their C++ type.
    for (QWidget* w : page->findChildren<QWidget*>())
      if (auto* label = dynamic_cast<QtLanguageLabel*>(w); label && label->Design().kind == ChildKind::Beschriftung)
        return label->font();
  }
  QFont f = page ? page->font() : QApplication::font();
  f.setBold(true);
  // A page 1024 px high gives 1024 / 40 = 25 px; with no page the assumed 600 gives 15.
  f.setPixelSize(std::max(14, (page ? page->height() : 600) / 40));
  return f;
}

struct PanelMessageBox::State {
  // Not owned, and read again in showEvent, so the widget must still exist when the box is shown;
  // may be null.
  QWidget* over = nullptr;
  QLabel* text = nullptr;
  QList<QPushButton*> buttons;
  int choice = -1;
  int default_button = 0;
};

PanelMessageBox::PanelMessageBox(QWidget* over, const QString& text, const QStringList& buttons, int default_button)
    : QDialog(over ? over->window() : QApplication::activeWindow(), Qt::Dialog | Qt::FramelessWindowHint),
      s_(new State) {
  s_->over = over ? over : QApplication::activeWindow();
  s_->default_button = default_button;
  setModal(true);
  const QFont font = PageTextFont(s_->over);
  const QFontMetrics fm(font);
  // A font 30 px high gives buttons of 60 px; below 24 px the minimum of 48 holds.
  const int button_height = std::max(kMinButtonPixels, fm.height() * 2);
  auto* column = new QVBoxLayout(this);
  const int margin = std::max(12, fm.height());
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(margin);
  s_->text = new QLabel(text, this);
  s_->text->setTextFormat(Qt::PlainText);
  s_->text->setWordWrap(true);
  s_->text->setAlignment(Qt::AlignCenter);
  s_->text->setFont(font);
  column->addWidget(s_->text, 1);
  auto* row = new QHBoxLayout;
  row->setSpacing(margin);
  row->addStretch(1);
  for (int i = 0; i < buttons.size(); ++i) {
    auto* b = new QPushButton(buttons[i], this);
    b->setFont(font);
    // At least twice as wide as high, so a short word still gets a broad key: at 48 px high, a 30
    // px text gives max(96, 78) = 96.
    b->setMinimumSize(std::max(button_height * 2, fm.horizontalAdvance(buttons[i]) + button_height), button_height);
    // Only the default answers Enter, whichever button the focus is on: Enter never chooses by accident.
    b->setAutoDefault(false);
    b->setDefault(i == default_button);
    connect(b, &QPushButton::clicked, this, [this, i] {
      s_->choice = i;
      accept();
    });
    row->addWidget(b);
    s_->buttons.push_back(b);
  }
  row->addStretch(1);
  column->addLayout(row);
  // Half the page wide, so that a long text wraps instead of running off the panel.
  const int page_width = s_->over ? s_->over->width() : 800;
  // A page of 1280 px gives 640, one of 600 gives 360 instead of 300, and one of 300 gives 300:
  // the box is never set wider than the page.
  setFixedWidth(std::max(page_width / 2, std::min(page_width, 360)));
}

PanelMessageBox::~PanelMessageBox() = default;

int PanelMessageBox::Choice() const { return s_->choice; }
QString PanelMessageBox::Text() const { return s_->text->text(); }
QList<QPushButton*> PanelMessageBox::Buttons() const { return s_->buttons; }

void PanelMessageBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintRaisedPanel(p, rect());
}

void PanelMessageBox::showEvent(QShowEvent* event) {
  // Must come before the centring, which reads width() and height().
  adjustSize();
  if (s_->over) {
    const QPoint centre = s_->over->mapToGlobal(s_->over->rect().center());
    move(centre - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(event);
  // An index outside the list makes no button the default, and the focus is then left to Qt.
  if (s_->default_button >= 0 && s_->default_button < s_->buttons.size())
    s_->buttons[s_->default_button]->setFocus(Qt::OtherFocusReason);
}

}  // namespace pressidor::qt
