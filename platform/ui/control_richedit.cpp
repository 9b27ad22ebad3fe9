// Rich edit (a QTextEdit): the messages the kit uses; see controls.h.
#include <cstring>

#include <QApplication>
#include <QEvent>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "platform/ui/controls.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// The protected effect, kept as a property of the characters.
constexpr int kProtected = QTextFormat::UserProperty + 1;

// Keeps a QTextEdit and the window's stored text in agreement. WM_SETTEXT stores the text first
// and then displays it through show(); edits travel the other way, from textChanged through
// changed() to the stored text, and then to the parent as the event mask allows. `setting_`
// separates the two directions, so that filling or formatting the document is not taken for an
// edit. Positions in messages are indexes into plain(), where a line break counts as one
// character, whereas the stored text uses "\r\n".
class RichEditControl : public Control, public QObject {
 public:
  RichEditControl(HWND hwnd, const CREATESTRUCT& create) : hwnd_(hwnd) {
    const DWORD style = static_cast<DWORD>(create.style);
    edit_ = new QTextEdit();
    setWidget(edit_);
    // Pasted and dropped content comes in as plain text; formatting is set through
    // EM_SETCHARFORMAT.
    edit_->setAcceptRichText(false);
    edit_->setReadOnly((style & ES_READONLY) != 0);
    // Lines wrap only in a multiline control without a horizontal scroll bar style.
    edit_->setLineWrapMode((style & ES_MULTILINE) && !(style & WS_HSCROLL) ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    QObject::connect(edit_, &QTextEdit::textChanged, &guard_, [this] { changed(); });
    edit_->installEventFilter(this);
    // The textChanged connection already exists, but show() suppresses it, so the initial text
    // neither marks the control modified nor notifies the parent.
    show(create.lpszName ? create.lpszName : "");
  }

 protected:
  // Focus changes reach the parent whatever the event mask holds.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) NotifyParent(hwnd_, EN_SETFOCUS);
    if (event->type() == QEvent::FocusOut) NotifyParent(hwnd_, EN_KILLFOCUS);
    // False lets the edit process the focus event as well; returning true would swallow it.
    return false;
  }

 public:

