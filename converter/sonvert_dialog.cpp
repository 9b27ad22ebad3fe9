/*
 * Builds and runs the converter's window: a modal dialog with two tab pages, a start/stop button
 * and status fields, all laid out by templates in code. One static window procedure finds the
 * object that belongs to a window and hands it the message. The main dialog, its pages and the
 * worker thread are all given the same CAppParams, so a change made on a page is what the next run
 * sees. Start has the run prepared synchronously and then creates the worker, whose registered
 * messages relabel the button and finally delete it. At start-up the sliders must be set from the
 * loaded settings before they are read, because reading them writes the settings.
 */
#include "converter/sonvert_dialog.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "gui/app.h"
#include "gui/folder_dialog.h"
#include "platform/base/msgbox.h"
#include "platform/base/paths.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/presenters.h"
#include "platform/ui/window_look.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_pos.h"
#include "standins/about/about.h"

namespace sonvert {

namespace {

constexpr UINT kCtlColorStatic = 0x0138;  // WM_CTLCOLORSTATIC
constexpr UINT kCtlColorButton = WM_CTLCOLORBTN;

// Read-only: these edits only display text that the code sets, so a folder or file name changes
// through a chooser and not by typing.
constexpr DWORD kEdit = WS_BORDER | ES_AUTOHSCROLL | ES_READONLY | WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kTitle = SS_CENTER | SS_CENTERIMAGE | WS_VISIBLE;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
// A page is a child of the main dialog. It has no WS_VISIBLE, so it stays hidden until ShowTabPage
// shows it. DS_CONTROL lets the keyboard move between the page's controls and those of the main
// dialog.
constexpr DWORD kPage = DS_CONTROL | WS_CHILD | DS_SETFONT;

const plat::DialogTemplate& MainTemplate() {
  // The lambda runs once, on the first call. Later calls return the same object, so the address
  // passed to the dialog functions stays valid for the rest of the program.
  static const plat::DialogTemplate t = [] {
    plat::DialogTemplate d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    d.exStyle = WS_EX_APPWINDOW;
    d.cx = 197;
    d.cy = 306;
    d.caption = "Veltra MST File Converter";
    d.items = {
        {WC_TABCONTROL, "", IDC_TAB, WS_TABSTOP | WS_VISIBLE, 7, 7, 183, 200},
        {WC_STATIC, "", IDC_TAB_FRAME, SS_BLACKFRAME, 10, 22, 177, 182},
        {WC_BUTTON, "Start Processing", IDC_START, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP | WS_VISIBLE, 7, 212,
         183, 16},
        {WC_STATIC, "Current MST File", -1, kLabel, 7, 236, 66, 8},
        {WC_EDIT, "", IDC_STATUS_MST, kEdit, 75, 234, 115, 12},
        {WC_STATIC, "Current XVF File", -1, kLabel, 7, 251, 66, 8},
        {WC_EDIT, "", IDC_STATUS_XVF, kEdit, 75, 249, 115, 12},
        {WC_STATIC, "Current Map File", -1, kLabel, 7, 266, 66, 8},
        {WC_EDIT, "", IDC_STATUS_MAP, kEdit, 75, 264, 115, 12},
        {WC_EDIT, "", IDC_STATUS_COUNT, ES_AUTOHSCROLL | ES_READONLY | WS_VISIBLE, 7, 280, 183, 10},
        {WC_EDIT, "", IDC_PROGRESS, kEdit | ES_CENTER, 7, 291, 183, 12},
    };
    return d;
  }();
  return t;
}

const plat::DialogTemplate& Page0Template() {
  static const plat::DialogTemplate t = [] {
    plat::DialogTemplate d;
    d.style = kPage;
    // The same 177 by 182 dialog units as IDC_TAB_FRAME in the main template, because the main
    // dialog stretches each page over that frame. Change the sizes together, or controls are cut
    // off or leave a gap.
    d.cx = 177;
    d.cy = 182;
    // The group box and the mosaic and merge controls have no WS_VISIBLE, so they are created
    // hidden. The page's code still sets their state and text, so their ids must stay in the
    // template.
    d.items = {
        {WC_STATIC, "Input Files", IDC_INPUT_TITLE, kTitle, 0, 0, 177, 10},
        {WC_STATIC, "Please select the MST files that you want to convert :", -1, kLabel, 2, 13, 175, 16},
        {WC_LISTVIEW, "", IDC_FILE_LIST, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 2,
         30, 145, 74},
        {WC_BUTTON, "+", IDC_ADD_FILES, kPush | BS_ICON, 152, 32, 22, 18},
        {WC_STATIC, "Add", -1, SS_CENTER | WS_VISIBLE, 152, 52, 22, 8},
        {WC_BUTTON, "X", IDC_REMOVE_FILES, kPush | BS_ICON, 152, 68, 22, 18},
        {WC_STATIC, "Del", -1, SS_CENTER | WS_VISIBLE, 152, 88, 22, 8},
        {WC_STATIC, "Output Files", IDC_OUTPUT_TITLE, kTitle, 0, 110, 177, 10},
        {WC_STATIC, "Select a folder for the generated files :", -1, kLabel, 2, 124, 175, 8},
        {WC_EDIT, "", IDC_OUTPUT_FOLDER, kEdit, 2, 134, 145, 12},
        {WC_BUTTON, "...", IDC_BROWSE_OUTPUT, kPush | BS_ICON, 152, 134, 22, 12},
        {WC_BUTTON, "Calculate Time Duration From Range", IDC_TIME_FROM_RANGE, kCheck, 2, 152, 175, 10},
        {WC_BUTTON, "", 1039, BS_GROUPBOX, 2, 164, 175, 18},
        {WC_BUTTON, "Create Mosaic", IDC_CREATE_MOSAIC, BS_AUTOCHECKBOX | WS_DISABLED, 6, 166, 80, 8},
        {WC_BUTTON, "Merge the generated mosaic files as :", IDC_MERGE_CHECK, BS_AUTOCHECKBOX, 6, 166, 160, 8},
        {WC_EDIT, "", IDC_MERGE_FILE, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 6, 168, 140, 12},
        {WC_BUTTON, "...", IDC_BROWSE_MERGE, BS_PUSHBUTTON | BS_ICON, 150, 168, 22, 12},
    };
    return d;
  }();
  return t;
}

const plat::DialogTemplate& Page1Template() {
  static const plat::DialogTemplate t = [] {
    plat::DialogTemplate d;
    d.style = kPage;
    d.cx = 177;
    d.cy = 182;
    // The "100 %" texts are only initial values; ReadControls replaces them with the slider
    // positions while the page is being created.
    d.items = {
        {WC_STATIC, "Slant Correction", IDC_SLANT_TITLE, kTitle, 0, 0, 177, 10},
        {WC_BUTTON, "Apply Slant Correction", IDC_SLANT, kCheck, 4, 14, 170, 10},
        {WC_STATIC, "Automatic T.V.G.", IDC_TVG_TITLE, kTitle, 0, 30, 177, 10},
        {WC_STATIC, " Darkness", -1, kLabel, 2, 46, 40, 8},
        {TRACKBAR_CLASS, "", IDC_DARKNESS, TBS_HORZ | WS_TABSTOP | WS_VISIBLE, 44, 44, 96, 12},
        {WC_STATIC, "100 %", IDC_DARKNESS_VALUE, SS_RIGHT | WS_VISIBLE, 142, 46, 32, 8},
        {WC_STATIC, " Contrast", -1, kLabel, 2, 62, 40, 8},
        {TRACKBAR_CLASS, "", IDC_CONTRAST, TBS_HORZ | WS_TABSTOP | WS_VISIBLE, 44, 60, 96, 12},
        {WC_STATIC, "100 %", IDC_CONTRAST_VALUE, SS_RIGHT | WS_VISIBLE, 142, 62, 32, 8},
        {WC_STATIC, " Strength", -1, kLabel, 2, 78, 40, 8},
        {TRACKBAR_CLASS, "", IDC_STRENGTH, TBS_HORZ | WS_TABSTOP | WS_VISIBLE, 44, 76, 96, 12},
        {WC_STATIC, "100 %", IDC_STRENGTH_VALUE, SS_RIGHT | WS_VISIBLE, 142, 78, 32, 8},
        {WC_STATIC, " Offset", -1, kLabel, 2, 94, 40, 8},
        {TRACKBAR_CLASS, "", IDC_OFFSET, TBS_HORZ | WS_TABSTOP | WS_VISIBLE, 44, 92, 96, 12},
        {WC_STATIC, "100 %", IDC_OFFSET_VALUE, SS_RIGHT | WS_VISIBLE, 142, 94, 32, 8},
        {WC_BUTTON, "Select Projection settings", IDC_SELECT_PROJECTION, kCheck, 4, 114, 120, 10},
        {WC_BUTTON, "Select", IDC_SELECT, kPush, 130, 112, 44, 14},
        {WC_STATIC, "Select  Norvamap folder:", -1, kLabel, 2, 134, 175, 8},
        {WC_EDIT, "", IDC_PROGRAM_FOLDER, kEdit, 2, 144, 145, 12},
        {WC_BUTTON, "...", IDC_BROWSE_PROGRAM, kPush | BS_ICON, 152, 144, 22, 12},
    };
    return d;
  }();
  return t;
}

// The dialog objects by window; used on the GUI thread only.
std::unordered_map<HWND, DialogObject*>& Objects() {
  // Built on first use. An entry is added at WM_INITDIALOG and removed at WM_NCDESTROY or by the
  // object's destructor, whichever comes first.
  static std::unordered_map<HWND, DialogObject*> objects;
  return objects;
}

void Message(HWND owner, const char* text) { MessageBox(owner, text, kMstCaption, MB_OK); }

// The platform shows check boxes and the tab control's empty parts without
// a background; they get the dialog's.
void FillBackgrounds(HWND dialog, std::initializer_list<int> ids) {
  for (int id : ids) plat::FillHostBackground(GetDlgItem(dialog, id));
}

// Runs a folder chooser starting at `folder`; on OK stores the chosen
// folder (ending with '/') there and in the edit.
void BrowseFolder(HWND page, std::string& folder, int editId) {
  CFolderDialog chooser(page, nullptr, "Browse for an Output Folder", 0, folder.c_str(), nullptr);
  if (chooser.DoModal() != IDOK) return;
  folder = chooser.GetPathName();
  SetDlgItemText(page, editId, folder.c_str());
}

}  // namespace

// ---- dialog objects --------------------------------------------------------------------

DialogObject::~DialogObject() {
  // Removes whatever windows still map to this object, so that a late message finds no entry
  // instead of a destroyed object. erase returns the next iterator, which keeps the loop valid
  // after a removal.
  for (auto it = Objects().begin(); it != Objects().end();) it = it->second == this ? Objects().erase(it) : ++it;
  Detach();
}

// Shared by the main dialog and both pages. The creating call passes the object as lParam of
// WM_INITDIALOG, which is where the window becomes known. Messages that arrive before that, or
// after the entry is gone, get FALSE, meaning not handled.
INT_PTR DialogObject::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<DialogObject*>(lParam);
    Objects()[hwnd] = self;
    self->Attach(hwnd);
  }
  const auto it = Objects().find(hwnd);
  if (it == Objects().end()) return FALSE;
  // The pointer is copied out of the map because DialogProc can change the map: the main dialog's
  // WM_INITDIALOG creates both pages, and each of them inserts an entry, which may rehash and
  // invalidate the iterator.
  DialogObject* self = it->second;
  INT_PTR result = self->DialogProc(message, wParam, lParam);
  if (!result && (message == kCtlColorStatic || message == kCtlColorButton)) {
    // Labels take the dialog's background colour; without a brush the
    // platform leaves them without a background.
    static const HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
    result = reinterpret_cast<INT_PTR>(face);
  }
  // The last message a window gets, so it is handled after DialogProc has seen it. The entry is
  // erased by handle, since the iterator may be stale by now.
  if (message == WM_NCDESTROY) {
    Objects().erase(hwnd);
    self->Detach();
  }
  return result;
}

