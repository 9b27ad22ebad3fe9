// Reading the layout of a dBASE III table: header and field descriptors.
// Shared by the table functions and the conversion into link databases.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/file.h"

namespace krv {

inline constexpr std::size_t kDbfHeaderBytes = 32;
inline constexpr std::size_t kDbfDescriptorBytes = 32;

struct DbfLayout {
  std::uint32_t count = 0;          // records, deleted ones included
  std::uint16_t header_length = 0;  // offset of the first record
  std::uint16_t record_length = 0;  // deletion byte and fields
};

struct DbfField {
  std::string name;  // trimmed of blanks
  char type = 0;
  int length = 0;
  int decimals = 0;
};

// The text without the blanks around it.
std::string_view TrimBlanks(std::string_view text);

// 0, or -62 when the 32-byte header cannot be read.
int ReadDbfLayout(plat::File& file, DbfLayout* layout);

// The (header length - 32) / 32 descriptors that follow the header; 0, -62
// when they cannot be read, -3 without memory.
int ReadDbfFields(plat::File& file, const DbfLayout& layout, std::vector<DbfField>* fields);

// Stops a loop: STOPIT's -1 as -1, anything else non-zero as -2, else 0.
int DbfStop();

}  // namespace krv
