// The bit reader, the marker loop and the picture source on the cases where faults hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "image/bit_reader.h"
#include "image/colour_convert.h"
#include "image/dib.h"
#include "image/picture_source.h"
#include "platform/cpu_features.h"
#include "platform/message_box.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/memory_file.h"
#include "tests/support/run_command.h"

using namespace image_test;

namespace {

// A bit reader over a memory stream that can be switched into entropy data.
class TestReader : public BitReader {
 public:
  TestReader(std::FILE* stream, uint32_t capacity) : BitReader(stream, capacity) {}
  void Enter() { EnterEntropyData(); }
};

struct MemoryStream {
  explicit MemoryStream(std::vector<uint8_t> data) : bytes(std::move(data)) {
    file = test_support::OpenMemoryFile(bytes.data(), bytes.size());
  }
  ~MemoryStream() { std::fclose(file); }
  std::vector<uint8_t> bytes;
  std::FILE* file;
};

std::vector<uint8_t> Cjpeg(const RgbImage& image, const std::string& options) {
  std::filesystem::path dir = TempDir();
  std::vector<uint8_t> bytes = ReadFile(EncodeWithCjpeg(dir, image, options, "p"));
  std::filesystem::remove_all(dir);
  return bytes;
}

std::size_t FindMarker(const std::vector<uint8_t>& bytes, uint8_t code, std::size_t from = 0) {
  for (std::size_t i = from; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == code) return i;
  }
  return std::string::npos;
}

}  // namespace

TEST(BitReader, StuffedByteAcrossBufferFillsAndOutsideEntropyData) {
  // A 16-byte read buffer: the 0x00 after the 0xFF at byte 15 comes with the second fill.
  std::vector<uint8_t> long_data(40, 0x22);
  long_data[15] = 0xFF;
  long_data[16] = 0x00;
  long_data[17] = 0xAB;
  {
    MemoryStream stream(long_data);
    TestReader reader(stream.file, 16);
    reader.Enter();  // the 4 bytes already held were read before; all later ones de-stuffed
    for (int i = 0; i < 15; ++i) ASSERT_EQ(reader.ReadBits(8), 0x22u);
    EXPECT_EQ(reader.ReadBits(8), 0xFFu);
    EXPECT_EQ(reader.ReadBits(8), 0xABu);
    EXPECT_EQ(reader.ReadBits(0), 0u);
    EXPECT_EQ(reader.ReadBits(16), 0x2222u);
  }
  {
    MemoryStream stream(long_data);
    TestReader reader(stream.file, 16);
    reader.SkipBits(15 * 8);
    EXPECT_EQ(reader.ReadBits(8), 0xFFu);
    EXPECT_EQ(reader.ReadBits(8), 0x00u);
    EXPECT_EQ(reader.ReadBits(8), 0xABu);
  }
  {
    // Past the end the stream reads as zero bits without end; the count stays 25 to 32.
    MemoryStream stream({0x80, 0x01});
    TestReader reader(stream.file, 16);
    EXPECT_EQ(reader.ReadBits(1), 1u);
    EXPECT_EQ(reader.ReadBits(15), 1u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(reader.ReadBits(16), 0u);
    EXPECT_GE(reader.GetBitCount(), 25);
    EXPECT_LE(reader.GetBitCount(), 32);
  }
}

TEST(JpegDecoder, StuffedPairOnTheReadBufferBoundary) {
  // Pad the front with a comment so that some 0xFF 0x00 of the entropy data ends a 65,536-byte
  // fill; the picture must decode exactly as without the padding.
  RgbImage image = MakeTestImage(320, 240, 11);
  std::vector<uint8_t> jpeg = Cjpeg(image, "-quality 98 -sample 1x1");
  std::size_t sos = FindMarker(jpeg, 0xDA);
  std::size_t pair = std::string::npos;
  for (std::size_t i = sos + 20; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0x00) {
      pair = i;
      break;
    }
  }
  ASSERT_NE(pair, std::string::npos);
  // One comment segment after the start-of-image marker moves the 0xFF to byte 65,535.
  std::size_t pad = 65535 - pair;
  ASSERT_GE(pad, 4u);
  std::vector<uint8_t> padded(jpeg.size() + pad, 'x');
  const uint8_t segment[6] = {
      0xFF, 0xD8, 0xFF, 0xFE, static_cast<uint8_t>((pad - 2) >> 8), static_cast<uint8_t>(pad - 2)};
  std::memcpy(padded.data(), segment, 6);
  std::memcpy(padded.data() + 2 + pad, jpeg.data() + 2, jpeg.size() - 2);
  ASSERT_EQ(padded[65535], 0xFF);
  ASSERT_EQ(padded[65536], 0x00);
  DecodeResult plain = DecodeBytes(jpeg, false);
  for (bool reference : {false, true}) {
    DecodeResult shifted = DecodeBytes(padded, reference);
    ASSERT_EQ(shifted.ok, 1);
    EXPECT_TRUE(shifted.bitmap == plain.bitmap);
  }
}

