// The Qt presenters that programs install.
//
// QtMessagePresenter shows message boxes as QMessageBox on the GUI thread.
// A box asked for by another thread is handed to the GUI thread as the
// widgets of its windows are (a platform SendMessage to the GUI thread's
// relay, started by QtPlatformApp): the asking thread waits for the answer,
// the GUI thread shows the box in its own modal loop and keeps running, and
// a GUI thread that waits for that worker while pumping sent messages shows
// it too. QtUiPresenter shows the Qt file and folder choosers and pop-up
// menus (owner-drawn items as the owner drew them) on the GUI thread, for
// other threads too, and runs modal dialogs in a Qt modal loop (on another
// thread: that thread's message loop). A folder chooser limited to a root
// folder is a tree that starts at the root and a line for a typed folder;
// it shows nothing above the root, leaves out links that lead out of it,
// and its OK refuses any folder that does not really lie in it.
#pragma once

#include "platform/base/msgbox.h"
#include "platform/ui/presenters.h"

namespace plat {

class QtMessagePresenter : public MessagePresenter {
 public:
  int messageBox(const MessageBoxCall& call) override;
  void beep(UINT type) override;
};

class QtUiPresenter : public UiPresenter {
 public:
  std::vector<std::string> chooseFiles(FileChooserCall& call) override;
  std::optional<std::string> chooseFolder(const FolderChooserCall& call) override;
  void runModalDialog(HWND dialog) override;
  UINT_PTR trackPopupMenu(const PopupMenuCall& call) override;
};

}  // namespace plat
