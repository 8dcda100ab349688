// The Save As dialog: Qt's own file dialog, never the desktop's native one,
// some of which skip the overwrite prompt when they add the default suffix.
#include <QFile>
#include <QFileDialog>

#include <atomic>
#include <cstring>

#include "platform/qt/text.h"
#include "platform/qt/windows.h"
#include "platform/win/commdlg.h"
#include "platform/win/filenames.h"

namespace {

// "Desc\0Pattern\0...\0\0" as Qt's name filters.
QStringList NameFilters(LPCSTR filter) {
  QStringList filters;
  while (filter && *filter) {
    const QString description = layer::ToQString(filter);
    filter += std::strlen(filter) + 1;
    const QString pattern = layer::ToQString(filter);
    filter += std::strlen(filter) + 1;
    filters << (pattern.isEmpty() || description.contains(pattern) ? description
                                                                   : description + " (" + pattern + ")");
  }
  return filters;
}

BOOL ShowSaveDialog(OPENFILENAMEA* ofn) {
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  QWidget* parent = nullptr;
  if (layer::WindowRecord* owner = layer::Find(layer::TopLevelOf(ofn->hwndOwner))) parent = owner->widget;

  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(ofn->Flags & OFN_OVERWRITEPROMPT));
  if (ofn->lpstrTitle) dialog.setWindowTitle(layer::ToQString(ofn->lpstrTitle));
  if (ofn->lpstrDefExt && *ofn->lpstrDefExt) dialog.setDefaultSuffix(layer::ToQString(ofn->lpstrDefExt));
  if (const QStringList filters = NameFilters(ofn->lpstrFilter); !filters.isEmpty()) dialog.setNameFilters(filters);
  if (*ofn->lpstrFile) dialog.selectFile(layer::ToQString(ofn->lpstrFile));

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FALSE;
  // The 1250 text stands for exactly the file chosen (and asked about, when
  // it exists), whatever characters its path holds.
  const std::string path = DeliverPath(QFile::encodeName(dialog.selectedFiles().first()).toStdString());
  if (path.size() >= ofn->nMaxFile) return FALSE;
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  return TRUE;
}

std::atomic<FileDialogHandler> g_handler{&ShowSaveDialog};

}  // namespace

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) {
  return layer::UiThreadOnly([&] { return ofn ? g_handler.load()(ofn) : FALSE; });
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  return g_handler.exchange(handler ? handler : &ShowSaveDialog);
}
