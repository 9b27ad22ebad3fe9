// Thin owners of drawing-layer handles: a device context and the pen-less
// objects the kit's controls keep (fonts, brushes).
#pragma once

#include "gui/vgx_export.h"
#include "platform/gdi/gdi_types.h"

// A drawing object handle. The object owns its handle unless it was
// detached; Attach wraps a handle someone else owns until Detach.
class VGX_API CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject();
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  // Deletes the handle's object; FALSE when there was none.
  BOOL DeleteObject();
  int GetObject(int size, void* out) const;
};

class VGX_API CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONT* font);
  int GetLogFont(LOGFONT* font) const { return GetObject(sizeof(LOGFONT), font); }
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }  // NOLINT
};

class VGX_API CBrush : public CGdiObject {
 public:
  BOOL CreateSolidBrush(COLORREF colour);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }  // NOLINT
};

class VGX_API CPen : public CGdiObject {
 public:
  BOOL CreatePen(int style, int width, COLORREF colour);
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }  // NOLINT
};

class CDC;

class VGX_API CBitmap : public CGdiObject {
 public:
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }  // NOLINT
};

// A device context the caller got elsewhere (GetDC, BeginPaint), which the
// object does not release, or a memory context it made itself
// (CreateCompatibleDC), which it deletes. A context marked as printing
// (m_bPrinting) stands for a printer.
class VGX_API CDC {
 public:
  explicit CDC(HDC dc = nullptr) : m_hDC(dc) {}
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC;
  BOOL m_bPrinting = FALSE;

  BOOL IsPrinting() const { return m_bPrinting; }
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  int GetClipBox(RECT* box) const;
  POINT SetWindowOrg(int x, int y);
  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xs, int ys, DWORD rop);
  void FillSolidRect(const RECT* rect, COLORREF colour);

  HDC GetSafeHdc() const { return m_hDC; }
  COLORREF SetTextColor(COLORREF colour);
  COLORREF SetBkColor(COLORREF colour);
  int SetBkMode(int mode);
  HGDIOBJ SelectObject(HGDIOBJ object);
  int FillRect(const RECT* rect, HBRUSH brush);
  int DrawText(const char* text, int length, RECT* rect, UINT format);

 private:
  bool ownsDc_ = false;
};
