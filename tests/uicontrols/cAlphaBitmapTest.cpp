/*
 * Checks the alpha bitmap's pixel buffer at each stage of its use: creating it, saving it to disk,
 * resampling it, filling it with random greys and painting it onto an image. Most tests write
 * known 32-bit pixels straight into the buffer, call one operation and compare the resulting words
 * or bytes. Rows lie top-down in that memory, while the saved file and the resampling arithmetic
 * count from the bottom row. The read-only folder case does its saving in a child that can give up
 * root rights.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "uicontrols/cAlphaBitmap.h"

namespace {

using zv::cAlphaBitmap;

// Views the buffer as one word a pixel, alpha in the top byte and blue in the lowest, so pixel (x,
// y) is at y * width + x. Call it only after Create has succeeded.
std::uint32_t* Pixels(const cAlphaBitmap& b) {
  return reinterpret_cast<std::uint32_t*>(b.DIBSectionBitsPtr());
}

TEST(gdi_AlphaBitmap, CreateOfNothingFailsAndLeavesItEmpty) {
  cAlphaBitmap b;
  EXPECT_FALSE(b.Create(0, 0));
  EXPECT_EQ(b.hDC(), 0u);
  EXPECT_EQ(b.hDib(), 0u);
  // The failed call must not spoil the object: the same one is created again with a real size.
  ASSERT_TRUE(b.Create(3, 2));
  // 3 pixels of 4 bytes each.
  EXPECT_EQ(b.BytesPerScanLine(), 12);
  EXPECT_NE(b.DIBSectionBitsPtr(), nullptr);
  b.SetUseDrawDib(true);
  b.SetUseDrawDib(false);
  EXPECT_FALSE(b.UseDrawDib());
}

TEST(gdi_AlphaBitmap, SavePictureWritesTheFiftyEightByteForm) {
  testsupport::TempDir dir;
  cAlphaBitmap b;
  ASSERT_TRUE(b.Create(2, 2));
  Pixels(b)[0] = 0x01020304;  // top-left: first pixel of the second file row
  Pixels(b)[2] = 0x0A0B0C0D;  // bottom-left: first pixel of the file
  com::Error e;
  ASSERT_TRUE(b.SavePicture(dir / "p.bmp", &e));
  EXPECT_FALSE(e);
  const std::string bytes = testsupport::ReadFile(dir / "p.bmp");
  // 58 bytes before the pixels plus 2 * 2 * 4 bytes of pixels. The header holds both numbers, low
  // byte first: 0x4A is 74 and 0x3A is 58.
  ASSERT_EQ(bytes.size(), 74u);
  const unsigned char head[14] = {0x42, 0x4D, 0x4A, 0, 0, 0, 0, 0, 0, 0, 0x3A, 0, 0, 0};
  EXPECT_EQ(bytes.substr(0, 14), std::string(reinterpret_cast<const char*>(head), 14));
  // The low byte of a word comes first, so byte 58 is the 0x0D of the bottom-left pixel. The
  // second file row starts 8 bytes later, with the 0x04 of the top-left one.
  EXPECT_EQ(static_cast<unsigned char>(bytes[58]), 0x0D);
  EXPECT_EQ(static_cast<unsigned char>(bytes[66]), 0x04);
  // The stock tools agree.
  int status = 1;
  EXPECT_EQ(testsupport::RunCommand("stat -c %s " + (dir / "p.bmp").string(), &status), "74\n");
  EXPECT_EQ(testsupport::RunCommand("xxd -l 14 -p " + (dir / "p.bmp").string(), &status),
            "424d4a000000000000003a000000\n");
  const std::string id = testsupport::RunCommand("identify " + (dir / "p.bmp").string(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(id.find(" 2x2 "), std::string::npos) << id;
  EXPECT_NE(id.find("BMP"), std::string::npos) << id;
}

TEST(gdi_AlphaBitmap, SavePictureIntoAReadOnlyFolderRaises17AndLeavesNoFile) {
  testsupport::TempDir dir;
  const auto ro = dir / "ro";
  std::filesystem::create_directory(ro);
  // The child needs search permission on the outer folder after it changes its user.
  chmod(dir.path().c_str(), 0755);
  chmod(ro.c_str(), 0555);
  testsupport::Child child([&] {
    // Root ignores the folder's mode bits, so the save would succeed. Giving up root cannot be
    // undone, which is why the child does it and not the test process.
    if (geteuid() == 0 && setuid(65534) != 0) return false;
    cAlphaBitmap b;
    if (!b.Create(2, 2)) return false;
    com::Error e;
    const bool saved = b.SavePicture(ro / "p.bmp", &e);
    return !saved && e.Number == 17 && e.Source == "zvControl1.cDIBSection" &&
           e.Description == "Access is denied.\r\n";
  });
  EXPECT_TRUE(child.ok());
  child.Release();
  EXPECT_FALSE(std::filesystem::exists(ro / "p.bmp"));
  chmod(ro.c_str(), 0700);
}

TEST(gdi_AlphaBitmap, ResampleCopiesInterpolatesAndTakesOnePixelSources) {
  cAlphaBitmap b;
  ASSERT_TRUE(b.Create(2, 2));
  // Alpha is 255 throughout, so the copy of equal size shows alpha kept and the enlarged one shows
  // it cleared.
  for (int i = 0; i < 4; ++i) Pixels(b)[i] = 0xFF000000u | (i * 0x40) << 16;
  auto same = b.Resample(2, 2);
  ASSERT_TRUE(same);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixels(*same)[i], Pixels(b)[i]);
  auto twice = b.Resample(4, 4);
  ASSERT_TRUE(twice);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Pixels(*twice)[i] >> 24, 0u) << "alpha stays 0";
  // Red runs 0x00, 0x40 along the top and 0x80, 0xC0 along the bottom; the buffer's row 0 is
  // the bottom. Buffer row 1 (fy 0.25) gives 96 and 160 at its ends, buffer row 3 32 and 96.
  struct Want {
    // Each target pixel moves 0.25 of a source pixel: memory row 2 is buffer row 1, whose last
    // column is 96 + 0.75 * 64 = 144.
    int index;  // top-down, as the pixels lie in memory
    std::uint32_t red;
  } wants[] = {{2 * 4 + 0, 96}, {2 * 4 + 1, 112}, {2 * 4 + 2, 128}, {2 * 4 + 3, 144},
               {0 * 4 + 1, 48}, {3 * 4 + 0, 128}, {3 * 4 + 3, 176}};
  for (const Want& w : wants) {
    EXPECT_EQ(Pixels(*twice)[w.index], w.red << 16) << w.index;
  }
  cAlphaBitmap one;
  ASSERT_TRUE(one.Create(1, 1));
  Pixels(one)[0] = 0xFF336699u;
  // The height comes first: 3 rows of 2 pixels.
  auto grown = one.Resample(3, 2);
  ASSERT_TRUE(grown);
  EXPECT_EQ(grown->Width(), 2);
  EXPECT_EQ(grown->Height(), 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Pixels(*grown)[i], 0x00336699u);
  EXPECT_FALSE(one.Resample(0, 0));
}

TEST(gdi_AlphaBitmap, RandomGreyPixelsArePremultiplied) {
  cAlphaBitmap b;
  ASSERT_TRUE(b.Create(16, 16));
  b.RandomiseBits(true);
  const std::uint8_t* p = b.DIBSectionBitsPtr();
  for (int i = 0; i < 16 * 16 * 4; i += 4) {
    EXPECT_EQ(p[i], p[i + 1]);
    EXPECT_EQ(p[i], p[i + 2]);
    // In premultiplied pixels no colour byte may exceed the alpha byte, the fourth of each group.
    EXPECT_LE(p[i], p[i + 3]);
  }
}

TEST(gdi_AlphaBitmap, PaintingWithMinusOneTakesTheWholeSection) {
  cAlphaBitmap b;
  ASSERT_TRUE(b.Create(2, 2));
  for (int i = 0; i < 4; ++i) Pixels(b)[i] = 0xFF0000FFu;
  QImage target(4, 4, QImage::Format_RGB32);
  target.fill(0xFFFFFFFFu);
  gdi::HDC dc = gdi::CreateImageDC(&target);
  // Covers columns and rows 1 to 2, so (3, 3) stays white and (0, 0) is left for the alpha paint
  // below.
  b.PaintPicture(dc, 1, 1, -1, -1, 0, 0, gdi::kSrcCopy);
  EXPECT_EQ(target.pixel(2, 2), 0xFF0000FFu);
  EXPECT_EQ(target.pixel(3, 3), 0xFFFFFFFFu);
  b.AlphaPaintPicture(dc, 0, 0, -1, -1, 0, 0, 255);
  EXPECT_EQ(target.pixel(0, 0), 0xFF0000FFu);
  gdi::DeleteDC(dc);
}

}  // namespace
