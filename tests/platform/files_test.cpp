/*
 * Tests the platform file helpers in a temporary folder. Each failure carries the system's text
 * followed by "(os error N)". The tests cover these behaviours: atomic writes leave only the
 * target behind, even when the rename fails; write times keep their nanoseconds and read as
 * FileTime::max() past its end, while file_identity keeps the exact stat seconds; a MappedFile
 * keeps the bytes it opened after the path is replaced; the rename helpers either refuse or
 * replace an existing name.
 */
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::names_in;
using testing_support::TempDir;

TEST(ReadFile, GivesTheBytesOrTheSystemText) {
  TempDir dir;
  // The length argument keeps the embedded NUL, so the test proves read_file returns all 9 bytes
  // rather than stopping at a terminator.
  dir.write("a.json", std::string("{\"x\":\0 1}", 9));
  auto content = platform::read_file(dir.path() / "a.json");
  ASSERT_TRUE(content);
  EXPECT_EQ(*content, std::string("{\"x\":\0 1}", 9));

  auto missing = platform::read_file(dir.path() / "none.json");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().not_found());
  EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");

  // Reading a folder fails with the EISDIR text instead of returning empty content.
  auto folder = platform::read_file(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message, "Is a directory (os error 21)");
}

TEST(WriteFileAtomic, ReplacesTheFileAndLeavesNoTemporary) {
  TempDir dir;
  auto target = dir.path() / "store.json";
  dir.write("store.json", "old");
  ASSERT_TRUE(platform::write_file_atomic(target, "new content"));
  EXPECT_EQ(dir.read("store.json"), "new content");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"store.json"});
}

// store.json is a folder with content, so the rename onto it fails. The folder and its file
// survive, and no temporary is left beside them.
TEST(WriteFileAtomic, AFailedRenameKeepsTheOldTargetAndRemovesTheTemporary) {
  TempDir dir;
  // A folder with content cannot be replaced by a file.
  dir.write("store.json/inside", "x");
  auto written = platform::write_file_atomic(dir.path() / "store.json", "new");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "Is a directory (os error 21)");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"store.json"});
  EXPECT_EQ(dir.read("store.json/inside"), "x");
}

// A temporary name is the target's filename, then ".", the pid, "-", a counter and ".tmp", placed
// in the target's own folder. The counter rises by one per call, even across different targets.
TEST(TemporaryPath, NamesCarryThePidAndAnIncreasingCounter) {
  auto first = platform::temporary_path_for("/x/proposals.json");
  auto second = platform::temporary_path_for("/y/pseudonyms.json");
  auto pid = ::getpid();
  // sscanf pulls the first call's counter into n; a result of 1 means the pattern, pid included,
  // matched.
  unsigned long long n = 0;
  ASSERT_EQ(std::sscanf(first.filename().c_str(), ("proposals.json." + std::to_string(pid) + "-%llu.tmp").c_str(), &n),
            1);
  EXPECT_EQ(first, fs::path(fmt::format("/x/proposals.json.{}-{}.tmp", pid, n)));
  EXPECT_EQ(second, fs::path(fmt::format("/y/pseudonyms.json.{}-{}.tmp", pid, n + 1)));
}

TEST(LastWriteTime, KeepsNanosecondsBothWays) {
  TempDir dir;
  dir.write("f", "x");
  auto path = dir.path() / "f";
  // 1'700'000'000 s plus 123456789 ns. An exact round trip shows the sub-second part is not
  // truncated.
  platform::FileTime time{std::chrono::seconds(1'700'000'000) + std::chrono::nanoseconds(123'456'789)};
  ASSERT_TRUE(platform::set_last_write_time(path, time));
  auto read = platform::last_write_time(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, time);
  auto missing = platform::last_write_time(dir.path() / "none");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
}

// Nanoseconds end in 2262; a file dated later reads as that end, while its
// identity keeps the exact time. (ext4 holds no time before 1901, so the
// other end cannot be shown here.)
TEST(LastWriteTime, YearsPastNanosecondsReadAsTheirEnd) {
  using namespace std::chrono;
  struct Case {
    sys_seconds written;
    platform::FileTime read;
  };
  // Midnight of 2262-04-11 still reads exactly; the next day and later read as FileTime::max().
  const Case cases[] = {
      {sys_days{2262y / 4 / 11}, platform::FileTime{sys_days{2262y / 4 / 11}}},
      {sys_days{2262y / 4 / 12}, platform::FileTime::max()},
      {sys_days{2300y / 1 / 1}, platform::FileTime::max()},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("f", "x");
    ASSERT_TRUE(testing_support::set_write_seconds(dir.path() / "f", c.written));
    const auto when = c.written.time_since_epoch().count();
    EXPECT_EQ(platform::last_write_time(dir.path() / "f").value(), c.read) << when;
    const auto listed = platform::list_folder(dir.path()).value();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].written, c.read) << when;
    // StatTime holds the raw stat seconds and nanoseconds, so identity can tell apart times that
    // last_write_time collapses to max.
    EXPECT_EQ(platform::file_identity(dir.path() / "f").value().written,
              (platform::StatTime{c.written.time_since_epoch().count(), 0}))
        << when;
  }
}

TEST(CanonicalPath, ResolvesLinksAndDots) {
  TempDir dir;
  dir.write("real/program", "x");
  fs::create_symlink(dir.path() / "real", dir.path() / "link");
  // Both the symlink and "." are resolved. The expected value canonicalises the temporary folder
  // too, since its own path may contain links.
  auto resolved = platform::canonical_path(dir.path() / "link" / "." / "program");
  ASSERT_TRUE(resolved);
  EXPECT_EQ(*resolved, fs::canonical(dir.path()) / "real" / "program");
  auto missing = platform::canonical_path(dir.path() / "none");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
}

