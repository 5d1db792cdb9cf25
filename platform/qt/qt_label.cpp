#include "platform/qt/qt_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <charconv>

#include "platform/qt/backdrop.h"
#include "platform/qt/colour.h"
#include "platform/qt/last_few.h"
#include "platform/qt/page_fonts.h"

namespace pressidor::qt {

namespace {

// Lucida Sans Unicode is the design font; the others are the sans fonts a Linux panel has, Arabic included.
QFont PageFont(const char* design_family, double points, bool bold) {
  QFont f;
  QStringList families;
  if (design_family && *design_family) families << QString::fromUtf8(design_family);
  families << "Lucida Sans Unicode" << PageSansFamilies();
  f.setFamilies(families);
  f.setStyleHint(QFont::SansSerif);
  // A design size of 0 or less is not passed on, so the font keeps its default size.
  if (points > 0) f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}
}  // namespace

bool FontOfClass(const std::string& font_class, QFont* font) {
  if (font_class.size() < 4 || font_class.compare(0, 3, "LSU") != 0) return false;
  int points = 0;
  const char* first = font_class.data() + 3;
  const char* last = font_class.data() + font_class.size();
  auto [end, ec] = std::from_chars(first, last, points);
  // The number must fill the rest of the name and lie in 1 to 400: "LSU12" passes, "LSU12b" stops
  // early, "LSU0" is out of range. The font is written only after this, so a refused class leaves
  // the caller's font as it was.
  if (ec != std::errc() || end != last || points <= 0 || points > 400) return false;
  *font = PageFont("Lucida Sans Unicode", points, true);
  return true;
}

// The remainder picks the place and the size of the number picks the side: 1 gives right, 4 has
// the same remainder but gives left, and 2 and 5 both centre.
Qt::Alignment LabelAlignment(int alignment) {
  switch (alignment % 3) {
    case 1: return alignment < 3 ? Qt::AlignRight : Qt::AlignLeft;
    case 2: return Qt::AlignHCenter;
    default: return alignment < 3 ? Qt::AlignLeft : Qt::AlignRight;
  }
}

Qt::LayoutDirection LabelDirection(int alignment) { return alignment >= 3 ? Qt::RightToLeft : Qt::LeftToRight; }

namespace {

struct LabelLook {
  QString text;
  Colour colour;
  std::int16_t alignment;
  bool mirrored;
  QFont font;
  QSize size;
  qreal dpr;
  QPoint at;
  std::uint64_t ground;
  bool operator==(const LabelLook&) const = default;
};

}  // namespace

struct QtLanguageLabel::State {
  State(const TextCatalogue& t, const ChildDesign& d, QWidget& label)
      : texts(t), text(QString::fromUtf8(d.text ? d.text : "")), text_colour(d.fore_colour), ground(label) {}
  const TextCatalogue& texts;
  std::string key;
  QString text;
  Colour text_colour;
  std::int16_t alignment = 0;
  SiteGround ground;
  LastFew<LabelLook, QPixmap> looks;  // a caption of page 1 and of page 2
  QColor shown;
};

QtLanguageLabel::QtLanguageLabel(const ChildDesign& d, TwipsScale scale, EventSink sink, const TextCatalogue& texts,
                                 QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, std::move(sink)), s_(new State(texts, d, *this)) {
  setFont(PageFont(d.font_name, d.font_size, d.bold));
  setFocusPolicy(Qt::NoFocus);
}

QtLanguageLabel::~QtLanguageLabel() = default;

void QtLanguageLabel::SetTextKey(const std::string& key) {
  if (key == s_->key) return;
  s_->key = key;
  Retranslate();
}

void QtLanguageLabel::Retranslate() {
  if (s_->key.empty()) return;  // the design text stays until a key is given
  const QString text = QString::fromStdString(s_->texts.TextOr(s_->key));
  if (text == s_->text) return;
  s_->text = text;
  update();
}

void QtLanguageLabel::SetTextColor(Colour colour) {
  if (colour == s_->text_colour) return;
  s_->text_colour = colour;
  update();
}

double QtLanguageLabel::FontSize() { return font().pointSizeF(); }

void QtLanguageLabel::SetFontSize(double points) {
  if (points <= 0) FailStandard(ErrorNumber::InvalidPropertyValue, Name());
  QFont f = font();
  f.setPointSizeF(points);
  setFont(f);
}

void QtLanguageLabel::SetFontClass(const std::string& font_class) {
  QFont f;
  if (!FontOfClass(font_class, &f)) FailStandard(ErrorNumber::InvalidPropertyValue, Name());
  setFont(f);
}

std::int16_t QtLanguageLabel::Alignment() { return s_->alignment; }

void QtLanguageLabel::SetAlignment(std::int16_t alignment) {
  if (alignment < 0 || alignment > 5) FailStandard(ErrorNumber::InvalidPropertyValue, Name());
  if (alignment == s_->alignment) return;
  s_->alignment = alignment;
  update();
}

Qt::Alignment QtLanguageLabel::ShownAlignment() const {
  if (!Mirrored()) return LabelAlignment(s_->alignment);
  // In a mirrored row the text stands where its design's stands, mirrored: the caption at the row's outer end,
  // the unit against the field.
  const Qt::Alignment design = LabelAlignment(s_->alignment % 3);
  if (design & Qt::AlignLeft) return Qt::AlignRight;
  if (design & Qt::AlignRight) return Qt::AlignLeft;
  return design;
}

QString QtLanguageLabel::ShownText() const { return s_->text; }
Colour QtLanguageLabel::TextColor() const { return s_->text_colour; }
QColor QtLanguageLabel::ShownColour() const { return s_->shown; }

QColor QtLanguageLabel::Ink() const {
  const QColor colour = ToQColor(s_->text_colour);
  if (s_->text_colour != kShadeGrey) return colour;
  // Greyed text as dark as it must be on the darkest of what lies beneath it.
  QColor ground = palette().window().color();
  if (s_->ground.OnSite()) {
    QImage beneath(size(), QImage::Format_RGB32);
    QPainter p(&beneath);
    s_->ground.Paint(p);
    p.end();
    int darkest = 256;
    for (int y = 0; y < beneath.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(beneath.constScanLine(y));
      for (int x = 0; x < beneath.width(); ++x)
        if (qGray(row[x]) < darkest) darkest = qGray(row[x]), ground = QColor(row[x]);
    }
  }
  return ReadableOn(ground, colour);
}
std::string QtLanguageLabel::TextKey() const { return s_->key; }

void QtLanguageLabel::paintEvent(QPaintEvent*) {
  // Transparent, as a VWSIndex label with BackStyle 0: the page's surface (its grey, or the background
  // picture that gives the white heading its dark band) shows through.
  auto draw = [&](QPainter& p) {
    s_->shown = Ink();
    p.setPen(s_->shown);
    p.setFont(font());
    p.setLayoutDirection(LabelDirection(s_->alignment));
    const int margin = 2;
    p.drawText(rect().adjusted(margin, 0, -margin, 0), ShownAlignment() | Qt::AlignAbsolute | Qt::AlignVCenter,
               s_->text);
  };
  QPainter p(this);
  if (!s_->ground.OnSite()) return draw(p);
  // On a site: the surface and the text drawn once into the look's picture, which the site never paints beneath.
  const LabelLook look{s_->text, s_->text_colour,        s_->alignment, Mirrored(), font(), size(), devicePixelRatioF(),
                       pos(),    s_->ground.Generation()};
  p.drawPixmap(0, 0, s_->looks.Get(look, [&] {
    return OpaqueLook(*this, [&](QPainter& q) {
      s_->ground.Paint(q);
      draw(q);
    });
  }));
}

void QtLanguageLabel::mousePressEvent(QMouseEvent* event) { RaiseMouseDown(*event); }

}  // namespace pressidor::qt
