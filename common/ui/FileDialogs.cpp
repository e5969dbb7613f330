#include "common/ui/FileDialogs.h"

#include <unistd.h>

#include <algorithm>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeView>

namespace ui {

QString DialogStartFolder(const std::string& preferred, bool save) {
  if (!preferred.empty()) {
    const QFileInfo info(QString::fromStdString(preferred));
    if (info.isDir() && (!save || ::access(preferred.c_str(), W_OK) == 0))
      return info.absoluteFilePath();
  }
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

void DressFileDialog(QFileDialog& dialog) {
  // The option fills the filter list anew: the chosen filter is chosen again.
  const QString chosen = dialog.selectedNameFilter();
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.selectNameFilter(chosen);
  for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
    QHeaderView* header = view->header();
    for (int c = 1; c < header->count(); ++c)
      header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  // The places on the left are as wide as their longest name ("Datamaskin" was cut).
  auto* splitter = dialog.findChild<QSplitter*>("splitter");
  auto* sidebar = dialog.findChild<QListView*>("sidebar");
  if (splitter && sidebar && sidebar->model() && splitter->count() == 2) {
    // The widest entry as the view's own delegate lays it out (icon, text and margins).
    const int need = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 8;
    QList<int> sizes = splitter->sizes();
    const int total = std::max(sizes[0] + sizes[1], dialog.width());
    if (sizes[0] < need) splitter->setSizes({need, std::max(1, total - need)});
  }
}

int ChosenFilter(const QFileDialog& dialog) {
  // With the details hidden the dialog names the filter by its description alone.
  const QString chosen = dialog.selectedNameFilter();
  const QStringList filters = dialog.nameFilters();
  for (qsizetype i = 0; i < filters.size(); ++i) {
    const QString& f = filters[i];
    const qsizetype open = f.lastIndexOf(QLatin1String(" ("));
    if (f == chosen || (open > 0 && f.endsWith(QLatin1Char(')')) && f.left(open) == chosen))
      return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace ui
