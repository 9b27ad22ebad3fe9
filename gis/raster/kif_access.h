// C_KIF: one channel of a KIF file opened as an object. It reads and writes
// the headers and channel records, converts values, maps between map and
// file coordinates, and reads and writes cells by line, by strip over a
// window and by tile record, through an optional resampled view.
//
// All I/O is positional, so two objects (or an object and its copy made by
// operator=) on one file never share a file position. Tiled files are read
// through an index of the tile chain that is built once per open and
// extended when the file grows, and through a cache of tile rows that holds
// at most one band of tiles (the records across one row); strip files read
// in order are read a block ahead. Close frees all of it. Kept data are used again
// only while no file was written by this process and for a few milliseconds
// after the file was last looked at, so a reader sees this process's writes
// at once and other processes' writes within that time.
// One object serves one thread at a time.
//
// Results: 0 (or a count) on success; -3 no memory, -6 bad channel, data
// type, count, window or request, -21 the file cannot be opened, -22 I/O
// failed, -23 not a KIF 3.1 file or an associated file not found.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gis/krv_export.h"
#include "gis/raster/kif_file.h"
#include "platform/base/file.h"
#include "platform/base/win_types.h"

// A window of cells: first column, last column, first row, last row.
struct tagKIF_LIMITS {
  std::int32_t first_col;
  std::int32_t last_col;
  std::int32_t first_row;
  std::int32_t last_row;
};

namespace kif {
struct TileCache;
class ReadAhead;
}

class KRV_API C_KIF {
 public:
  C_KIF();
  ~C_KIF();
  C_KIF(const C_KIF&) = delete;
  // Closes this object's file, then takes an independent descriptor of the
  // other's open file and copies its headers, window, cursors, channel and
  // path; the column maps are rebuilt when needed.
  C_KIF& operator=(C_KIF& other);

  // Life cycle. Open checks the file, the channel and the view (cell sizes
  // above 0; nullptr: the file's own grid) before anything else; a version
  // 3.0 file is then upgraded in place (KIF_30_To_31, whose error it
  // returns), also when it is opened for reading.
  int Open(const char* path, int channel, int write, KIF_HEAD* view);
  int Close();
  int SetCurrentChannel(int n);
  int GetCurrentChannel();

  // Headers and channel records.
  void GetMainHeader(KIF_HEAD* out);
  int GetChanHeader(KIF_CHAN_HEAD* out);
  int SetChanHeader(KIF_CHAN_HEAD* head);
  int GetLUT(short lut[3][256]);
  int SetLUT(short lut[3][256]);
  int GetGeoRec(GEO_REC* out);
  int GetMainComments(char* out);
  int SetMainComments(char* text);
  int GetChanComments(char* out);
  int SetChanComments(char* text);
  int GetFrequency(ULONG histogram[256]);
  int GetArea(double area[256]);
  int GetThematic(THM_TABLE* out);
  int SetThematic(int count, THM_TABLE* classes);
  int GetProductRecords(void* out);
  int SetProductRecords(void* records);
  int GetKIFNames(KIF_NAMES* out);
  int SetKIFNames(KIF_NAMES* names);
  int FindAssociatedFiles();
  // Closes the object, then counts the current channel of its file and
  // stores the counts in the channel block (KIF_DIM, kif_area.h).
  int Dimension();

  // Values of the current channel (its header must be loaded).
  double ConvertPixelValue(char* sample);
  void ConvertToFileValue(void* out, double value);
  int TestIfBackgroundPixel(char* sample);

  // Coordinates on the view grid.
  LONG MapX_2_FileX(double x);
  LONG MapY_2_FileY(double y);
  double FileX_2_MapX(LONG col);
  double FileY_2_MapY(LONG row);

  // View, lines and strips.
  int SetResolution(KIF_HEAD* view);
  int GetLine(int col, int row, char* buf, int count);
  int SetLine(int col, int row, char* buf, int count);
  int GetColor(int col, int row, unsigned char* out, int count);
  int GetBufBytes(int n);
  int GetBufPixels(int size);
  int SetStripLimits(tagKIF_LIMITS* window);
  void InitGetStrip();
  void InitSetStrip();
  int GetStrip(char* buf, int n);
  int SetStrip(char* buf, int n);
  int GetPercentDone();

  // Tile records.
  int GetTileHeader(KIF_TILE_HEAD* out);
  int GetNextTileHeader(KIF_TILE_HEAD* head, LONG* pos);
  int ReadTileData(LONG pos, KIF_TILE_HEAD* head, char** data);
  int UpdateTile(KIF_TILE_HEAD* head, char* data, LONG nPixels, bool append);

 private:
  void FreeMaps();
  int LoadChanHeader();
  int ReadBlock(std::int64_t offset, void* out, std::size_t bytes);
  int WriteBlock(std::int64_t offset, const void* data, std::size_t bytes);
  int SetHeaderAndRecord(KIF_CHAN_HEAD* head, std::int64_t offset, const void* data, std::size_t bytes);
  std::int64_t BlockOffset() const;
  int ReadSamples(int col, int row, int count, void* out, bool display);
  int ReadFileRun(std::int64_t col, std::int64_t row, std::int64_t count, void* out, bool display);
  int ReadStrip(std::int64_t offset, void* out, std::size_t bytes);
  int ReadTileRun(std::int64_t col, std::int64_t row, std::int64_t count, void* out, bool display);
  int ReadSeismicColor(int col, int row, unsigned char* out, int count);
  unsigned char* Grow(std::vector<unsigned char>& buffer, std::size_t bytes);
  int BuildFileToViewMap();

  // Strip cursors, 64-bit so that stepping past a window that ends at the
  // largest row or column a header can hold does not overflow.
  std::int64_t read_row_ = 0;
  std::int64_t read_col_ = 0;
  std::int64_t write_row_ = 0;
  std::int64_t write_col_ = 0;
  std::int32_t last_row_ = 0;
  std::int32_t file_line_bytes_ = 0;  // 0: the channel header is not loaded
  std::int32_t view_line_bytes_ = 0;
  plat::File file_;
  std::int32_t channel_ = 1;
  std::int32_t resampled_ = 0;
  std::unique_ptr<std::int32_t[]> file_to_view_;  // view column offset of each file column offset
  KIF_HEAD file_head_{};
  KIF_HEAD view_head_{};
  KIF_CHAN_HEAD chan_head_{};
  tagKIF_LIMITS window_{};
  char path_[260] = {};
  bool write_ = false;
  std::unique_ptr<kif::TileCache> tiles_;  // tile chain index and tile rows, built on first use
  std::unique_ptr<kif::ReadAhead> ahead_;  // strip rows read ahead, made on first use
  std::vector<unsigned char> scratch_;  // file row of a resampled read
  std::vector<unsigned char> raw_;      // raw samples converted to display values
};
