// Opening, checking and positional I/O shared by the KIF file-level functions.
#include "gis/raster/src/kif_io.h"

#include <cstring>

namespace kif {

// Opens KIF files and moves bytes at absolute offsets, reporting failure as negative codes. An
// open reads the header first, and the later checks of banner, version, declared data and channel
// all work on that copy. Text fields match only with their terminating NUL, so "3.1" does not
// match "3.10".
bool TextIs(const char* field, std::size_t width, const char* text) {
  const std::size_t n = std::strlen(text);
  return n < width && std::memcmp(field, text, n + 1) == 0;
}

bool HasKifBanner(const KIF_HEAD& h) {
  return TextIs(h.banner, sizeof h.banner, kBanner) && TextIs(h.cpu, sizeof h.cpu, kCpu);
}

bool HasVersion(const KIF_HEAD& h, const char* version) { return TextIs(h.version, sizeof h.version, version); }

int OpenKif(const std::string& path, plat::OpenMode mode, OpenFile& out, bool require_31) {
  if (path.empty() || out.file.open(path, mode) != plat::FileStatus::Ok) return -21;
  if (ReadAt(out.file, 0, &out.head, sizeof out.head) != 0) return -22;
  out.length = out.file.size();
  if (out.length < 0) return -22;
  // Identity is tested before size, so a foreign file gives -23 rather than -22.
  if (require_31 && !(HasKifBanner(out.head) && HasVersion(out.head, kVersion))) return -23;
  if (require_31 && !HoldsDeclaredData(out.head, out.length)) return -22;
  return 0;
}

int CheckChannel(const KIF_HEAD& h, int channel) { return channel >= 1 && channel <= h.n_channels ? 0 : -6; }

int OpenChecked(const std::string& path, plat::OpenMode mode, int channel, const KIF_HEAD* view, OpenFile& out) {
  // Passes false because the strict test would refuse a 3.0 file; the checks below accept both
  // versions.
  if (int rc = OpenKif(path, mode, out, false); rc != 0) return rc;
  if (!HasKifBanner(out.head) || !(HasVersion(out.head, kVersion) || HasVersion(out.head, kVersion30))) return -23;
  if (!HoldsDeclaredData(out.head, out.length)) return -22;
  if (int rc = CheckChannel(out.head, channel); rc != 0) return rc;
  // The negated comparisons also reject a NaN cell size.
  return view != nullptr && (!(view->cell_x > 0) || !(view->cell_y > 0)) ? -6 : 0;
}

int OpenChannel(const char* path, plat::OpenMode mode, int channel, OpenFile& out, KIF_CHAN_HEAD* chan) {
  if (int rc = OpenKif(CopyPath(path), mode, out); rc != 0) return rc;
  if (int rc = CheckChannel(out.head, channel); rc != 0) return rc;
  return chan == nullptr ? 0 : ReadAt(out.file, ChanBlockOffset(out.head, channel), chan, sizeof *chan);
}

int ReadAt(plat::File& file, std::int64_t offset, void* buffer, std::size_t count) {
  // A negative offset would become a huge position in the unsigned cast.
  if (offset < 0) return -22;
  return file.readExactAt(static_cast<std::uint64_t>(offset), buffer, count) == plat::FileStatus::Ok ? 0 : -22;
}

int WriteAt(plat::File& file, std::int64_t offset, const void* buffer, std::size_t count) {
  if (offset < 0) return -22;
  return file.writeAt(static_cast<std::uint64_t>(offset), buffer, count) == plat::FileStatus::Ok ? 0 : -22;
}

bool InsideFile(plat::File& file, std::int64_t offset, std::size_t count) {
  const std::int64_t length = file.size();
  // Subtracting only after offset <= length keeps the difference from going negative: with length
  // 100 and offset 90, a count of 10 fits and 11 does not.
  return offset >= 0 && length >= 0 && offset <= length && static_cast<std::uint64_t>(length - offset) >= count;
}

// Unlike WriteAt, refuses a range that runs past the current end, so nothing is written then.
int WriteInside(plat::File& file, std::int64_t offset, const void* buffer, std::size_t count) {
  return InsideFile(file, offset, count) ? WriteAt(file, offset, buffer, count) : -22;
}

}  // namespace kif
