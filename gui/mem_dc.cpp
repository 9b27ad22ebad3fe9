#include "gui/mem_dc.h"

#include "platform/gdi/gdi_types.h"

CMemDC::CMemDC(CDC* target) : m_pDC(target), m_bMemDC(target && !target->IsPrinting()) {
  if (!target) return;
  if (!m_bMemDC) {
    // A printer gets the drawing directly: borrow its handle and flag.
    m_hDC = target->m_hDC;
    m_bPrinting = target->m_bPrinting;
    return;
  }
  target->GetClipBox(&m_rect);
  const int width = m_rect.right - m_rect.left;
  const int height = m_rect.bottom - m_rect.top;
  CreateCompatibleDC(target);
  if (width <= 0 || height <= 0 || !m_bitmap.CreateCompatibleBitmap(target, width, height)) {
    m_bMemDC = FALSE;  // nothing to buffer and nothing to copy back
    return;
  }
  m_oldBitmap = SelectObject(m_bitmap);
  SetWindowOrg(m_rect.left, m_rect.top);
}

CMemDC::~CMemDC() {
  if (!m_pDC) return;
  if (!m_pDC->IsPrinting() && m_bitmap.GetSafeHandle()) {
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, this,
                  m_rect.left, m_rect.top, SRCCOPY);
    SelectObject(m_oldBitmap);
  } else if (m_pDC->IsPrinting()) {
    // Borrowed handles are given back, not deleted.
    m_hDC = nullptr;
  }
  // The bitmap and the memory context go with their members.
}