  bool handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (!edit_) return false;
    *result = 0;
    if (HandleModifyFlag(message, wParam, modified_, result)) return true;
    switch (message) {
      case WM_CHAR:
        return SendClipboardCommand(hwnd, wParam);
      case WM_CUT:
        edit_->cut();
        return true;
      case WM_COPY:
        edit_->copy();
        return true;
      case WM_PASTE:
        edit_->paste();
        return true;
      case WM_CLEAR:
        edit_->textCursor().removeSelectedText();
        return true;
      case WM_SETTEXT:
        *result = DefWindowProc(hwnd, message, wParam, lParam);
        modified_ = false;
        show(WindowText(hwnd));
        return true;
      case EM_EXGETSEL:
        if (auto* range = reinterpret_cast<CHARRANGE*>(lParam)) {
          const QTextCursor cursor = edit_->textCursor();
          *range = CHARRANGE{cursor.selectionStart(), cursor.selectionEnd()};
        }
        return true;
      // The pointers receive full positions, while the packed result has 16 bits for each:
      // position 70000 appears there as 4464.
      case EM_GETSEL: {
        const QTextCursor cursor = edit_->textCursor();
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(cursor.selectionStart());
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(cursor.selectionEnd());
        *result = MAKELRESULT(static_cast<WORD>(cursor.selectionStart()), static_cast<WORD>(cursor.selectionEnd()));
        return true;
      }
      case EM_EXSETSEL:
        if (const auto* range = reinterpret_cast<const CHARRANGE*>(lParam)) select(range->cpMin, range->cpMax);
        *result = edit_->textCursor().selectionEnd();
        return true;
      case EM_SETSEL:
        select(static_cast<LONG>(static_cast<LONG_PTR>(wParam)), static_cast<LONG>(lParam));
        return true;
      case EM_REPLACESEL: {
        // Carriage returns are dropped since the document breaks lines at "\n" alone; "a\r\nb"
        // becomes three characters. The insertion replaces the selection and runs changed() like
        // typing does.
        QString text = ToQt(reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "");
        text.remove(QLatin1Char('\r'));
        edit_->textCursor().insertText(text);
        return true;
      }
      case EM_FINDTEXTEX:
        *result = find(wParam, reinterpret_cast<FINDTEXTEX*>(lParam));
        return true;
      case EM_GETTEXTRANGE:
        *result = textRange(reinterpret_cast<TEXTRANGE*>(lParam));
        return true;
      case EM_SETCHARFORMAT:
        *result = setFormat(wParam, reinterpret_cast<const CHARFORMAT*>(lParam)) ? TRUE : FALSE;
        return true;
      case EM_GETCHARFORMAT:
        if (auto* format = reinterpret_cast<CHARFORMAT*>(lParam)) getFormat(format);
        return true;
      case EM_SETEVENTMASK:
        *result = static_cast<LRESULT>(eventMask_);
        eventMask_ = static_cast<DWORD>(lParam);
        return true;
      case EM_GETEVENTMASK:
        *result = static_cast<LRESULT>(eventMask_);
        return true;
      case EM_SETBKGNDCOLOR: {
        QPalette palette = edit_->palette();
        // A nonzero wParam asks for the system colour, and lParam is then ignored.
        palette.setColor(QPalette::Base, wParam ? QApplication::palette().color(QPalette::Base) : ToColor(static_cast<COLORREF>(lParam)));
        edit_->setPalette(palette);
        return true;
      }
      case EM_HIDESELECTION:
        return true;
      case EM_SETREADONLY:
        edit_->setReadOnly(wParam != 0);
        // The window style is updated along with the widget, so that both show the same read-only
        // state.
        SetReadOnlyStyle(hwnd, wParam != 0);
        *result = TRUE;
        return true;
      case EM_EXLIMITTEXT:
      case EM_LIMITTEXT:
        return true;
      default:
        return false;
    }
  }

 private:
  QString plain() const { return edit_->document()->toPlainText(); }

  // A negative start only drops the selection and leaves the caret; a negative end means the end
  // of the text. So 0 and -1 select everything, and positions beyond the text are clamped, as
  // QTextCursor would refuse them.
  void select(LONG start, LONG end) {
    const int size = static_cast<int>(plain().size());
    QTextCursor cursor = edit_->textCursor();
    if (start < 0) {
      cursor.clearSelection();
    } else {
      const int from = std::clamp(static_cast<int>(start), 0, size);
      const int to = end < 0 ? size : std::clamp(static_cast<int>(end), 0, size);
      cursor.setPosition(from);
      cursor.setPosition(to, QTextCursor::KeepAnchor);
    }
    edit_->setTextCursor(cursor);
  }

  // Searches the range (downwards with FR_DOWN, else upwards from cpMin);
  // the found range goes to chrgText. Returns the start, -1 when not found.
  LRESULT find(WPARAM flags, FINDTEXTEX* find) const {
    if (!find || !find->lpstrText) return -1;
    const QString text = plain();
    const QString wanted = ToQt(find->lpstrText);
    const Qt::CaseSensitivity cs = (flags & FR_MATCHCASE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int size = static_cast<int>(text.size());
    const int min = std::clamp(static_cast<int>(find->chrg.cpMin), 0, size);
    const int max = find->chrg.cpMax < 0 ? size : std::clamp(static_cast<int>(find->chrg.cpMax), 0, size);
    // Looks at the characters around the match in the whole text, even outside the searched range;
    // the ends of the text count as word boundaries.
    const auto whole = [&](int at) {
      const auto word = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
      const int after = at + static_cast<int>(wanted.size());
      return (at == 0 || !word(text[at - 1])) && (after >= size || !word(text[after]));
    };
    const bool down = (flags & FR_DOWN) != 0;
    // An upward search usually has cpMin above cpMax, so the bounds are sorted. In "one two one",
    // searching "one" upwards from 11 to 0 gives lo 0 and hi 11; lastIndexOf starts at 11 - 3 = 8
    // and matches there.
    const int lo = down ? min : std::min(min, max);
    const int hi = down ? max : std::max(min, max);
    for (int at = down ? text.indexOf(wanted, lo, cs) : text.lastIndexOf(wanted, hi - static_cast<int>(wanted.size()), cs);
         at >= 0 && at >= lo && at + wanted.size() <= hi;
         at = down ? text.indexOf(wanted, at + 1, cs) : (at > 0 ? text.lastIndexOf(wanted, at - 1, cs) : -1)) {
      // A match inside a word moves on to the next candidate: in "stone one" the hit at 2 is
      // passed over and 6 is returned.
      if ((flags & FR_WHOLEWORD) && !whole(at)) continue;
      find->chrgText = CHARRANGE{at, at + static_cast<LONG>(wanted.size())};
      return at;
    }
    find->chrgText = CHARRANGE{-1, -1};
    return -1;
  }

  // Line breaks are delivered as a single "\r", so offsets in the buffer follow the document:
  // range 1 to 4 of "ab\ncd" gives "b\rc" and 3. The caller's buffer needs room for the converted
  // bytes and a NUL, because TEXTRANGE carries no size. A reversed range yields an empty string.
  LRESULT textRange(TEXTRANGE* range) const {
    if (!range || !range->lpstrText) return 0;
    const QString text = plain();
    const int size = static_cast<int>(text.size());
    const int from = std::clamp(static_cast<int>(range->chrg.cpMin), 0, size);
    const int to = range->chrg.cpMax < 0 ? size : std::clamp(static_cast<int>(range->chrg.cpMax), from, size);
    const std::string bytes = FromQt(text.mid(from, to - from).replace(QLatin1Char('\n'), QLatin1Char('\r')));
    std::memcpy(range->lpstrText, bytes.c_str(), bytes.size() + 1);
    return static_cast<LRESULT>(bytes.size());
  }

  bool setFormat(WPARAM scope, const CHARFORMAT* format) {
    if (!format) return false;
    // Holds only the attributes named in dwMask; merging it leaves the other attributes of the
    // text as they are.
    QTextCharFormat qt;
    if (format->dwMask & CFM_BOLD) qt.setFontWeight((format->dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (format->dwMask & CFM_ITALIC) qt.setFontItalic((format->dwEffects & CFE_ITALIC) != 0);
    if (format->dwMask & CFM_UNDERLINE) qt.setFontUnderline((format->dwEffects & CFE_UNDERLINE) != 0);
    if (format->dwMask & CFM_STRIKEOUT) qt.setFontStrikeOut((format->dwEffects & CFE_STRIKEOUT) != 0);
    if (format->dwMask & CFM_COLOR) {
      if (format->dwEffects & CFE_AUTOCOLOR)
        qt.clearForeground();
      else
        qt.setForeground(ToColor(format->crTextColor));
    }
    // The size must be checked before the cast, since a plain CHARFORMAT ends before crBackColor.
    if (format->cbSize >= sizeof(CHARFORMAT2)) {
      const auto* two = static_cast<const CHARFORMAT2*>(format);
      if (format->dwMask & CFM_BACKCOLOR) {
        if (format->dwEffects & CFE_AUTOBACKCOLOR)
          qt.clearBackground();
        else
          qt.setBackground(ToColor(two->crBackColor));
      }
      if (format->dwMask & CFM_PROTECTED) qt.setProperty(kProtected, (format->dwEffects & CFE_PROTECTED) != 0);
    }
    if (format->dwMask & CFM_FACE) qt.setFontFamilies({ToQt(format->szFaceName)});
    // yHeight is in twips, 20 to a point: 240 gives 12 points.
    if (format->dwMask & CFM_SIZE) qt.setFontPointSize(format->yHeight / 20.0);
    // QTextEdit emits textChanged for format changes too. The earlier value is put back instead of
    // false, so that an enclosing suppression stays in force.
    const bool quietBefore = setting_;
    setting_ = true;  // a format change is no text change
    if (scope & SCF_ALL) {
      // A cursor of its own formats the whole document without disturbing the user's selection.
      QTextCursor all(edit_->document());
      all.select(QTextCursor::Document);
      all.mergeCharFormat(qt);
    } else {
      edit_->textCursor().mergeCharFormat(qt);
    }
    setting_ = quietBefore;
    return true;
  }

  // The attributes of one character that a format reports.
  struct Attributes {
    DWORD effects = 0;  // CFE_* including CFE_AUTOCOLOR, CFE_AUTOBACKCOLOR, CFE_PROTECTED
    COLORREF text = 0;
    COLORREF back = 0;
  };

  static Attributes Read(const QTextCharFormat& qt) {
    Attributes a;
    a.effects = (qt.fontWeight() >= QFont::Bold ? CFE_BOLD : 0) | (qt.fontItalic() ? CFE_ITALIC : 0) |
                (qt.fontUnderline() ? CFE_UNDERLINE : 0) | (qt.fontStrikeOut() ? CFE_STRIKEOUT : 0) |
                (qt.boolProperty(kProtected) ? CFE_PROTECTED : 0);
    // A missing brush means the automatic colour and needs its own flag, because the colour value
    // alone would be 0, the same as explicit black.
    if (qt.hasProperty(QTextFormat::ForegroundBrush))
      a.text = FromColor(qt.foreground().color());
    else
      a.effects |= CFE_AUTOCOLOR;
    if (qt.hasProperty(QTextFormat::BackgroundBrush))
      a.back = FromColor(qt.background().color());
    else
      a.effects |= CFE_AUTOBACKCOLOR;
    return a;
  }

  // The mask bits of the attributes in which two characters differ.
  static DWORD Differences(const Attributes& a, const Attributes& b) {
    // The CFE_ and CFM_ bits of these effects have equal values, so the XOR is already a mask:
    // bold against bold italic leaves just CFM_ITALIC. Colours need a comparison of values as
    // well, made only when an explicit colour is set.
    const DWORD effects = a.effects ^ b.effects;
    DWORD mask = effects & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED);
    if ((effects & CFE_AUTOCOLOR) || (!(a.effects & CFE_AUTOCOLOR) && a.text != b.text)) mask |= CFM_COLOR;
    if ((effects & CFE_AUTOBACKCOLOR) || (!(a.effects & CFE_AUTOBACKCOLOR) && a.back != b.back)) mask |= CFM_BACKCOLOR;
    return mask;
  }

  // The format of the selection (of the character at the caret when none
  // is selected); an attribute that differs within the selection is left
  // out of the mask.
  void getFormat(CHARFORMAT* format) const {
    const QTextCursor selection = edit_->textCursor();
    const int size = static_cast<int>(plain().size());
    const int from = std::min(selection.selectionStart(), size);
    // The range covers at least one position. A selection from 3 to 6 compares characters 4 and 5
    // with 3; a caret at 3 reads just that one.
    const int to = std::min(std::max(selection.selectionEnd(), from + 1), std::max(size, from + 1));
    const auto at = [&](int position) {
      QTextCursor cursor(edit_->document());
      cursor.setPosition(std::min(position, size));
      // charFormat() describes the character before the cursor, so the cursor steps over the
      // wanted one first. At the end of the text there is nothing to step over, and the preceding
      // character's format is used.
      if (position < size) cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
      return Read(cursor.charFormat());
    };
    const bool two = format->cbSize >= sizeof(CHARFORMAT2);
    DWORD mask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
    if (two) mask |= CFM_BACKCOLOR | CFM_PROTECTED;
    const Attributes first = at(from);
    for (int position = from + 1; position < to && position < size; ++position) mask &= ~Differences(first, at(position));
    format->dwMask = mask;
    // A caller with the smaller structure gets no effect bits for attributes whose mask bits it
    // was not offered.
    format->dwEffects = first.effects & ~((two ? 0 : CFE_AUTOBACKCOLOR | CFE_PROTECTED));
    format->crTextColor = first.text;
    if (two) static_cast<CHARFORMAT2*>(format)->crBackColor = first.back;
  }

  void show(const std::string& text) {
    // setPlainText() emits textChanged, which would otherwise send changed() to store the text
    // again and set `modified_`.
    setting_ = true;
    QString qt = ToQt(text);
    qt.remove(QLatin1Char('\r'));
    edit_->setPlainText(qt);
    setting_ = false;
  }

  // Stores the text before notifying, so that a parent reading the window text in its handler gets
  // the new one; "ab\ncd" is stored as "ab\r\ncd".
  void changed() {
    if (setting_) return;
    std::string stored;
    for (char c : FromQt(plain())) {
      if (c == '\n') stored += '\r';
      stored += c;
    }
    // Calls DefWindowProc directly: going through handle() would run show() and reset the document
    // and caret while the user types.
    DefWindowProc(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(stored.c_str()));
    modified_ = true;
    if (eventMask_ & ENM_UPDATE) NotifyParent(hwnd_, EN_UPDATE);
    if (eventMask_ & ENM_CHANGE) NotifyParent(hwnd_, EN_CHANGE);
  }

  HWND hwnd_;
  QPointer<QTextEdit> edit_;
  DWORD eventMask_ = 0;
  // Set by an edit, cleared by WM_SETTEXT; HandleModifyFlag() gets it for the messages it answers.
  bool modified_ = false;
  bool setting_ = false;
};

}  // namespace

std::unique_ptr<Control> MakeRichEdit(HWND hwnd, const CREATESTRUCT& create) {
  return std::make_unique<RichEditControl>(hwnd, create);
}

}  // namespace plat::ui
