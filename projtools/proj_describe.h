// The description of a georeference record, line by line into a sink. Both
// description exports run this one routine, so their lines agree.
#pragma once

#include <cstddef>

#include "geodesy/geo_rec.h"

namespace projtools {

// Sizes of the texts a description produces, each with its NUL.
inline constexpr std::size_t kLabelSize = 32;  // a label or a fixed word
inline constexpr std::size_t kValueSize = 48;  // a value (angles included)
inline constexpr std::size_t kLineSize = 128;  // label followed by value
inline constexpr std::size_t kAngleSize = 64;  // an angle formatter's buffer
inline constexpr std::size_t kLetterSize = 16;  // a hemisphere letter slot

class DescriptionSink {
 public:
  virtual ~DescriptionSink() = default;
  // One complete line.
  virtual void Line(const char* label, const char* value) = 0;
  // A line whose label was prepared but whose value cannot be formed; the
  // failure follows.
  virtual void Unformed(const char* label) = 0;
  // The failure that ends the description.
  virtual void Failure(const char* text) = 0;
};

// An angle formatter: the text of `degrees` with its hemisphere letter
// (letters E, W, N, S in that order), in a buffer it owns.
using AngleFormatter = const char* (*)(double degrees, int is_latitude, const char letters[4][kLetterSize],
                                       int angle_mode);

// Writes the text of an angle into `out` (kAngleSize bytes): angle_mode 1
// degrees, minutes and seconds (seconds rounded at three decimals and
// carried), else decimal degrees, each with a blank and the letter. The
// text never exceeds kValueSize - 1 characters: a magnitude whose fixed
// notation would be longer is written in exponent notation.
void FormatAngle(char* out, double degrees, int is_latitude, const char letters[4][kLetterSize], int angle_mode);

// Describes `rec` into `sink`: 0 when complete, -6 after a failure.
int Describe(const GEO_REC& rec, int angle_mode, AngleFormatter angle, DescriptionSink& sink);

}  // namespace projtools