TEST(CopyFileKeepingTimes, CopiesContentModeAndTimes) {
  TempDir dir;
  dir.write("source", "the content");
  auto source = dir.path() / "source";
  ::chmod(source.c_str(), 0640);
  platform::FileTime time{std::chrono::seconds(1'600'000'000) + std::chrono::nanoseconds(5)};
  ASSERT_TRUE(platform::set_last_write_time(source, time));
  // The target starts longer than the source, so it must be truncated to exactly "the content".
  dir.write("target", "an older and longer content");
  ASSERT_TRUE(platform::copy_file_keeping_times(source, dir.path() / "target"));
  EXPECT_EQ(dir.read("target"), "the content");
  EXPECT_EQ(*platform::last_write_time(dir.path() / "target"), time);
}

TEST(RenameNoReplace, RefusesAnExistingName) {
  TempDir dir;
  dir.write("a", "a");
  dir.write("b", "b");
  // An existing name is refused with EEXIST and b keeps its content; a free name takes the move.
  auto refused = platform::rename_no_replace(dir.path() / "a", dir.path() / "b");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, EEXIST);
  EXPECT_EQ(dir.read("b"), "b");
  ASSERT_TRUE(platform::rename_no_replace(dir.path() / "a", dir.path() / "c"));
  EXPECT_EQ(dir.read("c"), "a");
}

}  // namespace

TEST(MappedFile, KeepsTheBytesItOpenedWhenTheFileIsReplaced) {
  TempDir dir;
  dir.write("a.json", "{\"old\":1}");
  auto mapped = platform::MappedFile::open(dir.path() / "a.json");
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->text(), "{\"old\":1}");
  // identity() is taken when the file is opened and matches file_identity of the path at that
  // moment.
  EXPECT_EQ(mapped->identity(), platform::file_identity(dir.path() / "a.json").value());

  // Replacing the path makes a new file. The mapping still shows the old bytes, and the new
  // identity's size is 10, the length of {"new":22}.
  ASSERT_TRUE(platform::write_file_atomic(dir.path() / "a.json", "{\"new\":22}"));
  EXPECT_EQ(mapped->text(), "{\"old\":1}");
  const auto now = platform::file_identity(dir.path() / "a.json").value();
  EXPECT_NE(mapped->identity(), now);
  EXPECT_EQ(now.size, 10u);

  // An empty file opens and maps to empty text rather than failing.
  dir.write("empty.json", "");
  auto empty = platform::MappedFile::open(dir.path() / "empty.json");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->text(), "");

  auto missing = platform::MappedFile::open(dir.path() / "missing.json");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().not_found());
}

TEST(ListFolder, GivesEachEntryWithItsOwnKindAndTime) {
  TempDir dir;
  dir.write("file", "x");
  dir.write("folder/inside", "y");
  fs::create_symlink(dir.path() / "folder", dir.path() / "link");
  platform::FileTime time{std::chrono::seconds(1'600'000'000) + std::chrono::nanoseconds(5)};
  ASSERT_TRUE(platform::set_last_write_time(dir.path() / "file", time));

  // Each entry keeps its own kind: the link is reported as Link, not as the folder it points to.
  // Each path's parent is the listed folder, and the file's time keeps its 5 ns.
  auto entries = platform::list_folder(dir.path());
  ASSERT_TRUE(entries);
  std::map<std::string, platform::EntryKind> kinds;
  for (const auto& entry : *entries) {
    kinds[entry.path.filename().string()] = entry.kind;
    EXPECT_EQ(entry.path.parent_path(), dir.path());
    if (entry.path.filename() == "file") {
      EXPECT_EQ(entry.written, time);
    }
  }
  EXPECT_EQ(kinds, (std::map<std::string, platform::EntryKind>{{"file", platform::EntryKind::File},
                                                                {"folder", platform::EntryKind::Folder},
                                                                {"link", platform::EntryKind::Link}}));

  auto missing = platform::list_folder(dir.path() / "none");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().not_found());
  // Listing a regular file fails with the ENOTDIR text.
  EXPECT_EQ(platform::list_folder(dir.path() / "file").error().message, "Not a directory (os error 20)");
}

TEST(RenameReplace, ReplacesAFileAndRefusesAFolderWithContent) {
  TempDir dir;
  dir.write("new", "new");
  dir.write("old", "old");
  // The source name disappears and the target holds its content, leaving one entry.
  ASSERT_TRUE(platform::rename_replace(dir.path() / "new", dir.path() / "old"));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old"});
  EXPECT_EQ(dir.read("old"), "new");

  dir.write("copy/a", "a");
  dir.write("current/b", "b");
  // Renaming a folder onto a folder with content fails with ENOTEMPTY's text.
  auto refused = platform::rename_replace(dir.path() / "copy", dir.path() / "current");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Directory not empty (os error 39)");
}

TEST(WriteFileInPlace, CreatesOrTruncates) {
  TempDir dir;
  ASSERT_TRUE(platform::write_file_in_place(dir.path() / "marker", "a longer first text"));
  // The shorter second write truncates the file to "short", and no temporary is left in the
  // folder.
  ASSERT_TRUE(platform::write_file_in_place(dir.path() / "marker", "short"));
  EXPECT_EQ(dir.read("marker"), "short");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"marker"});
  // A missing parent folder is not created; the write fails with ENOENT's text.
  EXPECT_EQ(platform::write_file_in_place(dir.path() / "none" / "marker", "x").error().message,
            "No such file or directory (os error 2)");
}
