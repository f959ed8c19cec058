/*
 * Checks how media sizes are taken from file names and how those sizes add up to offsets. Each
 * test calls the path functions directly or fills a FilmDocument through the Item helper, then
 * compares literal numbers. The offset tests hand ComputeMediaOffsets a start position and read
 * back one entry for each item it walked, with -1 where a part has no data.
 */
#include <gtest/gtest.h>

#include "container/media_offsets.h"

namespace {

TEST(MediaOffsets, SizeIsTheLeadingDigitsOfTheFileName) {
  struct Case {
    const char* path;
    std::int64_t size;
  };
  // Only digits at the very start count, so a sign or a blank gives 0, unlike atoi. 2147483647 is
  // the largest size accepted; one more gives -1 rather than a wrapped number.
  for (Case c : {Case{"20918", 20918}, Case{"12090.wav", 12090}, Case{"C:\\Temp\\12090.wav", 12090},
                 Case{"D:Track05.cda", 0}, Case{"12ab.avi", 12}, Case{"", 0}, Case{".wav", 0},
                 Case{"0", 0}, Case{"dir.5\\77", 77}, Case{"3/4.x", 4}, Case{"-12", 0},
                 Case{" 12", 0}, Case{"1.2.3", 1}, Case{"2147483647", 2147483647},
                 Case{"2147483648", -1}, Case{"99999999999999999999999", -1}}) {
    EXPECT_EQ(MediaDataSize(c.path), c.size) << c.path;
  }
  EXPECT_EQ(PathFileName("C:\\Temp\\Track05.cda"), "Track05");
  EXPECT_EQ(PathExtension("C:\\Temp\\Track05.cda"), ".cda");
  EXPECT_EQ(PathExtension("C:\\a.b\\name"), "");
}

FilmItem Item(const char* media, const char* preview, const char* poster, const char* sound,
              int soundMode) {
  FilmItem item;
  item.m_strMediaPath = media;
  item.m_strPreviewPath = preview;
  item.m_strPosterPath = poster;
  item.m_strSoundPath = sound;
  item.m_iSoundMode = soundMode;
  return item;
}

TEST(MediaOffsets, FollowPreviewMediaPosterSoundItemByItem) {
  FilmDocument document;
  document.AddItem(Item("20918", "", "", "12090.wav", SOUND_FILE));
  document.AddItem(
      Item("500.avi", "30", "40", "7.wav", SOUND_KEEP));  // a sound field counts in any mode but CD
  document.AddItem(Item("8516", "", "", "Track05.cda", SOUND_CD_TRACK));
  document.AddItem(Item("1", "0", "", "99.wav", SOUND_CD_TRACK));  // a CD item's sound has no data
  document.AddItem(Item("", "", "", "", SOUND_KEEP));
  std::vector<ItemMediaOffsets> offsets;
  ASSERT_EQ(ComputeMediaOffsets(document, 1000, offsets), 1);
  ASSERT_EQ(offsets.size(), 5u);
  EXPECT_EQ(offsets[0].media, 1000);
  EXPECT_EQ(offsets[0].sound, 1000 + 20918);
  EXPECT_EQ(offsets[0].preview, -1);
  // The first item ends at 34008. The second holds 30 + 500 + 40 + 7 = 577 bytes, so the third
  // starts at 34585.
  std::int64_t m = 1000 + 20918 + 12090;
  EXPECT_EQ(offsets[1].preview, m);
  EXPECT_EQ(offsets[1].media, m + 30);
  EXPECT_EQ(offsets[1].poster, m + 530);
  EXPECT_EQ(offsets[1].sound, m + 570);
  m += 577;
  EXPECT_EQ(offsets[2].media, m);
  EXPECT_EQ(offsets[2].sound, -1);
  EXPECT_EQ(offsets[3].media, m + 8516);
  EXPECT_EQ(offsets[3].preview, -1);
  EXPECT_EQ(offsets[3].sound, -1);
  EXPECT_EQ(offsets[4].media, -1);
}

TEST(MediaOffsets, SizesBeyondThirtyTwoBitsStopTheWalk) {
  FilmDocument document;
  document.AddItem(Item("2000000000", "", "", "", SOUND_KEEP));
  document.AddItem(Item("2000000000", "", "", "", SOUND_KEEP));
  document.AddItem(Item("5", "", "", "", SOUND_KEEP));
  std::vector<ItemMediaOffsets> offsets;
  // The first item ends at 2000000100 and still fits; the second would end at 4000000100, past
  // 2147483647. It keeps its entry, but the third item gets none.
  EXPECT_EQ(ComputeMediaOffsets(document, 100, offsets), 0);
  EXPECT_EQ(offsets.size(), 2u);
}

}  // namespace
