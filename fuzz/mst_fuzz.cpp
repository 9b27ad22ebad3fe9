// MST sonar record files: the converter's reader maps the file and takes
// every table it needs; the date record is read on its own too.
#include "converter/mst_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.mst", data, size);
  sonvert::MstFileInfo info;
  if (sonvert::ReadMstFile(path.c_str(), info)) {
    // Touch the first and last byte of every ping's samples, as a
    // conversion would.
    const std::int64_t bytes = sonvert::ChannelBytes(info);
    const std::int64_t pings = sonvert::UsableRecords(info.pingCount, info.tableBytes.portData,
                                                      bytes > 0 ? static_cast<std::size_t>(bytes) : 1);
    volatile std::uint8_t sink = 0;
    for (std::int64_t i = 0; bytes > 0 && i < pings; ++i) {
      sink = sink + info.portData[i * bytes] + info.portData[(i + 1) * bytes - 1];
    }
  }
  sonvert::CloseMstFile(info);
  FILETIME time{};
  sonvert::ReadMstFileTime(path.c_str(), &time);
  return 0;
}
