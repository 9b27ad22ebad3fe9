// The sample type of a data type code, for operations written once as a
// template over the sample type and picked by the channel's code.
#pragma once

#include <cstdint>

namespace kif {

// &Op<T>::Run for the sample type T of data type `code` (1 to 8), or
// nullptr for a code whose samples are not interpreted. Every Op<T>::Run
// has the same signature.
template <template <typename> class Op>
constexpr auto RunFor(int code) -> decltype(&Op<std::uint8_t>::Run) {
  switch (code) {
    case 1: return &Op<std::uint8_t>::Run;
    case 2: return &Op<std::int8_t>::Run;
    case 3: return &Op<std::uint16_t>::Run;
    case 4: return &Op<std::int16_t>::Run;
    case 5: return &Op<std::uint32_t>::Run;
    case 6: return &Op<std::int32_t>::Run;
    case 7: return &Op<float>::Run;
    case 8: return &Op<double>::Run;
    default: return nullptr;
  }
}

}  // namespace kif
