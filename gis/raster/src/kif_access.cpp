// C_KIF: opening and closing, headers and channel records, associated
// files, value conversions and coordinates.
#include "gis/raster/kif_access.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/raster/kif_coords.h"
#include "gis/raster/kif_upgrade.h"
#include "gis/raster/src/kif_io.h"
#include "gis/raster/src/kif_readahead.h"
#include "gis/raster/src/kif_tiles.h"
#include "platform/base/paths.h"

using namespace krv;

namespace {

constexpr std::size_t kLutBytes = sizeof(std::int16_t) * 3 * 256;
constexpr std::int64_t kBlockComments = offsetof(KIF_CHAN_BLOCK, comments);
constexpr std::int64_t kBlockHistogram = offsetof(KIF_CHAN_BLOCK, histogram);
constexpr std::int64_t kBlockArea = offsetof(KIF_CHAN_BLOCK, area);
constexpr std::int64_t kBlockThematic = offsetof(KIF_CHAN_BLOCK, thematic);
constexpr std::int64_t kBlockProducts = offsetof(KIF_CHAN_BLOCK, products);
constexpr std::size_t kNamesBytes = sizeof(KIF_CHAN_BLOCK::label_path) + sizeof(KIF_LINK_DB);

plat::OpenMode ModeOf(bool write) { return write ? plat::OpenMode::ReadWrite : plat::OpenMode::Read; }

// A path as kept in a 256-byte field: up to its first NUL.
std::string FieldText(const char* field, std::size_t width) {
  return std::string(field, strnlen(field, width));
}

bool Found(const std::string& path) { return !path.empty() && plat::FindCompanionFile(path).has_value(); }

}  // namespace

C_KIF::C_KIF() = default;

C_KIF::~C_KIF() { Close(); }

void C_KIF::FreeMaps() {
  file_to_view_.reset();
}

int C_KIF::Close() {
  file_.close();
  FreeMaps();
  tiles_.reset();
  ahead_.reset();
  std::vector<unsigned char>().swap(scratch_);
  std::vector<unsigned char>().swap(raw_);
  return 0;
}

C_KIF& C_KIF::operator=(C_KIF& other) {
  if (this == &other) return *this;
  Close();
  if (other.file_.isOpen()) {
    // A descriptor of its own on the same open file: reopened through the
    // process's descriptor table, so that it still names that file when its
    // path has been renamed or removed meanwhile.
    const std::string self = "/proc/self/fd/" + std::to_string(other.file_.fd());
    if (file_.open(self, ModeOf(other.write_)) != plat::FileStatus::Ok) {
      file_.open(other.path_, ModeOf(other.write_));
    }
  }
  read_row_ = other.read_row_;
  read_col_ = other.read_col_;
  write_row_ = other.write_row_;
  write_col_ = other.write_col_;
  last_row_ = other.last_row_;
  file_line_bytes_ = other.file_line_bytes_;
  view_line_bytes_ = other.view_line_bytes_;
  channel_ = other.channel_;
  resampled_ = other.resampled_;
  file_head_ = other.file_head_;
  view_head_ = other.view_head_;
  chan_head_ = other.chan_head_;
  window_ = other.window_;
  std::memcpy(path_, other.path_, sizeof path_);
  write_ = other.write_;
  return *this;
}

int C_KIF::Open(const char* path, int channel, int write, KIF_HEAD* view) {
  Close();
  write_ = write != 0;
  const std::string name = kif::CopyPath(path);
  // Views, column maps and strip windows are sized by the header: a file
  // that does not hold what it declares is refused before any of them. A
  // version 3.0 file is upgraded in place (rewritten as 3.1) only once the
  // channel and the view pass on it as it stands; the upgrade changes
  // neither the channel count nor the grid.
  kif::OpenFile f;
  const int rc = kif::OpenChecked(name, ModeOf(write_), channel, view, f);
  file_ = std::move(f.file);
  file_head_ = f.head;
  if (rc != 0) return rc;
  if (kif::HasVersion(file_head_, kif::kVersion30)) {
    file_.close();
    if (int up = KIF_30_To_31(name.c_str()); up != 0) return up;
    const int again = kif::OpenKif(name, ModeOf(write_), f);
    file_ = std::move(f.file);
    file_head_ = f.head;
    if (again != 0) return again;
    if (int ch = kif::CheckChannel(file_head_, channel); ch != 0) return ch;
  }
  channel_ = channel;
  std::memset(path_, 0, sizeof path_);
  std::memcpy(path_, name.data(), name.size());
  return SetResolution(view);
}

