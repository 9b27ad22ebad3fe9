// Label records: appending, deleting, and the one-label-at-a-time editor.
#include "gis/vector/vl_label.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_io.h"

using vec::Kind;

namespace {

// Heads go to and from the file as the raw first kHead bytes of a VL_HEAD, and the text begins
// right behind them, at record start + kHead.
constexpr int kHead = vec::kLabelHeadBytes;
constexpr int kTextMax = vec::kLabelTextMax;
// Smallest record: the head and the text's NUL.
constexpr int kMinRecord = kHead + 1;

// The record of a head read at `offset` lies inside the record area.
bool RecordFits(const VEC_HEAD& h, std::int64_t offset, const VL_HEAD& head) {
  // The minimum makes the walks move forward on every step; the sum is 64-bit, so a huge length in
  // a damaged head cannot wrap round and pass.
  return head.record >= kMinRecord && offset + head.record <= h.end;
}

// The head's text fits its record.
bool TextFits(const VL_HEAD& head) {
  // kMinRecord already counts the NUL, so a record of kMinRecord + 5 bytes takes at most 5
  // characters. The kTextMax limit protects the fixed buffers that text is read into.
  return head.text >= 0 && head.text <= kTextMax && head.text <= head.record - kMinRecord;
}

// Clearing first leaves zeros in any part of VL_HEAD that the kHead bytes do not reach. Delete
// relies on the file position then standing at the text.
bool ReadHead(int fd, std::int64_t offset, VL_HEAD& head) {
  head = VL_HEAD{};
  return vec::ReadAt(fd, offset, &head, kHead);
}

bool WriteHead(int fd, std::int64_t offset, const VL_HEAD& head) { return vec::WriteAt(fd, offset, &head, kHead); }

// A record of `n` characters of text can be appended at the header's end.
bool RoomForText(const VEC_HEAD& h, int n) { return vec::FitsAfter(h.end, kMinRecord + n); }

// Appends a head and its text (n characters and a NUL) at the header's end
// and counts it into the header, which is written at 0. The record's start,
// or -52.
int AppendRecord(int fd, VEC_HEAD& h, VL_HEAD& head, const char* text, int n) {
  if (!RoomForText(h, n)) return krv::kErrLabelIo;
  // Distance back from the new record to h.last: with last 1000 and end 1080 it is 80. It must be
  // taken before CommitRecord updates the header.
  head.back = h.end - h.last;
  head.text = static_cast<std::int16_t>(n);
  head.record = kMinRecord + n;
  const std::int32_t start = h.end;
  const char nul = '\0';
  // The three writes follow one another in the file, so their order is the record's layout. The
  // header is committed after them; if one fails, the bytes lie behind an end that does not count
  // them.
  if (!WriteHead(fd, start, head) || (n > 0 && !vec::WriteAll(fd, text, static_cast<std::size_t>(n))) ||
      !vec::WriteAll(fd, &nul, 1))
    return krv::kErrLabelIo;
  if (!vec::CommitRecord(fd, h, head.record)) return krv::kErrLabelIo;
  return start;
}

// Gives the new label's number, which is the count after the append, or a negative code. `ref` is
// filled only on success, with the record's start and its full length including head and NUL.
int Append(int ref[2], int fd, const VL_HEAD* source, const char* text, int len) {
  VEC_HEAD h;
  if (const int rc = vec::ReadAppendHeader(fd, Kind::Label, h); rc != 0) return rc;
  // A copy, because AppendRecord overwrites back, text and record; the caller's head stays as it
  // was.
  VL_HEAD head = *source;
  // A null text or a negative len gives an empty label. Trailing blanks and NULs are then dropped:
  // "AB  " with len 4 is stored as 2 characters.
  int n = text ? std::clamp(len, 0, kTextMax) : 0;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  const int start = AppendRecord(fd, h, head, text, n);
  if (start < 0) return start;
  if (ref) {
    ref[0] = start;
    ref[1] = head.record;
  }
  return h.count;
}

// Walks to label `number` and deletes it; with `wipe` its text is given
// back and overwritten with zeros.
int Delete(const char* labelPath, int number, bool wipe, VL_HEAD* headOut, char* textOut) {
  VEC_HEAD h;
  const int fd = vec::OpenChecked(vec::CopyPath(labelPath), Kind::Label, true, &h);
  if (fd < 0) return fd;
  auto done = [fd](int code) {
    vec::CloseFd(fd);
    return code;
  };
  if (!vec::RecordAreaSane(h, Kind::Label)) return done(krv::kErrLabelIo);
  std::int64_t offset = h.first;
  for (int i = 1; i <= h.count && i <= number; ++i) {
    // Polled before each record; as only the wanted label is written, a stop leaves the file
    // unchanged.
    const int stop = STOPIT(nullptr);
    if (stop != 0) return done(stop);
    VL_HEAD head;
    if (!ReadHead(fd, offset, head) || !RecordFits(h, offset, head)) return done(krv::kErrLabelIo);
    if (i < number) {
      offset += head.record;
      continue;
    }
    // A text length of 0 is the deletion mark. The record length stays, so later labels keep their
    // offsets and numbers, and the old characters remain in the file.
    if (!wipe) {
      head.text = 0;
      return done(WriteHead(fd, offset, head) ? 0 : krv::kErrLabelIo);
    }
    if (!TextFits(head)) return done(krv::kErrLabelIo);
    // Zero-filled and one longer than the longest text, so copying n + 1 bytes to textOut carries
    // the closing NUL.
    char text[kTextMax + 1] = {};
    const int n = head.text;
    if (!vec::ReadAll(fd, text, static_cast<std::size_t>(n))) return done(krv::kErrLabelIo);
    head.text = 0;
    if (!WriteHead(fd, offset, head)) return done(krv::kErrLabelIo);
    if (textOut) std::memcpy(textOut, text, static_cast<std::size_t>(n) + 1);
    // WriteHead has left the position at the text, so these zeros cover exactly the n old
    // characters. n was saved before head.text was cleared.
    if (!vec::WriteZeros(fd, static_cast<std::size_t>(n))) return done(krv::kErrLabelIo);
    if (headOut) *headOut = head;
    return done(0);
  }
  return done(krv::kErrBadParam);
}

}  // namespace