TEST(JpegDecoder, UnsupportedPicturesFailWithoutAMessage) {
  RgbImage image = MakeTestImage(64, 48, 2);
  struct Case {
    const char* options;
    JpegFailure failure;
  } cases[] = {
      {"-progressive", JpegFailure::kNotBaseline},
      {"-arithmetic", JpegFailure::kNotBaseline},
      {"-grayscale", JpegFailure::kTooFewComponents},
  };
  for (const Case& c : cases) {
    for (bool reference : {false, true}) {
      DecodeResult result = DecodeBytes(Cjpeg(image, c.options), reference);
      EXPECT_EQ(result.ok, 0) << c.options;
      EXPECT_EQ(result.failure, c.failure) << c.options;
      EXPECT_EQ(result.messages, 0) << c.options;
    }
  }
}

TEST(JpegDecoder, SegmentsAreSkippedByLengthAndFillBytesTakenAsMarkers) {
  RgbImage image = MakeTestImage(40, 24, 4);
  std::vector<uint8_t> jpeg = Cjpeg(image, "-sample 1x1");
  ASSERT_EQ(jpeg[2], 0xFF);
  ASSERT_EQ(jpeg[3], 0xE0);  // cjpeg writes the JFIF APP0 segment
  DecodeResult plain = DecodeBytes(jpeg, false);
  ASSERT_EQ(plain.ok, 1);
  // A comment and, where a marker is due, a second 0xFF: its "segment" is skipped by the 16-bit
  // value that follows (here 0xFFFE 0x0004 would be wrong; 0xFF 0xFF then length 4, two bytes).
  std::vector<uint8_t> extra = {0xFF, 0xFE, 0x00, 0x07, 'h',  'e',  'l', 'l',
                                'o',  0xFF, 0xFF, 0x00, 0x04, 0x12, 0x34};
  std::vector<uint8_t> edited(jpeg.size() + extra.size());
  std::memcpy(edited.data(), jpeg.data(), 2);
  std::memcpy(edited.data() + 2, extra.data(), extra.size());
  std::memcpy(edited.data() + 2 + extra.size(), jpeg.data() + 2, jpeg.size() - 2);
  DecodeResult result = DecodeBytes(edited, false);
  ASSERT_EQ(result.ok, 1);
  EXPECT_TRUE(result.bitmap == plain.bitmap);
}

TEST(JpegDecoder, WrongRestartMarkerShowsTheMessageAndKeepsThePicture) {
  RgbImage image = MakeTestImage(48, 16, 5);
  std::vector<uint8_t> jpeg = Cjpeg(image, "-sample 1x1 -restart 2b");
  std::size_t rst = FindMarker(jpeg, 0xD0);
  ASSERT_NE(rst, std::string::npos);
  jpeg[rst + 1] = 0x42;  // 0xFF42: no restart marker
  for (bool reference : {false, true}) {
    DecodeResult result = DecodeBytes(jpeg, reference);
    EXPECT_EQ(result.ok, 1);
    EXPECT_EQ(result.messages, 1);
    EXPECT_EQ(result.last_message, "Going Out value=FF42 rs_int=2");
  }
}

