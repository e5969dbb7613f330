/*
 * Checks the bytes of a 24-bit BMP built from an image, and the write that puts such bytes in
 * place of an earlier file or fails without leaving one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include "platform/gdi/BmpFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(gdi_BmpFile, HeaderFieldsAndTwentyFourBitRows) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(0xFF102030u);
  image.setPixel(0, 1, 0xFFAABBCCu);  // bottom-left: first pixel of the file
  const std::string bytes = gdi::Bitmap24FileBytes(image);
  // The headers take 14 + 40 = 54 bytes. A row of three pixels is 9 bytes, padded to 12, so two
  // rows make 24 and the file 78, the size expected at byte 2.
  ASSERT_EQ(bytes.size(), 54u + 2 * 12);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 78);
  EXPECT_EQ(static_cast<unsigned char>(bytes[10]), 54);
  // Pixels are stored blue, green, red, so 0xAABBCC begins with CC and has AA two bytes later.
  EXPECT_EQ(static_cast<unsigned char>(bytes[54]), 0xCC);
  EXPECT_EQ(static_cast<unsigned char>(bytes[56]), 0xAA);
  EXPECT_EQ(bytes[54 + 9], '\0');  // padding to 12 bytes a row
}

TEST(gdi_BmpFile, ReplacingWriteLeavesNothingWhenTheFolderIsReadOnly) {
  testsupport::TempDir dir;
  bool created = false;
  EXPECT_EQ(gdi::WriteFileReplacing(dir / "a.bmp", "one", &created), 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(gdi::WriteFileReplacing(dir / "a.bmp", "two", &created), 0);
  EXPECT_EQ(testsupport::ReadFile(dir / "a.bmp"), "two");
  const auto ro = dir / "ro";
  std::filesystem::create_directory(ro);
  // Opens the parent folder to other users, so that the unprivileged child can reach ro and is
  // stopped only by ro's own mode.
  chmod(dir.path().c_str(), 0755);
  chmod(ro.c_str(), 0555);
  // Root writes anywhere: the write runs as an unprivileged user then.
  testsupport::Child child([&] {
    if (geteuid() == 0 && setuid(65534) != 0) return false;
    // Starts as true, so that the check on !made proves the call has cleared it.
    bool made = true;
    return gdi::WriteFileReplacing(ro / "b.bmp", "x", &made) == 5 && !made;
  });
  EXPECT_TRUE(child.ok());
  child.Release();
  EXPECT_FALSE(std::filesystem::exists(ro / "b.bmp"));
  chmod(ro.c_str(), 0700);
}

}  // namespace
