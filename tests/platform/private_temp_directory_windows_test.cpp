// The run directory on Windows: made new in the user's temporary folder with a list that lets
// the user alone in, named for its process, removed whole; left-overs of gone runs are cleared.
#include <windows.h>
// after windows.h, which they build on
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/private_temp_directory.h"
#include "platform/process_spawn.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> UserSid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  const unsigned char* first = static_cast<const unsigned char*>(sid);
  return std::vector<unsigned char>(first, first + GetLengthSid(sid));
}

std::string SidText(std::vector<unsigned char>& sid) {
  char* text = nullptr;
  ConvertSidToStringSidA(sid.data(), &text);
  std::string result = text ? text : "";
  LocalFree(text);
  return result;
}

// A file's owner and access list as the system reports them.
struct Descriptor {
  explicit Descriptor(const std::filesystem::path& path) {
    GetNamedSecurityInfoA(path.string().c_str(), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                          &dacl, nullptr, &descriptor);
  }
  ~Descriptor() { LocalFree(descriptor); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  bool ok() const { return descriptor != nullptr; }
  bool Protected() const {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    return GetSecurityDescriptorControl(descriptor, &control, &revision) &&
           (control & SE_DACL_PROTECTED) != 0;
  }
  ACCESS_ALLOWED_ACE* Entry(DWORD i) const {
    void* entry = nullptr;
    GetAce(dacl, i, &entry);
    return static_cast<ACCESS_ALLOWED_ACE*>(entry);
  }
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
};

// Runs the test with the temporary folder in a scratch directory.
class TempRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.ok());
    char old[MAX_PATH + 1];
    const DWORD length = GetEnvironmentVariableA("TMP", old, sizeof old);
    if (length > 0 && length < sizeof old) m_old = old;
    ASSERT_TRUE(SetEnvironmentVariableA("TMP", m_dir.path().string().c_str()));
    m_sid = UserSid();
    const UCHAR count = *GetSidSubAuthorityCount(m_sid.data());
    m_rid = std::to_string(*GetSidSubAuthority(m_sid.data(), count - 1));
  }
  void TearDown() override {
    SetEnvironmentVariableA("TMP", m_old.empty() ? nullptr : m_old.c_str());
  }
  std::string Name(const std::string& suffix) const { return "brontavel-" + m_rid + "-" + suffix; }
  // A directory as a run leaves it: the user's private list, an owner file, a file unpacked.
  fs::path Leftover(const std::string& suffix, const std::string& owner, bool privateList = true) {
    fs::path path = m_dir.path() / Name(suffix);
    const std::string sid = SidText(m_sid);
    const std::string sddl = "O:" + sid + "D:P(A;OICI;FA;;;" + sid + ")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                         nullptr);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    EXPECT_TRUE(CreateDirectoryA(path.string().c_str(), privateList ? &attributes : nullptr));
    LocalFree(descriptor);
    std::ofstream(path / "owner", std::ios::binary) << owner;
    std::ofstream(path / "123.wav") << "sound";
    return path;
  }
  // The id of a process that has ended.
  static long DeadPid() {
    platform::ChildProcess child;
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    if (!platform::SpawnProcess({std::string(system) + "\\cmd.exe", "/c", "exit"}, &child))
      return 0;
    const long pid = child.pid;
    platform::WaitForProcess(&child);
    return pid;
  }

  test_support::ScratchDir m_dir;
  std::string m_old;
  std::vector<unsigned char> m_sid;
  std::string m_rid;
};

