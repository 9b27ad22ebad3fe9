/*
 * Measures whether the texts in a dialog's controls fit the room their Qt widgets give them, and
 * collects those that do not. CheckDialogFit walks the dialog's direct children and hands the
 * visible ones to a single Checker, which finds the widget behind each window and picks a check by
 * the widget's class. Captions and static texts are measured with font metrics against the area
 * where they are drawn, while edits are judged by whether they have scrolled. DialogFontProblem
 * stands apart: it tells whether the dialog's font is drawn in the expected family, on which the
 * measured widths depend.
 */
#include "testing/dialog_fit.h"

#include <cmath>
#include <sstream>

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>

#include "platform/base/cp1252.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"

namespace krv_testing {
namespace {

std::string Narrow(const QString& text) { return text.toStdString(); }

// Rounds up to whole pixels, but forgives a millionth so that floating-point noise does not cost a
// pixel: 50.0000001 gives 50, while 50.2 gives 51.
int Ceil(double px) { return static_cast<int>(std::ceil(px - 1e-6)); }

// A text as a button draws it: "&x" shows x, "&&" one ampersand.
QString WithoutMnemonics(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skips the ampersand and takes the character after it, whatever that is: "&Save && exit"
    // becomes "Save & exit". An ampersand at the very end has nothing after it and stays.
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The width that shows: blanks at the end of a text take no room that a
// reader misses.
double Width(const QFontMetricsF& m, const QString& text) {
  QString shown = text;
  while (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
  return m.horizontalAdvance(shown);
}

// Lines of `text` broken at blanks to fit `width`, as word wrapping breaks
// them; a word wider than the line stays whole on a line of its own.
QStringList Wrapped(const QFontMetricsF& m, const QString& text, double width) {
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
      const QString trial = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      // The test for an empty line lets a word that is too wide start a line instead of leaving an
      // empty one before it. With room for five equal characters, "aa bb cc" gives "aa bb" and
      // "cc".
      if (!line.isEmpty() && Width(m, trial) > width) {
        lines << line;
        line = word;
      } else {
        line = trial;
      }
    }
    // Added even when empty, since a blank paragraph takes up height too: "a", an empty line and
    // "b" count as three lines.
    lines << line;
  }
  return lines;
}

// Checks one control at a time and appends to a report owned by the caller, which must outlive the
// checker. The name of the current control is kept in name_, where misfit finds it.
class Checker {
 public:
  explicit Checker(FitReport& report) : report_(report) {}

  void control(HWND hwnd) {
    const plat::HostWidget* host = plat::ExistingHostOf(hwnd);
    QWidget* widget = host ? host->content() : nullptr;
    // A window without a host or a content widget is passed over and counts neither as a text nor
    // as an edit.
    if (!widget) return;
    // Must be set before any check runs, or a misfit would be reported under the previous
    // control's name.
    name_ = Name(hwnd);
    // The pointer declared here hides the method of the same name, hence the explicit this.
    if (auto* label = qobject_cast<QLabel*>(widget)) return this->label(hwnd, label);
    if (auto* box = qobject_cast<QGroupBox*>(widget)) return groupBox(box);
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) return indicated(radio, QStyle::SE_RadioButtonContents);
    if (auto* check = qobject_cast<QCheckBox*>(widget)) return indicated(check, QStyle::SE_CheckBoxContents);
    if (auto* push = qobject_cast<QPushButton*>(widget)) return pushButton(push);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return lineEdit(line);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return plainEdit(plain);
  }

 private:
  // Builds the name used in reports from the window class and the control identifier, such as
  // "push button 1". Classes other than button, static and edit appear under their own class name.
  static std::string Name(HWND hwnd) {
    char cls[32] = {};
    GetClassName(hwnd, cls, sizeof cls);
    std::string kind = cls;
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    if (plat::CompareNoCase1252(cls, WC_BUTTON) == 0) {
      // Group boxes, radio buttons, push buttons and check boxes share one window class and differ
      // only in these style bits. Types not listed below are called check boxes.
      const DWORD type = style & BS_TYPEMASK;
      kind = type == BS_GROUPBOX                                        ? "group box"
             : type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON     ? "radio button"
             : type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON        ? "push button"
                                                                         : "check box";
    } else if (plat::CompareNoCase1252(cls, WC_STATIC) == 0) {
      kind = "static";
    } else if (plat::CompareNoCase1252(cls, WC_EDIT) == 0) {
      kind = "edit";
    }
    return kind + " " + std::to_string(GetDlgCtrlID(hwnd));
  }

