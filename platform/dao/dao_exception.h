// The exception of the database layer: the engine's error number and a
// description of what went wrong.
//
// Error numbers are those of the database engine the link databases were
// first written with, so that callers map them to their own result codes
// unchanged (3021 no current record, 3265 item not found, ...).
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace plat {

class DaoException : public std::exception {
 public:
  DaoException(long number, std::string text) : error_number(number), description(std::move(text)) {}
  const char* what() const noexcept override { return description.c_str(); }

  long error_number = 0;
  std::string description;  // cp1252 text
};

// The error numbers this layer raises.
namespace dao_error {
inline constexpr long kInvalidArgument = 3001;
inline constexpr long kExclusivelyLocked = 3006;  // the file is locked by another user
inline constexpr long kTableExists = 3010;
inline constexpr long kUpdateWithoutEdit = 3020;
inline constexpr long kNoCurrentRecord = 3021;
inline constexpr long kFileNotFound = 3024;
inline constexpr long kReadOnly = 3027;
inline constexpr long kDiskError = 3043;
inline constexpr long kInvalidPath = 3044;
inline constexpr long kCannotOpenFile = 3051;
inline constexpr long kInputTableNotFound = 3078;
inline constexpr long kFieldTooSmall = 3163;
inline constexpr long kRecordDeleted = 3167;
inline constexpr long kNoInstallableIsam = 3170;
inline constexpr long kFieldDefinedTwice = 3191;
inline constexpr long kDatabaseExists = 3204;
inline constexpr long kItemNotFound = 3265;
inline constexpr long kUnrecognizedFormat = 3343;
inline constexpr long kNumericOverflow = 3349;
inline constexpr long kTypeConversion = 3421;
inline constexpr long kObjectClosed = 3420;
}  // namespace dao_error

}  // namespace plat
