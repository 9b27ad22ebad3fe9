// Double buffering for owner-drawn controls.
//
// A CMemDC made on a target context collects all drawing in an off-screen
// bitmap of the target's clip box and copies it to the target when it is
// destroyed. The caller draws with the target's coordinates. On a context
// that is printing it draws straight to the target and copies nothing. A
// clip box without area makes no bitmap: drawing then goes nowhere and
// nothing is copied.
//
// Kept inside the library; used as a local object for one paint.
#pragma once

#include "gui/gdi_objects.h"

class CMemDC : public CDC {
 public:
  explicit CMemDC(CDC* target);
  ~CMemDC() override;
  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;

  CMemDC* operator->() { return this; }
  operator CMemDC*() { return this; }  // NOLINT

 private:
  CBitmap m_bitmap;
  HGDIOBJ m_oldBitmap = nullptr;  // selected in the memory context before m_bitmap
  CDC* m_pDC;                     // target, not owned
  RECT m_rect{};                  // the target's clip box, logical coordinates
  BOOL m_bMemDC;                  // FALSE when the target is printing
};
