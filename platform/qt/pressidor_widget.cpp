#include "platform/qt/pressidor_widget.h"

#include <QPainter>
#include <QResizeEvent>
#include <optional>

#include "platform/qt/colour.h"
#include "platform/qt/qt_eingabemaske.h"
#include "platform/qt/qt_feld.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_ini_eingabe.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_language_selector.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/qt_tacho.h"
#include "services/component_path.h"

namespace pressidor::qt {

namespace {
constexpr std::int32_t kInvalidPropertyValue = 380;
constexpr Colour kSurfaceColour = kPageGrey;
}  // namespace

struct PressidorWidget::State {
  State(Module& m, const TextCatalogue& t, TwipsScale s) : module(m), texts(t), scale(s) {}
  Module& module;
  const TextCatalogue& texts;
  TwipsScale scale;
  float width_twips = 0, height_twips = 0;
  std::optional<std::string> component_path;
  QString designation;

  bool auto_redraw = false;
  QImage picture;    // background picture, at the top left in its own size
  QImage kept;       // background, picture and what was drawn in keep-drawing mode
  QImage transient;  // drawn with keep-drawing off: lost on the next resize

  QTimer timer;
  int depth = 0;  // events being handled; the timer waits while one is
  bool initialized = false;
  std::unique_ptr<Pressidor> component;
};

PressidorWidget::PressidorWidget(Module& module, const TextCatalogue& texts, QWidget* parent)
    : QWidget(parent), s_(new State(module, texts, TwipsScale::Of(*this))) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  s_->width_twips = s_->scale.ToTwipsX(width());
  s_->height_twips = s_->scale.ToTwipsY(height());
  s_->kept = QImage(size(), QImage::Format_RGB32);
  s_->kept.fill(ToQColor(kSurfaceColour));
  s_->component = std::make_unique<Pressidor>(module, *this, *this);
  s_->timer.setInterval(1000);
  connect(&s_->timer, &QTimer::timeout, this, [this] {
    // A tick while a handler runs (a message box waits for OK) is dropped: the next one comes in a second.
    if (s_->depth == 0) Deliver(EventKind::Timer_Timer);
  });
  s_->timer.start();
}

PressidorWidget::~PressidorWidget() {
  s_->timer.stop();
  Deliver(EventKind::UserControl_Terminate);
  s_->component.reset();
}

void PressidorWidget::Initialize() {
  if (s_->initialized) return;
  s_->initialized = true;
  Deliver(EventKind::UserControl_Initialize);
}

void PressidorWidget::Show() { show(); }

Pressidor& PressidorWidget::Component() { return *s_->component; }

void PressidorWidget::SetComponentFilePath(std::string path) { s_->component_path = std::move(path); }

void PressidorWidget::SetMachineDesignation(const QString& text) {
  s_->designation = text;
  if (auto* h = Find<QtHeader>("Header")) h->SetDesignation(text);
}

void PressidorWidget::Retranslate() {
  for (QObject* o : children())
    if (auto* t = dynamic_cast<ShowsTexts*>(o)) t->Retranslate();
}

QTimer& PressidorWidget::Timer() { return s_->timer; }
const TwipsScale& PressidorWidget::Scale() const { return s_->scale; }

QImage PressidorWidget::Surface() const {
  QImage out = s_->kept.copy();
  if (!s_->transient.isNull()) {
    QPainter p(&out);
    p.drawImage(0, 0, s_->transient);
  }
  return out;
}

void PressidorWidget::Deliver(const ChildEvent& e) {
  if (!s_->component) return;
  ++s_->depth;
  s_->component->Raise(e);
  --s_->depth;
}

// --- Container.

float PressidorWidget::Width() { return s_->width_twips; }
float PressidorWidget::Height() { return s_->height_twips; }

void PressidorWidget::SetWidth(float twips) {
  if (twips < 0) throw Failure(kInvalidPropertyValue, "Invalid property value", "Container");
  s_->width_twips = twips;
  resize(s_->scale.ToPixelsX(twips), height());
}

void PressidorWidget::SetHeight(float twips) {
  if (twips < 0) throw Failure(kInvalidPropertyValue, "Invalid property value", "Container");
  s_->height_twips = twips;
  resize(width(), s_->scale.ToPixelsY(twips));
}

float PressidorWidget::TwipsPerPixelX() { return s_->scale.per_pixel_x; }
float PressidorWidget::TwipsPerPixelY() { return s_->scale.per_pixel_y; }

std::string PressidorWidget::ComponentFilePath() {
  if (s_->component_path) return *s_->component_path;
  return LoadedComponentPath();
}

void PressidorWidget::SetAutoRedraw(bool on) { s_->auto_redraw = on; }
bool PressidorWidget::AutoRedraw() { return s_->auto_redraw; }

namespace {
QPainter* Aliased(QPainter& p, Colour colour) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(ToQColor(colour), 0));
  p.setBrush(Qt::NoBrush);
  return &p;
}
}  // namespace

QImage& PressidorWidget::DrawingTarget() {
  // Kept drawing persists; the rest lands on a layer that the next resize clears.
  if (s_->auto_redraw) return s_->kept;
  if (s_->transient.size() != size()) {
    s_->transient = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    s_->transient.fill(Qt::transparent);
  }
  return s_->transient;
}

