// Import of UIF images into new KIF strip files.
#include "gis/raster/uif_import.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gis/core/data_utils.h"
#include "gis/core/err_code.h"
#include "gis/core/geodetic.h"
#include "gis/raster/kif_area.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/src/kif_io.h"
#include "gis/vector/dbase_table.h"
#include "gis/vector/mdb_links.h"
#include "platform/base/paths.h"

using namespace krv;

namespace {

using plat::FileStatus;
using plat::OpenMode;

constexpr std::int64_t kBlock = 256;
constexpr std::int64_t kCommentBytes = 768;
constexpr std::int64_t kDataBase = 7680;
constexpr std::int64_t kChanBlockBytes = sizeof(UIF_CHAN_BLOCK);

// A checked old header with the figures the conversion derives from it.
struct OldImage {
  UIF_HEAD head{};
  std::int64_t length = 0;
  std::int16_t data_type = 0;
  std::int64_t line_bytes = 0;     // one channel's row in the new file
  std::int64_t rows = 0;
};

// The region [offset, offset + bytes) lies inside a file of `length` bytes.
bool Inside(kif::Wide offset, std::int64_t bytes, std::int64_t length) {
  return offset >= 0 && offset + bytes <= length;
}

std::int64_t ChanBlockAt(const UIF_HEAD& h, int channel) {
  return kif::Saturate((kif::Wide{h.chan_block} + kif::Wide{channel} * h.chan_stride) * kBlock);
}

std::int64_t DataStart(const UIF_HEAD& h) { return kDataBase + kChanBlockBytes * h.n_channels; }

std::int16_t NewType(std::int32_t sample_type) {
  switch (sample_type) {
    case 1: return 1;
    case 2: return 3;
    case 4: return 5;
    case -4: return 7;
    case -8: return 8;
    default: return 0;
  }
}

// Every block and the whole sample area lie inside the old file (-22); the
// grid, cell sizes and sample type are usable and an old row holds a new
// one (-6).
int CheckOld(OldImage& old) {
  const UIF_HEAD& h = old.head;
  if (h.n_channels < 1) return kErrBadParam;
  // The channel blocks in front of the samples bound the channel count.
  if (DataStart(h) > old.length) return kErrImageIo;
  if (!Inside((kif::Wide{h.comment_block} - 1) * kBlock, kCommentBytes, old.length) ||
      !Inside((kif::Wide{h.georec_block} - 1) * kBlock, kBlock, old.length)) {
    return kErrImageIo;
  }
  for (int c = 0; c < h.n_channels; ++c) {
    if (!Inside(ChanBlockAt(h, c), kChanBlockBytes, old.length)) return kErrImageIo;
  }
  if (h.first_row < 1 || h.last_row < h.first_row || h.first_col < 1 || h.last_col < h.first_col) {
    return kErrBadParam;
  }
  old.data_type = NewType(h.sample_type);
  const kif::TypeInfo* type = kif::FindValueType(old.data_type);
  // The statistics made at the end take only finite cell sizes.
  if (type == nullptr || !(h.cell_x > 0) || !(h.cell_y > 0) || !std::isfinite(h.cell_x) ||
      !std::isfinite(h.cell_y)) {
    return kErrBadParam;
  }
  old.rows = std::int64_t{h.last_row} - h.first_row + 1;
  old.line_bytes = std::int64_t{type->bytes} * (std::int64_t{h.last_col} - h.first_col + 1);
  if (h.row_bytes < old.line_bytes) return kErrBadParam;
  const kif::Wide data = kif::Wide{old.rows} * h.n_channels * h.row_bytes;
  if (DataStart(h) + data > old.length) return kErrImageIo;
  return 0;
}

// Product record of every new channel: the maker's name and the old file's
// creation date (its birth time where the file system keeps one, else its
// modification time), in UTC.
void BuildProduct(int fd, std::uint8_t out[512]) {
  std::memset(out, 0, 512);
  std::memcpy(out, "Nevira", 7);
  std::time_t when = 0;
  struct statx sx{};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &sx) == 0) {
    when = (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  }
  std::tm tm{};
  if (::gmtime_r(&when, &tm) == nullptr) return;
  const int year = tm.tm_year + 1900;
  out[64] = static_cast<std::uint8_t>(tm.tm_mday);
  out[65] = static_cast<std::uint8_t>(tm.tm_mon + 1);
  out[66] = static_cast<std::uint8_t>(year % 100);
  out[67] = static_cast<std::uint8_t>(year / 100 + 1);
}

