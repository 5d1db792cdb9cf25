#pragma once
// The component's site: its size, the screen, its own file and its drawing surface.

#include <string>

#include "platform/children.h"
#include "platform/picture.h"

namespace pressidor {

class Container {
 public:
  virtual ~Container() = default;
  // The component's size in twips; setting fails only when the site refuses.
  virtual float Width() = 0;
  virtual void SetWidth(float twips) = 0;
  virtual float Height() = 0;
  virtual void SetHeight(float twips) = 0;
  // Twips per screen pixel (15 on a 96-dpi screen).
  virtual float TwipsPerPixelX() = 0;
  virtual float TwipsPerPixelY() = 0;
  // Full path of the loaded component library, such as "/opt/panel/Pressidor.so".
  virtual std::string ComponentFilePath() = 0;

  // Drawing surface. In keep-drawing mode (AutoRedraw) lines, boxes and the background persist.
  virtual void SetAutoRedraw(bool on) = 0;
  virtual bool AutoRedraw() = 0;
  // A line from the first to the second point, twips, BGR colour.
  virtual void Line(float x1, float y1, float x2, float y2, Colour colour) = 0;
  // The outline of a rectangle from its first to its second corner.
  virtual void Box(float x1, float y1, float x2, float y2, Colour colour) = 0;
  // The surface's background picture; nullptr for none.
  virtual void SetPicture(PicturePtr picture) = 0;
};

}  // namespace pressidor
