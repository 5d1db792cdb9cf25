#include "platform/qt/pressidor_widget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <array>
#include <optional>

#include "control/design_layout.h"
#include "control/page_keys.h"
#include "platform/qt/drawing_surface.h"
#include "platform/qt/lock_reason.h"
#include "platform/qt/number_pad.h"
#include "platform/qt/page_fonts.h"
#include "platform/qt/page_keyboard.h"
#include "platform/qt/page_marks.h"
#include "platform/qt/page_note.h"
#include "platform/qt/panel_message_box.h"
#include "platform/qt/preset_writes.h"
#include "platform/qt/qt_child_factory.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_ini_eingabe.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_sollwert.h"
#include "platform/qt/setpoint_remark.h"
#include "platform/qt/site_tick.h"
#include "services/component_path.h"

namespace pressidor::qt {

namespace {

constexpr int kAnswerPollMs = 20;

// A remark's font: the field's, a little smaller, so that a sentence fits beside it.
QFont RemarkFont(const QWidget* page) {
  QFont f = PageTextFont(page);
  f.setPixelSize(std::max(kMinHintPixels, QFontInfo(f).pixelSize() * 4 / 5));
  return f;
}

// Between the end of the slot's caption ("Setpoint") and its field, or under the field where that is too narrow.
QRect RemarkPlace(const QWidget& field, const QtLanguageLabel* caption) {
  const QRect f = field.geometry();
  const int gap = std::max(4, f.height() / 4);
  int left = f.left() - 20 * f.height();
  if (caption) left = caption->x() + caption->fontMetrics().horizontalAdvance(caption->ShownText()) + gap;
  if (f.left() - gap - left >= 4 * f.height()) return QRect(left, f.top(), f.left() - gap - left, f.height());
  return QRect(f.right() - 12 * f.height(), f.bottom() + 1, 12 * f.height(), f.height());
}

}  // namespace

// Torn down in this order: ~PressidorWidget stops the timer, runs Terminate and deletes the component,
// whose children each leave the widget's Qt object tree as they go (so Qt does not delete them a second
// time); then the members below, last to first; then QWidget with whatever Qt children remain.
struct PressidorWidget::State {
  State(PressidorWidget& w, Module& m, const TextCatalogue& t, TwipsScale s)
      : texts(t),
        scale(s),
        surface(w, s),
        note(&w),
        factory(w, s, t, m.global.platform.project, [&w](const ChildEvent& e) { w.Deliver(e); }) {}
  const TextCatalogue& texts;
  TwipsScale scale;
  float width_twips = 0, height_twips = 0;
  std::optional<std::string> component_path;
  DrawingSurface surface;
  PageNote note;
  const PresetWrites* preset_writes = nullptr;

  QTimer timer;
  // While a change is on its way, its answer is asked for this often, so that it ends the wait at once.
  QTimer answers;
  std::array<SetpointRemark*, kSlots> remarks{};  // Qt children of the widget
  WriteState noted = WriteState::None;            // the outcome last given a note
  SiteSignals site_signals;
  int depth = 0;  // events being handled; the timer waits while one is
  int refreshes = 0;
  bool initialized = false;
  QtChildFactory factory;                // makes the children as the component is made
  std::unique_ptr<Pressidor> component;  // null while it is made and once it is deleted: no event reaches it
  // They look at the children: made after the component, gone before it.
  std::unique_ptr<PageMarks> marks;
  std::unique_ptr<PageKeyboard> keyboard;
};

PressidorWidget::PressidorWidget(Module& module, const TextCatalogue& texts, QWidget* parent)
    : QWidget(parent), s_(new State(*this, module, texts, TwipsScale::Of(*this))) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  s_->width_twips = s_->scale.ToTwipsX(width());
  s_->height_twips = s_->scale.ToTwipsY(height());
  s_->factory.SetLockedFieldClick([this](int slot) { ExplainLock(slot); });
  // In a page laid out for Arabic the setpoint row reads from the right, as its caption does: mirrored about the
  // middle of the slot's dial.
  s_->factory.SetRowMirror([&global = module.global](int slot) -> std::optional<float> {
    if (!global.ArabicLayout) return std::nullopt;
    for (const ChildDesign& d : DesignLayout())
      if (d.kind == ChildKind::Tacho && d.index == slot) return (d.left + d.width / 2) * global.FactorX;
    return std::nullopt;
  });
  s_->component = std::make_unique<Pressidor>(module, *this, s_->factory);
  s_->marks = std::make_unique<PageMarks>(*this, texts);
  s_->keyboard = std::make_unique<PageKeyboard>(*this);
  // Keys reach the page where no child of it takes them; a touch on its surface gives it the focus back.
  setFocusPolicy(Qt::ClickFocus);
  s_->timer.setInterval(1000);
  connect(&s_->timer, &QTimer::timeout, this, [this] { Tick(); });
  s_->timer.start();
  s_->answers.setInterval(kAnswerPollMs);
  connect(&s_->answers, &QTimer::timeout, this, [this] {
    if (s_->depth == 0) Deliver(EventKind::Variablen_Quittung);
  });
  for (auto& remark : s_->remarks) remark = new SetpointRemark(this);
}