// Copies a fixed old text of `width` bytes into `field`, trimmed of blanks.
void CopyTrimmed(char* field, std::size_t field_width, const char* text, int width) {
  char buf[33] = {};
  std::memcpy(buf, text, static_cast<std::size_t>(width));
  trimtxt(buf, width);
  kif::CopyText(field, field_width, buf, static_cast<std::size_t>(width));
}

KIF_HEAD MakeTemplate(const OldImage& old, int selected) {
  const UIF_HEAD& h = old.head;
  KIF_HEAD t;
  std::memset(&t, 0, sizeof t);
  t.first_col = h.first_col;
  t.last_col = h.last_col;
  t.first_row = h.first_row;
  t.last_row = h.last_row;
  t.n_channels = selected;
  t.data_type = old.data_type;
  t.origin_x = h.origin_x;
  t.origin_y = h.origin_y;
  t.cell_x = h.cell_x;
  t.cell_y = h.cell_y;
  t.coord_kind = static_cast<std::uint8_t>(h.coord_kind + 1);
  if (h.x_name[0] != '\0' && h.x_name[0] != ' ') {
    CopyTrimmed(t.x_name, sizeof t.x_name, h.x_name, 16);
    CopyTrimmed(t.y_name, sizeof t.y_name, h.y_name, 16);
    return t;
  }
  const char* x = nullptr;
  const char* y = nullptr;
  switch (h.coord_kind) {
    case 255: x = "Element"; y = "Line"; break;
    case 0: x = "Longitude"; y = "Latitude"; break;
    case 1: x = "Easting"; y = "Northing"; break;
    default: return t;
  }
  kif::CopyText(t.x_name, sizeof t.x_name, x, std::strlen(x));
  kif::CopyText(t.y_name, sizeof t.y_name, y, std::strlen(y));
  return t;
}

// The link database of new channel k (from 0) among those with a table:
// the first "<name>.MDB", later ones "<name>_<k + 1>.MDB".
std::string DatabasePath(const std::string& new_path, bool first, int k) {
  if (first) return plat::ChangeExtension(new_path, ".MDB");
  const std::string stem = plat::ChangeExtension(new_path, "");
  return stem + "_" + std::to_string(k + 1) + ".MDB";
}

// State of one conversion: the files it made, given up again on failure (a
// new file that was there empty is emptied again).
class Import {
 public:
  Import(const std::string& new_path, UIF_CHAN_SEL* selection) : new_path_(new_path), sel_(selection) {}
  ~Import() {
    if (done_) return;
    out_.file.close();
    if (created_) kif::GiveUpNewFile(new_path_, existed_);
    for (const std::string& db : databases_) plat::RemoveFile(db);
  }
  Import(const Import&) = delete;
  Import& operator=(const Import&) = delete;

  int Run(const std::string& old_path);

 private:
  int CheckTables(const OldImage& old);
  int Channel(const OldImage& old, int c, int k, bool* first_db);
  void Header(const OldImage& old, const UIF_CHAN_BLOCK& ob, const UIF_CHAN_SEL& s, int user, KIF_CHAN_HEAD& nh);
  int Samples(const OldImage& old);

  std::string new_path_;
  UIF_CHAN_SEL* sel_;
  plat::File in_;
  kif::OpenFile out_;
  std::string old_name_;
  std::uint8_t product_[512] = {};
  std::vector<int> user_fields_;  // per old channel: 1 when its table has fields of its own
  std::vector<std::uint8_t> row_;  // one old row's new samples
  std::vector<std::string> databases_;
  bool created_ = false;
  bool existed_ = false;  // the new file was there, empty, before the call
  bool done_ = false;
};

