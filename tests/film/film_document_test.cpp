/*
 * Exercises FilmDocument as a list of items numbered from 1, each with its own captions. Items and
 * captions go in and come out by value, so a test changes the stored film only through the
 * document's methods: it reads a copy, edits it and hands it back with UpdateItem. Positions and
 * caption numbers belong to the document, which ignores whatever numbers the caller filled in.
 */
#include <gtest/gtest.h>

#include "film/film_document.h"

namespace {

FilmItem ItemNamed(const std::string& media) {
  FilmItem item;
  item.m_strMediaPath = media;
  item.m_iKind = KIND_PICTURE;
  return item;
}

Caption CaptionWithText(const std::string& text) {
  Caption caption;
  caption.m_strText = text;
  caption.m_iCaptionNumber = 77;  // never used by the document
  return caption;
}

// GoogleTest builds a new fixture for each test, so removals and captions in one test never reach
// the next. Items a to d sit at positions 1 to 4.
class FourItemFilm : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c", "d"}) document.AddItem(ItemNamed(name));
  }
  FilmDocument document;
};

TEST(FilmDocument, StartsEmptyTimedAndLooping) {
  FilmDocument document;
  EXPECT_EQ(document.GetItemCount(), 0);
  EXPECT_EQ(document.GetAdvanceMode(), ADVANCE_TIMED);
  EXPECT_EQ(document.GetLoop(), 1);
}

TEST_F(FourItemFilm, ItemsOutsideTheFilmComeBackWithIndexMinusOne) {
  // With four items, 0 and 5 are the nearest positions outside the film. A miss yields a blank
  // item marked by index -1, so callers can tell it from a stored one.
  for (int index : {0, -1, 5, 1000}) {
    FilmItem missing = document.GetItem(index);
    EXPECT_EQ(missing.m_iIndex, -1) << index;
    EXPECT_TRUE(missing.m_strMediaPath.empty());
    EXPECT_TRUE(missing.m_pCaptions.empty());
  }
  EXPECT_EQ(document.GetItem(4).m_strMediaPath, "d");
  EXPECT_EQ(document.GetItem(4).m_iIndex, 4);
}

TEST_F(FourItemFilm, RemovingRenumbersTheRest) {
  EXPECT_TRUE(document.RemoveItem(2));
  EXPECT_EQ(document.GetItemCount(), 3);
  EXPECT_EQ(document.GetItem(2).m_strMediaPath, "c");
  EXPECT_EQ(document.GetItem(2).m_iIndex, 2);
  EXPECT_EQ(document.GetItem(3).m_strMediaPath, "d");
  EXPECT_EQ(document.GetItem(4).m_iIndex, -1);
  // Position 4 existed before the removal; with three items left it is out of range.
  EXPECT_FALSE(document.RemoveItem(4));
  EXPECT_FALSE(document.RemoveItem(0));
  EXPECT_EQ(document.GetItemCount(), 3);
}

TEST(FilmDocument, RemovingTheOnlyItemLeavesAnEmptyFilm) {
  FilmDocument document;
  document.AddItem(ItemNamed("only"));
  EXPECT_TRUE(document.RemoveItem(1));
  EXPECT_EQ(document.GetItemCount(), 0);
  EXPECT_EQ(document.GetItem(1).m_iIndex, -1);
  // Numbering starts over at 1 once the film is empty.
  EXPECT_EQ(document.AddItem(ItemNamed("again")), 1);
}

TEST(FilmDocument, LoopKeepsOnlyTheLowestByte) {
  FilmDocument document;
  // 256 is 0x100, whose low byte is 0; 0x1FF leaves 0xFF, or 255; -256 is 0xFFFFFF00 and leaves 0.
  for (auto [value, stored] : {std::pair{256, 0}, std::pair{0x1FF, 255},
                               std::pair{static_cast<int>(0xB5E16C01u), 1}, std::pair{-256, 0}}) {
    document.SetLoop(value);
    EXPECT_EQ(document.GetLoop(), stored) << value;
  }
}

TEST_F(FourItemFilm, CaptionsAreNumberedInOrderAndOnlyForExistingItems) {
  document.AddCaption(2, CaptionWithText("first"));
  document.AddCaption(2, CaptionWithText("second"));
  document.AddCaption(5, CaptionWithText("nowhere"));
  document.AddCaption(0, CaptionWithText("nowhere"));
  FilmItem item = document.GetItem(2);
  ASSERT_EQ(item.m_pCaptions.size(), 2u);
  EXPECT_EQ(item.m_pCaptions.front().m_iCaptionNumber, 1);
  EXPECT_EQ(item.m_pCaptions.back().m_iCaptionNumber, 2);
  EXPECT_EQ(item.m_pCaptions.back().m_strText, "second");
  for (int k : {1, 3, 4}) EXPECT_TRUE(document.GetItem(k).m_pCaptions.empty());
}

TEST_F(FourItemFilm, CopiesAreIndependentOfTheDocument) {
  document.AddCaption(1, CaptionWithText("kept"));
  FilmItem copy = document.GetItem(1);
  copy.m_strMediaPath = "changed";
  copy.m_pCaptions.front().m_strText = "changed";
  EXPECT_EQ(document.GetItem(1).m_strMediaPath, "a");
  EXPECT_EQ(document.GetItem(1).m_pCaptions.front().m_strText, "kept");
}

TEST_F(FourItemFilm, UpdateOverwritesFieldsAndMakesCaptionListsEqual) {
  // The item starts with old0, old1 and old2; after the edits the copy holds new and old1. The
  // update has to drop the surplus caption as well as rewrite the first.
  for (int i = 0; i < 3; ++i) document.AddCaption(3, CaptionWithText("old" + std::to_string(i)));
  FilmItem item = document.GetItem(3);
  item.m_strSoundPath = "C:\\Temp\\12090.wav";
  item.m_iSoundMode = SOUND_FILE;
  item.m_pCaptions.pop_back();
  item.m_pCaptions.front().m_strText = "new";
  EXPECT_TRUE(document.UpdateItem(3, item));
  FilmItem stored = document.GetItem(3);
  EXPECT_EQ(stored, item);
  EXPECT_EQ(document.GetItem(4).m_strMediaPath, "d");  // kept its place

  // A list longer than the stored one must make it grow: two captions become three.
  item.m_pCaptions.push_back(CaptionWithText("appended"));
  EXPECT_TRUE(document.UpdateItem(3, item));
  EXPECT_EQ(document.GetItem(3).m_pCaptions.size(), 3u);
  EXPECT_EQ(document.GetItem(3).m_pCaptions.back().m_strText, "appended");
}

TEST_F(FourItemFilm, UpdateOfAMissingItemChangesNothing) {
  FilmItem item = ItemNamed("x");
  EXPECT_FALSE(document.UpdateItem(5, item));
  EXPECT_FALSE(document.UpdateItem(0, item));
  EXPECT_EQ(document.GetItemCount(), 4);
  // The index is the item's position, whatever the copy says.
  item.m_iIndex = 9;
  EXPECT_TRUE(document.UpdateItem(2, item));
  EXPECT_EQ(document.GetItem(2).m_iIndex, 2);
}

}  // namespace
