/*
 * Firmware facts are read from sysfs and offered as registry values. The provider keeps no state:
 * a look at the values of its own key reads the files again through ReadBiosFacts, and a path
 * below that key yields nothing.
 */
#include "platform/sysinfo/BiosFacts.h"

#include "base/text/Cp1252.h"
#include "platform/sysinfo/SysRoot.h"

namespace sysinfo {

namespace {

std::string DmiId(const char* name) {
  std::string raw;
  if (!ReadSysFile(std::string("sys/class/dmi/id/") + name, &raw, 4096)) return {};
  return FirstLineText(raw);
}

class DescriptionSystem : public reg::RegistryProvider {
 public:
  std::vector<std::string> SubKeys(std::string_view path) const override {
    if (path.empty()) return {"CentralProcessor"};
    return {};
  }
  std::vector<Value> Values(std::string_view path) const override {
    std::vector<Value> values;
    if (!path.empty()) return values;
    const BiosFacts f = ReadBiosFacts();
    if (!f.vendor.empty() || !f.version.empty()) {
      const std::string s = text::Utf8ToCp1252(f.vendor + " - " + f.version);
      // A multi-string needs two NULs, one to end its only string and one to end the list. The
      // explicit count is needed because a literal holding just NULs would convert to an empty
      // std::string.
      values.push_back({"SystemBiosVersion", reg::kRegMultiSz, s + std::string(2, '\0')});
    }
    if (!f.date.empty()) {
      values.push_back(
          {"SystemBiosDate", reg::kRegSz, text::Utf8ToCp1252(f.date) + std::string(1, '\0')});
    }
    return values;
  }
};

}  // namespace

BiosFacts ReadBiosFacts() {
  BiosFacts f;
  f.vendor = DmiId("bios_vendor");
  f.version = DmiId("bios_version");
  f.date = DmiId("bios_date");
  f.systemVendor = DmiId("sys_vendor");
  f.productName = DmiId("product_name");
  f.serial = DmiId("product_serial");
  return f;
}

std::shared_ptr<reg::RegistryProvider> DescriptionSystemProvider() {
  return std::make_shared<DescriptionSystem>();
}

}  // namespace sysinfo