PressidorWidget::~PressidorWidget() {
  s_->timer.stop();
  s_->keyboard.reset();
  s_->marks.reset();
  Deliver(EventKind::UserControl_Terminate);
  s_->component.reset();
}

void PressidorWidget::Initialize() {
  if (s_->initialized) return;
  s_->initialized = true;
  Deliver(EventKind::UserControl_Initialize);
  // The start-up has read whether the page is laid out for Arabic; at full size it places nothing anew.
  for (QObject* o : children())
    if (auto* child = dynamic_cast<ChildCore*>(o)) child->Replace();
}

void PressidorWidget::Show() { show(); }

Pressidor& PressidorWidget::Component() { return *s_->component; }

void PressidorWidget::SetComponentFilePath(std::string path) { s_->component_path = std::move(path); }

void PressidorWidget::SetMachineDesignation(const QString& text) {
  s_->factory.SetDesignation(text);
  if (auto* h = Find<QtHeader>("Header")) h->SetDesignation(text);
}

void PressidorWidget::SetUserLine(const QString& text) {
  s_->factory.SetUserLine(text);
  if (auto* h = Find<QtHeader>("Header")) h->SetUser(text);
}

void PressidorWidget::Retranslate() {
  for (QObject* o : children())
    if (auto* t = dynamic_cast<ShowsTexts*>(o)) t->Retranslate();
  FollowState();
}

bool PressidorWidget::Handling() const { return s_->depth > 0; }
QTimer& PressidorWidget::Timer() { return s_->timer; }
SiteSignals& PressidorWidget::Signals() { return s_->site_signals; }
const TwipsScale& PressidorWidget::Scale() const { return s_->scale; }

QImage PressidorWidget::Surface() const { return s_->surface.Image(); }

void PressidorWidget::Tick() {
  // A tick while a handler runs (a message box waits for OK) is dropped: the next one comes in a second.
  // A delivered tick has the marks and the focus follow the page already; the children's own ticks change neither.
  if (s_->depth == 0)
    Deliver(EventKind::Timer_Timer);
  else
    FollowState();
  // The same timer keeps the header's clock and the dials' age of their values.
  for (QObject* o : children())
    if (auto* t = dynamic_cast<FollowsSiteTick*>(o)) t->SiteTick();
  ++s_->refreshes;
  emit s_->site_signals.Refreshed();
}

int PressidorWidget::Refreshes() const { return s_->refreshes; }

void PressidorWidget::SetPresetWrites(const PresetWrites* writes) { s_->preset_writes = writes; }
const PageNote& PressidorWidget::Note() const { return s_->note; }
const PageMarks& PressidorWidget::Marks() const { return *s_->marks; }
PageKeyboard& PressidorWidget::Keyboard() { return *s_->keyboard; }

void PressidorWidget::FollowState() {
  if (!s_->component || !s_->marks) return;
  s_->marks->Follow(s_->component->state());
  s_->keyboard->Settle();
}

void PressidorWidget::ShowNotice(const QString& text, bool good) {
  s_->note.Show(text, QRect(rect().center(), QSize(1, 1)), good ? PageNote::Tone::Success : PageNote::Tone::Failure,
                PageTextFont(this));
}

void PressidorWidget::Deliver(const ChildEvent& e) {
  if (!s_->component) return;
  if (e.kind == EventKind::IniEingabe_EingabeFertig) return DeliverBounds(e);
  // Decided before the page has the press: key 11 discards a pending change, and only without one is it the host's.
  const bool host_key =
      e.kind == EventKind::Fußzeile_TasteClick && LeftToHost(e.key, s_->component->state().ConfirmPending);
  ++s_->depth;
  s_->component->Raise(e);
  --s_->depth;
  FollowAnswers();
  FollowState();
  if (host_key) emit s_->site_signals.HostKey(e.key);
}

