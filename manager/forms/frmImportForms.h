#pragma once
// What the import windows need of the manager, and their entries in the form registry.

#include <functional>
#include <string>

namespace ctlhost {
class Form;
class FormRegistry;
}  // namespace ctlhost

namespace db {
class DbShell;
}

namespace ui {
class ImageList;
}

namespace manager {

struct ImportFormsContext {
  db::DbShell* shell = nullptr;  // message boxes, the open dialog, yields, ending the program
  std::string programFolder;     // holds manager.err and MacVendor.mdb
  std::string uiFontName;        // for LocalizeForm
  const ui::ImageList* smallIcons = nullptr;  // the main window's 16-pixel unit icons
  // The dispatcher's command by its text (the merge asks for string 1409, the refresh).
  std::function<void(const std::string& caption)> executeCommand;
};

// frmImport, frmImportRules and frmDBImport, made on first use with the context.
void RegisterImportForms(ctlhost::FormRegistry& forms, const ImportFormsContext& context);

// Left edge centred, top edge at half the screen less the window's height / 1.5.
void PlaceImportWindow(ctlhost::Form& form);

// Shows the window modally and returns once it is closed.
void ShowImportWindowModal(ctlhost::Form& form);

}  // namespace manager
