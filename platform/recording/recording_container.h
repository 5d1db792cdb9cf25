#pragma once
// The component's site: its size, the screen's twips per pixel, its own file
// path and a drawing surface that records its shapes in order.

#include <string>
#include <vector>

#include "platform/container.h"
#include "platform/recording/recorder.h"

namespace pressidor {

struct ShapeRecord {
  enum class Kind { Line, Box } shape = Kind::Line;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // twips
  Colour colour = kBlack;                // BGR
  bool persistent = false;               // drawn while AutoRedraw was on
};

class RecordingContainer : public Container {
 public:
  explicit RecordingContainer(Recorder& recorder) : recorder_(recorder) {}

  // Every member logs under "Container" and fails when injected ("Container.Width:put", 440).
  float Width() override;
  void SetWidth(float twips) override;
  float Height() override;
  void SetHeight(float twips) override;
  float TwipsPerPixelX() override;
  float TwipsPerPixelY() override;
  std::string ComponentFilePath() override;
  void SetAutoRedraw(bool on) override;
  bool AutoRedraw() override;
  void Line(float x1, float y1, float x2, float y2, Colour colour) override;
  void Box(float x1, float y1, float x2, float y2, Colour colour) override;
  void SetPicture(PicturePtr picture) override;

  // Set-up and inspection, neither logged nor failing.
  void SetSize(float width_twips, float height_twips) { width_ = width_twips, height_ = height_twips; }
  void SetTwipsPerPixel(float x, float y) { tppx_ = x, tppy_ = y; }
  void SetComponentFilePath(std::string path) { path_ = std::move(path); }
  float CurrentWidth() const { return width_; }
  float CurrentHeight() const { return height_; }
  bool CurrentAutoRedraw() const { return auto_redraw_; }
  const std::vector<ShapeRecord>& Drawing() const { return shapes_; }
  void ClearDrawing() { shapes_.clear(); }
  const PicturePtr& CurrentPicture() const { return picture_; }

 private:
  template <class T>
  T Get(const char* member, T value);
  void Put(const char* member, const Value& value);

  Recorder& recorder_;
  float width_ = 19200, height_ = 15360;  // the design area, 1280 by 1024 pixels
  float tppx_ = 15, tppy_ = 15;
  std::string path_ = "/usr/lib/pressidor/Pressidor.so";
  bool auto_redraw_ = false;
  std::vector<ShapeRecord> shapes_;
  PicturePtr picture_;
};

}  // namespace pressidor
