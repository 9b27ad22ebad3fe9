/*
 * Collects the chooser's settings at construction, with its own copies of the caller's strings,
 * and hands them to the platform's folder chooser in DoModal, which keeps the chosen path in the
 * object.
 */
#include "gui/folder_dialog.h"

#include "platform/base/file.h"
#include "platform/base/msgbox.h"
#include "platform/base/paths.h"
#include "platform/ui/presenters.h"

CFolderDialog::CFolderDialog(HWND owner, char*, const char* title, unsigned int flags, const char* initialFolder,
                             const char* root) {
  m_bi.hwndOwner = owner;
  if (root && *root && plat::DirectoryExists(plat::NormalizeSeparators(root)))
    m_bi.root = plat::NormalizeSeparators(root);
  m_bi.title = title ? title : "";
  m_bi.ulFlags = flags;
  m_bi.initialFolder = initialFolder ? initialFolder : "";
}

CFolderDialog::~CFolderDialog() = default;

int CFolderDialog::DoModal() {
  std::string folder;
  // An empty string stands for no starting folder and is passed as null.
  const char* initial = m_bi.initialFolder.empty() ? nullptr : m_bi.initialFolder.c_str();
  if (!plat::BrowseForFolder(m_bi.hwndOwner, m_bi.title.c_str(), initial, &folder, m_bi.root.c_str()) ||
      folder.empty())
    return IDCANCEL;
  // "/data\maps" is stored as "/data/maps/".
  m_strPath = plat::WithTrailingSeparator(plat::NormalizeSeparators(folder));
  return IDOK;
}