extern "C" {

int VL_ADD(int ref[2], const char* labelPath, const VL_HEAD* head, const char* text, int len) {
  if (!head) return krv::kErrBadParam;
  const int fd = vec::OpenFd(vec::CopyPath(labelPath), true);
  if (fd < 0) return krv::kErrLabelOpen;
  const int rc = Append(ref, fd, head, text, len);
  vec::CloseFd(fd);
  return rc;
}

// The descriptor belongs to the caller and stays open, also on failure.
int VL_ADD_2(int ref[2], int fd, const VL_HEAD* head, const char* text, int len) {
  if (!head) return krv::kErrBadParam;
  if (fd < 0) return krv::kErrLabelOpen;
  return Append(ref, fd, head, text, len);
}

int VL_DEL(const char* labelPath, int number) { return Delete(labelPath, number, false, nullptr, nullptr); }

// textOut, when given, must hold kTextMax + 1 bytes. headOut receives the head as rewritten, with
// text 0, so the old length has to be taken from textOut.
int VL_DEL2(const char* labelPath, int number, VL_HEAD* headOut, char* textOut) {
  return Delete(labelPath, number, true, headOut, textOut);
}

}  // extern "C"

CLabel::CLabel() : m_fd(-1), m_offset(0), m_number(-1), m_header{}, m_head{} {}

CLabel::~CLabel() { Close(); }

// The old file is closed before the new one is tried, so after a failure the editor is closed
// rather than still on the previous file.
int CLabel::Open(const char* labelPath, int write) {
  Close();
  const int fd = vec::OpenChecked(vec::CopyPath(labelPath), Kind::Label, write != 0, &m_header);
  if (fd < 0) return fd;
  m_fd = fd;
  return 0;
}

int CLabel::Close() {
  vec::CloseFd(m_fd);
  m_fd = -1;
  m_number = -1;
  return 0;
}

void CLabel::GetVLBHeader(VEC_HEAD* out) {
  if (out) *out = m_header;
}

