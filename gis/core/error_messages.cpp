// Messages of the library's result codes: Error_Msg, Error_String, DB_Error.
#include <algorithm>
#include <cstring>
#include <string>

#include "gis/core/err_code.h"
#include "gis/core/library_state.h"
#include "platform/base/msgbox.h"
#include "platform/base/strtable.h"

namespace {

// Turns the library's negative result codes into text from its string table, for a message box or
// a caller's buffer, and maps database-engine error numbers onto those codes. Error_Msg and
// Error_String both take their text from MessageText, which looks the code up in kMessages and
// loads the string through LibraryString. DB_Error leaves the engine's description in
// g_dao_message, which MessageText appends for two of the database codes. DB_Error therefore has
// to run before the message is requested, and its text stays in place until the next DB_Error
// call.
struct CodeMessage {
  int code;
  int string_id;
};

// Code -> string id of the library's string table; unlisted codes show
// string 4 "Invalid parameter.".
constexpr CodeMessage kMessages[] = {
    {-3, 1},
    {-4, 2},
    {-5, 3},
    {-6, 4},
    {-7, 5},
    {-8, 6},
    {-11, 7},
    {-12, 67},
    {-13, 8},
    {-14, 9},
    {-15, 10},
    {-16, 11},
    {-17, 12},
    {-20, 13},
    {-21, 14},
    {-22, 68},
    {-23, 15},
    {-24, 16},
    {-25, 17},
    {-29, 18},
    {-30, 19},
    {-31, 20},
    {-32, 70},
    {-33, 21},
    {-34, 22},
    {-35, 23},
    {-36, 24},
    {-37, 25},
    {-39, 26},
    {-40, 27},
    {-41, 28},
    {-42, 69},
    {-43, 29},
    {-48, 30},
    {-49, 31},
    {-50, 32},
    {-51, 33},
    {-52, 71},
    {-53, 34},
    {-58, 35},
    {-59, 36},
    {-60, 37},
    {-61, 38},
    {-62, 72},
    {-63, 39},
    {-64, 40},
    {-65, 41},
    {-66, 42},
    {-69, 43},
    {-70, 44},
    {-71, 45},
    {-72, 73},
    {-73, 46},
    {-80, 47},
    {-81, 48},
    {-90, 49},
    {-91, 50},
    {-92, 74},
    {-93, 51},
    {-99, 52},
    {-100, 53},
    {-101, 54},
    {-102, 75},
    {-103, 55},
    {-104, 56},
    {-105, 57},
    {-109, 58},
    {-110, 78},
    {-111, 79},
    {-112, 80},
    {-113, 81},
    {-120, 59},
    {-121, 60},
    {-122, 76},
    {-123, 61},
    {-129, 62},
    {-130, 63},
    {-131, 64},
    {-132, 77},
    {-133, 65},
    {-139, 66},
    {-140, 82},
    {-141, 83},
    {-142, 90},
    {-150, 91},
    {-151, 92},
    {-152, 94},
    {-153, 93},
    {-154, 95},
    {-160, 96},
    {-161, 97},
    {-162, 98},
    {-163, 99},
    {-164, 100},
    {-170, 101},
    {-171, 102},
    {-172, 103},
    {-173, 104},
    {-174, 105},
    {-175, 106},
    {-180, 107},
    {-181, 108},
    {-182, 109},
    {-183, 110},
    {-184, 111},
    {-185, 112},
    {-186, 113},
    {-189, 114},
    {-190, 115},
    {-191, 116},
    {-192, 117},
    {-210, 121},
    {-211, 122},
    {-212, 123},
    {-213, 124},
    {-220, 125},
    {-221, 126},
    {-222, 127},
    {-223, 128},
    {-230, 229},
};

constexpr int kInvalidParameterString = 4;
constexpr int kDefaultCaptionString = 190;
constexpr int kFileIoErrorString = 228;

// The family "file I/O" codes, whose text names the kind of file and is
// followed by "File I/O error.".
constexpr int kFileIoCodes[] = {-12,  -22,  -32,  -42,  -52,  -62,  -72,  -92,  -102, -112,
                                -122, -132, -142, -152, -162, -172, -182, -192, -212, -222};

// Description of the last database-engine error (119 characters at most).
char g_dao_message[120] = {};

// The buffer has one character more than max_chars because LoadString counts the terminating null
// in the size it is given but not in the length it returns. Cutting to that length drops the
// unused zeros, so a missing string comes back empty.
std::string LibraryString(int id, int max_chars) {
  std::string text(static_cast<std::size_t>(max_chars) + 1, '\0');
  const int n = LoadString(krv::MainModule(), static_cast<UINT>(id), text.data(), max_chars + 1);
  text.resize(static_cast<std::size_t>(std::max(n, 0)));
  return text;
}

// The message of a code <= -3.
std::string MessageText(int code) {
  int id = kInvalidParameterString;
  for (const CodeMessage& m : kMessages) {
    if (m.code == code) id = m.string_id;
  }
  std::string text = LibraryString(id, 99);
  // For example, -12 loads string 67 and, being in this list, gets string 228 as well. The parts
  // are joined without a separator, so any space between them must be in the strings themselves.
  if (std::find(std::begin(kFileIoCodes), std::end(kFileIoCodes), code) != std::end(kFileIoCodes)) {
    text += LibraryString(kFileIoErrorString, 99);
  }
  // The description is empty until DB_Error has run once.
  if (code == krv::kErrDbOpen || code == krv::kErrDbIo) text += g_dao_message;
  return text;
}

}  // namespace

