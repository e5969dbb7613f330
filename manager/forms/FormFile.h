#pragma once
// A form file: the form's own properties and its controls in collection order, read from the
// JSON text that resources/forms/<program>/<FormName>.json holds. Reading checks what the
// build must refuse (unknown kinds and properties, duplicate names, undeclared containers,
// foreign bag keys, string numbers that name no string) and says on which line.

#include <QJsonObject>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

struct ControlSpec {
  std::string kind;
  std::string name;
  int index = -1;                                // -1: not one of an indexed set
  std::string container;                         // "Frame1", "mnu(7)"; empty: the form itself
  int align = 0;                                 // 0 none, 1 top, 2 bottom, 3 left, 4 right
  int left = 0, top = 0, width = 0, height = 0;  // twips in the container's client area
  QJsonObject properties;  // the kind's own properties and the common ones not above
  std::string bag;         // a drawn control's saved state, the property bag's JSON text
  int line = 0;
  std::string Key() const;  // "Name" or "Name(Index)"
};

struct FormSpec {
  std::string kind;  // "Form" or "MDIForm"
  std::string name;
  QJsonObject properties;
  std::vector<ControlSpec> controls;
};

struct Problem {
  int line = 0;
  std::string message;
};

struct Checks {
  // A design text's number of 100 or more must name a string of the program's table.
  std::function<bool(int)> stringExists;
  // A picture key must name an icon.
  std::function<bool(const std::string&)> pictureExists;
};

// False with the first problem found; the form read so far is then incomplete.
bool ReadFormFile(std::string_view text, const Checks& checks, FormSpec* spec, Problem* problem);

// The number a design text starts with (blanks skipped), -1 when it starts with none.
long LeadingNumber(std::string_view text);

}  // namespace forms
