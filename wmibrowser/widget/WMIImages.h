#pragma once
// The control's 14 images, drawn by the program on the mask colour: 1 computer, 2-4 category
// (plain, warning, error), 5-7 instance (plain, warning, error), 8-10 property row (plain,
// warning, error), 11 associations, and the status rows' "ok", "warning", "error". Images 1
// to 11 are keyed by their number.

#include "common/ui/ImageList.h"

namespace wmibrowser {

void AddControlImages(ui::ImageList& images);

}  // namespace wmibrowser
