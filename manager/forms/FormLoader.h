#pragma once
// Builds a form's controls from its compiled-in form file: Qt widgets for the intrinsic kinds,
// the suite's drawn controls from their saved state, actions for menus. Places are twips in the
// container's client area; aligned controls share what is left of it in file order whenever it
// changes size, before the form's own resize code runs.

#include <QObject>
#include <QPixmap>

#include <string>
#include <string_view>
#include <vector>

#include "manager/forms/FormFile.h"
#include "platform/ctlhost/StdPicture.h"

class QWidget;
class QAbstractButton;

namespace ui {
class ImageList;
}
namespace manager {
class ReportList;
}

namespace forms {

// The compiled-in file of that form; null when there is none.
const FormSpec* CompiledForm(std::string_view name);
// The names of every compiled-in form.
std::vector<std::string> CompiledFormNames();

// Builds the form file's controls into the form and sizes its client area. The form's font and
// caption are set too. Controls already on the form stay.
void LoadForm(QWidget& form, const FormSpec& spec);
// The compiled-in file of the form's own name (objectName); false when there is none.
bool LoadForm(QWidget& form);

// Makes the button the window's cancel button: Escape anywhere in the window clicks it (a
// disabled button does nothing).
void CancelOnEscape(QWidget& form, QAbstractButton* button);

// The control of that key ("lblVersion", "mnu(7)"); null when missing.
QObject* Control(const QWidget& form, std::string_view key);
template <class T>
T* ControlAs(const QWidget& form, std::string_view key) {
  return qobject_cast<T*>(Control(form, key));
}
// A loaded list view as a report list (its Sorted, SortKey and SortOrder as the file set
// them); null when missing.
manager::ReportList* ListViewOf(const QWidget& form, std::string_view key);
// A loaded image list; null when missing.
ui::ImageList* ImageListOf(const QWidget& form, std::string_view key);

// An icon of resources/icons, compiled in; null for an unknown key.
QPixmap Icon(std::string_view key);
// The picture of the key drawn at twice its size (its device pixel ratio 2), for screens of more
// than one device pixel a pixel; a null pixmap when there is none.
QPixmap SharpIcon(std::string_view key);
// The icon of resources/icons with its sharp picture, as a drawn control's picture (a null
// picture for an unknown key): a scaled screen draws it sharp.
ctlhost::Picture ControlPicture(std::string_view key,
                                ctlhost::StdPicture::Type type = ctlhost::StdPicture::kBitmap);
// The same of an image list's key.
ctlhost::Picture ControlPicture(const ui::ImageList& list, const std::string& key,
                                ctlhost::StdPicture::Type type = ctlhost::StdPicture::kBitmap);

// A form's outer size (Width, Height) and its client area (ScaleWidth, ScaleHeight) in twips.
struct TwipsSize {
  int width = 0;
  int height = 0;
  bool operator==(const TwipsSize&) const = default;
};
TwipsSize FrameSize(const QWidget& form);
TwipsSize ClientSize(const QWidget& form);

// Lays out the container's aligned controls now (the resize does it by itself).
void ArrangeAligned(QWidget& container);

}  // namespace forms
