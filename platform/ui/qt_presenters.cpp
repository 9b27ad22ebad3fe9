#include "platform/ui/qt_presenters.h"

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "platform/ui/internal.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt_app.h"

namespace plat {
namespace {

// The top-level Qt window of an owner of the GUI thread (null: none).
QWidget* OwnerWidget(HWND owner) {
  HostWidget* host = owner ? HostOf(owner) : nullptr;
  return host ? host->window() : nullptr;
}

int ShowBox(const MessageBoxCall& call) {
  QMessageBox box(OwnerWidget(call.owner));
  box.setWindowTitle(ui::ToQt(call.caption));
  box.setText(ui::ToQt(call.text));
  switch (call.flags & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Choice {
    QMessageBox::StandardButton button;
    int id;
  };
  std::vector<Choice> choices;
  switch (call.flags & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
  }
  for (const Choice& choice : choices) box.addButton(choice.button);
  const std::size_t defaultIndex = ((call.flags >> 8) & 0xF);
  box.setDefaultButton(choices[defaultIndex < choices.size() ? defaultIndex : 0].button);
  for (const Choice& choice : choices)
    if (choice.id == IDCANCEL || choices.size() == 1) box.setEscapeButton(choice.button);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (const Choice& choice : choices)
    if (clicked && box.standardButton(clicked) == choice.button) return choice.id;
  return DefaultAnswer(call.flags);
}

// Patterns match without regard to case, as the file names they were
// written for did.
QString QtFilter(const FileFilter& filter) {
  QStringList patterns;
  for (const std::string& pattern : filter.patterns) {
    const QString p = ui::ToQt(pattern);
    for (const QString& variant : {p, p.toLower(), p.toUpper()})
      if (!patterns.contains(variant)) patterns << variant;
  }
  return ui::ToQt(filter.description) + " (" + patterns.join(' ') + ")";
}

}  // namespace

int QtMessagePresenter::messageBox(const MessageBoxCall& call) {
  const int answer = ui::OnGui([&] { return ShowBox(call); });
  return answer ? answer : DefaultAnswer(call.flags);
}

void QtMessagePresenter::beep(UINT) {
  QMetaObject::invokeMethod(qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

namespace {

std::vector<std::string> ShowFileChooser(FileChooserCall& call) {
  QFileDialog dialog(OwnerWidget(call.owner), ui::ToQt(call.title), ui::ToQt(call.initialFolder));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(call.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (call.save)
    dialog.setFileMode(QFileDialog::AnyFile);
  else
    dialog.setFileMode((call.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  QStringList filters;
  for (const FileFilter& filter : call.filters) filters << QtFilter(filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(call.filterIndex, filters.front()));
  }
  if (!call.defaultExtension.empty()) dialog.setDefaultSuffix(ui::ToQt(call.defaultExtension));
  // A pattern given as the initial name only filters.
  if (!call.initialName.empty() && call.initialName.find_first_of("*?") == std::string::npos)
    dialog.selectFile(ui::ToQt(call.initialName));
  QCheckBox* checkBox = nullptr;
  if (!call.checkBoxText.empty()) {
    checkBox = new QCheckBox(ui::ToQt(call.checkBoxText), &dialog);
    checkBox->setChecked(call.checked);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(checkBox, grid->rowCount(), 0, 1, -1);
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  if (checkBox) call.checked = checkBox->isChecked();
  std::vector<std::string> paths;
  for (const QString& file : dialog.selectedFiles()) paths.push_back(file.toStdString());
  return paths;
}

// The path as the file system takes it.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Whether `path` lies below `folder` as written ("/" holds every path).
bool BelowAsWritten(const QString& path, const QString& folder) {
  return folder == "/" ? path.size() > 1 : path.startsWith(folder + '/');
}

// The folders of a file-system model that a chooser limited to a root may
// show: the root's ancestors (never shown themselves: the view starts at
// the root's parent, where the root is then the only folder) and the
// folders below the root that really lie there. A link below the root that
// leads out of it is left out, and so is everything under it.
class WithinRootFilter : public QSortFilterProxyModel {
 public:
  WithinRootFilter(QString root, QObject* parent) : QSortFilterProxyModel(parent), root_(std::move(root)) {}

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* model = static_cast<const QFileSystemModel*>(sourceModel());
    const QString path = model->filePath(model->index(row, 0, parent));
    if (path == root_ || BelowAsWritten(root_, path)) return true;
    return BelowAsWritten(path, root_) && FolderWithin(LocalPath(path), LocalPath(root_));
  }

 private:
  QString root_;
};

// A folder chooser limited to a root folder: the tree of the root and the
// folders below it, and a line that shows the chosen folder and takes a
// typed one. OK refuses (with a beep) any folder that is not the root or a
// real folder below it, however it is written.
class RootedFolderChooser : public QDialog {
 public:
  RootedFolderChooser(QWidget* owner, const FolderChooserCall& call)
      : QDialog(owner), root_(QDir::cleanPath(QDir(ui::ToQt(call.root)).absolutePath())) {
    setWindowTitle(ui::ToQt(call.title));
    auto* model = new QFileSystemModel(this);
    model->setFilter(QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot);
    model->setRootPath(root_);
    model_ = model;
    auto* filter = new WithinRootFilter(root_, this);
    filter->setSourceModel(model);
    filter_ = filter;

    tree_ = new QTreeView(this);
    tree_->setModel(filter);
    tree_->setHeaderHidden(true);
    for (int column = 1; column < model->columnCount(); ++column) tree_->hideColumn(column);
    tree_->setRootIndex(filter->mapFromSource(model->index(root_).parent()));
    edit_ = new QLineEdit(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    resize(420, 440);

    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
      selected_ = model_->filePath(filter_->mapToSource(current));
      edit_->setText(selected_);
    });
    // The chooser starts at the initial folder when it lies below the root,
    // else at the root.
    QString start = root_;
    if (!call.initialFolder.empty()) {
      const QString initial = QDir::cleanPath(QDir(ui::ToQt(call.initialFolder)).absolutePath());
      if (BelowAsWritten(initial, root_) && FolderWithin(LocalPath(initial), LocalPath(root_))) start = initial;
    }
    const QModelIndex rootIndex = filter->mapFromSource(model->index(root_));
    tree_->expand(rootIndex);
    const QModelIndex startIndex = filter->mapFromSource(model->index(start));
    tree_->setCurrentIndex(startIndex.isValid() ? startIndex : rootIndex);
    tree_->scrollTo(tree_->currentIndex());
  }

  std::optional<std::string> chosen() const { return chosen_; }

  void accept() override {
    const QString text = edit_->text();
    const QString path = QDir::isAbsolutePath(text) ? text : QDir(root_).filePath(text);
    if (text.isEmpty() || !FolderWithin(LocalPath(path), LocalPath(root_))) {
      QApplication::beep();
      edit_->selectAll();
      return;
    }
    // A folder of the tree as the tree names it; a typed one as the folder
    // it really is, the one that was checked.
    if (text == selected_) {
      chosen_ = LocalPath(text);
    } else {
      std::error_code error;
      chosen_ = std::filesystem::canonical(LocalPath(path), error).string();
    }
    QDialog::accept();
  }

 private:
  QString root_;
  QFileSystemModel* model_ = nullptr;
  QSortFilterProxyModel* filter_ = nullptr;
  QTreeView* tree_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QString selected_;
  std::optional<std::string> chosen_;
};

std::optional<std::string> ShowFolderChooser(const FolderChooserCall& call) {
  if (!call.root.empty()) {
    RootedFolderChooser chooser(OwnerWidget(call.owner), call);
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.chosen();
  }
  const QString folder = QFileDialog::getExistingDirectory(OwnerWidget(call.owner), ui::ToQt(call.title),
                                                           ui::ToQt(call.initialFolder));
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

}  // namespace

// The choosers and menus are Qt widgets: another thread has them shown on
// the GUI thread and waits for the answer.
std::vector<std::string> QtUiPresenter::chooseFiles(FileChooserCall& call) {
  return ui::OnGui([&] { return ShowFileChooser(call); });
}

std::optional<std::string> QtUiPresenter::chooseFolder(const FolderChooserCall& call) {
  return ui::OnGui([&] { return ShowFolderChooser(call); });
}

void QtUiPresenter::runModalDialog(HWND dialog) { RunModalLoop(&ui::DialogEnded, dialog); }

namespace {

QPixmap PictureOf(const std::shared_ptr<GdiSurface>& surface) {
  std::lock_guard lock(surface->mutex());
  return QPixmap::fromImage(surface->image().copy());
}

void FillMenu(QMenu* menu, const std::vector<PopupMenuItem>& items) {
  for (const PopupMenuItem& item : items) {
    const bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
    if (item.flags & MF_SEPARATOR) {
      menu->addSeparator();
    } else if (item.flags & MF_POPUP) {
      QMenu* sub = menu->addMenu(ui::ToQt(item.text));
      sub->setEnabled(enabled);
      FillMenu(sub, item.submenu);
    } else if (item.picture) {
      // The owner's picture; the selected one while the pointer is over it.
      auto* action = new QWidgetAction(menu);
      auto* label = new QLabel();
      label->setPixmap(PictureOf(item.picture));
      action->setDefaultWidget(label);
      action->setEnabled(enabled);
      action->setData(QVariant::fromValue<qulonglong>(item.id));
      if (item.selectedPicture) {
        const QPixmap plain = PictureOf(item.picture);
        const QPixmap selected = PictureOf(item.selectedPicture);
        QObject::connect(menu, &QMenu::hovered, label, [label, action, plain, selected](QAction* hovered) {
          label->setPixmap(hovered == action ? selected : plain);
        });
      }
      menu->addAction(action);
    } else {
      QAction* action = menu->addAction(ui::ToQt(item.text));
      action->setEnabled(enabled);
      action->setCheckable((item.flags & MF_CHECKED) != 0);
      action->setChecked((item.flags & MF_CHECKED) != 0);
      action->setData(QVariant::fromValue<qulonglong>(item.id));
    }
  }
}

}  // namespace

UINT_PTR QtUiPresenter::trackPopupMenu(const PopupMenuCall& call) {
  return ui::OnGui([&] {
    QMenu menu(OwnerWidget(call.owner));
    FillMenu(&menu, call.items);
    QAction* chosen = menu.exec(QPoint(call.x, call.y));
    return chosen ? static_cast<UINT_PTR>(chosen->data().toULongLong()) : UINT_PTR{0};
  });
}

}  // namespace plat
