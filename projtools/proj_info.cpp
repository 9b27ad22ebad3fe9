// The two description exports: one into a list box, one into caller slots.
// Both run the same description routine with their own sink and their own
// angle formatter.
#include "projtools/proj_info.h"

#include <cstdio>
#include <cstring>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "projtools/proj_describe.h"

namespace {

using projtools::kAngleSize;
using projtools::kLabelSize;
using projtools::kLetterSize;
using projtools::kLineSize;
using projtools::kValueSize;

// The angle text of the list-box description; one buffer per thread, valid
// until the thread's next call.
const char* Proj_Info_Angle(double degrees, int is_latitude, const char letters[4][kLetterSize], int angle_mode) {
  thread_local char text[kAngleSize];
  projtools::FormatAngle(text, degrees, is_latitude, letters, angle_mode);
  return text;
}

// The same for the slot description, with a buffer of its own.
const char* Proj_Info_Text_Angle(double degrees, int is_latitude, const char letters[4][kLetterSize],
                                 int angle_mode) {
  thread_local char text[kAngleSize];
  projtools::FormatAngle(text, degrees, is_latitude, letters, angle_mode);
  return text;
}

// Adds each line, label and value as one text, to a dialog's list box; a
// failure adds a line of one blank and the failure text.
class ListBoxSink final : public projtools::DescriptionSink {
 public:
  ListBoxSink(HWND dialog, int list_id) : dialog_(dialog), list_id_(list_id) {}
  void Line(const char* label, const char* value) override {
    char line[kLineSize];
    std::snprintf(line, sizeof line, "%s%s", label, value);
    Add(line);
  }
  void Unformed(const char*) override {}
  void Failure(const char* text) override {
    Add(" ");
    Add(text);
  }

 private:
  void Add(const char* text) {
    SendDlgItemMessage(dialog_, list_id_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  HWND dialog_;
  int list_id_;
};

// Writes labels and values into the caller's slots, counting the lines; a
// failure writes an empty label and the failure text.
class SlotSink final : public projtools::DescriptionSink {
 public:
  SlotSink(char* labels, int label_stride, char* values, int value_stride)
      : labels_(labels), values_(values), label_stride_(label_stride), value_stride_(value_stride) {}
  void Line(const char* label, const char* value) override { Write(label, value); }
  void Unformed(const char* label) override { Write(label, ""); }
  void Failure(const char* text) override { Write("", text); }
  int count() const { return count_; }

 private:
  void Write(const char* label, const char* value) {
    const long i = count_++;
    std::snprintf(labels_ + i * label_stride_, kLabelSize, "%s", label);
    std::snprintf(values_ + i * value_stride_, kValueSize, "%s", value);
  }
  char* labels_;
  char* values_;
  long label_stride_;
  long value_stride_;
  int count_ = 0;
};

}  // namespace

extern "C" {

LLNE_API int Proj_Info(HWND dialog, int list_id, int angle_mode, const GEO_REC* rec) {
  if (!rec) return -6;
  ListBoxSink sink(dialog, list_id);
  return projtools::Describe(*rec, angle_mode, &Proj_Info_Angle, sink);
}

LLNE_API int Proj_Info_Text(char* labels, int label_stride, int, char* values, int value_stride, int,
                            int angle_mode, const GEO_REC* rec) {
  if (!labels || !values || !rec) return -6;
  SlotSink sink(labels, label_stride, values, value_stride);
  const int result = projtools::Describe(*rec, angle_mode, &Proj_Info_Text_Angle, sink);
  return result < 0 ? result : sink.count();
}

}  // extern "C"