int C_KIF::SetCurrentChannel(int n) {
  if (kif::CheckChannel(file_head_, n) != 0) return kErrBadParam;
  channel_ = n;
  file_line_bytes_ = 0;
  return 0;
}

int C_KIF::GetCurrentChannel() { return channel_; }

std::int64_t C_KIF::BlockOffset() const { return kif::ChanBlockOffset(file_head_, channel_); }

int C_KIF::ReadBlock(std::int64_t offset, void* out, std::size_t bytes) {
  return kif::ReadAt(file_, offset, out, bytes);
}

// The records of the header and the channel blocks are rewritten only
// where the file holds them.
int C_KIF::WriteBlock(std::int64_t offset, const void* data, std::size_t bytes) {
  return kif::WriteInside(file_, offset, data, bytes);
}

int C_KIF::LoadChanHeader() {
  if (file_line_bytes_ != 0) return 0;
  if (int rc = ReadBlock(BlockOffset(), &chan_head_, sizeof chan_head_); rc != 0) return rc;
  if (!kif::SampleSizeHolds(chan_head_, file_head_)) return kErrImageIo;
  auto line = [&](const KIF_HEAD& h) {
    const std::int64_t v = std::int64_t{chan_head_.bytes_per_sample} * (std::int64_t{h.last_col} - h.first_col + 1);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  file_line_bytes_ = line(file_head_);
  view_line_bytes_ = line(view_head_);
  return 0;
}

void C_KIF::GetMainHeader(KIF_HEAD* out) { *out = view_head_; }

int C_KIF::GetChanHeader(KIF_CHAN_HEAD* out) {
  if (int rc = LoadChanHeader(); rc != 0) return rc;
  *out = chan_head_;
  return 0;
}

int C_KIF::SetChanHeader(KIF_CHAN_HEAD* head) {
  const kif::TypeInfo* type = kif::FindValueType(head->data_type);
  if (type == nullptr || type->bytes > file_head_.bytes_per_sample) return kErrBadParam;
  head->bytes_per_sample = type->bytes;
  if (int rc = WriteBlock(BlockOffset(), head, sizeof *head); rc != 0) return rc;
  chan_head_ = *head;
  file_line_bytes_ = 0;
  return LoadChanHeader();
}

int C_KIF::GetLUT(short lut[3][256]) { return ReadBlock(BlockOffset() + kif::kBlockLut, lut, kLutBytes); }

int C_KIF::SetLUT(short lut[3][256]) { return WriteBlock(BlockOffset() + kif::kBlockLut, lut, kLutBytes); }

int C_KIF::GetGeoRec(GEO_REC* out) { return ReadBlock(file_head_.georec_offset, out, sizeof *out); }

int C_KIF::GetMainComments(char* out) { return ReadBlock(file_head_.comment_offset, out, kif::kCommentBytes); }

int C_KIF::SetMainComments(char* text) { return WriteBlock(file_head_.comment_offset, text, kif::kCommentBytes); }

int C_KIF::GetChanComments(char* out) { return ReadBlock(BlockOffset() + kBlockComments, out, kif::kCommentBytes); }

int C_KIF::SetChanComments(char* text) {
  return WriteBlock(BlockOffset() + kBlockComments, text, kif::kCommentBytes);
}

int C_KIF::GetFrequency(ULONG histogram[256]) {
  return ReadBlock(BlockOffset() + kBlockHistogram, histogram, sizeof(std::uint32_t) * 256);
}

int C_KIF::GetArea(double area[256]) { return ReadBlock(BlockOffset() + kBlockArea, area, sizeof(double) * 256); }

int C_KIF::GetThematic(THM_TABLE* out) {
  if (int rc = LoadChanHeader(); rc != 0) return rc;
  // A count beyond the table (a damaged header) reads no more than the table.
  const int n = std::clamp<int>(chan_head_.n_thematic, 0, 256);
  if (n > 0) {
    if (int rc = ReadBlock(BlockOffset() + kBlockThematic, out, sizeof(THM_TABLE) * n); rc != 0) return rc;
  }
  return n;
}

// Writes the channel header `head` (none when nullptr) and then `bytes`
// bytes of `data` at `offset` in the channel block. The header says the
// record is there (a class count, the names' flags), so the record is
// checked to lie inside the file before the header is written: a refused
// record (-22) leaves the header as it was.
int C_KIF::SetHeaderAndRecord(KIF_CHAN_HEAD* head, std::int64_t offset, const void* data, std::size_t bytes) {
  if (bytes > 0 && !kif::InsideFile(file_, offset, bytes)) return kErrImageIo;
  if (head != nullptr) {
    if (int rc = SetChanHeader(head); rc != 0) return rc;
  }
  return bytes > 0 ? WriteBlock(offset, data, bytes) : 0;
}

int C_KIF::SetThematic(int count, THM_TABLE* classes) {
  if (count < 0 || count > 256) return kErrBadParam;
  if (int rc = LoadChanHeader(); rc != 0) return rc;
  KIF_CHAN_HEAD head = chan_head_;
  head.n_thematic = static_cast<std::int16_t>(count);
  return SetHeaderAndRecord(count != chan_head_.n_thematic ? &head : nullptr, BlockOffset() + kBlockThematic,
                            classes, sizeof(THM_TABLE) * count);
}

int C_KIF::GetProductRecords(void* out) {
  return ReadBlock(BlockOffset() + kBlockProducts, out, sizeof(KIF_CHAN_BLOCK::products));
}

int C_KIF::SetProductRecords(void* records) {
  return WriteBlock(BlockOffset() + kBlockProducts, records, sizeof(KIF_CHAN_BLOCK::products));
}

int C_KIF::GetKIFNames(KIF_NAMES* out) {
  if (int rc = LoadChanHeader(); rc != 0) return rc;
  std::memset(out->image_path, 0, sizeof out->image_path);
  std::memcpy(out->image_path, path_, strnlen(path_, sizeof out->image_path - 1));
  out->label_flag = chan_head_.has_label;
  out->database_flag = chan_head_.has_database;
  // The label path and the link-database block lie side by side in the
  // file; the names record keeps a flag between them.
  unsigned char names[kNamesBytes];
  if (int rc = ReadBlock(BlockOffset() + kif::kBlockLabelPath, names, sizeof names); rc != 0) return rc;
  std::memcpy(out->label_path, names, sizeof out->label_path);
  std::memcpy(&out->link, names + sizeof out->label_path, sizeof out->link);
  return 0;
}

int C_KIF::SetKIFNames(KIF_NAMES* names) {
  if (int rc = LoadChanHeader(); rc != 0) return rc;
  KIF_CHAN_HEAD head = chan_head_;
  head.has_label = static_cast<std::uint8_t>(names->label_flag);
  head.has_database = static_cast<std::uint8_t>(names->database_flag);
  const bool flags = head.has_label != chan_head_.has_label || head.has_database != chan_head_.has_database;
  unsigned char bytes[kNamesBytes];
  std::memcpy(bytes, names->label_path, sizeof names->label_path);
  std::memcpy(bytes + sizeof names->label_path, &names->link, sizeof names->link);
  return SetHeaderAndRecord(flags ? &head : nullptr, BlockOffset() + kif::kBlockLabelPath, bytes, sizeof bytes);
}

int C_KIF::FindAssociatedFiles() {
  // The current channel and its header come back on every way out.
  struct Restore {
    C_KIF& k;
    int channel;
    ~Restore() {
      k.channel_ = channel;
      k.file_line_bytes_ = 0;
    }
  } restore{*this, channel_};

  // Every channel's repairs are worked out from the file as it stands before
  // the first is written, so that a channel refused (-22, -23) leaves the
  // channels before it unrepaired too; the repairs are then written in
  // channel order, the label path before the link block. Each repaired
  // record goes back where it was read whole, so it lies inside the file.
  struct Repair {
    std::int64_t offset;
    std::optional<KIF_LINK_DB> link;  // the link block with its new database path; none: the label path
  };
  std::vector<Repair> repairs;
  const std::string image = FieldText(path_, sizeof path_);
  char label[sizeof(KIF_CHAN_BLOCK::label_path)] = {};  // the same for every channel
  bool label_ready = false;
  // A header that gives every channel the same block (size 0) has that
  // one block's repairs, however many channels it counts.
  const int channels = file_head_.chan_size == 0 ? std::min(file_head_.n_channels, 1) : file_head_.n_channels;
  // Each repair goes into its own channel's block. Where the header lays
  // blocks over one another (a block size below a block's records), a
  // repair would land in another channel's records and is refused; so the
  // repairs worked out are bounded by the blocks the file holds.
  const bool overlapping = channels > 1 && std::llabs(file_head_.chan_size) < std::int64_t{sizeof(KIF_CHAN_BLOCK)};
  auto plan = [&](Repair r) {
    if (overlapping) return false;
    repairs.push_back(std::move(r));
    return true;
  };
  for (int ch = 1; ch <= channels; ++ch) {
    channel_ = ch;
    file_line_bytes_ = 0;
    if (int rc = LoadChanHeader(); rc != 0) return rc;
    const std::int64_t block = BlockOffset();
    if (chan_head_.has_label) {
      char stored[sizeof label];
      if (int rc = ReadBlock(block + kif::kBlockLabelPath, stored, sizeof stored); rc != 0) return rc;
      if (!Found(FieldText(stored, sizeof stored))) {
        if (!label_ready) {
          if (plat::ExtensionOf(image).empty() || !Found(plat::ChangeExtension(image, ".ZRB_VTX"))) {
            return kErrImageNotImage;
          }
          const std::string path = plat::ChangeExtension(image, ".ZRB_VLB");
          if (path.size() >= sizeof label) return kErrImageNotImage;
          std::memcpy(label, path.data(), path.size());
          label_ready = true;
        }
        if (!plan(Repair{block + kif::kBlockLabelPath, std::nullopt})) return kErrImageIo;
      }
    }
    if (chan_head_.has_database) {
      KIF_LINK_DB link;
      if (int rc = ReadBlock(block + kif::kBlockLink, &link, sizeof link); rc != 0) return rc;
      const std::string database = FieldText(link.database_path, sizeof link.database_path);
      if (database.empty()) return kErrImageNotImage;
      if (plat::EqualNoCase(plat::ExtensionOf(database), ".MDB") && !Found(database)) {
        const std::string candidate = plat::JoinPath(plat::FolderOf(image), plat::FileNameOf(database));
        const auto found = plat::FindCompanionFile(candidate);
        if (!found || found->size() >= sizeof link.database_path) return kErrImageNotImage;
        std::memset(link.database_path, 0, sizeof link.database_path);
        std::memcpy(link.database_path, found->data(), found->size());
        if (!plan(Repair{block + kif::kBlockLink, link})) return kErrImageIo;
      }
    }
  }
  for (const Repair& r : repairs) {
    const int rc = r.link ? WriteBlock(r.offset, &*r.link, sizeof *r.link) : WriteBlock(r.offset, label, sizeof label);
    if (rc != 0) return rc;
  }
  return 0;
}

double C_KIF::ConvertPixelValue(char* sample) {
  double v = kif::LoadSample(sample, chan_head_.data_type);
  if (chan_head_.scaled == 1) {
    v += chan_head_.scale_offset;
    if (chan_head_.scale_divisor != 0) v /= chan_head_.scale_divisor;
  }
  return v;
}

void C_KIF::ConvertToFileValue(void* out, double value) {
  double v = value;
  if (chan_head_.scaled == 1) {
    if (chan_head_.scale_divisor != 0) v *= chan_head_.scale_divisor;
    v -= chan_head_.scale_offset;
  }
  kif::StoreSample(out, chan_head_.data_type, v);
}

int C_KIF::TestIfBackgroundPixel(char* sample) {
  if (kif::FindValueType(chan_head_.data_type) == nullptr) return 0;
  const double v = kif::LoadSample(sample, chan_head_.data_type);
  return v >= chan_head_.valid_min && v <= chan_head_.valid_max ? 0 : -1;
}

LONG C_KIF::MapX_2_FileX(double x) { return ::MapX_2_FileX(&view_head_, x); }

LONG C_KIF::MapY_2_FileY(double y) { return ::MapY_2_FileY(&view_head_, y); }

double C_KIF::FileX_2_MapX(LONG col) { return ::FileX_2_MapX(&view_head_, col); }

double C_KIF::FileY_2_MapY(LONG row) { return ::FileY_2_MapY(&view_head_, row); }