void PressidorWidget::FollowAnswers() {
  if (!s_->component) return;
  const pressidor::State& st = s_->component->state();
  if (st.Write.Outcome != WriteState::Sending)
    s_->answers.stop();
  else if (!s_->answers.isActive())
    s_->answers.start();
  // This runs on every tick, and most have no remark to show: the fields and the font are looked up only for one.
  std::optional<QFont> font;
  for (int k = 1; k <= kSlots; ++k) {
    SetpointRemark& remark = *s_->remarks[static_cast<std::size_t>(k - 1)];
    const QString text = RemarkOf(st, k, s_->texts);
    if (text.isEmpty()) {
      remark.Show(text, {}, {});
      continue;
    }
    auto* field = Find<QtSollwert>("Sollwert", k);
    auto* caption = Find<QtLanguageLabel>("BeschriftungGrenzwert", k);
    if (!field) continue;
    if (!font) font = RemarkFont(this);
    remark.Show(text, RemarkPlace(*field, caption), *font);
  }
  if (st.Write.Outcome == s_->noted) return;
  s_->noted = st.Write.Outcome;
  const auto note = NoteOf(st.Write.Outcome);
  if (!note) return;
  // Beside the first field the change concerned.
  QRect near(rect().center(), QSize(1, 1));
  for (int k = kSlots; k >= 1; --k)
    if (!st.Write.Sent[static_cast<std::size_t>(k - 1)].IsEmpty())
      if (auto* field = Find<QtSollwert>("Sollwert", k)) near = field->geometry();
  s_->note.Show(QString::fromStdString(s_->texts.Text(*note)), near,
                st.Write.Outcome == WriteState::ArrivedLate ? PageNote::Tone::Success : PageNote::Tone::Failure,
                PageTextFont(this));
}

void PressidorWidget::DeliverBounds(const ChildEvent& e) {
  auto* dialog = Find<QtIniEingabe>("IniEingabe");
  const bool confirmed = dialog && dialog->Confirmed();
  // The slot is read before the event: the page may move on while it handles it.
  const int slot = s_->component->state().EditSlot;
  const auto before = s_->preset_writes ? s_->preset_writes->Counts() : PresetWrites::Tally{};
  ++s_->depth;
  s_->component->Raise(e);
  --s_->depth;
  FollowAnswers();
  FollowState();
  if (!confirmed || !s_->preset_writes) return;
  const auto after = s_->preset_writes->Counts();
  const bool saved = PresetWrites::Saved(before, after);
  // Another panel or tool wrote first: the page shows the stored values again, and the note says why.
  const DialogText& said = saved                                           ? texts::kBoundsSaved
                           : PresetWrites::ChangedElsewhere(before, after) ? texts::kBoundsChangedElsewhere
                                                                           : texts::kBoundsNotSaved;
  auto* field = Find<QtSollwert>("Sollwert", slot);
  const QRect near = field ? field->geometry() : QRect(rect().center(), QSize(1, 1));
  s_->note.Show(QString::fromStdString(s_->texts.Text(said)), near,
                saved ? PageNote::Tone::Success : PageNote::Tone::Failure, PageTextFont(this));
}

void PressidorWidget::ExplainLock(int slot) {
  if (!s_->component) return;
  const auto reason = LockReason(s_->component->state(), slot, s_->texts);
  auto* field = Find<QtSollwert>("Sollwert", slot);
  if (!reason || !field) return;
  s_->note.Show(QString::fromStdString(*reason), field->geometry(), PageNote::Tone::Refusal, PageTextFont(this));
}

// --- Container.

float PressidorWidget::Width() { return s_->width_twips; }
float PressidorWidget::Height() { return s_->height_twips; }

void PressidorWidget::SetWidth(float twips) {
  if (twips < 0) FailStandard(ErrorNumber::InvalidPropertyValue, "Container");
  s_->width_twips = twips;
  resize(s_->scale.ToPixelsX(twips), height());
}

void PressidorWidget::SetHeight(float twips) {
  if (twips < 0) FailStandard(ErrorNumber::InvalidPropertyValue, "Container");
  s_->height_twips = twips;
  resize(width(), s_->scale.ToPixelsY(twips));
}

