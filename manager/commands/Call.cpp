/*
 * Gives command bodies the row rsUnits stands on and a way to log failures. Fields are read from
 * wherever the recordset stands at that moment, so a body that needs a unit first asks
 * HasCurrentUnit. With no database open, the accessors yield null, false or an empty string.
 */
#include "manager/commands/Call.h"

#include <limits>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "manager/errorlog/ErrorLog.h"
#include "platform/fs/Folders.h"
#include "platform/jet/Recordset.h"

namespace commands {

jet::Recordset* Call::units() const {
  return env.db == nullptr ? nullptr : env.db->rsUnits.get();
}

bool Call::HasCurrentUnit() const {
  // Tested before the position, because rsUnits may still stand on an earlier unit's row, which
  // the command must not touch.
  if (unit == KeyUnit::kMissing) return false;
  const jet::Recordset* rs = units();
  return rs != nullptr && !rs->Eof() && !rs->Bof();
}

std::string Call::Field(const char* name) const {
  const jet::Recordset* rs = units();
  return rs == nullptr ? std::string() : rs->ValueOrNull(name).ToText();
}

void Call::Fail(std::int32_t number, const std::string& what) const {
  const std::string date = text::FormatDate(text::Now(), text::DateForm::kGeneralDate,
                                            strings::CurrentLocale(strings::kManager));
  manager::WriteErrorLogIn(ProgramFolder(), date + " Command-error: " + text, number, what);
}

std::filesystem::path Call::ProgramFolder() const {
  return env.programFolder.empty() ? fsys::ProgramFolder() : env.programFolder;
}

ctlhost::Form* Call::LoadForm(const char* name) const {
  ctlhost::Form* form = main().Forms().Get(name);
  if (form == nullptr) Fail(kErrCantLoad, name);
  return form;
}

// Ten digits at most keep the sum within 64 bits, so one range check afterwards suffices: "17@x"
// gives 17, "2147483648" is refused. On false, *id is unchanged.
bool UnitIdOfKey(const std::string& key, std::int32_t* id) {
  const std::string part = key.substr(0, key.find('@'));
  if (part.empty() || part.size() > 10) return false;
  std::int64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > std::numeric_limits<std::int32_t>::max()) return false;
  *id = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace commands