TEST(JpegDecoder, HostileHeadersFailOrDecodeQuickly) {
  RgbImage image = MakeTestImage(16, 16, 6);
  std::vector<uint8_t> jpeg = Cjpeg(image, "-sample 2x2");
  std::size_t sof = FindMarker(jpeg, 0xC0);
  auto with = [&](std::size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> edited = jpeg;
    std::copy(bytes.begin(), bytes.end(), edited.begin() + static_cast<long>(at));
    return edited;
  };
  std::vector<std::vector<uint8_t>> inputs = {
      with(sof + 5, {0xFF, 0xFF, 0xFF, 0xFF}),  // 65535 x 65535: planes past 32 bits
      with(sof + 5, {0x00, 0x00}),              // height 0
      with(sof + 11, {0x33}),                   // sampling factor 3
      with(sof + 12, {0x07}),                   // quantisation table 7
      with(sof + 9, {0x01}),                    // one component
      std::vector<uint8_t>(jpeg.begin(),
                           jpeg.begin() + static_cast<long>(jpeg.size() / 2)),  // truncated
      std::vector<uint8_t>(100000, 0xFF),  // fill bytes without end
      {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x01, 0xFF, 0xDA},  // lengths below 2
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    auto start = std::chrono::steady_clock::now();
    DecodeResult fast = DecodeBytes(inputs[i], false);
    DecodeResult reference = DecodeBytes(inputs[i], true);
    EXPECT_EQ(fast.ok, reference.ok) << "input " << i;
    EXPECT_TRUE(fast.bitmap == reference.bitmap) << "input " << i;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "input " << i;
  }
  EXPECT_EQ(DecodeBytes(inputs[0], false).failure, JpegFailure::kNoMemory);
  EXPECT_EQ(DecodeBytes(inputs[2], false).failure, JpegFailure::kBadSampling);
  EXPECT_EQ(DecodeBytes(inputs[5], false).ok, 1);  // the rest reads as zero bits
}

TEST(JpegDecoder, DamagedPicturesDecodeAlikeOnBothPaths) {
  RgbImage image = MakeTestImage(96, 64, 8);
  std::vector<uint8_t> jpeg = Cjpeg(image, "-quality 85 -sample 2x1 -restart 1b -optimize");
  std::size_t sos = FindMarker(jpeg, 0xDA);
  std::mt19937 rng(77);
  int decoded = 0;
  const int rounds = kSanitized ? 60 : 400;
  for (int round = 0; round < rounds; ++round) {
    std::vector<uint8_t> damaged = jpeg;
    int flips = 1 + static_cast<int>(rng() % 4);
    for (int f = 0; f < flips; ++f) {
      std::size_t at =
          (round % 3 == 0) ? rng() % damaged.size() : sos + rng() % (damaged.size() - sos);
      damaged[at] = static_cast<uint8_t>(rng());
    }
    DecodeResult fast = DecodeBytes(damaged, false);
    DecodeResult reference = DecodeBytes(damaged, true);
    ASSERT_EQ(fast.ok, reference.ok) << "round " << round;
    ASSERT_EQ(fast.messages, reference.messages) << "round " << round;
    ASSERT_TRUE(fast.bitmap == reference.bitmap) << "round " << round;
    decoded += fast.ok;
  }
  EXPECT_GT(decoded, rounds / 4);
}

// A scan that names the luma component twice writes each luma block twice; the second must win
// on the fast path as on the plain one, also where flat blocks take the short way.
TEST(JpegDecoder, ComponentNamedTwiceInAScanDecodesAlikeOnBothPaths) {
  // Mostly flat with a few textured blocks: many blocks have only their DC term.
  RgbImage flat = MakeTestImage(64, 48, 3);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      if ((x / 8 + y / 8) % 3 == 0) continue;
      uint8_t* px = &flat.rgb[(static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 3];
      px[0] = 90, px[1] = 140, px[2] = 200;
    }
  }
  struct Case {
    bool flat;
    const char* options;
  } cases[] = {{false, "-quality 75 -sample 1x1"},
               {true, "-quality 75 -sample 1x1"},
               {false, "-quality 90 -sample 2x1"}};
  for (const Case& c : cases) {
    std::vector<uint8_t> jpeg = Cjpeg(c.flat ? flat : MakeTestImage(64, 48, 3), c.options);
    std::size_t sos = FindMarker(jpeg, 0xDA);
    ASSERT_NE(sos, std::string::npos);
    jpeg[sos + 7] = jpeg[sos + 5];  // second scan component: the first one's id
    DecodeResult fast = DecodeBytes(jpeg, false);
    DecodeResult reference = DecodeBytes(jpeg, true);
    EXPECT_EQ(fast.ok, reference.ok) << c.options;
    EXPECT_TRUE(fast.bitmap == reference.bitmap) << c.options;
  }
}

