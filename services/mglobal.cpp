/*
 * Derives scale factors from the configured screen width and applies them to the font, position
 * and size of children; it also loads pictures and finds files, with a message when that fails.
 * HoleAufloesung fills the MGlobal fields that PosObjekt reads and must run first: until then the
 * twips are 0 and scaling a length ends in a division by zero.
 */
#include "services/mglobal.h"

#include <cmath>

#include "platform/value.h"
#include "services/names.h"

namespace pressidor {

int HeightOfWidthClass(int width) {
  switch (width) {
    case 800: return 600;
    case 1024: return 768;
    case 1280: return 1024;
    default: return 0;
  }
}

void HoleAufloesung(MGlobal& g, Container& screen, std::int16_t base_width) {
  Procedure p{"HoleAufloesung", g.errors};
  int h = 0;
  p([&] { h = HeightOfWidthClass(base_width); });
  p([&] { g.Resolution = ToInt16(g.platform.variables.Read(names::kAufloesung)); });
  // Screens are only scaled down: a width above the design width, or below 800, falls back to the
  // design width and gives a FactorX of 1.
  if (g.Resolution > base_width || g.Resolution < 800) g.Resolution = base_width;
  g.ResolutionText = DecimalText(g.Resolution);
  p([&] { g.TwipsPerPixelX = screen.TwipsPerPixelX(); });
  p([&] { g.TwipsPerPixelY = screen.TwipsPerPixelY(); });
  p([&] {
    // Floating-point division by zero would give an infinity or NaN instead of an error, so the
    // zero is tested by hand here and in the other divisions.
    if (base_width == 0) Fail(ErrorNumber::DivisionByZero, StandardDescription(ErrorNumber::DivisionByZero));
    g.FactorX = static_cast<float>(static_cast<double>(g.Resolution) / base_width);
  });
  if (p.test([&] { return HeightOfWidthClass(g.Resolution) != 0; })) {
    p([&] {
      if (h == 0) Fail(ErrorNumber::DivisionByZero, StandardDescription(ErrorNumber::DivisionByZero));
      // Height has its own factor because the classes differ in proportion: a 1280 design shown at
      // 1024 gives 0.8 across but 768 / 1024 = 0.75 down.
      g.FactorY = static_cast<float>(static_cast<double>(HeightOfWidthClass(g.Resolution)) / h);
    });
  }
  p([&] { g.ArabicLayout = ToBool(g.platform.variables.Read(names::kArabisch)); });
}

namespace {

// Int(v): the largest whole number not above v.
double Int(double v) { return std::floor(v); }

// One scaled length: Int(length × factor / k) × twips per pixel, in single precision.
float ScaledLength(float length, float factor, float k, float twips_per_pixel) {
  if (k == 0) Fail(ErrorNumber::DivisionByZero, StandardDescription(ErrorNumber::DivisionByZero));
  // Rounding down to whole pixels and then multiplying keeps the child on the pixel grid: length
  // 1000, factor 0.8 and 15 for both k and the twips give 53.33, then 53, then 795.
  const float scaled = length * factor / k;
  return static_cast<float>(Int(scaled)) * twips_per_pixel;
}

}  // namespace

void PosObjekt(MGlobal& g, Child& target, float new_height, float new_left, float new_top, float new_width,
               bool scale_font, std::int16_t min_font_size, std::int16_t base_width, std::int16_t design_twips_x,
               std::int16_t design_twips_y, bool keep_alignment) {
  Procedure p{"PosObjekt", g.errors};
  float kx = 0, ky = 0;
  p([&] {
    if (design_twips_x == 0) Fail(ErrorNumber::DivisionByZero, StandardDescription(ErrorNumber::DivisionByZero));
    // Equals the actual twips per pixel when these match the design. With 12 actual and 15 design
    // twips it is 144 / 15 = 9.6.
    kx = g.TwipsPerPixelX * g.TwipsPerPixelX / design_twips_x;
  });
  p([&] {
    if (design_twips_y == 0) Fail(ErrorNumber::DivisionByZero, StandardDescription(ErrorNumber::DivisionByZero));
    ky = g.TwipsPerPixelY * g.TwipsPerPixelY / design_twips_y;
  });
  const bool scaled = g.Resolution != base_width;

  if (scale_font) {
    std::int16_t fs = 0;
    p([&] { fs = RoundToInt16(target.FontSize()); });
    if (scaled) {
      // Rounds down, so size 10 at factor 0.75 gives 7. The minimum applies only to a scaled font;
      // an unscaled one keeps its rounded size even below it.
      p([&] { fs = RoundToInt16(Int(static_cast<float>(target.FontSize()) * g.FactorY)); });
      if (fs < min_font_size) fs = min_font_size;
    }
    if (p.test([&] { return UpperCase(target.TypeName()) == "VWSINDEX"; })) {
      p([&] { target.SetFontClass("LSU" + DecimalText(fs)); });
      if (p.test([&] {
            // The alignment is read whatever the flags say, as a classic And does (procedure.h).
            const std::int16_t a = target.Alignment();
            return !keep_alignment && g.ArabicLayout && a >= 0 && a <= 2;
          })) {
        // Moves alignments 0 to 2 to 3 to 5, outside the tested range, so a repeated call does not
        // shift them again.
        p([&] { target.SetAlignment(static_cast<std::int16_t>(target.Alignment() + 3)); });
      }
    } else {
      p([&] { target.SetFontSize(fs); });
    }
  }

  p([&] {
    if (new_height == 0) {
      // Starts from the child's current height, so a second call with 0 scales the already scaled
      // value again. The same holds for left, top, width and the font size.
      if (scaled) target.SetHeight(ScaledLength(target.Height(), g.FactorY, ky, g.TwipsPerPixelY));
    } else {
      target.SetHeight(new_height);
    }
  });
  p([&] {
    if (new_left == 0) {
      if (scaled) target.SetLeft(ScaledLength(target.Left(), g.FactorX, kx, g.TwipsPerPixelX));
    } else {
      target.SetLeft(new_left);
    }
  });
  p([&] {
    if (new_top == 0) {
      if (scaled) target.SetTop(ScaledLength(target.Top(), g.FactorY, ky, g.TwipsPerPixelY));
    } else {
      target.SetTop(new_top);
    }
  });
  p([&] {
    if (new_width == 0) {
      if (scaled) target.SetWidth(ScaledLength(target.Width(), g.FactorX, kx, g.TwipsPerPixelX));
    } else {
      target.SetWidth(new_width);
    }
  });
}

PicturePtr HoleBild(MGlobal& g, const std::string& file_name) {
  // Passes every failure over and remembers it for the message; reports nothing.
  PicturePtr result;
  if (!Attempt([&] { result = g.platform.pictures.Load(g.platform.project.ProjectFilePath(file_name)); })) {
    Attempt([&] {
      // Builds the path anew inside this second attempt: if building it was what failed, it fails
      // here too and no message appears.
      const std::string path = g.platform.project.ProjectFilePath(file_name);
      g.platform.messages.Show(names::PictureNotLoadedMessage(path));
    });
  }
  return result;
}

std::string HoleOCXNamen(MGlobal& g, Container& container) {
  Procedure p{"HoleOCXNamen", g.errors};
  std::string name;
  p([&] {
    const std::string path = container.ComponentFilePath();
    const std::size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    // Only the last extension goes, so "a.b.so" becomes "a.b"; a name whose only dot comes first
    // stays whole instead of becoming empty.
    if (dot != std::string::npos && dot > 0) file.erase(dot);
    name = file;
  });
  return name;
}

std::string HoleDateiNamen(MGlobal& g, const std::string& file_name) {
  Procedure p{"HoleDateiNamen", g.errors};
  std::string path;
  std::string result;
  p([&] { path = g.platform.project.ProjectFilePath(file_name); });
  if (p.test([&] { return g.platform.files.IsOrdinaryFile(path); })) {
    // The path is kept apart from the result so that the message can name the file while the
    // caller still gets an empty string.
    result = path;
  } else {
    p([&] { g.platform.messages.Show(names::FileNotLoadedMessage(path)); });
  }
  return result;
}

}  // namespace pressidor