void PressidorWidget::Line(float x1, float y1, float x2, float y2, Colour colour) {
  QImage* target = &DrawingTarget();
  QPainter p(target);
  Aliased(p, colour)->drawLine(QPointF(s_->scale.ToPixelsX(x1), s_->scale.ToPixelsY(y1)),
                               QPointF(s_->scale.ToPixelsX(x2), s_->scale.ToPixelsY(y2)));
  update();
}

void PressidorWidget::Box(float x1, float y1, float x2, float y2, Colour colour) {
  QImage* target = &DrawingTarget();
  const int l = s_->scale.ToPixelsX(std::min(x1, x2)), r = s_->scale.ToPixelsX(std::max(x1, x2));
  const int t = s_->scale.ToPixelsY(std::min(y1, y2)), b = s_->scale.ToPixelsY(std::max(y1, y2));
  QPainter p(target);
  Aliased(p, colour)->drawRect(QRect(l, t, r - l, b - t));
  update();
}

void PressidorWidget::SetPicture(PicturePtr picture) {
  // A new background starts the surface over, as clearing it would.
  s_->picture = ImageOf(picture);
  s_->kept = QImage(size(), QImage::Format_RGB32);
  s_->kept.fill(ToQColor(kSurfaceColour));
  if (!s_->picture.isNull()) {
    QPainter p(&s_->kept);
    p.drawImage(0, 0, s_->picture);
  }
  update();
}

// --- Events.

void PressidorWidget::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.drawImage(event->rect(), s_->kept, event->rect());
  if (!s_->transient.isNull()) p.drawImage(event->rect(), s_->transient, event->rect());
}

void PressidorWidget::resizeEvent(QResizeEvent* event) {
  // The kept drawing stays where it was; new area shows the background.
  QImage kept(event->size(), QImage::Format_RGB32);
  kept.fill(ToQColor(kSurfaceColour));
  {
    QPainter p(&kept);
    if (!s_->picture.isNull()) p.drawImage(0, 0, s_->picture);
    p.drawImage(0, 0, s_->kept);
  }
  s_->kept = kept;
  s_->transient = QImage();

  const QSize asked(s_->scale.ToPixelsX(s_->width_twips), s_->scale.ToPixelsY(s_->height_twips));
  if (event->size() == asked) return;  // the component's own size taking effect
  s_->width_twips = s_->scale.ToTwipsX(event->size().width());
  s_->height_twips = s_->scale.ToTwipsY(event->size().height());
  Deliver(EventKind::UserControl_Resize);
}

void PressidorWidget::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) Deliver(EventKind::UserControl_Show);
}

// --- ChildFactory.

namespace {
template <class T>
std::unique_ptr<T> Own(T* child) {
  return std::unique_ptr<T>(child);
}
}  // namespace

std::unique_ptr<pressidor::Header> PressidorWidget::CreateHeader(const ChildDesign& d) {
  auto* h = new QtHeader(d, s_->scale, this);
  h->SetDesignation(s_->designation);
  return Own<pressidor::Header>(h);
}

std::unique_ptr<LanguageLabel> PressidorWidget::CreateLabel(const ChildDesign& d) {
  return Own<LanguageLabel>(new QtLanguageLabel(
      d, s_->scale, [this](const ChildEvent& e) { Deliver(e); }, s_->texts, this));
}

std::unique_ptr<pressidor::Fußzeile> PressidorWidget::CreateFußzeile(const ChildDesign& d) {
  return Own<pressidor::Fußzeile>(new QtFußzeile(
      d, s_->scale, [this](const ChildEvent& e) { Deliver(e); }, s_->texts, s_->module.global.platform.project, this));
}

std::unique_ptr<pressidor::Eingabemaske> PressidorWidget::CreateEingabemaske(const ChildDesign& d) {
  return Own<pressidor::Eingabemaske>(new QtEingabemaske(
      d, s_->scale, [this](const ChildEvent& e) { Deliver(e); }, this));
}

std::unique_ptr<pressidor::IniEingabe> PressidorWidget::CreateIniEingabe(const ChildDesign& d) {
  return Own<pressidor::IniEingabe>(new QtIniEingabe(
      d, s_->scale, [this](const ChildEvent& e) { Deliver(e); }, s_->texts, this));
}

std::unique_ptr<pressidor::Feld> PressidorWidget::CreateFeld(const ChildDesign& d) {
  return Own<pressidor::Feld>(new QtFeld(d, s_->scale, this));
}

std::unique_ptr<pressidor::Tacho> PressidorWidget::CreateTacho(const ChildDesign& d) {
  return Own<pressidor::Tacho>(new QtTacho(
      d, s_->scale, [this](const ChildEvent& e) { Deliver(e); }, this));
}

std::unique_ptr<pressidor::Sollwert> PressidorWidget::CreateSollwert(const ChildDesign& d) {
  return Own<pressidor::Sollwert>(new QtSollwert(
      d, s_->scale, [this](const ChildEvent& e) { Deliver(e); }, this));
}

std::unique_ptr<LanguageSelector> PressidorWidget::CreateLanguageSelector(const ChildDesign& d) {
  return Own<LanguageSelector>(new QtLanguageSelector(d, s_->scale, s_->texts, this));
}

}  // namespace pressidor::qt