CString DialogObject::ItemText(int id) const {
  // Text longer than 1023 characters is cut to fit, with the terminating zero in the last byte.
  char text[1024];
  GetDlgItemText(m_hWnd, id, text, sizeof text);
  return CString(text);
}

// ---- first page ------------------------------------------------------------------------

HWND CTab01Dlg::Create(HWND parent) {
  return CreateDialogIndirectParam(nullptr, &Page0Template(), parent, Proc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CTab01Dlg::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_ADD_FILES: OnAddFiles(); return TRUE;
        case IDC_REMOVE_FILES: OnRemoveFiles(); return TRUE;
        case IDC_BROWSE_OUTPUT: OnBrowseOutputFolder(); return TRUE;
        case IDC_BROWSE_MERGE: OnBrowseMergeFile(); return TRUE;
        case IDC_MERGE_CHECK:
          params_.m_run.multiMosaic = !params_.m_run.multiMosaic;
          UpdateControls();
          return TRUE;
        case IDC_CREATE_MOSAIC:
          params_.m_run.createMosaic = !params_.m_run.createMosaic;
          UpdateControls();
          return TRUE;
        // The setting is what counts, not the box: it is flipped here, and UpdateControls then
        // sets the check mark from it, so the two cannot drift apart.
        case IDC_TIME_FROM_RANGE:
          params_.m_run.timeFromRange = !params_.m_run.timeFromRange;
          UpdateControls();
          return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // The selection may have changed, and the Del button is enabled only while a row is
      // selected. Returning FALSE leaves the notification to the default handling.
      if (header && header->idFrom == IDC_FILE_LIST && header->code == LVN_ITEMCHANGED) UpdateControls();
      return FALSE;
    }
    default: return FALSE;
  }
}

