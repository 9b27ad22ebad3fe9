// MST survey files for the run and dialog tests, and the XVF sizes they give.
#pragma once

#include <cstdint>
#include <string>

#include "converter/tests/mst_builder.h"

namespace run_test {

using mst_test::Bytes;

inline constexpr std::int16_t kSamplesPerChannel = 16;
inline constexpr std::size_t kXvfHeaderSize = 1024;
// One ping packet: ping header, then a channel header and the samples for
// port and starboard.
inline constexpr std::size_t kPacketSize = 256 + 2 * (64 + kSamplesPerChannel);

// A survey of `pings` one-byte pings recorded on 2012-03-01 at `hour`:00,
// one ping every 250 ms.
inline Bytes SurveyFile(int pings, int hour) {
  using namespace mst_test;
  constexpr std::uint32_t kTick = 5000;
  std::vector<Bytes> records;
  for (int i = 0; i < pings; ++i) {
    PingFields f;
    f.tick = kTick + 250u * static_cast<std::uint32_t>(i);
    f.range = 4;  // 50 m
    f.altitude = 2;
    records.push_back(Ping10(f));
  }
  Bytes port(static_cast<std::size_t>(pings) * kSamplesPerChannel), stbd(port.size());
  for (std::size_t i = 0; i < port.size(); ++i) {
    port[i] = static_cast<std::uint8_t>(i);
    stbd[i] = static_cast<std::uint8_t>(255 - i % 256);
  }
  MstBuilder b;
  b.value(kCompression, 1)
      .value(kBits, 8)
      .value(kPings, static_cast<std::int16_t>(pings))
      .value(mst_test::kSamples, kSamplesPerChannel)
      .table(kDate, DateRecord(kTick, 0, 0, hour, 1, 2, 112))
      .table(kPing10, Table(records))
      .table(kPort, port)
      .table(kStbd, stbd);
  return b.finish();
}

inline std::size_t XvfSize(int pings) { return kXvfHeaderSize + static_cast<std::size_t>(pings) * kPacketSize; }

}  // namespace run_test