// Every selected channel's table is opened and read before the new file or
// a database is made, so that a table refused here (-61, -62, -63, -3)
// leaves an existing empty new file and an existing database as they were.
int Import::CheckTables(const OldImage& old) {
  user_fields_.assign(static_cast<std::size_t>(old.head.n_channels), 0);
  for (int c = 0; c < old.head.n_channels; ++c) {
    if (sel_[c].selected == 0 || sel_[c].dbf_path[0] == '\0') continue;
    const std::string table = kif::CopyPath(sel_[c].dbf_path);
    const int user = DBF_USER_FIELDS(table.c_str());
    if (user < 0) return user;
    // A table with fields of its own becomes a link database through
    // DB_Fix: the same checks, made before anything exists.
    if (user == 1) {
      if (int rc = DB_FixCheck(table.c_str()); rc != 0) return rc;
    }
    user_fields_[static_cast<std::size_t>(c)] = user;
  }
  return 0;
}

void Import::Header(const OldImage& old, const UIF_CHAN_BLOCK& ob, const UIF_CHAN_SEL& s, int user,
                    KIF_CHAN_HEAD& nh) {
  CopyTrimmed(nh.kind_name, sizeof nh.kind_name, ob.head.kind_name, 16);
  kif::CopyText(nh.title, sizeof nh.title, s.title, sizeof s.title);
  kif::CopyText(nh.unit_name, sizeof nh.unit_name, s.unit_name, sizeof s.unit_name);
  kif::CopyText(nh.description, sizeof nh.description, old_name_.c_str(), old_name_.size());
  nh.unit_type = static_cast<std::uint8_t>(s.unit_type & 0xFF);
  nh.unit = static_cast<std::uint8_t>(s.unit & 0xFF);
  nh.valid_min = 1.0;
  nh.valid_max = 248.0;
  nh.decimals = 0;
  nh.has_label = 0;
  nh.has_data = static_cast<std::uint8_t>(s.has_data & 0xFF);
  const bool has_table = s.dbf_path[0] != '\0';
  nh.has_database = static_cast<std::uint8_t>(has_table ? user : 0);
  nh.value_class = has_table ? 0 : (old.data_type == 7 || old.data_type == 8) ? 3 : 2;
  const double factor = ob.head.scale_factor;
  if (ob.head.scaling == 'S' && std::isfinite(factor) && factor != 0.0) {
    nh.scaled = 1;
    nh.scale_offset = ob.head.scale_offset / factor;
    nh.scale_divisor = 1.0 / factor;
  } else {
    nh.scaled = 0;
    nh.scale_offset = 0.0;
    nh.scale_divisor = 1.0;
  }
}

// New look-up planes: entry 0 and 248..255 zero, entry i + 1 the old plane's
// entry named by index[i] (its own entry i when the index is out of range).
void BuildLut(const UIF_CHAN_BLOCK& ob, std::int16_t lut[3][256]) {
  for (int p = 0; p < 3; ++p) {
    std::memset(lut[p], 0, sizeof lut[p]);
    for (int i = 0; i <= 246; ++i) {
      const int at = ob.index[i] >= 0 && ob.index[i] <= 255 ? ob.index[i] : i;
      lut[p][i + 1] = ob.planes[p][at];
    }
  }
}

int Import::Channel(const OldImage& old, int c, int k, bool* first_db) {
  const UIF_CHAN_SEL& s = sel_[c];
  UIF_CHAN_BLOCK ob;
  if (kif::ReadAt(in_, ChanBlockAt(old.head, c), &ob, sizeof ob) != 0) return kErrImageIo;
  auto nb = std::make_unique<KIF_CHAN_BLOCK>();
  const std::int64_t at = kif::ChanBlockOffset(out_.head, k + 1);
  if (kif::ReadAt(out_.file, at, nb.get(), sizeof *nb) != 0) return kErrImageIo;
  Header(old, ob, s, user_fields_[static_cast<std::size_t>(c)], nb->head);
  BuildLut(ob, nb->lut);
  std::memset(nb->label_path, 0, sizeof nb->label_path);
  std::memset(&nb->link, 0, sizeof nb->link);
  std::string database;
  if (s.dbf_path[0] != '\0') {
    database = DatabasePath(new_path_, *first_db, k);
    *first_db = false;
    const std::string table = plat::TitleOf(database);
    kif::CopyText(nb->link.database_path, sizeof nb->link.database_path, database.c_str(), database.size());
    kif::CopyText(nb->link.table_name, sizeof nb->link.table_name, table.c_str(), table.size());
    nb->link.link_flag = 1;
  }
  std::memset(nb->comments, 0, sizeof nb->comments);
  std::memcpy(nb->comments, ob.comments, sizeof ob.comments);
  std::memcpy(nb->products, product_, sizeof product_);
  if (kif::WriteAt(out_.file, at, nb.get(), sizeof *nb) != 0) return kErrImageIo;
  if (nb->head.has_database != 1) return 0;
  plat::RemoveFile(database);
  databases_.push_back(database);
  const int rc = DB_Fix(kif::CopyPath(s.dbf_path).c_str(), database.c_str());
  return rc < 0 ? rc : 0;
}

