#pragma once
// Windows are designed with string numbers in place of their texts; LocalizeForm puts the
// strings of the table in use in their place and moves controls off the old default font.

#include <QWidget>

#include <string>
#include <string_view>

namespace manager {

// Rounded to the nearest whole number, halves to the even neighbour.
long RoundHalfEven(double value);

// uiFontName: the user-interface font chosen at start-up, "" to keep every designed font.
void LocalizeForm(QWidget& form, const std::string& uiFontName);

// The user-interface font start-up chose; "" until then.
std::string& UIFontName();

}  // namespace manager
