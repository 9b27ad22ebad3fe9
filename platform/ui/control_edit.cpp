// Edit controls: single-line (QLineEdit) and multi-line (QPlainTextEdit).
//
// The window's stored text always equals what the control shows, so that
// GetWindowText from any thread reads it. Multi-line text separates lines
// with "\r\n"; character positions count those two bytes.
// Notifications: an edit by the user (typing, cut, paste, EM_REPLACESEL)
// sets the modify flag and sends EN_UPDATE, then EN_CHANGE; WM_SETTEXT
// clears the modify flag, puts the caret before the first character (the
// text shows from its start, however long) and, on a single-line edit,
// sends both notifications too.
// In a dialog, Enter in a multi-line edit without ES_WANTRETURN presses the
// dialog's default button and types nothing.
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/ui/controls.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

class EditControl : public Control, public QObject {
 public:
  EditControl(HWND hwnd, const CREATESTRUCT& create) : hwnd_(hwnd), style_(static_cast<DWORD>(create.style)) {
    QWidget* widget;
    if (multiLine()) {
      auto* edit = new QPlainTextEdit();
      edit->setLineWrapMode((style_ & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap
                                                                      : QPlainTextEdit::WidgetWidth);
      edit->setTabChangesFocus(true);
      QObject::connect(edit, &QPlainTextEdit::textChanged, &guard_, [this] { changed(); });
      edit->viewport()->installEventFilter(this);
      widget = edit;
    } else {
      auto* edit = new QLineEdit();
      if (style_ & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
      // Digits only, typed or pasted; the program may still set any text.
      if (style_ & ES_NUMBER)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
      const DWORD align = style_ & (ES_CENTER | ES_RIGHT);
      edit->setAlignment(align == ES_CENTER ? Qt::AlignHCenter : align == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
      edit->setFrame((style_ & WS_BORDER) || (create.dwExStyle & WS_EX_CLIENTEDGE));
      QObject::connect(edit, &QLineEdit::textChanged, &guard_, [this] { changed(); });
      widget = edit;
    }
    widget->installEventFilter(this);
    if (!(style_ & WS_TABSTOP)) widget->setFocusPolicy(Qt::ClickFocus);
    setWidget(widget);
    setReadOnly((style_ & ES_READONLY) != 0);
    show(create.lpszName ? create.lpszName : "");
  }

  void refreshLook(HWND hwnd) override {
    if (widget() && ApplyControlColours(hwnd, widget(), WM_CTLCOLOREDIT)) widget()->update();
  }

  bool handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (!widget()) return false;
    if (HandleModifyFlag(message, wParam, modified_, result)) return true;
    switch (message) {
      case WM_SETTEXT:
        *result = DefWindowProc(hwnd, message, wParam, lParam);
        modified_ = false;
        show(WindowText(hwnd));
        if (!multiLine()) {
          NotifyParent(hwnd_, EN_UPDATE);
          NotifyParent(hwnd_, EN_CHANGE);
        }
        return true;
      case WM_CHAR:
        if (SendClipboardCommand(hwnd, wParam)) {
          *result = 0;
          return true;
        }
        if (wParam != '\r' || !multiLine() || (style_ & ES_WANTRETURN) || !PressDefaultButton(hwnd)) return false;
        *result = 0;
        return true;
      case EM_GETSEL: {
        const auto [start, end] = selection();
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min(start, 0xFFFF)),
                                                static_cast<WORD>(std::min(end, 0xFFFF))));
        return true;
      }
      case EM_SETSEL:
        select(static_cast<int>(static_cast<LONG_PTR>(wParam)), static_cast<int>(lParam));
        *result = 0;
        return true;
      case EM_REPLACESEL:
        replaceSelection(reinterpret_cast<const char*>(lParam));
        *result = 0;
        return true;
      case EM_SETREADONLY:
        setReadOnly(wParam != 0);
        SetReadOnlyStyle(hwnd, wParam != 0);
        *result = TRUE;
        return true;
      case EM_LIMITTEXT:
        limit_ = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE;
        if (auto* line = lineEdit()) line->setMaxLength(std::min(limit_, 32767));
        *result = 0;
        return true;
      case EM_GETLIMITTEXT:
        *result = limit_;
        return true;
      case EM_GETLINECOUNT:
        *result = multiLine() ? plainEdit()->document()->blockCount() : 1;
        return true;
      case EM_SCROLLCARET:
        if (auto* plain = plainEdit()) plain->ensureCursorVisible();
        *result = TRUE;
        return true;
      case WM_CUT:
      case WM_COPY:
      case WM_PASTE:
      case WM_CLEAR:
      case WM_UNDO:
        clipboard(message);
        *result = message == WM_UNDO ? TRUE : 0;
        return true;
      default:
        return false;
    }
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) refreshLook(hwnd_);
    if (event->type() == QEvent::FocusIn) NotifyParent(hwnd_, EN_SETFOCUS);
    if (event->type() == QEvent::FocusOut) NotifyParent(hwnd_, EN_KILLFOCUS);
    return false;
  }

 private:
  bool multiLine() const { return (style_ & ES_MULTILINE) != 0; }
  QLineEdit* lineEdit() const { return dynamic_cast<QLineEdit*>(widget()); }
  QPlainTextEdit* plainEdit() const { return dynamic_cast<QPlainTextEdit*>(widget()); }

  QString qtText() const {
    if (auto* line = lineEdit()) return line->text();
    return plainEdit()->toPlainText();
  }

  // The stored form of Qt text: multi-line text with "\r\n".
  std::string stored(const QString& text) const {
    std::string bytes = FromQt(text);
    if (!multiLine()) return bytes;
    std::string out;
    for (char c : bytes) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }

  // Positions: Qt counts one character per line break, the stored text two.
  int toStored(int qtPos) const {
    if (!multiLine()) return qtPos;
    const QTextBlock block = plainEdit()->document()->findBlock(qtPos);
    return qtPos + std::max(block.blockNumber(), 0);
  }
  int toQt(int storedPos) const {
    if (!multiLine()) return storedPos;
    const std::string text = stored(qtText());
    int qtPos = 0;
    for (int i = 0; i < storedPos && i < static_cast<int>(text.size()); ++i)
      if (text[static_cast<std::size_t>(i)] != '\r') ++qtPos;
    return qtPos;
  }
  int length() const { return static_cast<int>(qtText().size()); }

  std::pair<int, int> selection() const {
    if (auto* line = lineEdit()) {
      if (!line->hasSelectedText()) return {line->cursorPosition(), line->cursorPosition()};
      const int start = line->selectionStart();
      return {start, start + static_cast<int>(line->selectedText().size())};
    }
    const QTextCursor cursor = plainEdit()->textCursor();
    return {toStored(cursor.selectionStart()), toStored(cursor.selectionEnd())};
  }

  int caret() const {
    if (auto* line = lineEdit()) return line->cursorPosition();
    return plainEdit()->textCursor().position();
  }

  // EM_SETSEL: start -1 removes the selection; end -1 (or past the text)
  // selects to the end. The caret goes to `end`.
  void select(int start, int end) {
    const int size = length();
    if (start == -1) {
      start = end = caret();
    } else {
      start = std::clamp(toQt(start), 0, size);
      end = end < 0 ? size : std::clamp(toQt(end), 0, size);
    }
    if (auto* line = lineEdit()) {
      line->setSelection(start, end - start);
      if (start == end) line->setCursorPosition(end);
      return;
    }
    QTextCursor cursor = plainEdit()->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    plainEdit()->setTextCursor(cursor);
  }

  void replaceSelection(const char* text) {
    QString qt = ToQt(text ? text : "");
    qt.remove(QLatin1Char('\r'));
    if (auto* line = lineEdit())
      line->insert(qt);
    else
      plainEdit()->insertPlainText(qt);
  }

  void clipboard(UINT message) {
    if (auto* line = lineEdit()) {
      if (message == WM_CUT) line->cut();
      if (message == WM_COPY) line->copy();
      if (message == WM_PASTE) line->paste();
      if (message == WM_CLEAR) line->del();
      if (message == WM_UNDO) line->undo();
      return;
    }
    QPlainTextEdit* plain = plainEdit();
    if (message == WM_CUT) plain->cut();
    if (message == WM_COPY) plain->copy();
    if (message == WM_PASTE) plain->paste();
    if (message == WM_CLEAR) plain->textCursor().removeSelectedText();
    if (message == WM_UNDO) plain->undo();
  }

  void setReadOnly(bool readOnly) {
    if (auto* line = lineEdit()) line->setReadOnly(readOnly);
    if (auto* plain = plainEdit()) plain->setReadOnly(readOnly);
  }

  // Shows text set by the program: no notification. A single line shows
  // from its first character, with the caret before it, until the user
  // moves in it.
  void show(const std::string& text) {
    setting_ = true;
    QString qt = ToQt(text);
    if (auto* line = lineEdit()) {
      line->setText(qt);
      line->setCursorPosition(0);
    } else {
      qt.remove(QLatin1Char('\r'));
      plainEdit()->setPlainText(qt);
    }
    setting_ = false;
  }

  // The Qt text changed: store it; an edit by the user is reported.
  void changed() {
    if (setting_) return;
    const std::string text = stored(qtText());
    DefWindowProc(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    modified_ = true;
    NotifyParent(hwnd_, EN_UPDATE);
    NotifyParent(hwnd_, EN_CHANGE);
  }

  HWND hwnd_;
  DWORD style_;
  bool modified_ = false;
  bool setting_ = false;
  int limit_ = 32767;
};

}  // namespace

bool HandleModifyFlag(UINT message, WPARAM wParam, bool& modified, LRESULT* result) {
  if (message == EM_GETMODIFY) {
    *result = modified ? TRUE : FALSE;
    return true;
  }
  if (message == EM_SETMODIFY) {
    modified = wParam != 0;
    *result = 0;
    return true;
  }
  return false;
}

void SetReadOnlyStyle(HWND hwnd, bool readOnly) {
  const DWORD style = Style(hwnd);
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(readOnly ? (style | ES_READONLY) : (style & ~ES_READONLY)));
}

std::unique_ptr<Control> MakeEdit(HWND hwnd, const CREATESTRUCT& create) {
  return std::make_unique<EditControl>(hwnd, create);
}

}  // namespace plat::ui
