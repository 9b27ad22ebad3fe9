// The kit's folder chooser: runs the platform's folder chooser, starting at
// a given folder and limited to a root folder, and returns the chosen folder
// as a path that always ends with '/'.
#pragma once

#include <string>

#include "gui/vgx_export.h"
#include "platform/base/cstring.h"
#include "platform/messages/msg_types.h"

// What the chooser is run with.
struct FolderBrowseInfo {
  HWND hwndOwner = nullptr;
  std::string root;  // the folder browsing is limited to; empty for none
  std::string title;
  UINT ulFlags = 0;
  std::string initialFolder;  // where the chooser starts; empty: its default
  int iImage = 0;
};

class VGX_API CFolderDialog {
 public:
  // `displayName` is accepted and not used. A root that is empty or is not
  // an existing folder gives no root.
  CFolderDialog(HWND owner, char* displayName, const char* title, unsigned int flags, const char* initialFolder,
                const char* root);
  CFolderDialog(const CFolderDialog&) = default;
  CFolderDialog& operator=(const CFolderDialog&) = default;
  virtual ~CFolderDialog();

  // IDOK with the chosen folder stored, or IDCANCEL (the stored path stays)
  // when the chooser was cancelled or gave no folder, or a folder outside
  // the root.
  int DoModal();
  const char* GetPathName() const { return m_strPath; }

 protected:
  CString m_strPath;
  FolderBrowseInfo m_bi;
};
