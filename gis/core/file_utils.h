// File and folder utilities of krv_main: unique new files and self-deleting
// temporary files, folder creation, moving and removal, file-name checks, the
// library's own folder and strings, and the line-oriented report file.
//
// Paths use '/' as their separator; '\' is accepted wherever a path is split.
#pragma once

#include "gis/krv_export.h"

extern "C" {

// Creates a new, empty file with a unique name of eight hexadecimal digits in
// `folder` (the temporary folder when NULL or empty) with extension `ext`
// (dots dropped; "ZRB" when NULL or empty) and copies its path to `out`
// (room for 260 bytes). The caller owns and removes the file. 0, -6 when the
// folder does not exist, -70 for any other failure.
KRV_API int NEW_FILE(char* out, const char* folder, const char* ext);

// A descriptor of a new temporary file that disappears when it is closed;
// -70 on failure.
KRV_API int NEW_TEMP();

// Creates every missing folder of path; 0 or -8. The root of the path (up to
// its first separator) must exist already.
KRV_API int MakeDir(const char* path);
// Moves the folder `from` to `to` (merging into `to` when it exists); 0 or -8.
KRV_API int MoveDir(const char* from, const char* to);
// Removes the folder and everything in it; 0 or -8.
KRV_API int RemoveDirs(const char* path);

// 0 when name is a valid file name, 1 when not, 2 when it holds a folder
// separator while flags bit 0 forbids them. When ext is given (with its dot)
// the name must end in it.
KRV_API int ValidateFileName(const char* name, const char* ext, unsigned flags);

// The library's folder with its closing separator (empty when unknown) in
// out (room for 260 bytes); returns its length.
KRV_API int Get_DLL_Dir(char* out);

// String id of the library's string table, in a shared 128-byte buffer that
// stays valid until the next call; empty when the string is missing.
KRV_API const char* Load_DLL_String(int id);

// Appends the first min(len, 253) characters of text and a line feed to the
// report file, opening `path` for appending when no report file is open yet
// (later calls write into the open file whatever their path). len < 0 closes
// the report file. 0, -141 when it cannot be opened, -142 when a write fails
// (the file is closed then).
KRV_API int PF_WRITE(const char* path, const char* text, int len);
// Writes a blank line and then an 80-character line with the title and the
// current UTC date and time from column 50; 0, -141 or -142.
KRV_API int PF_DATE(const char* path, const char* title);

}  // extern "C"
