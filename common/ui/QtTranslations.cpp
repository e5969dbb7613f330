#include "common/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "common/strings/StringTables.h"

namespace ui {

QString InstallQtTranslations() {
  // Goes with the application that owns it; a later application loads its own.
  static QPointer<QTranslator> installed;
  const bool norwegian = strings::CurrentLanguage() == strings::Language::kNorwegian;
  if (installed && norwegian) return installed->filePath();
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed.data();
    installed.clear();
  }
  if (!norwegian) return {};  // Qt's own texts are English
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Bokmål first; Debian ships Qt's Norwegian only as Nynorsk, the nearer of what there is.
  for (const char* name : {"qtbase_nb", "qtbase_no", "qtbase_nn"}) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QString::fromLatin1(name), folder) &&
        QCoreApplication::installTranslator(translator)) {
      installed = translator;
      return translator->filePath();
    }
    delete translator;
  }
  return {};
}

}  // namespace ui