  void misfit(std::vector<Misfit>& list, const QString& text, const std::string& problem) {
    list.push_back(Misfit{name_, Narrow(text), problem});
  }

  // A single line of text in `area`.
  void line(const QString& text, const QFont& font, const QRect& area) {
    const QFontMetricsF m(font);
    // A blank text cannot be cut off, so it is neither measured nor counted.
    if (text.trimmed().isEmpty()) return;
    ++report_.texts;
    const int needed = Ceil(Width(m, text));
    const int high = QFontMetrics(font).height();
    // The height is looked at only when the width fits, so a text adds at most one misfit.
    if (needed > area.width())
      misfit(report_.textMisfits, text,
             "needs " + std::to_string(needed) + " px, has " + std::to_string(area.width()));
    else if (high > area.height())
      misfit(report_.textMisfits, text,
             "needs " + std::to_string(high) + " px high, has " + std::to_string(area.height()));
  }

  void label(HWND hwnd, QLabel* label) {
    const DWORD type = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & SS_TYPEMASK;
    // Only the static types that show text are measured; the others return before anything is
    // counted.
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP)
      return;
    // Where QLabel puts its text: inside the frame and the margin, and, in
    // a framed label, indented on the sides it is aligned to.
    QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QFontMetricsF m(label->font());
    int indent = label->indent();
    // A negative indent means that QLabel works it out itself: half the width of an "x" less the
    // margin, and only with a frame. An "x" of 7 px and no margin give 3 px.
    if (indent < 0 && label->frameWidth()) indent = static_cast<int>(m.horizontalAdvance(QLatin1Char('x'))) / 2 - label->margin();
    if (indent > 0) {
      const Qt::Alignment align = label->alignment();
      // Only a side the text is aligned to loses room, so centred text keeps the full width or
      // height.
      if (align & Qt::AlignLeft) area.setLeft(area.left() + indent);
      if (align & Qt::AlignRight) area.setRight(area.right() - indent);
      if (align & Qt::AlignTop) area.setTop(area.top() + indent);
      if (align & Qt::AlignBottom) area.setBottom(area.bottom() - indent);
    }
    const QString text = label->text();
    if (!label->wordWrap()) return line(text, label->font(), area);
    if (text.trimmed().isEmpty()) return;
    ++report_.texts;
    // Wrapping is done here as well because the height needed depends on the number of lines,
    // which depends on the width.
    const QStringList lines = Wrapped(m, text, area.width());
    for (const QString& l : lines) {
      const int needed = Ceil(Width(m, l));
      // Happens when a single word is wider than the label, as wrapping cannot break it. The first
      // such line settles the matter, so the height is not checked as well.
      if (needed > area.width()) {
        misfit(report_.textMisfits, text,
               "the line \"" + Narrow(l) + "\" needs " + std::to_string(needed) + " px, has " +
                   std::to_string(area.width()));
        return;
      }
    }
    const auto count = static_cast<int>(lines.size());
    // Line spacing includes the leading between lines, and the last line has none below it. Three
    // lines with a spacing of 16 and a leading of 1 need 47 px.
    const int high = count * QFontMetrics(label->font()).lineSpacing() - QFontMetrics(label->font()).leading();
    if (high > area.height())
      misfit(report_.textMisfits, text,
             std::to_string(count) + " lines need " + std::to_string(high) + " px high, has " +
                 std::to_string(area.height()));
  }

  void pushButton(QPushButton* button) {
    // A button with an icon is left out, since the measurement covers text only.
    if (!button->icon().isNull()) return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // initFrom copies only general widget state such as size, font and palette. The default mark
    // has to be added by hand because a style may set aside room for a default button's frame.
    if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    const QRect area = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    line(WithoutMnemonics(button->text()), button->font(), area);
  }

  // Check boxes and radio buttons: the text beside the indicator.
  void indicated(QAbstractButton* button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The caller names the sub-element because the style keeps separate ones for check boxes and
    // radio buttons; either leaves out the indicator and its spacing.
    const QRect area = button->style()->subElementRect(contents, &option, button);
    line(WithoutMnemonics(button->text()), button->font(), area);
  }

  void groupBox(QGroupBox* box) {
    const QString text = WithoutMnemonics(box->title());
    if (text.trimmed().isEmpty()) return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The title starts a margin in from the left edge and may run to the
    // same margin from the right one.
    const QRect area(label.left(), label.top(), box->width() - 2 * label.left(), label.height());
    line(text, box->font(), area);
  }

