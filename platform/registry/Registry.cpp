/*
 * Serves registry keys and values from stored files and from providers mounted over parts of the
 * machine tree. A typical call on a key takes the one mutex in State, resolves its handle with
 * Begin, opens a Transaction on the root's store and lets Locate tell whether the path is stored,
 * virtual or provided. Writers make a missing file before their transaction and end it through
 * Transaction::Finish. Handles keep their path beside the stored id, so mounts are matched anew at
 * each use. The helpers in the unnamed namespace expect the mutex to be held already; it is not
 * recursive.
 */
#include "platform/registry/Registry.h"

#include <sys/stat.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "base/text/Cp1252.h"
#include "platform/registry/RegistryStore.h"

namespace reg {

namespace {

// These numbers index State::roots, so they must follow the order of that array.
constexpr int kMachine = 0;
constexpr int kUser = 1;
// The machine keys that hold secrets, kept in a file of their own that only root reads.
constexpr int kPrivate = 2;
// Redirect compares these parts with folded ones without folding them first, so an entry must be
// written in the form FoldName gives.
const char* const kPrivateKeys[] = {"SOFTWARE\\ZENVOLTA\\MANAGER\\DISCOVERY"};
constexpr std::uint32_t kReadOnlyRights = kKeyRead;

// `opened` is set even when the open fails, and `status` then answers later calls, so a failing
// file is not opened and logged again at each one. CloseRegistry resets both.
struct Root {
  const char* name;
  bool machine;
  std::unique_ptr<RegistryStore> store;
  bool privateFile = false;
  bool opened = false;
  long status = kErrorSuccess;  // of the open; not 0 when the file cannot be used
};

// `parts` keeps the spelling shown when keys are listed, `fold` is what paths are compared with;
// both have the same length. The provider is called with the registry mutex held, so it must not
// call back into the functions that lock it.
struct Mount {
  std::vector<std::string> parts;  // as given, from the machine root
  std::vector<std::string> fold;
  std::shared_ptr<RegistryProvider> provider;
};

// A virtual key has no values of its own and becomes a stored one when a value is written to it. A
// provided key can be read but not changed.
enum class Kind { kStored, kVirtual, kProvided };

// Where a key path leads: a stored key, a key that exists only because a mount lies below it,
// or a key of a provider.
struct Location {
  // `id` counts for a stored key, `mount` and `providerPath` for a provided one. `mount` points
  // into State::mounts, so a Location must not outlive the lock it was found under.
  Kind kind = Kind::kStored;
  std::int64_t id = 0;
  const Mount* mount = nullptr;
  std::string providerPath;
};

// `parts` spells the path as the callers gave it. `access` holds the rights granted at the
// opening, which later calls test instead of asking the store again.
struct Handle {
  int root = kMachine;
  std::vector<std::string> parts;  // from the root
  std::int64_t id = 0;             // the stored key it was opened on; 0: found by path each time
  std::uint32_t access = kKeyAllAccess;
};

struct State {
  std::mutex mutex;
  Root roots[3] = {{"HKEY_LOCAL_MACHINE", true, nullptr},
                   {"HKEY_CURRENT_USER", false, nullptr},
                   {"HKEY_LOCAL_MACHINE", true, nullptr, true}};
  std::unordered_map<HKey, Handle> handles;
  HKey next = 0x1000;
  std::vector<Mount> mounts;
  LogSink sink = nullptr;
};

// Built at its first use, so calls made while other static objects are being constructed find it
// ready.
State& Global() {
  static State state;
  return state;
}

void Log(const std::string& line) {
  // The sink runs with the mutex held. One that calls a locking function of this layer, LogFailure
  // included, would deadlock.
  LogSink sink = Global().sink;
  if (sink) {
    sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void LogStatus(const std::string& what, long status) {
  Log("registry: " + what + " failed: status " + std::to_string(status) + " (" +
      StatusText(status) + ")");
}

std::filesystem::path RootFile(bool machine, bool privateFile) {
  const char* name = privateFile ? "machine-private.db" : machine ? "machine.db" : "user.db";
  // secure_getenv answers null in a program that runs with raised rights, such as a set-user-ID
  // one, so there the environment does not choose the file.
  const char* dir = secure_getenv("ZENVOLTA_REGISTRY_DIR");
  if (dir && *dir) return std::filesystem::path(dir) / name;
  if (machine) return std::filesystem::path("/var/lib/zenvolta/registry") / name;
  std::filesystem::path base;
  const char* config = secure_getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over in favour of HOME. With "/home/u/.config" the file
  // is /home/u/.config/zenvolta/registry/user.db.
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = secure_getenv("HOME");
    if (!home || !*home) {
      // Without a HOME the folder comes from the password entry of the effective user, and "/"
      // stands in when there is no entry.
      const passwd* pw = getpwuid(geteuid());
      home = pw ? pw->pw_dir : "/";
    }
    base = std::filesystem::path(home) / ".config";
  }
  return base / "zenvolta" / "registry" / "user.db";
}

void OpenRoot(Root& r, bool create) {
  r.opened = true;
  std::filesystem::path file = RootFile(r.machine, r.privateFile);
  // The assignment destroys the earlier store. Pointers taken from it are dead afterwards and no
  // transaction may be open on it, which is why StoreOf and StoreForWrite hand out the pointer
  // again.
  r.store = RegistryStore::Open(file, r.machine, create, &r.status, r.privateFile);
  if (r.status != kErrorSuccess) LogStatus(std::string("opening ") + file.string(), r.status);
}

// A root read before its file was there is looked at again once another process (or another
// copy of this layer in a control library) has written the file.
bool FileAppeared(const Root& r) {
  if (!r.store || r.store->HasFile()) return false;
  struct stat st;
  // Only a file this process may read: one it cannot read would be reported at every look.
  return lstat(r.store->File().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
         access(r.store->File().c_str(), R_OK) == 0;
}

long StoreOf(int root, RegistryStore** store) {
  // Callers must look at the returned status before they use *store.
  Root& r = Global().roots[root];
  if (!r.opened || FileAppeared(r)) OpenRoot(r, false);
  *store = r.store.get();
  return r.status;
}

// The file of a root is made at its first write, so that reading leaves nothing behind.
long StoreForWrite(int root, RegistryStore** store) {
  Root& r = Global().roots[root];
  // This relies on an earlier StoreOf: a root without a store is not opened here but answers its
  // kept status.
  if (r.store && r.store->NeedsFile()) OpenRoot(r, true);
  *store = r.store.get();
  return r.status;
}

// Cuts at the first NUL, as a C string would end, and splits at "\" leaving out empty parts.
long SplitPath(std::string_view path, std::vector<std::string>* parts) {
  // For example "\A\\B\" gives the parts A and B, and an empty path gives none, which stands for
  // the key itself. A part that is too long ends the split with an error, leaving the parts before
  // it in the list.
  path = path.substr(0, path.find('\0'));
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (end - start > kMaxKeyNameLength) return kErrorInvalidParameter;
      parts->emplace_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return kErrorSuccess;
}

std::string ValueName(std::string_view name) {
  return std::string(name.substr(0, name.find('\0')));
}

std::string PathText(int root, const std::vector<std::string>& parts) {
  // Names are held in Windows-1252 and turned into UTF-8 for the log. The private root prints
  // under the same name as the machine root.
  std::string out = Global().roots[root].name;
  for (const auto& p : parts) out += "\\" + text::Cp1252ToUtf8(p);
  return out;
}

std::vector<std::string> FoldAll(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.push_back(FoldName(p));
  return out;
}

// Compares whole parts, so A\B is a prefix of A\B\C but not of A\BC, and an empty prefix fits
// every path. Both sides must be folded already.
bool IsPrefix(const std::vector<std::string>& prefix, const std::vector<std::string>& path) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// The dynamic-data root lives in the machine root's tree under a name no caller can give (it
// is longer than a key name may be), so only mounts answer there.
const std::string& DynDataPart() {
  static const std::string part(kMaxKeyNameLength + 1, '~');
  return part;
}

long FindHandle(HKey key, Handle* out) {
  // The predefined keys have no entry in the table and no stored id, so their paths are walked
  // again at each call. The caller gets a copy, so what Redirect changes in it does not reach the
  // table.
  switch (key) {
    case kHkeyDynData:
      *out = Handle{kMachine, {DynDataPart()}, 0, kKeyRead};
      return kErrorSuccess;
    case kHkeyLocalMachine:
      *out = Handle{kMachine, {}, 0, kKeyAllAccess};
      return kErrorSuccess;
    case kHkeyCurrentUser:
      *out = Handle{kUser, {}, 0, kKeyAllAccess};
      return kErrorSuccess;
    case kHkeyClassesRoot:
      *out = Handle{kMachine, {"SOFTWARE", "Classes"}, 0, kKeyAllAccess};
      return kErrorSuccess;
    default:
      break;
  }
  auto it = Global().handles.find(key);
  if (it == Global().handles.end()) return kErrorInvalidHandle;
  *out = it->second;
  return kErrorSuccess;
}

const Mount* MountOver(int root, const std::vector<std::string>& fold) {
  if (root != kMachine) return nullptr;
  const Mount* best = nullptr;
  for (const auto& m : Global().mounts) {
    // The deepest mount wins: with mounts at A and A\B, the path A\B\C belongs to the one at A\B.
    if (IsPrefix(m.fold, fold) && (!best || m.fold.size() > best->fold.size())) best = &m;
  }
  return best;
}

// The names of the mount points' parts just below a path that they lie under.
std::vector<std::string> MountChildren(int root, const std::vector<std::string>& fold) {
  std::vector<std::string> out;
  if (root != kMachine) return out;
  for (const auto& m : Global().mounts) {
    if (fold.empty() && m.parts[0] == DynDataPart()) continue;  // another root's
    // For the path A, a mount at A\B\C gives B. Mounts at A\B\C and A\B\D give B twice; ChildNames
    // merges the two.
    if (m.fold.size() > fold.size() && IsPrefix(fold, m.fold)) out.push_back(m.parts[fold.size()]);
  }
  return out;
}

long ProviderPath(const Mount& m, const std::vector<std::string>& parts, std::string* path) {
  path->clear();
  std::string child;
  // Each part below the mount is looked up under the path built so far, and the provider's
  // spelling is taken over. With a mount at A\B, the path a\b\x\y asks for x below "" and then y
  // below "X", giving "X\Y" if the provider spells them so. The mount point itself gives an empty
  // path.
  for (std::size_t i = m.fold.size(); i < parts.size(); ++i) {
    if (!m.provider->FindSubKey(*path, parts[i], &child)) return kErrorFileNotFound;
    if (!path->empty()) *path += "\\";
    *path += child;
  }
  return kErrorSuccess;
}

// Finds where handle + extra parts lead; *full gets the whole path from the root.
long Locate(RegistryStore* store, const Handle& h, const std::vector<std::string>& extra,
            Location* loc, std::vector<std::string>* full) {
  *full = h.parts;
  full->insert(full->end(), extra.begin(), extra.end());
  // A handle opened on a stored key is tied to that key, not to its path. Checking this first
  // makes the handle of a deleted key answer kErrorKeyDeleted even where a mount now covers the
  // path.
  if (h.id != 0) {
    bool exists = false;
    long st = store->KeyExists(h.id, &exists);
    if (st != kErrorSuccess) return st;
    if (!exists) return kErrorKeyDeleted;
  }
  const std::vector<std::string> fold = FoldAll(*full);
  // A mount hides whatever is stored at and below its path, so it is tried before the store.
  if (const Mount* m = MountOver(h.root, fold)) {
    loc->kind = Kind::kProvided;
    loc->mount = m;
    return ProviderPath(*m, *full, &loc->providerPath);
  }
  std::int64_t id = h.id != 0 ? h.id : RegistryStore::kRootKey;
  // With a stored id only the extra parts are still to be walked; otherwise the walk starts at the
  // root and takes the whole path.
  const auto& walk = h.id != 0 ? extra : *full;
  long st = kErrorSuccess;
  for (const auto& part : walk) {
    st = store->FindSubKey(id, part, &id);
    if (st != kErrorSuccess) break;
  }
  if (st == kErrorSuccess) {
    loc->kind = Kind::kStored;
    loc->id = id;
    return kErrorSuccess;
  }
  // Nothing is stored here, but a mount lies further down, so the key must appear to exist for a
  // caller to reach that mount step by step. Other store errors pass through.
  if (st == kErrorFileNotFound && !MountChildren(h.root, fold).empty()) {
    loc->kind = Kind::kVirtual;
    return kErrorSuccess;
  }
  return st;
}

// Makes the stored keys of a path; *created tells whether any was new.
long CreatePath(RegistryStore* store, const std::vector<std::string>& parts, std::int64_t* id,
                bool* created) {
  *id = RegistryStore::kRootKey;
  *created = false;
  // The id moves down one level per part, and an empty list leaves it at the root key. Keys made
  // before a failure are undone by the caller's transaction, not here.
  for (const auto& part : parts) {
    long st = store->FindSubKey(*id, part, id);
    if (st == kErrorFileNotFound) {
      st = store->CreateSubKey(*id, part, id);
      *created = true;
    }
    if (st != kErrorSuccess) return st;
  }
  return kErrorSuccess;
}

std::uint32_t MapGeneric(std::uint32_t access) {
  // The generic bits are replaced by the key rights they stand for. Other bits stay as they are,
  // kMaximumAllowed among them, which the callers test afterwards.
  std::uint32_t out = access & ~(kGenericRead | kGenericWrite | kGenericExecute | kGenericAll);
  if (access & (kGenericRead | kGenericExecute)) out |= kKeyRead;
  if (access & kGenericWrite) out |= kKeyWrite;
  if (access & kGenericAll) out |= kKeyAllAccess;
  return out;
}

std::uint32_t Allowed(const RegistryStore* store, const Location& loc) {
  // A virtual key of a writable store gets full rights, because writing to it makes it a stored
  // key.
  if (loc.kind == Kind::kProvided || !store || !store->Writable()) return kReadOnlyRights;
  return kKeyAllAccess;
}

HKey NewHandle(Handle h) {
  State& s = Global();
  HKey key;
  // Handle numbers go up in steps of 4, and 0x7FFFFFF0 is followed by 0x1000. After such a wrap,
  // numbers still in use are skipped, so a new handle cannot replace an open one.
  do {
    key = s.next;
    s.next = s.next >= 0x7FFFFFF0u ? 0x1000 : s.next + 4;
  } while (s.handles.count(key));
  s.handles[key] = std::move(h);
  return key;
}

// One read or write transaction around a call; rolled back unless committed.
class Transaction {
 public:
  // Beginning may fail, so status() must be checked before the store is used.
  Transaction(RegistryStore* store, bool write) : store_(store) { status_ = store_->Begin(write); }
  ~Transaction() {
    if (!done_) store_->Rollback();
  }
  long status() const { return status_; }
  long Commit() {
    // Set before the commit runs, so the destructor does not roll back after it, even when the
    // commit fails.
    done_ = true;
    return store_->Commit();
  }
  // Commits after success, rolls back otherwise; gives the call's status.
  long Finish(long st) {
    // Returning without a commit leaves the rollback to the destructor. A failed commit replaces
    // the status of a call that had succeeded until then, so lost writes are not reported as done.
    if (st != kErrorSuccess && st != kErrorMoreData) return st;
    long c = Commit();
    return c != kErrorSuccess ? c : st;
  }

 private:
  RegistryStore* store_;
  long status_;
  bool done_ = false;
};

// The opening shared by every call on a key: the handle, its root and its transaction.
struct Call {
  Handle handle;
  RegistryStore* store = nullptr;
  long status = kErrorSuccess;
};

Call Begin(HKey key) {
  // With a bad handle the store stays null and the handle keeps its default values, so callers
  // test `status` before they touch the store.
  Call c;
  c.status = FindHandle(key, &c.handle);
  if (c.status == kErrorSuccess) c.status = StoreOf(c.handle.root, &c.store);
  return c;
}

// A path of the machine root below one of the private keys is stored in the private file,
// whole from the root, so that a handle opened there works on that file alone.
bool Redirect(Call& c, std::vector<std::string>& extra) {
  // With a handle on SOFTWARE\Zenvolta and the extra parts Manager\Discovery\X, `extra` becomes
  // the whole path and the handle turns into the private root with its rights kept. True means
  // only that the path was redirected: opening the private file may have failed, so callers must
  // look at `status` again.
  if (c.handle.root != kMachine || c.status != kErrorSuccess) return false;
  std::vector<std::string> full = c.handle.parts;
  full.insert(full.end(), extra.begin(), extra.end());
  const std::vector<std::string> fold = FoldAll(full);
  for (const char* key : kPrivateKeys) {
    std::vector<std::string> prefix;
    SplitPath(key, &prefix);
    if (!IsPrefix(prefix, fold)) continue;
    c.handle = Handle{kPrivate, {}, 0, c.handle.access};
    extra = std::move(full);
    c.status = StoreOf(kPrivate, &c.store);
    return true;
  }
  return false;
}

std::vector<std::string> ChildNames(RegistryStore* store, int root, const Location& loc,
                                    const std::vector<std::string>& full, long* st) {
  std::vector<std::string> names;
  *st = kErrorSuccess;
  if (loc.kind == Kind::kStored) *st = store->SubKeyNames(loc.id, &names);
  std::vector<std::string> fold = FoldAll(names);
  for (const auto& child : MountChildren(root, FoldAll(full))) {
    std::string f = FoldName(child);
    // A mount point that is also stored is listed once, in the stored spelling.
    if (std::find(fold.begin(), fold.end(), f) == fold.end()) {
      names.push_back(child);
      fold.push_back(f);
    }
  }
  // Positions are sorted instead of the names, so that names are ordered by their folded form but
  // given back as spelled.
  std::vector<std::size_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return fold[a] < fold[b]; });
  std::vector<std::string> sorted;
  for (std::size_t i : order) sorted.push_back(names[i]);
  return sorted;
}

long ProvidedValue(const Location& loc, std::string_view name, std::uint32_t* type,
                   std::string* data) {
  RegistryProvider::Value v;
  if (!loc.mount->provider->FindValue(loc.providerPath, name, &v)) return kErrorFileNotFound;
  *type = v.type;
  *data = std::move(v.data);
  return kErrorSuccess;
}

long OpenKey(HKey key, std::string_view subKey, std::uint32_t access, HKey* result) {
  if (!result) return kErrorInvalidParameter;
  Call c = Begin(key);
  if (c.status != kErrorSuccess) return c.status;
  std::vector<std::string> extra;
  long st = SplitPath(subKey, &extra);
  if (st != kErrorSuccess) return st;
  // This must come before the transaction, because it may switch the call to another store.
  if (Redirect(c, extra) && c.status != kErrorSuccess) return c.status;
  Transaction t(c.store, false);
  if (t.status() != kErrorSuccess) return t.status();
  Location loc;
  std::vector<std::string> full;
  st = Locate(c.store, c.handle, extra, &loc, &full);
  if (st != kErrorSuccess) return st;
  t.Commit();
  const std::uint32_t allowed = Allowed(c.store, loc);
  std::uint32_t wanted = MapGeneric(access);
  // Asking for kMaximumAllowed takes whatever the key permits, so RegOpenKey succeeds on a
  // read-only key with reading rights. Rights asked for by name are refused as a whole when one of
  // them is not permitted; they are not trimmed.
  if (wanted & kMaximumAllowed) wanted = allowed;
  if (wanted & ~allowed) return kErrorAccessDenied;
  *result = NewHandle(
      Handle{c.handle.root, std::move(full), loc.kind == Kind::kStored ? loc.id : 0, wanted});
  return kErrorSuccess;
}

}  // namespace

bool RegistryProvider::FindSubKey(std::string_view path, std::string_view name,
                                  std::string* found) const {
  // Searches the list that SubKeys gives for this call. *found receives the provider's own
  // spelling, which ProviderPath puts into its path; it is left alone when nothing matches.
  const std::string want = FoldName(name);
  for (auto& child : SubKeys(path)) {
    if (FoldName(child) == want) {
      *found = std::move(child);
      return true;
    }
  }
  return false;
}

bool RegistryProvider::FindValue(std::string_view path, std::string_view name, Value* value) const {
  const std::string want = FoldName(name);
  for (auto& v : Values(path)) {
    if (FoldName(v.name) == want) {
      *value = std::move(v);
      return true;
    }
  }
  return false;
}

bool RegistryProvider::SubKeyAt(std::string_view path, std::size_t index, std::string* name) const {
  // The list is fetched again for each index, so a walk by index is complete only while the
  // provider keeps its order and its keys.
  std::vector<std::string> names = SubKeys(path);
  if (index >= names.size()) return false;
  *name = std::move(names[index]);
  return true;
}

long RegOpenKeyEx(HKey key, std::string_view subKey, std::uint32_t /*options*/,
                  std::uint32_t access, HKey* result) {
  std::lock_guard lock(Global().mutex);
  return OpenKey(key, subKey, access, result);
}

long RegOpenKey(HKey key, std::string_view subKey, HKey* result) {
  std::lock_guard lock(Global().mutex);
  return OpenKey(key, subKey, kMaximumAllowed, result);
}

long RegCreateKeyEx(HKey key, std::string_view subKey, std::uint32_t /*options*/,
                    std::uint32_t access, HKey* result, std::uint32_t* disposition) {
  std::lock_guard lock(Global().mutex);
  if (!result) return kErrorInvalidParameter;
  Call c = Begin(key);
  std::vector<std::string> extra;
  std::vector<std::string> full = c.handle.parts;
  long st = c.status;
  if (st == kErrorSuccess) st = SplitPath(subKey, &extra);
  if (st == kErrorSuccess && Redirect(c, extra)) st = c.status;
  // Built again because Redirect may have exchanged both the handle and the extra parts. It is
  // kept outside the transaction so that the log below can name the path after an early failure
  // too.
  full = c.handle.parts;
  full.insert(full.end(), extra.begin(), extra.end());
  // The file has to be made before the transaction begins, since this can replace the store;
  // c.store receives the new pointer.
  if (st == kErrorSuccess && c.store->NeedsFile()) st = StoreForWrite(c.handle.root, &c.store);
  if (st == kErrorSuccess) {
    const bool writable = c.store->Writable();
    // A store that cannot be written gets a read transaction, as a key that exists may still be
    // opened there.
    Transaction t(c.store, writable);
    st = t.status();
    Location loc;
    if (st == kErrorSuccess) st = Locate(c.store, c.handle, extra, &loc, &full);
    bool created = false;
    if (st == kErrorFileNotFound) {
      // A missing key is made, unless it would lie in a read-only view or root.
      if (!writable || MountOver(c.handle.root, FoldAll(full)) ||
          !(c.handle.access & kKeyCreateSubKey)) {
        st = kErrorAccessDenied;
      } else {
        // `full` starts at the root, so this also makes missing parents.
        st = CreatePath(c.store, full, &loc.id, &created);
        loc.kind = Kind::kStored;
      }
    }
    // The transaction is finished before a handle is given out, so no handle refers to a key whose
    // commit failed.
    st = t.Finish(st);
    if (st == kErrorSuccess) {
      const std::uint32_t allowed = Allowed(c.store, loc);
      std::uint32_t wanted = MapGeneric(access);
      if (wanted & kMaximumAllowed) wanted = allowed;
      if (wanted & ~allowed) {
        st = kErrorAccessDenied;
      } else {
        *result =
            NewHandle(Handle{c.handle.root, full, loc.kind == Kind::kStored ? loc.id : 0, wanted});
        // Set only on success; it says "created" when at least one key of the path was new, not
        // just the last.
        if (disposition) *disposition = created ? kRegCreatedNewKey : kRegOpenedExistingKey;
      }
    }
  }
  if (st != kErrorSuccess && st != kErrorInvalidHandle) {
    LogStatus("creating key " + PathText(c.handle.root, full), st);
  }
  return st;
}

long RegCloseKey(HKey key) {
  std::lock_guard lock(Global().mutex);
  // The predefined keys in this range are not in the table, so closing them changes nothing and
  // they stay usable.
  if (key >= kHkeyClassesRoot && key <= kHkeyUsers) return kErrorSuccess;
  return Global().handles.erase(key) ? kErrorSuccess : kErrorInvalidHandle;
}

long RegQueryValueEx(HKey key, std::string_view valueName, std::uint32_t* type, std::uint8_t* data,
                     std::uint32_t* dataSize) {
  std::lock_guard lock(Global().mutex);
  if (data && !dataSize) return kErrorInvalidParameter;
  Call c = Begin(key);
  if (c.status != kErrorSuccess) return c.status;
  if (!(c.handle.access & kKeyQueryValue)) return kErrorAccessDenied;
  Transaction t(c.store, false);
  if (t.status() != kErrorSuccess) return t.status();
  Location loc;
  std::vector<std::string> full;
  long st = Locate(c.store, c.handle, {}, &loc, &full);
  std::uint32_t storedType = kRegNone;
  std::string bytes;
  if (st == kErrorSuccess) {
    const std::string name = ValueName(valueName);
    if (loc.kind == Kind::kStored) {
      st = c.store->GetValue(loc.id, name, &storedType, &bytes);
    } else if (loc.kind == Kind::kProvided) {
      st = ProvidedValue(loc, name, &storedType, &bytes);
    } else {
      st = kErrorFileNotFound;
    }
  }
  if (st != kErrorSuccess) return st;
  t.Commit();
  if (type) *type = storedType;
  const auto size = static_cast<std::uint32_t>(bytes.size());
  // Without a buffer the call succeeds and just tells the size. For a value of 10 bytes and a
  // buffer of 4, *dataSize becomes 10, nothing is copied and the answer is kErrorMoreData, with
  // *type already set.
  if (data) {
    if (*dataSize < size) {
      *dataSize = size;
      return kErrorMoreData;
    }
    std::memcpy(data, bytes.data(), size);
  }
  if (dataSize) *dataSize = size;
  return kErrorSuccess;
}

long RegSetValueEx(HKey key, std::string_view valueName, std::uint32_t type,
                   const std::uint8_t* data, std::uint32_t dataSize) {
  std::lock_guard lock(Global().mutex);
  Call c = Begin(key);
  const std::string name = ValueName(valueName);
  std::vector<std::string> full = c.handle.parts;
  long st = c.status;
  if (st == kErrorSuccess && ((!data && dataSize) || name.size() > kMaxValueNameLength)) {
    st = kErrorInvalidParameter;
  }
  // The status is tested first because the store may be null after a failed Begin.
  if (st == kErrorSuccess && (!(c.handle.access & kKeySetValue) || !c.store->Writable())) {
    st = kErrorAccessDenied;
  }
  if (st == kErrorSuccess && c.store->NeedsFile()) st = StoreForWrite(c.handle.root, &c.store);
  if (st == kErrorSuccess) {
    Transaction t(c.store, true);
    st = t.status();
    Location loc;
    if (st == kErrorSuccess) st = Locate(c.store, c.handle, {}, &loc, &full);
    if (st == kErrorSuccess && loc.kind == Kind::kProvided) st = kErrorAccessDenied;
    // The first value written to a virtual key stores the key and its parents. The handle itself
    // keeps id 0 and finds the stored key by its path at the next call.
    if (st == kErrorSuccess && loc.kind == Kind::kVirtual) {
      bool created;
      st = CreatePath(c.store, full, &loc.id, &created);
    }
    if (st == kErrorSuccess) {
      st = c.store->SetValue(loc.id, name, type,
                             std::string_view(reinterpret_cast<const char*>(data), dataSize));
    }
    st = t.Finish(st);
  }
  if (st != kErrorSuccess && st != kErrorInvalidHandle) {
    LogStatus(
        "writing value \"" + text::Cp1252ToUtf8(name) + "\" of " + PathText(c.handle.root, full),
        st);
  }
  return st;
}

long RegDeleteValue(HKey key, std::string_view valueName) {
  std::lock_guard lock(Global().mutex);
  Call c = Begin(key);
  const std::string name = ValueName(valueName);
  std::vector<std::string> full = c.handle.parts;
  long st = c.status;
  if (st == kErrorSuccess) {
    // Without a file there is nothing to delete: a read finds that out.
    const bool writable =
        c.store->Writable() && !c.store->NeedsFile() && (c.handle.access & kKeySetValue);
    Transaction t(c.store, writable);
    st = t.status();
    Location loc;
    if (st == kErrorSuccess) st = Locate(c.store, c.handle, {}, &loc, &full);
    if (st == kErrorSuccess) {
      if (loc.kind != Kind::kStored) {
        std::uint32_t type;
        std::string bytes;
        st = loc.kind == Kind::kProvided ? ProvidedValue(loc, name, &type, &bytes)
                                         : kErrorFileNotFound;
        // Where nothing can be changed the value is looked up first: a missing one answers
        // kErrorFileNotFound as usual, and one that exists answers kErrorAccessDenied. The branch
        // for a store or handle that cannot be written does the same.
        if (st == kErrorSuccess) st = kErrorAccessDenied;
      } else if (!writable) {
        std::uint32_t type;
        std::string bytes;
        st = c.store->GetValue(loc.id, name, &type, &bytes);
        if (st == kErrorSuccess) st = kErrorAccessDenied;
      } else {
        st = c.store->DeleteValue(loc.id, name);
      }
    }
    st = t.Finish(st);
  }
  // A missing value is an ordinary answer to a deletion and is not logged.
  if (st != kErrorSuccess && st != kErrorFileNotFound && st != kErrorInvalidHandle) {
    LogStatus(
        "deleting value \"" + text::Cp1252ToUtf8(name) + "\" of " + PathText(c.handle.root, full),
        st);
  }
  return st;
}

long RegDeleteKey(HKey key, std::string_view subKey) {
  std::lock_guard lock(Global().mutex);
  Call c = Begin(key);
  std::vector<std::string> extra;
  std::vector<std::string> full = c.handle.parts;
  long st = c.status;
  if (st == kErrorSuccess) st = SplitPath(subKey, &extra);
  if (st == kErrorSuccess) {
    const bool writable = c.store->Writable() && !c.store->NeedsFile();
    Transaction t(c.store, writable);
    st = t.status();
    Location loc;
    if (st == kErrorSuccess) st = Locate(c.store, c.handle, extra, &loc, &full);
    if (st == kErrorSuccess) {
      bool has = false;
      // The root key itself, virtual keys and provided keys cannot be deleted, nor can a key of a
      // store without a writable file.
      if (loc.kind != Kind::kStored || loc.id == RegistryStore::kRootKey || !writable) {
        st = kErrorAccessDenied;
      } else {
        st = c.store->HasSubKeys(loc.id, &has);
        // Deletion does not go down the tree: a key with stored subkeys, or with a mount somewhere
        // below it, is refused and must be emptied first.
        if (st == kErrorSuccess && (has || !MountChildren(c.handle.root, FoldAll(full)).empty())) {
          st = kErrorAccessDenied;
        }
      }
      if (st == kErrorSuccess) st = c.store->DeleteKey(loc.id);
    }
    st = t.Finish(st);
  }
  if (st != kErrorSuccess && st != kErrorFileNotFound && st != kErrorInvalidHandle) {
    LogStatus("deleting key " + PathText(c.handle.root, full), st);
  }
  return st;
}

long RegEnumValue(HKey key, std::uint32_t index, char* name, std::uint32_t* nameSize,
                  std::uint32_t* type, std::uint8_t* data, std::uint32_t* dataSize) {
  std::lock_guard lock(Global().mutex);
  if (!name || !nameSize || (data && !dataSize)) return kErrorInvalidParameter;
  Call c = Begin(key);
  if (c.status != kErrorSuccess) return c.status;
  if (!(c.handle.access & kKeyQueryValue)) return kErrorAccessDenied;
  Transaction t(c.store, false);
  if (t.status() != kErrorSuccess) return t.status();
  Location loc;
  std::vector<std::string> full;
  long st = Locate(c.store, c.handle, {}, &loc, &full);
  std::string valueName, bytes;
  std::uint32_t valueType = kRegNone;
  if (st == kErrorSuccess) {
    if (loc.kind == Kind::kStored) {
      st = c.store->ValueAt(loc.id, index, &valueName, &valueType, &bytes);
    } else if (loc.kind == Kind::kProvided) {
      auto values = loc.mount->provider->Values(loc.providerPath);
      if (index < values.size()) {
        valueName = values[index].name;
        valueType = values[index].type;
        bytes = values[index].data;
      } else {
        st = kErrorNoMoreItems;
      }
    } else {
      st = kErrorNoMoreItems;
    }
  }
  if (st != kErrorSuccess) return st;
  t.Commit();
  // The size given must leave room for the closing NUL, but the size returned leaves it out: "abc"
  // needs 4 and gives back 3. A buffer that is too small leaves *nameSize unchanged.
  if (valueName.size() + 1 > *nameSize) return kErrorMoreData;
  const auto size = static_cast<std::uint32_t>(bytes.size());
  // Both sizes are checked before anything is copied, so a short data buffer leaves the name
  // buffer untouched as well.
  if (data && *dataSize < size) {
    *dataSize = size;
    return kErrorMoreData;
  }
  std::memcpy(name, valueName.c_str(), valueName.size() + 1);
  *nameSize = static_cast<std::uint32_t>(valueName.size());
  if (type) *type = valueType;
  if (data) std::memcpy(data, bytes.data(), size);
  if (dataSize) *dataSize = size;
  return kErrorSuccess;
}

long RegReadValues(HKey key, std::vector<RegistryProvider::Value>* values) {
  std::lock_guard lock(Global().mutex);
  values->clear();
  Call c = Begin(key);
  if (c.status != kErrorSuccess) return c.status;
  if (!(c.handle.access & kKeyQueryValue)) return kErrorAccessDenied;
  // One transaction covers the whole list, where a walk with RegEnumValue opens a new one for each
  // value.
  Transaction t(c.store, false);
  if (t.status() != kErrorSuccess) return t.status();
  Location loc;
  std::vector<std::string> full;
  long st = Locate(c.store, c.handle, {}, &loc, &full);
  if (st != kErrorSuccess) return st;
  if (loc.kind == Kind::kProvided) {
    *values = loc.mount->provider->Values(loc.providerPath);
  } else if (loc.kind == Kind::kStored) {
    for (std::uint32_t i = 0;; ++i) {
      RegistryProvider::Value v;
      st = c.store->ValueAt(loc.id, i, &v.name, &v.type, &v.data);
      if (st == kErrorNoMoreItems) break;
      // Values read before the error stay in *values, so the list counts only when the status is
      // kErrorSuccess. A virtual key succeeds with an empty list.
      if (st != kErrorSuccess) return st;
      values->push_back(std::move(v));
    }
  }
  t.Commit();
  return kErrorSuccess;
}

long RegReplaceValues(HKey key, const std::vector<std::string>& deleteNames,
                      const std::vector<RegistryProvider::Value>& writes) {
  std::lock_guard lock(Global().mutex);
  Call c = Begin(key);
  std::vector<std::string> full = c.handle.parts;
  long st = c.status;
  if (st == kErrorSuccess && (!(c.handle.access & kKeySetValue) || !c.store->Writable())) {
    st = kErrorAccessDenied;
  }
  if (st == kErrorSuccess && c.store->NeedsFile()) st = StoreForWrite(c.handle.root, &c.store);
  if (st == kErrorSuccess) {
    // Deletions and writes share one transaction, so an error in any of them undoes the whole
    // replacement.
    Transaction t(c.store, true);
    st = t.status();
    Location loc;
    if (st == kErrorSuccess) st = Locate(c.store, c.handle, {}, &loc, &full);
    if (st == kErrorSuccess && loc.kind == Kind::kProvided) st = kErrorAccessDenied;
    if (st == kErrorSuccess && loc.kind == Kind::kVirtual) {
      bool created;
      st = CreatePath(c.store, full, &loc.id, &created);
    }
    // Deletions run first, so a name found in both lists ends with its written value.
    for (const std::string& n : deleteNames) {
      if (st != kErrorSuccess) break;
      const long d = c.store->DeleteValue(loc.id, ValueName(n));
      // A name that is already missing is no error here, and the loop goes on with the next one.
      if (d != kErrorFileNotFound) st = d;
    }
    for (const RegistryProvider::Value& v : writes) {
      if (st != kErrorSuccess) break;
      st = c.store->SetValue(loc.id, ValueName(v.name), v.type, v.data);
    }
    st = t.Finish(st);
  }
  if (st != kErrorSuccess && st != kErrorInvalidHandle) {
    LogStatus("replacing the values of " + PathText(c.handle.root, full), st);
  }
  return st;
}

long RegEnumKeyEx(HKey key, std::uint32_t index, char* name, std::uint32_t* nameSize,
                  char* className, std::uint32_t* classSize) {
  std::lock_guard lock(Global().mutex);
  if (!name || !nameSize || (className && !classSize)) return kErrorInvalidParameter;
  Call c = Begin(key);
  if (c.status != kErrorSuccess) return c.status;
  if (!(c.handle.access & kKeyEnumerateSubKeys)) return kErrorAccessDenied;
  Transaction t(c.store, false);
  if (t.status() != kErrorSuccess) return t.status();
  Location loc;
  std::vector<std::string> full;
  long st = Locate(c.store, c.handle, {}, &loc, &full);
  std::string child;
  if (st == kErrorSuccess) {
    // Without mounts below the key, the store can answer by index directly. Otherwise the stored
    // names and the mount points are merged and sorted anew for each call, so an index holds only
    // while keys and mounts stay the same.
    if (loc.kind == Kind::kStored && MountChildren(c.handle.root, FoldAll(full)).empty()) {
      st = c.store->SubKeyAt(loc.id, index, &child);
    } else if (loc.kind == Kind::kProvided) {
      if (!loc.mount->provider->SubKeyAt(loc.providerPath, index, &child)) st = kErrorNoMoreItems;
    } else {
      auto names = ChildNames(c.store, c.handle.root, loc, full, &st);
      if (st == kErrorSuccess) {
        if (index < names.size()) {
          child = names[index];
        } else {
          st = kErrorNoMoreItems;
        }
      }
    }
  }
  if (st != kErrorSuccess) return st;
  t.Commit();
  if (child.size() + 1 > *nameSize) return kErrorMoreData;
  // Keys have no class here, so a caller who asks gets an empty string and the size 0; even that
  // needs room for the NUL.
  if (className) {
    if (*classSize < 1) return kErrorMoreData;
    className[0] = '\0';
    *classSize = 0;
  }
  std::memcpy(name, child.c_str(), child.size() + 1);
  *nameSize = static_cast<std::uint32_t>(child.size());
  return kErrorSuccess;
}

long MountProvider(std::string_view keyPath, std::shared_ptr<RegistryProvider> provider) {
  return MountProvider(kHkeyLocalMachine, keyPath, std::move(provider));
}

long MountProvider(HKey root, std::string_view keyPath,
                   std::shared_ptr<RegistryProvider> provider) {
  if (root != kHkeyLocalMachine && root != kHkeyDynData) return kErrorInvalidHandle;
  std::lock_guard lock(Global().mutex);
  std::vector<std::string> parts;
  // Added directly and not through SplitPath, which would refuse a part of this length.
  if (root == kHkeyDynData) parts.push_back(DynDataPart());
  long st = SplitPath(keyPath, &parts);
  if (st != kErrorSuccess) return st;
  auto& mounts = Global().mounts;
  const std::vector<std::string> fold = FoldAll(parts);
  // A new mount takes the place of one at the same path, without regard to case, and a null
  // provider just removes it. Open handles follow the change at their next use, since Locate looks
  // for mounts each time.
  mounts.erase(
      std::remove_if(mounts.begin(), mounts.end(), [&](const Mount& m) { return m.fold == fold; }),
      mounts.end());
  if (provider) mounts.push_back(Mount{parts, fold, std::move(provider)});
  return kErrorSuccess;
}

void SetLogSink(LogSink sink) {
  // A null sink sends the lines to stderr again.
  std::lock_guard lock(Global().mutex);
  Global().sink = sink;
}

void LogFailure(std::string_view what, long status) {
  // Takes the mutex itself, so code that already holds it must call LogStatus instead.
  std::lock_guard lock(Global().mutex);
  LogStatus(std::string(what), status);
}

const char* StatusText(long status) {
  switch (status) {
    case kErrorSuccess:
      return "success";
    case kErrorFileNotFound:
      return "not found";
    case kErrorAccessDenied:
      return "access denied";
    case kErrorInvalidHandle:
      return "invalid handle";
    case kErrorInvalidData:
      return "invalid data";
    case kErrorInvalidParameter:
      return "invalid parameter";
    case kErrorMoreData:
      return "more data";
    case kErrorNoMoreItems:
      return "no more items";
    case kErrorRegistryCorrupt:
      return "registry file unreadable";
    case kErrorRegistryIoFailed:
      return "registry file could not be read or written";
    case kErrorKeyDeleted:
      return "key deleted";
    default:
      return "error";
  }
}

void CloseRegistry() {
  std::lock_guard lock(Global().mutex);
  State& s = Global();
  // Mounts and the log sink stay, and the next use of a root opens its file again. `next` is not
  // reset either, so an old handle normally answers kErrorInvalidHandle and does not match one
  // made soon after.
  s.handles.clear();
  for (Root& r : s.roots) {
    r.store.reset();
    r.opened = false;
    r.status = kErrorSuccess;
  }
}

}  // namespace reg
