/*
 * Passes the directory calls on to an exchangeable backend and does the buffer calls itself, on
 * DirectoryBuffer objects the caller owns. The usual path is to allocate and initialise a request
 * and a reply, put the attribute names into the request, and call NWDSRead, where the backend
 * fills the reply. The reply is then walked with NWDSGetAttrName, each time followed by
 * NWDSGetAttrVal for the values of that attribute. The walk's position is kept in the reply
 * itself, outside the mutex, which guards just the backend pointer.
 */
#include "platform/netware/NetWareDirectory.h"

#include <algorithm>
#include <mutex>

namespace netware {

namespace {

constexpr int kBufferError = -319;  // a buffer call on a buffer that has no more to give

class MissingDirectory : public DirectoryBackend {
 public:
  int DefaultConnectionId(std::uint32_t*) override { return kDirectoryMissing; }
  int GetConnectionStatus(std::uint32_t, ConnectionStatus*) override { return kDirectoryMissing; }
  int SetLocale(int, const std::string&) override { return kDirectoryMissing; }
  int LocaleConv(LocaleConvention*) override { return kDirectoryMissing; }
  int InitUnicodeTables(int, int) override { return kDirectoryMissing; }
  // Negative because the context and the error share the return value: a missing library gives -53
  // here.
  int CreateContext() override { return -kDirectoryMissing; }
  int GetContext(int, int, std::string*) override { return kDirectoryMissing; }
  int SetContext(int, int, const std::string&) override { return kDirectoryMissing; }
  int WhoAmI(int, std::string*) override { return kDirectoryMissing; }
  int Read(int, const std::string&, int, bool, const DirectoryBuffer&, std::int32_t*,
           DirectoryBuffer*) override {
    return kDirectoryMissing;
  }
  int FreeContext(int) override { return kDirectoryMissing; }
};

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<DirectoryBackend>& Current() {
  static std::shared_ptr<DirectoryBackend> backend = std::make_shared<MissingDirectory>();
  return backend;
}

// Returns a copy, so the backend stays alive for the whole call even when another one is installed
// meanwhile.
std::shared_ptr<DirectoryBackend> Get() {
  std::lock_guard<std::mutex> lock(Mutex());
  return Current();
}

// A text answer is cut to the client's name buffer.
int Named(int status, std::string* value) {
  // One byte of the 256 is kept for the client's closing NUL, so a text of 300 bytes keeps 255.
  // The cut is made whatever the status.
  if (value->size() > kDirectoryNameSize - 1) value->resize(kDirectoryNameSize - 1);
  return status;
}

}  // namespace

void SetDirectoryBackend(std::shared_ptr<DirectoryBackend> backend) {
  std::lock_guard<std::mutex> lock(Mutex());
  Current() = backend ? std::move(backend) : std::make_shared<MissingDirectory>();
}

int NWGetDefaultConnectionID(std::uint32_t* connection) {
  return Get()->DefaultConnectionId(connection);
}
int NWGetConnectionStatus(std::uint32_t connection, ConnectionStatus* status) {
  return Get()->GetConnectionStatus(connection, status);
}
int NWLsetlocale(int category, const std::string& locale) {
  return Get()->SetLocale(category, locale);
}
int NWLlocaleconv(LocaleConvention* convention) {
  return Get()->LocaleConv(convention);
}
int NWInitUnicodeTables(int country, int codePage) {
  return Get()->InitUnicodeTables(country, codePage);
}
int NWDSCreateContext() {
  return Get()->CreateContext();
}
int NWDSGetContext(int context, int key, std::string* value) {
  // The backend fills value while the arguments are evaluated, so Named already sees the finished
  // text.
  return Named(Get()->GetContext(context, key, value), value);
}
int NWDSSetContext(int context, int key, const std::string& value) {
  return Get()->SetContext(context, key, value);
}
int NWDSWhoAmI(int context, std::string* objectName) {
  return Named(Get()->WhoAmI(context, objectName), objectName);
}
int NWDSFreeContext(int context) {
  return Get()->FreeContext(context);
}

// The size is recorded, not reserved: the contents grow as they are added. A buffer already held
// by the pointer is freed by the assignment.
int NWDSAllocBuf(std::size_t size, std::unique_ptr<DirectoryBuffer>* buffer) {
  *buffer = std::make_unique<DirectoryBuffer>();
  (*buffer)->size = size;
  return 0;
}

int NWDSInitBuf(int, int operation, DirectoryBuffer* buffer) {
  if (!buffer) return kBufferError;
  // The size belongs to the allocation and must outlive the reset, which drops the names, the
  // attributes and both read positions.
  const std::size_t size = buffer->size;
  *buffer = DirectoryBuffer{};
  buffer->size = size;
  buffer->operation = operation;
  return 0;
}

int NWDSPutAttrName(int, DirectoryBuffer* request, const std::string& attributeName) {
  if (!request) return kBufferError;
  request->attributeNames.push_back(attributeName);
  return 0;
}

int NWDSRead(int context, const std::string& objectName, int infoType, bool allAttributes,
             DirectoryBuffer* request, std::int32_t* iteration, DirectoryBuffer* reply) {
  if (!request || !reply) return kBufferError;
  // Lets a reply buffer be used for several reads: results and positions of an earlier read are
  // gone before the backend adds its own.
  reply->attributes.clear();
  reply->nextAttribute = reply->nextValue = 0;
  return Get()->Read(context, objectName, infoType, allAttributes, *request, iteration, reply);
}

int NWDSGetAttrCount(int, DirectoryBuffer* reply, std::uint32_t* count) {
  if (!reply) return kBufferError;
  *count = static_cast<std::uint32_t>(reply->attributes.size());
  return 0;
}

int NWDSGetAttrName(int, DirectoryBuffer* reply, std::string* attributeName,
                    std::uint32_t* valueCount, std::uint32_t* syntax) {
  if (!reply || reply->nextAttribute >= reply->attributes.size()) return kBufferError;
  // Moves past the attribute it returns, so the current attribute is at nextAttribute - 1 from
  // here on; NWDSGetAttrVal relies on that.
  const DirectoryBuffer::Attribute& a = reply->attributes[reply->nextAttribute++];
  *attributeName = a.name.substr(0, kDirectoryNameSize - 1);
  *valueCount = static_cast<std::uint32_t>(a.values.size());
  *syntax = a.syntax;
  // Starts at the new attribute's first value, even if values of the one before were left unread.
  reply->nextValue = 0;
  return 0;
}

int NWDSGetAttrVal(int, DirectoryBuffer* reply, std::uint32_t,
                   std::array<char, kAttributeValueSize>* value) {
  // Done before the checks, so a failed call leaves zeros and not the value before.
  value->fill('\0');
  // Zero means that no attribute name has been read since the last read, so there is no current
  // attribute.
  if (!reply || reply->nextAttribute == 0) return kBufferError;
  const DirectoryBuffer::Attribute& a = reply->attributes[reply->nextAttribute - 1];
  if (reply->nextValue >= a.values.size()) return kBufferError;
  const std::string& v = a.values[reply->nextValue++];
  // A value of 10 bytes is followed by 1014 NULs; one of 1024 or more fills the buffer and has no
  // NUL after it.
  std::copy_n(v.begin(), std::min(v.size(), value->size()), value->begin());
  return 0;
}

// Leaves the caller's pointer null, so freeing it again does nothing.
int NWDSFreeBuf(std::unique_ptr<DirectoryBuffer>* buffer) {
  buffer->reset();
  return 0;
}

}  // namespace netware