TEST_F(TempRoot, RunDirectoryIsPrivateNamesItsProcessAndGoesWithEverythingInIt) {
  platform::PrivateTempDirectory dir;
  ASSERT_TRUE(dir.Create());
  const std::string path = dir.Path();
  ASSERT_EQ(path.back(), '\\');
  const fs::path folder = fs::path(path.substr(0, path.size() - 1));
  EXPECT_TRUE(fs::equivalent(folder.parent_path(), m_dir.path()));
  const std::string name = folder.filename().string();
  EXPECT_EQ(name.substr(0, name.size() - 6), Name(""));

  // Owned by the user, who may do everything; nobody but the user (and the system) let in.
  Descriptor security(folder);
  ASSERT_TRUE(security.ok());
  EXPECT_TRUE(EqualSid(security.owner, m_sid.data()));
  ASSERT_NE(security.dacl, nullptr);
  bool userHasAll = false;
  for (DWORD i = 0; i < security.dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* allowed = security.Entry(i);
    ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    const bool user = EqualSid(&allowed->SidStart, m_sid.data());
    EXPECT_TRUE(user || IsWellKnownSid(&allowed->SidStart, WinLocalSystemSid)) << i;
    userHasAll = userHasAll || (user && (allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS);
  }
  EXPECT_TRUE(userHasAll);

  std::ifstream ownerFile(folder / "owner");
  long pid = 0;
  ownerFile >> pid;
  EXPECT_EQ(pid, static_cast<long>(GetCurrentProcessId()));
  ownerFile.close();
  std::ofstream(folder / "Film.flm") << "film";
  std::ofstream(folder / "locked.wav") << "sound";
  SetFileAttributesA((folder / "locked.wav").string().c_str(), FILE_ATTRIBUTE_READONLY);
  // A live run's directory is never taken for an abandoned one.
  EXPECT_EQ(platform::RemoveAbandonedTempDirectories(), 0);
  dir.Remove();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(dir.Path().empty());
}

// The list given at the making is the list kept: one entry, the user's, nothing inherited.
TEST_F(TempRoot, RunDirectoryKeepsExactlyTheListItWasMadeWith) {
  platform::PrivateTempDirectory dir;
  ASSERT_TRUE(dir.Create());
  Descriptor security(dir.Path());
  ASSERT_TRUE(security.ok());
  ASSERT_NE(security.dacl, nullptr);
  if (!security.Protected() && GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) {
    GTEST_SKIP() << "Wine keeps no security descriptor for a file: it derives the access list "
                    "from the Unix mode (here user and SYSTEM, mode 0750), so the list given at "
                    "CreateDirectoryA cannot be read back";
  }
  EXPECT_TRUE(security.Protected());
  ASSERT_EQ(security.dacl->AceCount, 1);
  EXPECT_TRUE(EqualSid(&security.Entry(0)->SidStart, m_sid.data()));
}

TEST_F(TempRoot, OnlyDirectoriesOfGoneRunsAreRemoved) {
  const long deadPid = DeadPid();
  ASSERT_GT(deadPid, 0);
  const std::string dead = std::to_string(deadPid) + " 1\n";
  fs::path gone = Leftover("AAAAAA", dead);
  // Kept: a running process (this one), a directory under the folder's own list, no owner file,
  // an owner file in another form, a name that is not ours, a folder inside.
  platform::PrivateTempDirectory live;
  ASSERT_TRUE(live.Create());
  fs::path open = Leftover("BBBBBB", dead, false);
  fs::path noOwner = Leftover("CCCCCC", dead);
  fs::remove(noOwner / "owner");
  fs::path otherForm = Leftover("DDDDDD", std::to_string(deadPid) + " 1");
  fs::path otherName = m_dir.path() / "brontavel-other";
  fs::create_directory(otherName);
  std::ofstream(otherName / "owner") << dead;
  fs::path folderInside = Leftover("EEEEEE", dead);
  fs::create_directory(folderInside / "sub");
  // A reused process id: the start time does not match, but the id is this live process's.
  fs::path reused = Leftover("FFFFFF", std::to_string(GetCurrentProcessId()) + " 1\n");

  EXPECT_EQ(platform::RemoveAbandonedTempDirectories(), 1);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(fs::path(live.Path()) / "owner"));
  EXPECT_TRUE(fs::exists(open / "123.wav"));
  EXPECT_TRUE(fs::exists(noOwner / "123.wav"));
  EXPECT_TRUE(fs::exists(otherForm / "123.wav"));
  EXPECT_TRUE(fs::exists(otherName / "owner"));
  EXPECT_TRUE(fs::exists(folderInside / "sub"));
  EXPECT_TRUE(fs::exists(reused / "123.wav"));
}

}  // namespace