// A later scan or frame writes the planes again: the bitmap is the one of the final planes.
TEST(JpegDecoder, LaterScanOrFrameReplacesWhatTheFirstDecoded) {
  const RgbImage first = MakeTestImage(96, 64, 1), second = MakeTestImage(96, 64, 2);
  for (const char* options : {"-quality 80 -sample 2x2", "-quality 80 -sample 1x1 -restart 1"}) {
    // Same settings, so the same tables: the second picture's scan fits the first one's frame.
    std::vector<uint8_t> a = Cjpeg(first, options), b = Cjpeg(second, options);
    ASSERT_GT(a.size(), 2u);
    const std::vector<uint8_t> expected = DecodeBytes(b, true).bitmap;
    ASSERT_FALSE(expected.empty());
    std::vector<uint8_t> two_scans(a.begin(), a.end() - 2);  // without the end-of-image marker
    two_scans.insert(two_scans.end(), b.begin() + static_cast<long>(FindMarker(b, 0xDA)), b.end());
    std::vector<uint8_t> two_frames(a.begin(), a.end() - 2);
    two_frames.insert(two_frames.end(), b.begin() + 2, b.end());  // all of it after its SOI
    for (int frames = 1; frames <= 2; ++frames) {
      DecodeResult fast = DecodeBytes(frames == 1 ? two_scans : two_frames, false);
      ASSERT_EQ(fast.ok, 1) << options;
      EXPECT_TRUE(fast.bitmap == expected)
          << options << (frames == 1 ? ", two scans" : ", two frames");
    }
  }
}

TEST(CDib, HeaderLayoutAndChromaSharing) {
  // 4:2:0 planes of a 100 x 3 picture: the bitmap is 104 wide; columns 100-103 come from the
  // planes' padding.
  const int width = 100, height = 3;
  std::vector<uint8_t> luma(104 * 16), cb(56 * 8), cr(56 * 8);
  for (std::size_t i = 0; i < luma.size(); ++i) luma[i] = static_cast<uint8_t>(i * 7);
  for (std::size_t i = 0; i < cb.size(); ++i) {
    cb[i] = static_cast<uint8_t>(40 + i * 3);
    cr[i] = static_cast<uint8_t>(200 - i * 5);
  }
  const platform::SimdLevel in_use = platform::GetSimdLevel();
  for (platform::SimdLevel level :
       {platform::SimdLevel::kScalar, platform::SimdLevel::kSse2, platform::SimdLevel::kAvx2}) {
    platform::PinSimdLevel(level);
    CDib dib;
    ASSERT_EQ(dib.BuildFromPlanes({luma.data(), 104, 16}, {cb.data(), 56, 8}, {cr.data(), 56, 8}, 2,
                                  2, width, height),
              1);
    std::vector<uint8_t> image(dib.GetData(), dib.GetData() + dib.GetSize());
    const uint32_t row_size = 312;
    EXPECT_EQ(dib.GetSize(), row_size * height + 1078);
    EXPECT_EQ(image[0], 'B');
    EXPECT_EQ(image[1], 'M');
    auto get32 = [&](std::size_t at) {
      uint32_t v;
      std::memcpy(&v, &image[at], 4);
      return v;
    };
    auto get16 = [&](std::size_t at) {
      uint16_t v;
      std::memcpy(&v, &image[at], 2);
      return v;
    };
    EXPECT_EQ(get32(2), dib.GetSize());
    EXPECT_EQ(get32(10), 54u);
    EXPECT_EQ(get32(14), 40u);
    EXPECT_EQ(get32(18), 104u);
    EXPECT_EQ(get32(22), 3u);
    EXPECT_EQ(get16(26), 1);
    EXPECT_EQ(get16(28), 24);
    EXPECT_EQ(get32(30), 0u);
    EXPECT_EQ(get32(34), dib.GetSize() - 54);
    for (std::size_t at = 38; at < 54; ++at) EXPECT_EQ(image[at], 0);
    for (std::size_t at = dib.GetSize() - 1024; at < dib.GetSize(); ++at) ASSERT_EQ(image[at], 0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < 104; ++x) {
        uint8_t expected[3];
        std::size_t c = static_cast<std::size_t>((y / 2) * 56 + x / 2);
        ConvertPixelExact(luma[static_cast<std::size_t>(y * 104 + x)], cb[c], cr[c], expected);
        ASSERT_EQ(0, std::memcmp(BitmapPixel(image, x, y), expected, 3)) << x << "," << y;
      }
    }
    std::vector<uint8_t> packed = dib.CopyPackedDib();
    EXPECT_EQ(packed.size(), row_size * height + 1064);
    EXPECT_EQ(0, std::memcmp(packed.data(), image.data() + 14, 40));
    EXPECT_EQ(0, std::memcmp(packed.data() + 40, image.data() + 54, row_size * height));
    std::unique_ptr<platform::Surface> surface = dib.MakeBitmap();
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->Width(), 104);
    EXPECT_EQ(0, std::memcmp(surface->Bits(), image.data() + 54, row_size * height));
  }
  platform::PinSimdLevel(in_use);
  // Planes that do not reach over the picture are refused instead of read past their end.
  CDib dib;
  EXPECT_EQ(dib.BuildFromPlanes({luma.data(), 104, 16}, {cb.data(), 40, 8}, {cr.data(), 56, 8}, 2,
                                2, width, height),
            0);
}