void CTab01Dlg::OnInitDialog() {
  // The buttons show their texts: the platform has no icons for them.
  inputTitle_.SubclassDlgItem(IDC_INPUT_TITLE, m_hWnd);
  outputTitle_.SubclassDlgItem(IDC_OUTPUT_TITLE, m_hWnd);
  for (CColorStatic* title : {&inputTitle_, &outputTitle_}) {
    title->SetBkColor(RGB(0, 0, 150));
    title->SetTextColor(RGB(255, 255, 255));
  }
  const DWORD styles = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
  // The first value is the mask of bits to change and the second their new state. Passing the same
  // set twice switches these styles on and leaves other extended styles alone.
  SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);
  const char* columns[] = {"File Name", "Folder"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMN column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    // The structure wants a non-const pointer because it also serves for reading text back;
    // inserting a column only reads the string.
    column.pszText = const_cast<char*>(columns[i]);
    column.iSubItem = i;
    SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&column));
    // The list is still empty, so the width comes from the header text. AutoSizeColumns fits the
    // columns to their contents once files are added.
    SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_SETCOLUMNWIDTH, i, LVSCW_AUTOSIZE_USEHEADER);
  }
  CheckDlgButton(m_hWnd, IDC_MERGE_CHECK, params_.m_run.multiMosaic ? BST_UNCHECKED : BST_CHECKED);
  FillBackgrounds(m_hWnd, {IDC_TIME_FROM_RANGE, IDC_CREATE_MOSAIC, IDC_MERGE_CHECK});
  UpdateControls();
}