int Import::Samples(const OldImage& old) {
  const UIF_HEAD& h = old.head;
  kif::ProgressStart(h.first_row, h.last_row, "Converting image file ...");
  std::int64_t from = DataStart(h);
  std::int64_t to = out_.head.data_offset;
  for (std::int64_t r = 0; r < old.rows; ++r) {
    kif::ProgressStep();
    if (int stop = kif::Stop(); stop != 0) return stop;
    for (int c = 0; c < h.n_channels; ++c, from += h.row_bytes) {
      if (sel_[c].selected == 0) continue;
      if (kif::ReadAt(in_, from, row_.data(), row_.size()) != 0 ||
          kif::WriteAt(out_.file, to, row_.data(), row_.size()) != 0) {
        return kErrImageIo;
      }
      to += old.line_bytes;
    }
  }
  return 0;
}

int Import::Run(const std::string& old_path) {
  if (in_.open(old_path, OpenMode::Read) != FileStatus::Ok) return kErrImageOpen;
  OldImage old;
  old.length = in_.size();
  if (kif::ReadAt(in_, 0, &old.head, sizeof old.head) != 0) return kErrImageIo;
  if (int rc = CheckOld(old); rc != 0) return rc;
  int selected = 0;
  bool any_table = false;
  for (int c = 0; c < old.head.n_channels; ++c) {
    if (sel_[c].selected == 0) continue;
    ++selected;
    any_table = any_table || sel_[c].dbf_path[0] != '\0';
  }
  if (selected == 0) return kErrBadParam;
  if (any_table && plat::FileNameOf(new_path_).find('.') == std::string::npos) return kErrBadParam;
  try {
    row_.resize(static_cast<std::size_t>(old.line_bytes));
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  if (int rc = CheckTables(old); rc != 0) return rc;

  BuildProduct(in_.fd(), product_);
  const std::string::size_type cut = old_path.find_last_of("\\/");
  old_name_ = cut == std::string::npos ? old_path : old_path.substr(cut + 1);
  if (old_name_.size() > 31) old_name_.resize(31);

  GEO_REC geo;
  std::memset(&geo, 0, sizeof geo);
  std::vector<char> comments(kif::kCommentBytes, 0);
  if (kif::ReadAt(in_, (std::int64_t{old.head.georec_block} - 1) * kBlock, &geo, kBlock) != 0 ||
      kif::ReadAt(in_, (std::int64_t{old.head.comment_block} - 1) * kBlock, comments.data(), kCommentBytes) != 0) {
    return kErrImageIo;
  }
  GeoRec_Convert(&geo);

  const KIF_HEAD tmpl = MakeTemplate(old, selected);
  const int made = kif::NewFile(new_path_.c_str(), &tmpl, &geo, comments.data(), &existed_);
  if (made < 0) return made;
  created_ = true;
  if (int rc = kif::OpenKif(new_path_, OpenMode::ReadWrite, out_); rc != 0) return rc;

  bool first_db = true;
  for (int c = 0, k = 0; c < old.head.n_channels; ++c) {
    if (sel_[c].selected == 0) continue;
    if (int rc = Channel(old, c, k++, &first_db); rc != 0) return rc;
  }
  if (int rc = Samples(old); rc != 0) return rc;
  if (out_.file.close() != FileStatus::Ok) return kErrImageIo;
  for (int ch = 1; ch <= selected; ++ch) {
    if (int rc = KIF_DIM(new_path_.c_str(), ch); rc < 0) return rc;
  }
  done_ = true;
  return 0;
}

}  // namespace

extern "C" {

KRV_API int UIF_2_KIF(const char* old_path, const char* new_path, UIF_CHAN_SEL* selection) {
  if (old_path == nullptr || new_path == nullptr || selection == nullptr) return kErrBadParam;
  Import import(kif::CopyPath(new_path), selection);
  return import.Run(kif::CopyPath(old_path));
}

}  // extern "C"
