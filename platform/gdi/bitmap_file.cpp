/*
 * Decodes uncompressed BMP data into 32-bit images and loads bitmap files as GDI bitmap handles.
 * LoadImage leaves requests without LR_LOADFROMFILE to the resource loader; otherwise it reads the
 * whole file into memory and passes the bytes to DecodeBmp. There ReadLayout checks the headers
 * against the byte count before the pixel loop runs, and that loop relies on those checks when it
 * addresses rows. Bad input gives an empty optional from the decoder and a null handle from
 * LoadImage.
 */
#include "platform/gdi/bitmap_file.h"

#include <vector>

#include "platform/base/file.h"
#include "platform/base/le.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"

namespace plat {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kMaxSide = 32768;
// Needed besides the side limit: 32768 by 32768 passes that one but has 2^30 pixels, while this
// stops at 2^26, such as 8192 by 8192.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;
constexpr std::uintmax_t kMaxFile = std::uintmax_t{1} << 30;

// COLORREF holds red in its lowest byte and QRgb holds blue there, so the channels are repacked.
QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The 3-D greys of a colour table and the system colours that replace them.
QRgb Map3d(QRgb c) {
  // qRgb sets the alpha byte to 255, which has to be masked off before comparing with plain RGB
  // values.
  const QRgb rgb = c & 0xFFFFFFu;
  if (rgb == 0x808080u) return Rgb(GetSysColor(COLOR_3DSHADOW));
  if (rgb == 0xC0C0C0u) return Rgb(GetSysColor(COLOR_3DFACE));
  if (rgb == 0xDFDFDFu) return Rgb(GetSysColor(COLOR_3DLIGHT));
  return c;
}

// The stride is the bytes of one file row with padding, and pixelsAt counts from the start of the
// file. The table stays empty for 24 and 32 bits.
struct Layout {
  std::uint32_t width, height;
  bool topDown;
  unsigned bits;
  std::uint64_t stride;
  std::uint64_t pixelsAt;
  std::vector<QRgb> table;
};

std::optional<Layout> ReadLayout(const std::uint8_t* data, std::size_t size, bool map3d) {
  // These 54 bytes cover every fixed header offset read below and keep the later subtraction of
  // kFileHeader from wrapping.
  if (size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const std::uint32_t offBits = le::u32(data + 10);
  const std::uint8_t* info = data + kFileHeader;
  const std::uint32_t infoSize = le::u32(info);
  if (infoSize < 40 || infoSize > size - kFileHeader) return std::nullopt;
  const auto width = le::i32(info, 4);
  const auto height = le::i32(info, 8);
  const unsigned bits = le::u16(info + 14);
  const std::uint32_t compression = le::u32(info + 16);
  std::uint32_t colours = le::u32(info + 32);
  if (le::u16(info + 12) != 1 || compression != 0) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  // INT32_MIN has no positive counterpart, so negating it below would overflow.
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  Layout l{};
  l.width = static_cast<std::uint32_t>(width);
  l.topDown = height < 0;
  l.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
  l.bits = bits;
  if (l.width > kMaxSide || l.height > kMaxSide || std::uint64_t{l.width} * l.height > kMaxPixels)
    return std::nullopt;
  if (bits <= 8) {
    const std::uint32_t most = 1u << bits;
    // A count of 0 stands for the full table, for example 16 entries at 4 bits.
    if (colours == 0) colours = most;
    if (colours > most) return std::nullopt;
    const std::uint64_t tableAt = kFileHeader + std::uint64_t{infoSize};
    if (tableAt + std::uint64_t{colours} * 4 > size) return std::nullopt;
    for (std::uint32_t i = 0; i < colours; ++i) {
      const std::uint8_t* q = data + tableAt + std::uint64_t{i} * 4;
      const QRgb c = qRgb(q[2], q[1], q[0]);
      l.table.push_back(map3d ? Map3d(c) : c);
    }
  }
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives 16
  // bytes.
  l.stride = (std::uint64_t{l.width} * bits + 31) / 32 * 4;
  l.pixelsAt = offBits;
  // The offset is compared with the size first, so the subtraction in the last test cannot wrap.
  if (l.pixelsAt < kFileHeader + infoSize || l.pixelsAt > size || l.stride * l.height > size - l.pixelsAt)
    return std::nullopt;
  return l;
}

QRgb PixelOf(const Layout& l, const std::uint8_t* row, std::uint32_t x) {
  switch (l.bits) {
    case 24:
    case 32: {
      const std::uint8_t* p = row + std::uint64_t{x} * (l.bits / 8);
      return qRgb(p[2], p[1], p[0]);
    }
    default: {
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12, which is
      // byte 1 with shift 0, the low half. An index beyond a shortened table gives black.
      const std::uint64_t bit = std::uint64_t{x} * l.bits;
      const unsigned shift = 8 - l.bits - static_cast<unsigned>(bit % 8);
      const unsigned index = (row[bit / 8] >> shift) & ((1u << l.bits) - 1);
      return index < l.table.size() ? l.table[index] : qRgb(0, 0, 0);
    }
  }
}

}  // namespace

std::optional<QImage> DecodeBmp(const std::uint8_t* data, std::size_t size, bool map3dColours) {
  if (!data) return std::nullopt;
  const std::optional<Layout> l = ReadLayout(data, size, map3dColours);
  if (!l) return std::nullopt;
  QImage image(static_cast<int>(l->width), static_cast<int>(l->height), QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  for (std::uint32_t y = 0; y < l->height; ++y) {
    // A positive height means the file stores the bottom row first: with 3 rows, image row 0 is
    // file row 2.
    const std::uint32_t fileRow = l->topDown ? y : l->height - 1 - y;
    const std::uint8_t* row = data + l->pixelsAt + l->stride * fileRow;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    for (std::uint32_t x = 0; x < l->width; ++x) out[x] = PixelOf(*l, row, x);
  }
  return image;
}

}  // namespace plat

HANDLE LoadImage(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags) {
  if (!(flags & LR_LOADFROMFILE)) return plat::LoadImageResource(instance, name, type, cx, cy, flags);
  if (type != IMAGE_BITMAP || !name || cx < 0 || cy < 0) return nullptr;
  plat::File file;
  if (file.open(name, plat::OpenMode::Read) != plat::FileStatus::Ok) return nullptr;
  const std::int64_t length = file.size();
  if (length <= 0 || static_cast<std::uintmax_t>(length) > plat::kMaxFile) return nullptr;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (file.readExactAt(0, bytes.data(), bytes.size()) != plat::FileStatus::Ok) return nullptr;
  std::optional<QImage> image = plat::DecodeBmp(bytes.data(), bytes.size(), (flags & LR_LOADMAP3DCOLORS) != 0);
  if (!image) return nullptr;
  // A zero side keeps the image's own: cx 16 and cy 0 turn 32 by 32 into 16 by 32, without keeping
  // proportions.
  if ((cx && cx != image->width()) || (cy && cy != image->height()))
    *image = image->scaled(cx ? cx : image->width(), cy ? cy : image->height());
  return plat::CreateBitmapOnSurface(plat::GdiSurface::Adopt(std::move(*image)));
}