// Brings the page's controls into line with the run settings. Callers change the settings first
// and then call this.
void CTab01Dlg::UpdateControls() {
  MstRunSettings& run = params_.m_run;
  run.createMosaic = 0;
  run.mergeFileName.clear();
  CheckDlgButton(m_hWnd, IDC_CREATE_MOSAIC, BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_TIME_FROM_RANGE, run.timeFromRange ? BST_CHECKED : BST_UNCHECKED);
  // Posted rather than sent, so the main dialog handles it after the current message is finished.
  // The zero wParam reports the mosaic as off, which OnMosaicStateChanged shows on the tab
  // control. The checks cover a main window that is not set or has no handle yet.
  if (CWnd* main = GetMainWnd(); main && main->m_hWnd) ::PostMessage(main->m_hWnd, WM_MOSAIC_STATE, 0, 0);
  EnableWindow(GetDlgItem(m_hWnd, IDC_MERGE_CHECK), FALSE);
  EnableWindow(GetDlgItem(m_hWnd, IDC_BROWSE_MERGE), FALSE);
  EnableWindow(GetDlgItem(m_hWnd, IDC_MERGE_FILE), FALSE);
  const LRESULT selected = SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_GETSELECTEDCOUNT, 0, 0);
  EnableWindow(GetDlgItem(m_hWnd, IDC_REMOVE_FILES), selected > 0);
  SetDlgItemText(m_hWnd, IDC_OUTPUT_FOLDER, run.outputFolder.c_str());
  SetDlgItemText(m_hWnd, IDC_MERGE_FILE, run.mergeFileName.c_str());
}

void CTab01Dlg::AutoSizeColumns() {
  for (int i = 0; i < 2; ++i) SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_SETCOLUMNWIDTH, i, LVSCW_AUTOSIZE);
}

void CTab01Dlg::OnAddFiles() {
  // One buffer takes the whole selection, at 260 bytes per file for the largest list allowed. It
  // is zero-filled, and the chooser needs it writable because the result replaces the "*.MST" put
  // in it as the starting text.
  std::vector<char> names(static_cast<std::size_t>(kMaxListedFiles) * 260, '\0');
  std::strcpy(names.data(), "*.MST");
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = "MST File (*.MST)\0*.MST\0";
  ofn.lpstrFile = names.data();
  ofn.nMaxFile = static_cast<DWORD>(names.size());
  ofn.lpstrInitialDir = params_.m_run.outputFolder.c_str();
  ofn.lpstrDefExt = "*.MST";
  ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
              OFN_ENABLESIZING | OFN_HIDEREADONLY;
  if (!GetOpenFileName(&ofn)) return;

  // One path, or the folder followed by the names.
  std::vector<std::string> paths;
  const char* first = names.data();
  // Steps over the first string and its zero. With one file the buffer holds "/data/a.MST" and
  // then another zero, so next points at an empty string. With several it holds "/data", "a.MST",
  // "b.MST" and an empty string, so next points at "a.MST" and the loop joins each name to the
  // folder.
  const char* next = first + std::strlen(first) + 1;
  if (*next == '\0') {
    paths.emplace_back(first);
  } else {
    for (; *next; next += std::strlen(next) + 1) paths.push_back(plat::JoinPath(first, next));
  }
  for (const std::string& path : paths) {
    // The filter does not stop a user from typing another name, so files with a different
    // extension are passed over without a message.
    if (!plat::EqualNoCase(plat::ExtensionOf(path), ".MST")) continue;
    bool listed = false;
    // Compares without regard to case against the whole list, which AddFile extends as this loop
    // goes on, so a path repeated within one selection is caught too.
    for (INT_PTR i = 0; i < params_.m_files.GetSize() && !listed; ++i)
      listed = plat::EqualNoCase(params_.m_files[i].view(), path);
    if (listed) continue;
    // Tested after the duplicate check, so choosing an already listed file while the list is full
    // gives no message. The first new file that does not fit ends the loop; those added before it
    // stay.
    if (params_.m_files.GetSize() >= kMaxListedFiles) {
      char text[96];
      std::snprintf(text, sizeof text, "File limit of %d files has been reached.", kMaxListedFiles);
      Message(m_hWnd, text);
      break;
    }
    AddFile(path);
  }
  AutoSizeColumns();
  params_.m_run.mergeFileName = FirstFreeMergeFileName(params_.m_run.outputFolder);
  UpdateControls();
}

