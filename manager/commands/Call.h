#pragma once
// One run of ExecuteCommand as its command bodies see it: the environment, the command's text
// and key, whether a current unit was found, and the shared steps (forms by name, failure log).

#include <cstdint>
#include <filesystem>
#include <string>

#include "manager/commands/Commands.h"
#include "manager/commands/MainWindow.h"
#include "platform/ctlhost/Form.h"

namespace jet {
class Recordset;
}

namespace commands {

// The unit named by the key: found (rsUnits stands on it), missing (the key names none, or
// not as a number), or untouched (no unit key: rsUnits stays where it stood).
enum class KeyUnit { kFound, kMissing, kUntouched };

struct Call {
  CommandEnv& env;
  const std::string& text;
  std::string& key;
  KeyUnit unit = KeyUnit::kUntouched;

  MainWindow& main() const { return *env.main; }
  // rsUnits, or null when no database is open.
  jet::Recordset* units() const;
  // True when the command may work on the current unit: rsUnits stands on a record and the key
  // did not name a missing unit.
  bool HasCurrentUnit() const;
  // The manager's folder: the environment's, else the running program's.
  std::filesystem::path ProgramFolder() const;
  // A text field of the current unit ("" for Null).
  std::string Field(const char* name) const;

  // Appends "<date> Command-error: <text>: <number>:<what>" to manager.err.
  void Fail(std::int32_t number, const std::string& what) const;
  // The form of that name from the registry (loading it), or null after a logged failure.
  ctlhost::Form* LoadForm(const char* name) const;
  // The loaded form's member interface, or null after a logged failure.
  template <class T>
  T* FormAs(const char* name) const {
    ctlhost::Form* form = LoadForm(name);
    if (form == nullptr) return nullptr;
    T* member = dynamic_cast<T*>(form);
    if (member == nullptr) Fail(kErrNoMember, name);
    return member;
  }
  // The loaded form's interface when it is loaded and has it; null otherwise (no log line).
  template <class T>
  T* LoadedAs(const char* name) const {
    ctlhost::FormRegistry& forms = main().Forms();
    if (!forms.IsFormLoaded(name)) return nullptr;
    return dynamic_cast<T*>(forms.Get(name));
  }

  // The error numbers of the failures the log names.
  static constexpr std::int32_t kErrCantLoad = 429;  // no such form, or its load failed
  static constexpr std::int32_t kErrNoMember = 438;  // the form lacks the member
};

// The unit ID of a key's part before its first "@": digits of a 32-bit number only.
bool UnitIdOfKey(const std::string& key, std::int32_t* id);

}  // namespace commands
