#pragma once
// The NetWare directory (NDS) calls the agent makes, in the shape of the client libraries:
// connection status, locale and Unicode tables, contexts, request and reply buffers and the
// read of one object's attributes. This system has no NetWare client: the default backend
// fails every call with 53, as a missing library does. Tests install a directory of their own.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace netware {

constexpr int kDirectoryMissing = 53;  // what a call into a missing library gives
constexpr std::uint16_t kConnectionAuthenticated = 0x100;  // flag of an authenticated connection
constexpr int kUnicodeTablesLoaded = -489;                 // the tables were loaded before
constexpr int kNameContextKey = 3;                         // the context key of the name context
constexpr int kReadOperation = 3;                          // a request buffer for a read
constexpr int kAttributeValues = 1;                        // a read that returns the values
constexpr std::size_t kConnectionStatusSize = 122;
constexpr std::size_t kAttributeValueSize = 1024;  // one value is read into a buffer this size
constexpr std::size_t kDirectoryNameSize = 256;

// Of the 122-byte connection status record, the flag word.
struct ConnectionStatus {
  std::uint16_t flags = 0;
};

// Of the locale record, what the Unicode tables need.
struct LocaleConvention {
  int country = 0;
  int codePage = 0;
};

// A request or a reply buffer: the attribute names asked for, or the attributes read with
// their values (the raw bytes of each), and where the reading of a reply stands.
struct DirectoryBuffer {
  struct Attribute {
    std::string name;
    std::uint32_t syntax = 0;
    std::vector<std::string> values;
  };
  std::size_t size = 0;
  int operation = 0;
  std::vector<std::string> attributeNames;
  std::vector<Attribute> attributes;
  std::size_t nextAttribute = 0;  // the attribute whose name is read next
  std::size_t nextValue = 0;      // the value of the current attribute read next
};

// What a NetWare client's directory answers.
class DirectoryBackend {
 public:
  virtual ~DirectoryBackend() = default;
  virtual int DefaultConnectionId(std::uint32_t* connection) = 0;
  virtual int GetConnectionStatus(std::uint32_t connection, ConnectionStatus* status) = 0;
  virtual int SetLocale(int category, const std::string& locale) = 0;
  virtual int LocaleConv(LocaleConvention* convention) = 0;
  virtual int InitUnicodeTables(int country, int codePage) = 0;
  // A new context, or a negative error.
  virtual int CreateContext() = 0;
  virtual int GetContext(int context, int key, std::string* value) = 0;
  virtual int SetContext(int context, int key, const std::string& value) = 0;
  virtual int WhoAmI(int context, std::string* objectName) = 0;
  // Fills reply with the attributes of the object that the request names.
  virtual int Read(int context, const std::string& objectName, int infoType, bool allAttributes,
                   const DirectoryBuffer& request, std::int32_t* iteration,
                   DirectoryBuffer* reply) = 0;
  virtual int FreeContext(int context) = 0;
};

// Replaces the directory backend (null restores the default one).
void SetDirectoryBackend(std::shared_ptr<DirectoryBackend> backend);

[[nodiscard]] int NWGetDefaultConnectionID(std::uint32_t* connection);
[[nodiscard]] int NWGetConnectionStatus(std::uint32_t connection, ConnectionStatus* status);
[[nodiscard]] int NWLsetlocale(int category, const std::string& locale);
[[nodiscard]] int NWLlocaleconv(LocaleConvention* convention);
[[nodiscard]] int NWInitUnicodeTables(int country, int codePage);
[[nodiscard]] int NWDSCreateContext();
[[nodiscard]] int NWDSGetContext(int context, int key, std::string* value);
[[nodiscard]] int NWDSSetContext(int context, int key, const std::string& value);
[[nodiscard]] int NWDSWhoAmI(int context, std::string* objectName);
int NWDSFreeContext(int context);  // a close: not marked

// The buffer calls work on buffers the caller owns.
[[nodiscard]] int NWDSAllocBuf(std::size_t size, std::unique_ptr<DirectoryBuffer>* buffer);
[[nodiscard]] int NWDSInitBuf(int context, int operation, DirectoryBuffer* buffer);
[[nodiscard]] int NWDSPutAttrName(int context, DirectoryBuffer* request,
                                  const std::string& attributeName);
[[nodiscard]] int NWDSRead(int context, const std::string& objectName, int infoType,
                           bool allAttributes, DirectoryBuffer* request, std::int32_t* iteration,
                           DirectoryBuffer* reply);
[[nodiscard]] int NWDSGetAttrCount(int context, DirectoryBuffer* reply, std::uint32_t* count);
[[nodiscard]] int NWDSGetAttrName(int context, DirectoryBuffer* reply, std::string* attributeName,
                                  std::uint32_t* valueCount, std::uint32_t* syntax);
// The next value of the current attribute into a buffer of kAttributeValueSize bytes: a value
// that is longer is cut there, the rest of the buffer is NUL.
[[nodiscard]] int NWDSGetAttrVal(int context, DirectoryBuffer* reply, std::uint32_t syntax,
                                 std::array<char, kAttributeValueSize>* value);
int NWDSFreeBuf(std::unique_ptr<DirectoryBuffer>* buffer);

}  // namespace netware
