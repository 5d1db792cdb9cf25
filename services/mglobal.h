#pragma once
// The shared services: error reporting, pictures and the component name,
// resolution scaling and placement, data file names. One MGlobal per thread
// of the host, shared by every instance of the component on that thread.

#include <cstdint>
#include <string>

#include "platform/children.h"
#include "platform/container.h"
#include "platform/platform.h"
#include "services/error_reporting.h"
#include "services/procedure.h"

namespace pressidor {

struct MGlobal {
  explicit MGlobal(Platform p) : platform(p), errors(p.reporters) {}

  Platform platform;
  ErrorReporting errors;

  // Scale factors and picture suffix, recomputed by every start-up.
  std::int16_t Resolution = 0;  // width class in pixels
  std::string ResolutionText;   // DecimalText(Resolution)
  float FactorX = 0;
  float FactorY = 0;
  float TwipsPerPixelX = 0;
  float TwipsPerPixelY = 0;
  bool ArabicLayout = false;
};

// Determines the width class and the scale factors for a design base width of 800, 1024 or 1280 pixels.
void HoleAufloesung(MGlobal& g, Container& screen, std::int16_t base_width);

// Scales one child's font, position and size; a length of 0 scales the current value, any other is set as given.
void PosObjekt(MGlobal& g, Child& target, float new_height, float new_left, float new_top, float new_width,
               bool scale_font, std::int16_t min_font_size, std::int16_t base_width, std::int16_t design_twips_x,
               std::int16_t design_twips_y, bool keep_alignment);

// Loads a project picture; shows "Picture '...' can not be loaded !" and gives nullptr when it cannot.
PicturePtr HoleBild(MGlobal& g, const std::string& file_name);

// The component name: the component library's file name without directory and extension; "" on a failure.
std::string HoleOCXNamen(MGlobal& g, Container& container);

// The full path of an existing ordinary project file, or "" after the message "File '...' can not be loaded !".
std::string HoleDateiNamen(MGlobal& g, const std::string& file_name);

// The height in pixels belonging to a width class (800 -> 600, 1024 -> 768, 1280 -> 1024); 0 for any other.
int HeightOfWidthClass(int width);

}  // namespace pressidor