  void lineEdit(QLineEdit* edit) {
    if (edit->text().isEmpty()) return;
    ++report_.edits;
    // Without this the edit could still report the scroll position from before its text or caret
    // was last set, and the question below would get an old answer.
    edit->grab();  // the edit scrolls to its caret as it is drawn
    QStyleOptionFrame option;
    option.initFrom(edit);
    const QMargins margins = edit->textMargins();
    const QRect text = edit->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    // QLineEdit leaves two pixels of its own before the text; the caret
    // position nearest that point is the first character shown.
    const int first = edit->cursorPositionAt(QPoint(text.left() + 2, text.center().y()));
    // A misfit is an edit whose beginning has scrolled out of sight. The width given in the
    // message leaves out two pixels at each end.
    if (first > 0)
      misfit(report_.editMisfits, edit->text(),
             "shows from character " + std::to_string(first) + " (needs " +
                 std::to_string(Ceil(QFontMetricsF(edit->font()).horizontalAdvance(edit->text()))) + " px, has " +
                 std::to_string(text.width() - 4) + ")");
  }

  void plainEdit(QPlainTextEdit* edit) {
    if (edit->toPlainText().isEmpty()) return;
    ++report_.edits;
    const int across = edit->horizontalScrollBar()->value();
    const int down = edit->verticalScrollBar()->value();
    // Both scroll bars stand at 0 while the start of the text is in view. The vertical value
    // counts lines, not pixels.
    if (across || down)
      misfit(report_.editMisfits, edit->toPlainText(),
             "scrolled by " + std::to_string(across) + " across and " + std::to_string(down) + " down");
  }

  FitReport& report_;
  std::string name_;
};

}  // namespace

// Adds up the counts and appends the misfits in order, so that the reports of several dialogs can
// be gathered into one.
FitReport& FitReport::operator+=(const FitReport& other) {
  texts += other.texts;
  edits += other.edits;
  textMisfits.insert(textMisfits.end(), other.textMisfits.begin(), other.textMisfits.end());
  editMisfits.insert(editMisfits.end(), other.editMisfits.begin(), other.editMisfits.end());
  return *this;
}

// Gives one line for each misfit, texts before edits, and an empty string when there are none.
// With where set to "Options" a line reads: Options: push button 1 "Apply": needs 40 px, has 36.
std::string FitReport::describe(const std::string& where) const {
  std::ostringstream out;
  const std::string prefix = where.empty() ? "" : where + ": ";
  for (const auto* list : {&textMisfits, &editMisfits})
    for (const Misfit& m : *list) out << prefix << m.control << " \"" << m.text << "\": " << m.problem << "\n";
  return out.str();
}

FitReport CheckDialogFit(HWND dialog) {
  FitReport report;
  Checker checker(report);
  // Goes through the direct children only; controls inside a nested dialog need a call of their
  // own with that dialog.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[16] = {};
    GetClassName(child, cls, sizeof cls);
    // Reads the child's own style bit, which does not depend on whether its parent is visible, so
    // a dialog that is not on screen can be checked as well.
    const bool shown = (static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)) & WS_VISIBLE) != 0;
    if (shown && plat::CompareNoCase1252(cls, WC_DIALOG) != 0) checker.control(child);
  }
  return report;
}

// Returns an empty string when the font is drawn as expected, otherwise a sentence that says what
// is wrong.
std::string DialogFontProblem(HWND dialog) {
  const auto font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
  LOGFONT lf{};
  // A null handle means that the dialog was given no font of its own; GetObject returns 0 when the
  // handle cannot be read as a font.
  if (!font || GetObject(font, sizeof lf, &lf) <= 0) return "the dialog has no font";
  const plat::FontSubstitute* substitute = plat::KnownSubstitute(lf.lfFaceName);
  if (!substitute) return std::string("no family stands in for the dialog's face \"") + lf.lfFaceName + "\"";
  // QFontInfo tells the family Qt really draws with, whereas the QFont itself only repeats the one
  // asked for. The two differ when the wanted family is not installed.
  const std::string drawn = Narrow(QFontInfo(plat::QtFontOf(font)).family());
  if (drawn == substitute->family) return "";
  return std::string("the dialog font \"") + lf.lfFaceName + "\" should be drawn in " + substitute->family +
         " but is drawn in " + drawn + ": install the Debian package " + substitute->package;
}

}  // namespace krv_testing
