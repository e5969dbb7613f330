#pragma once
// What every file dialog of the suite shares on this desktop: the folder it starts in and the
// look of its filter list and file list.

#include <QString>

#include <string>

class QFileDialog;

namespace ui {

// The folder a dialog opens in: the preferred one when it is a folder (and, for a save, one the
// user may write), else the user's documents folder, else the home folder.
QString DialogStartFolder(const std::string& preferred, bool save);

// The filter list shows each filter's description without its pattern, and the detail list's
// columns are wide enough for their texts (dates included).
void DressFileDialog(QFileDialog& dialog);

// The filter the user chose, counting from 1 in the dialog's list; 0 when none is.
int ChosenFilter(const QFileDialog& dialog);

}  // namespace ui
