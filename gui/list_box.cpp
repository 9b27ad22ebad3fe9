/*
 * Turns calls into list box messages, and reflected owner-draw messages into calls of the virtual
 * MeasureItem and DrawItem; other messages go on to CWnd.
 */
#include "gui/list_box.h"

int CListBox::AddString(const char* text) {
  return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }

int CListBox::SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }

// Without an override the items keep the height they were given and nothing
// is drawn.
void CListBox::MeasureItem(MEASUREITEMSTRUCT*) {}
void CListBox::DrawItem(DRAWITEMSTRUCT*) {}

LRESULT CListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case OCM_MEASUREITEM:
      // MeasureItem gets the structure itself, not a copy, so what it writes goes back through
      // lParam.
      MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      return TRUE;
    case OCM_DRAWITEM:
      DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