// Adds the path to the parameters and a matching row to the list view. The caller has already
// checked for duplicates and for the limit. The row shows the title and the folder in separate
// columns, and OnRemoveFiles rebuilds the path from those two texts.
void CTab01Dlg::AddFile(const std::string& path) {
  const INT_PTR index = params_.m_files.Add(path.c_str());
  std::string title = plat::TitleOf(path);
  std::string folder = plat::FolderOf(path);
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  // An index equal to the present row count appends the row at the end.
  item.iItem = static_cast<int>(SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = title.data();
  item.lParam = index;
  const auto row = static_cast<int>(
      SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
  // An insert sets only the first column, so the folder goes in with a second call that uses the
  // row number the insert returned.
  LVITEM sub{};
  sub.iSubItem = 1;
  sub.pszText = folder.data();
  SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_SETITEMTEXT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&sub));
}

void CTab01Dlg::OnRemoveFiles() {
  // Looks for the first selected row from the top each time, because deleting a row moves up those
  // below it and an index kept from before would point at the wrong one.
  for (;;) {
    const auto row = static_cast<int>(
        SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (row < 0) break;
    char title[1024] = "";
    char folder[4096] = "";
    LVITEM item{};
    item.iSubItem = 0;
    item.pszText = title;
    item.cchTextMax = sizeof title;
    SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_GETITEMTEXT, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = folder;
    item.cchTextMax = sizeof folder;
    SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_GETITEMTEXT, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(&item));
    // The columns must join up to the stored path, apart from case: "/data/" and "line1" give
    // "/data/line1.MST", which matches a stored "/data/line1.mst". Changing what AddFile puts in
    // either column means changing this line as well.
    const std::string path = std::string(folder) + title + ".MST";
    for (INT_PTR i = 0; i < params_.m_files.GetSize(); ++i) {
      if (plat::EqualNoCase(params_.m_files[i].view(), path)) {
        params_.m_files.RemoveAt(i);
        break;
      }
    }
    // The row goes even when no stored path matched; otherwise it would stay selected and the loop
    // would find it again without end.
    SendDlgItemMessage(m_hWnd, IDC_FILE_LIST, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  }
}

void CTab01Dlg::OnBrowseOutputFolder() { BrowseFolder(m_hWnd, params_.m_run.outputFolder, IDC_OUTPUT_FOLDER); }

void CTab01Dlg::OnBrowseMergeFile() {
  std::vector<char> name(4096, '\0');
  // The current name is the chooser's starting text. snprintf cuts it to the buffer and always
  // ends it with a zero. If the user cancels, the stored name and the edit stay as they were.
  std::snprintf(name.data(), name.size(), "%s", params_.m_run.mergeFileName.c_str());
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = "Veltra Geocoded Image Files (*.ZRB_QIF)\0*.ZRB_QIF\0";
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrInitialDir = params_.m_run.outputFolder.c_str();
  ofn.lpstrTitle = "Select a Name for your Merge File";
  ofn.lpstrDefExt = "*.ZRB_QIF";
  if (!GetSaveFileName(&ofn)) return;
  params_.m_run.mergeFileName = name.data();
  SetDlgItemText(m_hWnd, IDC_MERGE_FILE, name.data());
}

// ---- second page -----------------------------------------------------------------------

HWND CTab02Dlg::Create(HWND parent) {
  return CreateDialogIndirectParam(nullptr, &Page1Template(), parent, Proc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CTab02Dlg::DialogProc(UINT message, WPARAM wParam, LPARAM) {
  MstRunSettings& run = params_.m_run;
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;
    // A horizontal slider reports movement to its parent with this message. ReadControls rereads
    // all four sliders, so it does not matter which one moved.
    case WM_HSCROLL:
      ReadControls();
      return FALSE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        // The setting is flipped and the check mark then set from it, as on the first page.
        case IDC_SLANT:
          run.slantCorrect = !run.slantCorrect;
          CheckDlgButton(m_hWnd, IDC_SLANT, run.slantCorrect ? BST_CHECKED : BST_UNCHECKED);
          return TRUE;
        case IDC_SELECT_PROJECTION:
          run.selectProjection = !run.selectProjection;
          ReadControls();
          return TRUE;
        case IDC_SELECT: return TRUE;
        case IDC_BROWSE_PROGRAM: OnBrowseProgramFolder(); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

void CTab02Dlg::OnInitDialog() {
  slantTitle_.SubclassDlgItem(IDC_SLANT_TITLE, m_hWnd);
  tvgTitle_.SubclassDlgItem(IDC_TVG_TITLE, m_hWnd);
  for (CColorStatic* title : {&slantTitle_, &tvgTitle_}) {
    title->SetBkColor(RGB(0, 0, 150));
    title->SetTextColor(RGB(255, 255, 255));
  }
  // The ranges limit what ReadControls can store. Strength starts at 1, so it is never read as 0.
  // Offset runs from 0 to 200 and stands for -100 to 100.
  SendDlgItemMessage(m_hWnd, IDC_STRENGTH, TBM_SETRANGE, TRUE, MAKELPARAM(1, 100));
  SendDlgItemMessage(m_hWnd, IDC_OFFSET, TBM_SETRANGE, TRUE, MAKELPARAM(0, 200));
  SendDlgItemMessage(m_hWnd, IDC_DARKNESS, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  SendDlgItemMessage(m_hWnd, IDC_CONTRAST, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  FillBackgrounds(m_hWnd, {IDC_SLANT, IDC_SELECT_PROJECTION});
  // Stores the fresh sliders' positions in the settings, so tone values set before the page is
  // created are lost; the main dialog sets its defaults afterwards.
  ReadControls();
}

// The counterpart of ReadControls: copies the settings to the sliders without changing them or the
// percentage labels. Call ReadControls afterwards to refresh the labels.
void CTab02Dlg::SetSliders(const TvgSettings& tvg) {
  SendDlgItemMessage(m_hWnd, IDC_DARKNESS, TBM_SETPOS, TRUE, tvg.darkness);
  SendDlgItemMessage(m_hWnd, IDC_CONTRAST, TBM_SETPOS, TRUE, tvg.contrast);
  SendDlgItemMessage(m_hWnd, IDC_STRENGTH, TBM_SETPOS, TRUE, tvg.strength);
  // Shifted by 100 because the slider has no negative positions: a minValue of -20 goes to
  // position 80, and ReadControls turns 80 back into -20.
  SendDlgItemMessage(m_hWnd, IDC_OFFSET, TBM_SETPOS, TRUE, tvg.minValue + 100);
}

// Copies the sliders into the tone settings and refreshes the labels, check marks and folder from
// the result. It overwrites the settings, so values that come from elsewhere must go through
// SetSliders first.
void CTab02Dlg::ReadControls() {
  MstRunSettings& run = params_.m_run;
  TvgSettings& tvg = run.tvg;
  CheckDlgButton(m_hWnd, IDC_SLANT, run.slantCorrect ? BST_CHECKED : BST_UNCHECKED);
  const auto position = [this](int id) { return static_cast<int>(SendDlgItemMessage(m_hWnd, id, TBM_GETPOS, 0, 0)); };
  tvg.darkness = static_cast<std::uint16_t>(position(IDC_DARKNESS));
  tvg.contrast = static_cast<std::uint16_t>(position(IDC_CONTRAST));
  tvg.strength = static_cast<std::uint16_t>(position(IDC_STRENGTH));
  tvg.minValue = static_cast<std::int16_t>(position(IDC_OFFSET) - 100);
  // Widened to int, so one format serves both the unsigned values and the signed offset, which can
  // print as "-20 %".
  const std::pair<int, int> labels[] = {{IDC_STRENGTH_VALUE, tvg.strength},
                                        {IDC_OFFSET_VALUE, tvg.minValue},
                                        {IDC_DARKNESS_VALUE, tvg.darkness},
                                        {IDC_CONTRAST_VALUE, tvg.contrast}};
  for (const auto& [id, value] : labels) {
    char text[32];
    std::snprintf(text, sizeof text, "%d %%", value);
    SetDlgItemText(m_hWnd, id, text);
  }
  SetDlgItemText(m_hWnd, IDC_PROGRAM_FOLDER, run.mosaicProgramFolder.c_str());
  // Follows from the contrast slider alone: position 0 switches normalisation off, and any other
  // position switches it on.
  tvg.normalisation = tvg.contrast != 0 ? 1 : 0;
  CheckDlgButton(m_hWnd, IDC_SELECT_PROJECTION, run.selectProjection ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(m_hWnd, IDC_SELECT), run.selectProjection ? TRUE : FALSE);
}

void CTab02Dlg::OnBrowseProgramFolder() {
  BrowseFolder(m_hWnd, params_.m_run.mosaicProgramFolder, IDC_PROGRAM_FOLDER);
}

// ---- main dialog -----------------------------------------------------------------------

CJyrMSTDlg::CJyrMSTDlg(CAppParams& params, std::string profile, HINSTANCE instance)
    : params_(params), profile_(std::move(profile)), instance_(instance), tab01_(params), tab02_(params) {}

CJyrMSTDlg::~CJyrMSTDlg() { DeleteThread(); }

// Passes this object to Proc, which ties it to the window at WM_INITDIALOG. The call returns only
// after EndDialog, so the object may live on the caller's stack.
INT_PTR CJyrMSTDlg::DoModal() {
  return DialogBoxIndirectParam(instance_, &MainTemplate(), nullptr, Proc, reinterpret_cast<LPARAM>(this));
}

void CJyrMSTDlg::DeleteThread() {
  // A running worker is stopped and waited for, and the wait runs messages:
  // the worker's last one may come in meanwhile and must find no worker to
  // delete a second time.
  CMstProcessThread* thread = thread_;
  thread_ = nullptr;
  delete thread;
}

INT_PTR CJyrMSTDlg::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // These message numbers are filled in at run time by RegisterThreadMessages, so they cannot be
  // case labels and are compared before the switch.
  if (message == threadMessages_[0] || message == threadMessages_[1] || message == threadMessages_[2]) {
    OnThreadMessage(message);
    return FALSE;
  }
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a WM_SYSCOMMAND value itself, so they are masked off.
      // IDM_ABOUTBOX must therefore have those bits clear.
      if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
        LoadJyrAboutbox2(instance_);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND:
      // Compared with the whole of wParam, as the next command is, since both are sent by code and
      // not by a control. Here lParam carries the field number.
      if (wParam == ID_SHOW_STATUS) {
        OnShowStatus(static_cast<int>(lParam));
        return TRUE;
      }
      if (wParam == ID_PREPARE_RUN) {
        PrepareRun(params_, m_hWnd);
        return TRUE;
      }
      // lParam holds the control's window handle, so only a real click on the button gets through
      // and not a command that merely carries the same id.
      if (LOWORD(wParam) == IDC_START && HIWORD(wParam) == BN_CLICKED && lParam) {
        OnStartProcessing();
        return TRUE;
      }
      // Enter and Escape end the dialog as its close box does.
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        OnClose();
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->idFrom == IDC_TAB && header->code == TCN_SELCHANGE)
        ShowTabPage(static_cast<int>(SendDlgItemMessage(m_hWnd, IDC_TAB, TCM_GETCURSEL, 0, 0)));
      return FALSE;
    }
    case WM_MOSAIC_STATE:
      OnMosaicStateChanged(wParam != 0);
      return TRUE;
    case WM_CLOSE:
      OnClose();
      return TRUE;
    case WM_DESTROY:
      // Covers a window that is destroyed without going through OnClose. After OnClose the pointer
      // is already null and this does nothing.
      DeleteThread();
      return FALSE;
    default: return FALSE;
  }
}

void CJyrMSTDlg::OnInitDialog() {
  RegisterThreadMessages(threadMessages_);
  if (HMENU system = GetSystemMenu(m_hWnd, FALSE)) {
    AppendMenu(system, MF_SEPARATOR, 0, nullptr);
    AppendMenu(system, MF_STRING, IDM_ABOUTBOX, "&About Sonvert");
  }
  // Static because its address is handed out and must stay valid after this function returns.
  static GdiProgressCanvas canvas;
  SetProgressCanvas(&canvas);

  MstRunSettings& run = params_.m_run;
  run.createMosaic = 0;
  // Set before the pages are created, because the first page shows this value in its check box
  // during its own initialisation.
  run.timeFromRange = 1;

  HWND pages[2] = {tab01_.Create(m_hWnd), tab02_.Create(m_hWnd)};
  RECT frame{};
  GetWindowRect(GetDlgItem(m_hWnd, IDC_TAB_FRAME), &frame);
  POINT topLeft{frame.left, frame.top};
  // The frame's rectangle is in screen coordinates, but a child window is placed in its parent's
  // client coordinates. Width and height need no conversion.
  ScreenToClient(m_hWnd, &topLeft);
  for (HWND page : pages)
    SetWindowPos(page, HWND_TOP, topLeft.x, topLeft.y, frame.right - frame.left, frame.bottom - frame.top, 0);
  const char* captions[] = {"Processings", "Settings"};
  for (int i = 0; i < 2; ++i) {
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(captions[i]);
    SendDlgItemMessage(m_hWnd, IDC_TAB, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  ShowTabPage(0);
  FillBackgrounds(m_hWnd, {IDC_TAB});

  run.hostWindow = m_hWnd;
  // Comes after the pages are created, because the second page's initialisation writes its slider
  // positions into these fields. LoadSettings follows the defaults, so whatever it loads replaces
  // them.
  CMstProcessThread::SetDefaultTvgSettings(run.tvg);
  run.slantCorrect = 1;
  run.multiMosaic = 0;
  params_.LoadSettings(profile_.c_str());
  // Puts the window where the settings say; the two zeros are ignored because of SWP_NOSIZE.
  SetWindowPos(m_hWnd, nullptr, run.windowLeft, run.windowTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

  tab01_.UpdateControls();
  // This order matters: ReadControls first would overwrite the loaded tone settings with the old
  // slider positions.
  tab02_.SetSliders(run.tvg);
  tab02_.ReadControls();
  params_.FreePathCopies();
}

void CJyrMSTDlg::ShowTabPage(int page) {
  ShowWindow(tab01_.m_hWnd, page == 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(tab02_.m_hWnd, page == 1 ? SW_SHOW : SW_HIDE);
}

// The same button starts and stops. While a worker exists, a click only asks it to stop; the
// object stays until its closing message arrives, so a second click repeats the request and cannot
// start another run.
void CJyrMSTDlg::OnStartProcessing() {
  if (thread_) {
    thread_->RequestStop();
    return;
  }
  ::SendMessage(m_hWnd, WM_COMMAND, ID_PREPARE_RUN, 0);
  // SendMessage returns only when the prepare has finished, so state and file count are already
  // those of the new run. If it did not reach the prepared state or has no files, no worker is
  // created.
  MstRunSettings& run = params_.m_run;
  if (run.state != kRunPrepared || run.fileCount < 1) return;
  thread_ = new CMstProcessThread(params_, m_hWnd);
  if (thread_->started()) return;
  // Nothing runs: give back what the prepare took, so that Start works again.
  thread_->EndRunCleanup();
  DeleteThread();
  params_.FreePathCopies();
  Message(m_hWnd, "Can't start the conversion thread!");
}

// Shows one progress text. The sender stores a pointer to the text in the window's user data
// before sending the command, and the text must stay valid until the call returns.
void CJyrMSTDlg::OnShowStatus(int field) {
  const auto* text = reinterpret_cast<const char*>(GetWindowLongPtr(m_hWnd, GWLP_USERDATA));
  if (!text || field < 0 || field > 3) return;
  if (field == 3) {
    SetDlgItemText(m_hWnd, IDC_STATUS_COUNT, text);
  } else {
    // Fields 0, 1 and 2 are the MST, XVF and map file, so their three control ids must be
    // consecutive in that order. Only the file name is shown, without its folder.
    SetDlgItemText(m_hWnd, IDC_STATUS_MST + field, plat::FileNameOf(text).c_str());
  }
  ::UpdateWindow(m_hWnd);
}

void CJyrMSTDlg::OnThreadMessage(UINT message) {
  // DeleteThread clears the pointer before it waits, so a message handled during or after that
  // wait ends here.
  if (!thread_) return;
  if (message == threadMessages_[0]) {
    SetDlgItemText(m_hWnd, IDC_START, "Stop Processing");
  } else if (message == threadMessages_[2]) {
    SetDlgItemText(m_hWnd, IDC_START, "Start Processing");
    // The stop flag belongs to the worker, so it has to be read before DeleteThread destroys the
    // object.
    SetDlgItemText(m_hWnd, IDC_PROGRESS, thread_->stop ? "Process Aborted" : "Process Complete");
    DeleteThread();
  }
}

void CJyrMSTDlg::OnMosaicStateChanged(bool on) {
  // Changes only the caption of the second tab, at index 1, but enables or disables the whole tab
  // control, so with the mosaic off the user cannot switch pages.
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(on ? "Settings" : "Disabled");
  SendDlgItemMessage(m_hWnd, IDC_TAB, TCM_SETITEM, 1, reinterpret_cast<LPARAM>(&item));
  EnableWindow(GetDlgItem(m_hWnd, IDC_TAB), on ? TRUE : FALSE);
}

void CJyrMSTDlg::OnClose() {
  // Stopping waits for the worker and runs messages meanwhile; its last
  // one would delete it during the wait, so the close takes it first.
  DeleteThread();
  RECT window{};
  // Read while the window still exists. These are screen coordinates, the same kind that
  // OnInitDialog uses to place the window at the next start.
  GetWindowRect(m_hWnd, &window);
  params_.SaveSettings(profile_.c_str(), window.left, window.top);
  params_.FreePathCopies();
  EndDialog(m_hWnd, IDCANCEL);
}

// ---- progress drawing ---------------------------------------------------------------------

void GdiProgressCanvas::paint(HWND window, const ProgressPicture& picture) {
  HDC dc = GetDC(window);
  if (!dc) return;
  for (const ProgressPicture::Fill& fill : picture.fills) {
    HBRUSH brush = CreateSolidBrush(fill.colour);
    FillRect(dc, &fill.rect, brush);
    // A brush is made for each fill and must be released each time, or a long run would use up GDI
    // handles.
    DeleteObject(brush);
  }
  if (!picture.text.empty()) {
    RECT client{};
    GetClientRect(window, &client);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, picture.text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  ReleaseDC(window, dc);
}

}  // namespace sonvert
