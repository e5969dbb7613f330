// The run of ShowPicker: building, placing and tearing down the popup, forming the result.

#include "manager/colorpicker/cColorPicker.h"

namespace colorpicker {

cColorPicker::cColorPicker() {
  SetMagFactor(4);
}

cColorPicker::~cColorPicker() = default;

}  // namespace colorpicker