extern "C" {

KRV_API int Error_Msg(HWND owner, int code, const char* caption, const char* file_name) {
  if (code >= 0) return 0;
  // These two codes still return -1, so the caller sees a failure, but no box appears.
  if (code == krv::kErrQuit || code == krv::kErrCancel) return -1;

  const std::string title = caption != nullptr ? std::string(caption, strnlen(caption, 259))
                                               : LibraryString(kDefaultCaptionString, 259);
  const std::string text = MessageText(code);
  constexpr std::size_t kMaxMessage = 1023;
  std::string message;
  // The size is compared before subtracting because the unsigned difference would wrap. A
  // 40-character text leaves 981 characters for the name: 981 + 2 + 40 = 1023.
  if (file_name != nullptr) {
    // A long file name is cut so that the message still fits.
    const std::size_t room = kMaxMessage > text.size() + 2 ? kMaxMessage - text.size() - 2 : 0;
    message.assign(file_name, strnlen(file_name, room));
    message += "\n\n";
  }
  message += text;
  message.resize(std::min(message.size(), kMaxMessage));
  MessageBox(owner, message.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
  return -1;
}

// A rejected code leaves out untouched. Otherwise out needs room for 320 bytes; the longest text
// is 99 + 99 + 119 = 317 characters, so the limit of 319 cuts nothing.
KRV_API int Error_String(int code, char* out) {
  if (code >= krv::kErrCancel) return krv::kErrBadParam;
  const std::string text = MessageText(code);
  const std::size_t n = std::min<std::size_t>(text.size(), 319);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return 0;
}

// The description is stored whatever code is returned, and e must not be null. A number without
// its own case, such as 3100, becomes kErrDbIo, whose message carries the description, so the
// engine's own words still reach the user.
KRV_API int DB_Error(const krv::DaoException* e) {
  const std::size_t n = std::min<std::size_t>(e->description.size(), sizeof g_dao_message - 1);
  std::memcpy(g_dao_message, e->description.data(), n);
  g_dao_message[n] = '\0';
  switch (e->error_number) {
    case 3005: case 3006: case 3007: case 3008: case 3009: return krv::kErrDbOpen;
    case 3010: return krv::kErrDbCreate;
    case 3021: return krv::kErrDbRecordNotFound;
    case 3044: return krv::kErrDbNotDb;
    case 3265: return krv::kErrDbFieldNotFound;
    default: return krv::kErrDbIo;
  }
}

}  // extern "C"