float PressidorWidget::TwipsPerPixelX() { return s_->scale.per_pixel_x; }
float PressidorWidget::TwipsPerPixelY() { return s_->scale.per_pixel_y; }

std::string PressidorWidget::ComponentFilePath() {
  if (s_->component_path) return *s_->component_path;
  return LoadedComponentPath();
}

void PressidorWidget::SetAutoRedraw(bool on) { s_->surface.SetAutoRedraw(on); }
bool PressidorWidget::AutoRedraw() { return s_->surface.AutoRedraw(); }

void PressidorWidget::Line(float x1, float y1, float x2, float y2, Colour colour) {
  s_->surface.Line(x1, y1, x2, y2, colour);
}

void PressidorWidget::Box(float x1, float y1, float x2, float y2, Colour colour) {
  s_->surface.Box(x1, y1, x2, y2, colour);
}

void PressidorWidget::SetPicture(PicturePtr picture) { s_->surface.SetPicture(ImageOf(picture)); }

void PressidorWidget::PaintBackdrop(QPainter& p, const QRect& area) const { s_->surface.Paint(p, area); }
std::uint64_t PressidorWidget::BackdropGeneration() const { return s_->surface.Generation(); }

// --- Events.

void PressidorWidget::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // Rectangle by rectangle: beneath four dials the region is four rectangles, and a copy clipped to one
  // rectangle is a plain blit, where one clipped to the whole region goes through Qt's span fill.
  for (const QRect& r : event->region()) {
    p.setClipRect(r);
    s_->surface.Paint(p, r);
  }
}

void PressidorWidget::resizeEvent(QResizeEvent* event) {
  s_->surface.Resize(event->size());
  const QSize asked(s_->scale.ToPixelsX(s_->width_twips), s_->scale.ToPixelsY(s_->height_twips));
  if (event->size() == asked) return;  // the component's own size taking effect
  s_->width_twips = s_->scale.ToTwipsX(event->size().width());
  s_->height_twips = s_->scale.ToTwipsY(event->size().height());
  Deliver(EventKind::UserControl_Resize);
}

void PressidorWidget::showEvent(QShowEvent* event) {
  if (event->spontaneous()) return;
  Deliver(EventKind::UserControl_Show);
  // The first values come with the first frame, not a second later; the timer keeps its beat from here.
  if (s_->timer.isActive()) {
    Tick();
    s_->timer.start();
  }
  FollowState();
}

QRect PressidorWidget::SetpointReach(int slot) {
  QRect row;
  for (QWidget* w : {static_cast<QWidget*>(Find<QtSollwert>("Sollwert", slot)),
                     static_cast<QWidget*>(Find<QtLanguageLabel>("BeschriftungGrenzwert", slot)),
                     static_cast<QWidget*>(Find<QtLanguageLabel>("Einheit", slot))})
    if (w && w->isVisible()) row |= w->geometry();
  if (row.isEmpty()) return {};
  const int grow = std::max(0, kMinTouchPixels - row.height());
  QRect band = row.adjusted(0, -grow / 2, 0, grow - grow / 2);
  // The footer's keys take their own touches: the band stops above them.
  if (auto* footer = Find<QtFußzeile>("Fußzeile"); footer && band.bottom() >= footer->y())
    band.translate(0, footer->y() - 1 - band.bottom());
  return band;
}

void PressidorWidget::mousePressEvent(QMouseEvent* event) {
  for (int k = 1; k <= kSlots; ++k) {
    auto* field = Find<QtSollwert>("Sollwert", k);
    if (!field || !SetpointReach(k).contains(event->position().toPoint())) continue;
    event->accept();
    // A field disabled while a dialog is open takes no touch; its own touches come here too, not taken by it.
    if (!field->isEnabled() && !field->Locked()) return;
    // As a touch in the field's middle: it opens the field or says why it is locked, as the field decides.
    const QPointF centre = QRectF(field->rect()).center();
    QMouseEvent touch(QEvent::MouseButtonPress, centre, field->mapToGlobal(centre), event->button(), event->buttons(),
                      event->modifiers());
    QCoreApplication::sendEvent(field, &touch);
    return;
  }
  QWidget::mousePressEvent(event);
}

void PressidorWidget::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (s_->keyboard && (s_->keyboard->FunctionKey(key) || s_->keyboard->Move(key))) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace pressidor::qt