// Walks from the first record, because lengths vary and an offset can only be found by adding them
// up. The selection is dropped first, so a failed call leaves no label current.
int CLabel::SetCurrentLabel(int number) {
  // The test for >= 1 keeps a request for -1 from matching the "none selected" value and reporting
  // success.
  if (m_number >= 1 && number == m_number) return 0;
  m_number = -1;
  if (m_fd < 0 || !vec::RecordAreaSane(m_header, Kind::Label)) return krv::kErrLabelIo;
  std::int64_t offset = m_header.first;
  for (int i = 1; i <= m_header.count && i <= number; ++i) {
    VL_HEAD head;
    if (!ReadHead(m_fd, offset, head) || !RecordFits(m_header, offset, head)) return krv::kErrLabelIo;
    if (i == number) {
      m_head = head;
      m_offset = static_cast<int>(offset);
      m_number = number;
      return 0;
    }
    offset += head.record;
  }
  return krv::kErrBadParam;
}

int CLabel::GetLabelHeader(VL_HEAD* out) {
  if (m_number < 1) return krv::kErrFunction;
  if (out) std::memcpy(out, &m_head, kHead);
  return 0;
}

// back and record describe the file's layout, so the caller's values for them are ignored. The
// text length is taken from the caller, but must fit the existing record.
int CLabel::SetLabelHeader(const VL_HEAD* head) {
  if (m_number < 1) return krv::kErrFunction;
  if (!head) return krv::kErrBadParam;
  VL_HEAD updated = m_head;
  std::memcpy(&updated, head, kHead);
  updated.back = m_head.back;
  updated.record = m_head.record;
  if (!TextFits(updated)) return krv::kErrBadParam;
  if (!WriteHead(m_fd, m_offset, updated)) return krv::kErrLabelIo;
  m_head = updated;
  return 0;
}

// `out` needs room for the text and a NUL, up to kTextMax + 1 bytes; TextFits bounds n before
// anything is read into it.
int CLabel::GetLabelText(char* out) {
  if (m_number < 1) return krv::kErrFunction;
  if (!out) return krv::kErrBadParam;
  const int n = m_head.text;
  if (!TextFits(m_head) || !vec::ReadAt(m_fd, static_cast<std::int64_t>(m_offset) + kHead, out, n))
    return krv::kErrLabelIo;
  out[n] = '\0';
  return 0;
}

int CLabel::GetLabelText(CString& out) {
  char text[kTextMax + 1];
  const int rc = GetLabelText(text);
  if (rc == 0) out = text;
  return rc;
}

// A text of unchanged length is rewritten in place and keeps its number. Any other length moves
// the label to the end under a new number: changing label 3 of 10 from "ABC" to "ABCD" deletes 3
// and returns 11. Callers must go on with the returned number. Text beyond kTextMax is cut.
int CLabel::SetLabelText(const char* text) {
  if (m_number < 1) return krv::kErrFunction;
  const int n = text ? static_cast<int>(strnlen(text, kTextMax)) : 0;
  if (n == m_head.text) {
    // The text is rewritten in place: it must lie inside its record.
    if (!TextFits(m_head)) return krv::kErrLabelIo;
    // Rewriting the unchanged head also brings the file position to the start of the text for
    // WriteAll.
    if (!WriteHead(m_fd, m_offset, m_head) || (n > 0 && !vec::WriteAll(m_fd, text, static_cast<std::size_t>(n))))
      return krv::kErrLabelIo;
    return m_number;
  }
  // The old record becomes a deleted label; the text goes into a new one at
  // the end, so nothing is marked unless that record can be appended.
  if (!RoomForText(m_header, n)) return krv::kErrLabelIo;
  m_head.text = 0;
  if (!WriteHead(m_fd, m_offset, m_head)) return krv::kErrLabelIo;
  // The append works on copies, and the editor moves to the new record only once it is complete.
  VEC_HEAD h = m_header;
  VL_HEAD head = m_head;
  const int start = AppendRecord(m_fd, h, head, text, n);
  if (start < 0) return start;
  m_header = h;
  m_head = head;
  m_offset = start;
  m_number = h.count;
  return m_number;
}
