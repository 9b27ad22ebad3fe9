// Page descriptors and the notification and button numbers of wizard pages.
//
// There is no property-sheet control here: a program that hosts pages runs
// its own frame, creates each page as a child dialog from the descriptor's
// instance, template and procedure, and talks to the pages with WM_NOTIFY
// (an NMHDR whose code is one of the PSN_ numbers) and PSM_SETWIZBUTTONS.
// A page answers a notification through DWLP_MSGRESULT (see dialog.h).
#pragma once

#include "platform/messages/msg_types.h"
#include "platform/ui/dialog.h"

struct PROPSHEETPAGEA;
using LPFNPSPCALLBACKA = UINT (*)(HWND, UINT, PROPSHEETPAGEA*);

// Kept in the field order programs fill it in; the pointer-sized fields make
// it larger than on a 32-bit system.
struct PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  const char* pszTemplate;  // a dialog template name, or MAKEINTRESOURCE(id)
  void* hIcon;
  const char* pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKA pfnCallback;
  UINT* pcRefParent;
  const char* pszHeaderTitle;
  const char* pszHeaderSubTitle;
  void* hActCtx;
  void* hbmHeader;
};
using LPPROPSHEETPAGEA = PROPSHEETPAGEA*;

inline constexpr DWORD PSP_DEFAULT = 0x0000;

// Notifications to a page (NMHDR::code).
inline constexpr UINT PSN_FIRST = 0u - 200u;
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
inline constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
inline constexpr UINT PSN_APPLY = PSN_FIRST - 2;
inline constexpr UINT PSN_RESET = PSN_FIRST - 3;
inline constexpr UINT PSN_HELP = PSN_FIRST - 5;
inline constexpr UINT PSN_WIZBACK = PSN_FIRST - 6;
inline constexpr UINT PSN_WIZNEXT = PSN_FIRST - 7;
inline constexpr UINT PSN_WIZFINISH = PSN_FIRST - 8;
inline constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;

// The buttons a page asks its frame for (lParam of PSM_SETWIZBUTTONS).
inline constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;
inline constexpr LPARAM PSWIZB_BACK = 0x0001;
inline constexpr LPARAM PSWIZB_NEXT = 0x0002;
inline constexpr LPARAM PSWIZB_FINISH = 0x0004;
inline constexpr LPARAM PSWIZB_DISABLEDFINISH = 0x0008;

static_assert(PSN_SETACTIVE == static_cast<UINT>(-200) && PSN_WIZNEXT == static_cast<UINT>(-207));
static_assert(PSM_SETWIZBUTTONS == 0x470);
