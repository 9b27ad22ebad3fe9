// Vector sets: label records of a label file. A label is addressed by its
// record offset (the label references of objects) or by its number, the
// 1-based position of its record in file order, deleted records counted.
#pragma once

#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"
#include "platform/base/cstring.h"

extern "C" {

// Appends a label: of the `len` characters of text at most the first 256
// count, trailing blanks and NULs cut (nothing left: a deleted label). The
// new label count, which is the new label's number, with ref = {record
// offset, record length}; -6 (no head), -51, -52, -53.
KRV_API int VL_ADD(int ref[2], const char* labelPath, const VL_HEAD* head, const char* text, int len);
// The same on an open label descriptor, which stays open; -51 for a
// negative descriptor.
KRV_API int VL_ADD_2(int ref[2], int fd, const VL_HEAD* head, const char* text, int len);

// Deletes label `number` (text length 0). 0, -6 (no such label), -51, -52,
// -53, -1 or -2 (quit or cancel).
KRV_API int VL_DEL(const char* labelPath, int number);
// Deletes label `number` and wipes its text, giving the text back through
// textOut (257 bytes, when not null) and the head with text length 0
// through headOut (when not null). Codes as VL_DEL.
KRV_API int VL_DEL2(const char* labelPath, int number, VL_HEAD* headOut, char* textOut);

}  // extern "C"

// Reads and updates the labels of a label file one at a time.
class KRV_API CLabel {
 public:
  CLabel();
  ~CLabel();
  CLabel(const CLabel&) = delete;
  CLabel& operator=(const CLabel&) = delete;

  // Opens read-write (write != 0) or read-only and checks the header; no
  // label is current afterwards. 0, -51, -52, -53.
  int Open(const char* labelPath, int write);
  int Close();

  // The header read at Open (or rewritten by SetLabelText).
  void GetVLBHeader(VEC_HEAD* out);

  // Makes label `number` current: 0, -6 (no such label; none is current
  // then), -52.
  int SetCurrentLabel(int number);

  // The current label's head (122 bytes of *out are filled); 0 or -8.
  int GetLabelHeader(VL_HEAD* out);
  // Replaces the current head, keeping its record length and back link;
  // 0, -6 (a text length the record does not hold), -8, -52.
  int SetLabelHeader(const VL_HEAD* head);

  // The current label's text (out holds 257 bytes); 0, -8, -52.
  int GetLabelText(char* out);
  int GetLabelText(CString& out);
  // Replaces the current text (at most 256 characters are kept). A text of
  // another length is appended as a new record and the old one deleted.
  // The current label's number, -8, -52.
  int SetLabelText(const char* text);

 private:
  int m_fd;          // -1 when closed
  int m_offset;      // record offset of the current label
  int m_number;      // current label number, -1 for none
  VEC_HEAD m_header;
  VL_HEAD m_head;    // the current label's head
};