TEST(PictureSource, DecodeFromOffsetsAndSizes) {
  std::filesystem::path dir = TempDir();
  RgbImage image = MakeTestImage(285, 364, 10);
  std::vector<uint8_t> jpeg = Cjpeg(image, "-sample 2x2");
  std::vector<uint8_t> film(1234 + jpeg.size(), 0x5A);
  std::copy(jpeg.begin(), jpeg.end(), film.begin() + 1234);
  WriteFile(dir / "film.bin", film);

  PictureSource source((dir / "film.bin").string());
  EXPECT_EQ(source.Release(), 0);
  EXPECT_EQ(source.Decode("0"), 0);
  EXPECT_EQ(source.Decode("-7"), 0);
  EXPECT_EQ(source.Decode("not a number"), 0);
  EXPECT_TRUE(source.CopyPackedDib().empty());
  EXPECT_FALSE(source.MakeBitmap());
  ASSERT_EQ(source.Decode("1234"), 1);
  EXPECT_EQ(source.GetWidth(), 288);
  EXPECT_EQ(source.GetHeight(), 364);
  EXPECT_EQ(source.CopyPackedDib().size(), 864u * 364u + 1064u);
  DecodeResult direct = DecodeBytes(jpeg, false);
  EXPECT_TRUE(std::equal(direct.bitmap.begin(), direct.bitmap.end(), source.GetDib()->GetData()));
  EXPECT_EQ(source.SetDisplaySize(640, 480), 1);
  EXPECT_EQ(source.GetWidth(), 640);
  EXPECT_EQ(source.GetHeight(), 480);
  EXPECT_EQ(source.Release(), 1);
  EXPECT_EQ(source.Release(), 0);
  source.Close();
  EXPECT_EQ(source.Decode("1234"), 0);

  // The program's own file starts with no JPEG marker.
  PictureSource own;
  EXPECT_EQ(own.Decode("0"), 0);
  own.Close();
  std::filesystem::remove_all(dir);
}

TEST(DecodeCommand, WritesTheBitmapOrExplainsTheFailure) {
  std::filesystem::path dir = TempDir();
  RgbImage image = MakeTestImage(100, 30, 12);
  std::vector<uint8_t> jpeg = Cjpeg(image, "-sample 2x1");
  std::vector<uint8_t> film(77 + jpeg.size(), 0);
  std::copy(jpeg.begin(), jpeg.end(), film.begin() + 77);
  WriteFile(dir / "film.bin", film);
  WriteFile(dir / "prog.jpg", Cjpeg(image, "-progressive"));
  const std::string tool = std::string(BRONTAVEL_BIN_DIR) + "/brontavel decode ";
  ASSERT_TRUE(image_test::Run(tool + "'" + (dir / "film.bin").string() + "' '" +
                              (dir / "out.bmp").string() + "' --offset 77 >/dev/null"));
  std::vector<uint8_t> bmp = ReadFile(dir / "out.bmp");
  EXPECT_TRUE(bmp == DecodeBytes(jpeg, false).bitmap);
  EXPECT_EQ(BitmapWidth(bmp), 104);
  EXPECT_FALSE(image_test::Run(tool + "'" + (dir / "film.bin").string() + "' '" +
                               (dir / "bad.bmp").string() + "'"));
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.bmp"));
  std::string message;
  EXPECT_NE(0, test_support::RunCommand(tool + "'" + (dir / "prog.jpg").string() + "' '" +
                                            (dir / "p.bmp").string() + "'",
                                        &message));
  EXPECT_NE(message.find("progressive"), std::string::npos) << message;
  std::filesystem::remove_all(dir);
}
