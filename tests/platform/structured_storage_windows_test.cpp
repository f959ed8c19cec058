// Compound files on the system's structured storage: what it writes reads back element for
// element, a file written on Linux reads the same, and damage is caught and told, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/library_warnings.h"
#include "platform/structured_storage.h"
#include "tests/support/scratch_dir.h"

namespace {

using platform::Storage;
using platform::StorageElement;
using platform::StorageElementType;
using platform::StorageWriter;
using test_support::ScratchDir;

// The bytes of each stream of the fixture, made the same way when the fixture was written.
std::vector<unsigned char> Pattern(std::size_t size, int seed) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<unsigned char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return bytes;
}

std::string Hex(const std::vector<unsigned char>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// The tree of tests/platform/fixtures/linux_written.cfb: a stream above the 4096 bytes that go
// to the small-stream area, streams below it, an empty one, nesting, an empty storage.
std::map<std::string, std::string> ExpectedTree() {
  return {{"LOOP", Hex(Pattern(4, 1))},
          {"Empty", ""},
          {"Pictures/", "storage"},
          {"Pictures/Big", Hex(Pattern(5000, 2))},
          {"Pictures/small", Hex(Pattern(100, 3))},
          {"Pictures/Inner/", "storage"},
          {"Pictures/Inner/TEXT1", Hex(Pattern(520, 4))},
          {"Nothing/", "storage"}};
}

bool WriteTree(StorageWriter& root) {
  auto stream = [](StorageWriter& storage, const char* name, std::vector<unsigned char> bytes) {
    return storage.WriteStream(name, bytes.data(), bytes.size());
  };
  if (!stream(root, "LOOP", Pattern(4, 1)) || !root.WriteStream("Empty", nullptr, 0)) return false;
  {
    std::unique_ptr<StorageWriter> pictures = root.CreateStorage("Pictures");
    if (!pictures || !stream(*pictures, "Big", Pattern(5000, 2)) ||
        !stream(*pictures, "small", Pattern(100, 3)))
      return false;
    std::unique_ptr<StorageWriter> inner = pictures->CreateStorage("Inner");
    if (!inner || !stream(*inner, "TEXT1", Pattern(520, 4))) return false;
  }
  return root.CreateStorage("Nothing") != nullptr;
}

// Every element under the storage, streams read whole in odd-sized pieces. False when a read or
// an enumeration fails.
bool Dump(const Storage& storage, const std::string& prefix,
          std::map<std::string, std::string>& tree, int depth = 0) {
  std::unique_ptr<platform::StorageEnumerator> elements = storage.EnumElements();
  if (!elements || depth > 8) return false;
  StorageElement element;
  int next;
  while ((next = elements->Next(element)) == 1) {
    if (element.type == StorageElementType::Storage) {
      tree[prefix + element.name + "/"] = "storage";
      std::unique_ptr<Storage> child = storage.OpenStorage(element.name);
      if (!child || !Dump(*child, prefix + element.name + "/", tree, depth + 1)) return false;
      continue;
    }
    std::unique_ptr<platform::StorageStream> stream = storage.OpenStream(element.name);
    if (!stream) return false;
    std::vector<unsigned char> bytes;
    unsigned char piece[777];
    long got;
    while ((got = stream->Read(piece, sizeof piece)) > 0)
      bytes.insert(bytes.end(), piece, piece + got);
    if (got < 0 || bytes.size() > (1u << 20)) return false;
    tree[prefix + element.name] = Hex(bytes);
  }
  return next == 0;
}

std::map<std::string, std::string> ReadTree(const std::string& path) {
  std::map<std::string, std::string> tree;
  std::unique_ptr<Storage> root = Storage::OpenFile(path);
  EXPECT_TRUE(root) << path;
  if (root) {
    EXPECT_TRUE(Dump(*root, "", tree)) << path;
  }
  return tree;
}

std::vector<unsigned char> WrittenTree() {
  std::unique_ptr<StorageWriter> root = StorageWriter::CreateInMemory();
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(root && WriteTree(*root));
  EXPECT_TRUE(root && root->Finish(bytes));
  return bytes;
}

TEST(StructuredStorage, WrittenHereAndWrittenOnLinuxReadTheSame) {
  ScratchDir dir;
  const std::vector<unsigned char> bytes = WrittenTree();
  EXPECT_EQ(bytes.size() % 512, 0u);
  test_support::WriteBytes(dir / "here.cfb", bytes);
  const std::string linux =
      std::string(BRONTAVEL_SOURCE_DIR) + "/tests/platform/fixtures/linux_written.cfb";
  platform::LibraryWarningCatcher catcher;
  for (const std::string& path : {dir / "here.cfb", linux}) {
    EXPECT_TRUE(platform::IsStorageFile(path)) << path;
    EXPECT_EQ(ReadTree(path), ExpectedTree()) << path;
  }
  EXPECT_EQ(catcher.Count(), 0) << catcher.First();
}

TEST(StructuredStorage, NamesInAnyCaseAndOnlyOfTheRightKind) {
  ScratchDir dir;
  test_support::WriteBytes(dir / "tree.cfb", WrittenTree());
  platform::LibraryWarningCatcher catcher;
  std::unique_ptr<Storage> root = Storage::OpenFile(dir / "tree.cfb");
  ASSERT_TRUE(root);
  std::unique_ptr<Storage> pictures = root->OpenStorage("PICTURES");
  ASSERT_TRUE(pictures);
  EXPECT_TRUE(pictures->OpenStorage("inner"));
  std::unique_ptr<platform::StorageStream> small = pictures->OpenStream("SMALL");
  ASSERT_TRUE(small);
  unsigned char bytes[300];
  EXPECT_EQ(small->Read(bytes, sizeof bytes), 100);  // fewer at the end
  EXPECT_EQ(small->Read(bytes, sizeof bytes), 0);
  EXPECT_EQ(small->Read(bytes, 0), 0);
  // A stream is no storage and a storage no stream; missing and unnameable names are no error.
  EXPECT_FALSE(root->OpenStorage("loop"));
  EXPECT_FALSE(root->OpenStream("Pictures"));
  EXPECT_FALSE(root->OpenStream("Missing"));
  EXPECT_FALSE(root->OpenStorage(""));
  EXPECT_FALSE(root->OpenStream(std::string("LO\0OP", 5)));
  EXPECT_FALSE(root->OpenStream(std::string(40, 'x')));
  // An element is open once at a time (its stream keeps the storage open): the second opening
  // waits for the first to go, and is no damage.
  EXPECT_FALSE(root->OpenStorage("Pictures"));
  small.reset();
  pictures.reset();
  EXPECT_TRUE(root->OpenStorage("Pictures"));
  EXPECT_EQ(catcher.Count(), 0) << catcher.First();
}

TEST(StructuredStorage, WriterRefusesASecondElementOfTheSameName) {
  std::unique_ptr<StorageWriter> root = StorageWriter::CreateInMemory();
  ASSERT_TRUE(root);
  const unsigned char one = 1;
  EXPECT_TRUE(root->WriteStream("LOOP", &one, 1));
  EXPECT_FALSE(root->WriteStream("loop", &one, 1));
  EXPECT_FALSE(root->CreateStorage("Loop"));
  EXPECT_FALSE(root->WriteStream("", &one, 1));
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(root->Finish(bytes));
  EXPECT_FALSE(root->WriteStream("AFTER", &one, 1));  // nothing after the end
  EXPECT_FALSE(root->Finish(bytes));
}

TEST(StructuredStorage, WhatIsNoCompoundFileDoesNotOpen) {
  ScratchDir dir;
  std::vector<unsigned char> head = WrittenTree();
  head.resize(512);  // the header alone
  test_support::WriteText(dir / "text.cfb", "this is no compound file at all, just text");
  test_support::WriteBytes(dir / "head.cfb", head);
  for (const char* name : {"text.cfb", "head.cfb", "missing.cfb"})
    EXPECT_FALSE(Storage::OpenFile(dir / name)) << name;
  EXPECT_FALSE(platform::IsStorageFile(dir / "text.cfb"));
  EXPECT_FALSE(platform::IsStorageFile(dir / "missing.cfb"));
}

// Damage anywhere: every reading ends, and where the reader met the damage the catcher was told.
TEST(StructuredStorage, DamageEndsEveryReadAndIsTold) {
  std::unique_ptr<StorageWriter> root = StorageWriter::CreateInMemory();
  ASSERT_TRUE(root && WriteTree(*root));
  for (int k = 1; k <= 30; ++k) {
    std::unique_ptr<StorageWriter> item = root->CreateStorage("FILMLINK" + std::to_string(k));
    std::vector<unsigned char> record = Pattern(1032, k);
    ASSERT_TRUE(item && item->WriteStream("FILMITEM", record.data(), record.size()));
  }
  std::vector<unsigned char> good;
  ASSERT_TRUE(root->Finish(good));
  ScratchDir dir;
  int told = 0;
  int refused = 0;
  for (std::size_t at = 0; at < good.size(); at += at < 512 ? 4 : 61) {
    std::vector<unsigned char> damaged = good;
    damaged[at] ^= 0xFF;
    test_support::WriteBytes(dir / "damaged.cfb", damaged);
    platform::LibraryWarningCatcher catcher;
    std::map<std::string, std::string> tree;
    std::unique_ptr<Storage> opened = Storage::OpenFile(dir / "damaged.cfb");
    if (!opened) {
      ++refused;
      continue;
    }
    Dump(*opened, "", tree);
    if (catcher.Count() > 0) {
      ++told;
      EXPECT_FALSE(catcher.First().empty()) << at;
    }
  }
  EXPECT_GT(told, 0) << "no damage reached the reader (" << refused << " files refused)";
}

}  // namespace
