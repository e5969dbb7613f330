#pragma once
// Qt's own translations (the buttons and labels of its file, print and message dialogs) for
// the language the program's own texts are in.

#include <QString>

namespace ui {

// Installs the translator of Qt's own texts for the language in use (again after it changed,
// dropping the one of the language before); the file loaded,
// empty when none is needed (English) or none is installed.
QString InstallQtTranslations();

}  // namespace ui
