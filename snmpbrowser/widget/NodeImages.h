#pragma once
// The control's image list: 16 x 16 pictures drawn by the program for the 45 stored keys on
// the mask colour RGB(192, 192, 192), and the 15 "base-mark" composites (the mark drawn over
// the base, the mask colour transparent).

#include <QColor>
#include <QPixmap>
#include <string>

namespace snmpbrowser {

inline const QColor kMaskColour(192, 192, 192);

// The picture of a stored key as drawn, on the mask colour.
QPixmap DrawStoredImage(const std::string& key);
// The image of a key or an image number ("42") with the mask colour transparent; a null
// pixmap when there is none.
QPixmap NodeImage(const std::string& keyOrNumber);

}  // namespace snmpbrowser
