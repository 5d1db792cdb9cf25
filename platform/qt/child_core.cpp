/*
 * Holds a child's position, size, visibility and enabled state beside the widget it drives. The
 * stored twips are the truth and the widget's pixels are derived from them: each geometry setter
 * stores its value and then runs Place(), so reading back returns no rounded pixels. A mirror
 * changes only where the widget is drawn, never the stored left edge. Events go the other way,
 * from the widget through Raise() to the sink.
 */
#include "platform/qt/child_core.h"

#include <QMouseEvent>
#include <optional>

namespace pressidor::qt {

struct ChildCore::State {
  State(QWidget& w, const ChildDesign& d, TwipsScale s, EventSink e)
      : widget(w),
        design(d),
        scale(s),
        sink(std::move(e)),
        left(d.left),
        top(d.top),
        width(d.width),
        height(d.height),
        visible(d.visible) {}
  QWidget& widget;
  ChildDesign design;
  TwipsScale scale;
  EventSink sink;
  float left, top, width, height;  // twips
  bool visible, enabled = true;
  std::function<std::optional<float>()> mirror;
  // Outcome of the last Place(); Mirrored() reports this and does not ask the axis again.
  bool mirrored = false;

  void Place() {
    const std::optional<float> axis = mirror ? mirror() : std::nullopt;
    mirrored = axis.has_value();
    // Reflection swaps the edges, so the width comes off too: with the axis at 5000, a child at
    // 1000 that is 2000 wide goes to 10000 - 1000 - 2000 = 7000.
    widget.setGeometry(scale.ToPixels(axis ? 2 * *axis - left - width : left, top, width, height));
  }
};

ChildCore::ChildCore(QWidget& widget, const ChildDesign& d, TwipsScale scale, EventSink sink)
    : s_(new State(widget, d, scale, std::move(sink))) {
  s_->Place();
  widget.setVisible(d.visible);
}

ChildCore::~ChildCore() = default;

std::string ChildCore::TypeName() { return s_->design.type_name; }
std::string ChildCore::Name() { return s_->design.FullName(); }

float ChildCore::Left() { return s_->left; }
float ChildCore::Top() { return s_->top; }
float ChildCore::Width() { return s_->width; }
float ChildCore::Height() { return s_->height; }

void ChildCore::SetLeft(float twips) {
  s_->left = twips;
  s_->Place();
}
void ChildCore::SetTop(float twips) {
  s_->top = twips;
  s_->Place();
}
void ChildCore::SetWidth(float twips) {
  // Checked before storing, so that a negative width never reaches the state or the widget.
  if (twips < 0) FailStandard(ErrorNumber::InvalidPropertyValue, Name());
  s_->width = twips;
  s_->Place();
}
void ChildCore::SetHeight(float twips) {
  if (twips < 0) FailStandard(ErrorNumber::InvalidPropertyValue, Name());
  s_->height = twips;
  s_->Place();
}

bool ChildCore::Visible() { return s_->visible; }
void ChildCore::SetVisible(bool visible) {
  s_->visible = visible;
  s_->widget.setVisible(visible);
}
bool ChildCore::Enabled() { return s_->enabled; }
void ChildCore::SetEnabled(bool enabled) {
  if (enabled == s_->enabled) return;
  s_->enabled = enabled;
  s_->widget.setEnabled(enabled);
}

void ChildCore::SetMirror(std::function<std::optional<float>()> axis) {
  s_->mirror = std::move(axis);
  s_->Place();
}

bool ChildCore::Mirrored() const { return s_->mirrored; }
void ChildCore::Replace() { s_->Place(); }

const ChildDesign& ChildCore::Design() const { return s_->design; }
const TwipsScale& ChildCore::Scale() const { return s_->scale; }

void ChildCore::Raise(ChildEvent e) const {
  e.index = static_cast<std::int16_t>(s_->design.index);
  // Calling an empty std::function would throw, so a child without a sink drops its events here.
  if (s_->sink) s_->sink(e);
}

void ChildCore::RaiseMouseDown(const QMouseEvent& event) const {
  std::optional<EventKind> kind;
  switch (s_->design.kind) {
    case ChildKind::Sollwert: kind = EventKind::Sollwert_MouseDown; break;
    case ChildKind::Einheit: kind = EventKind::Einheit_MouseDown; break;
    case ChildKind::BeschriftungGrenzwert: kind = EventKind::BeschriftungGrenzwert_MouseDown; break;
    default: break;
  }
  // Kinds without a MouseDown of their own stop here, before an event is built.
  if (!kind) return;
  ChildEvent e(*kind);
  switch (event.button()) {
    case Qt::LeftButton: e.button = 1; break;
    case Qt::RightButton: e.button = 2; break;
    case Qt::MiddleButton: e.button = 4; break;
    default: e.button = 0; break;
  }
  const auto mods = event.modifiers();
  // The codes are bits and add up: shift with alt gives 1 | 4 = 5.
  e.shift = static_cast<std::int16_t>((mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) |
                                      (mods & Qt::AltModifier ? 4 : 0));
  const QPointF at = event.position();
  // The position counts from the widget's own top left corner, so x and y are offsets within the
  // child; at 15 twips a pixel, 10 pixels become 150.
  e.x = static_cast<float>(at.x()) * s_->scale.per_pixel_x;
  e.y = static_cast<float>(at.y()) * s_->scale.per_pixel_y;
  Raise(e);
}

}  // namespace pressidor::qt
