/*
 * Tests how data from an earlier folder is brought into the current one. copy_previous_data makes
 * a whole copy when the current folder is missing or empty, and copies only what is lacking when
 * it has entries but no .migrated marker. A marker holding the UTC time of a successful pass stops
 * later data-folder passes, the calls with false as third argument. Shared-folder passes, the
 * calls with true, still take earlier files written after the marker time and return the files
 * both sides changed. The helpers list folder trees and read or set file times, and ScopedClock
 * fixes the time the code sees, so the expected marker text is exact.
 */
#include "velloran/migrate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/files.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::TempDir;

// Every entry below `folder`, as relative paths, links marked with " -> ".
std::vector<std::string> tree(const fs::path& folder) {
  std::vector<std::string> entries;
  // recursive_directory_iterator does not follow directory links by default, so a linked folder is
  // listed once and is not walked into.
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    auto relative = fs::relative(it->path(), folder).string();
    // A link gets a fixed suffix instead of its target, so expected lists do not depend on the
    // temporary path.
    if (it->is_symlink()) relative += " -> link";
    // is_directory follows links, so without the symlink check a linked folder would also get the
    // trailing slash.
    if (it->is_directory() && !it->is_symlink()) relative += "/";
    entries.push_back(relative);
  }
  // Iteration order is up to the file system; sorting makes the result comparable with a literal
  // vector.
  std::sort(entries.begin(), entries.end());
  return entries;
}

using Strings = std::vector<std::string>;

// Wraps whole seconds since the epoch as a platform::FileTime, so tests can add nanoseconds or
// hours to the result.
platform::FileTime at(std::chrono::seconds since_epoch) { return platform::FileTime(since_epoch); }

void set_time(const fs::path& path, platform::FileTime time) {
  // An ASSERT inside a void helper only returns from the helper, so the calling test goes on after
  // a failed set.
  ASSERT_TRUE(platform::set_last_write_time(path, time)) << path;
}

// Used to compare a copied file's time with its source's, down to the nanosecond.
platform::FileTime time_of(const fs::path& path) { return *platform::last_write_time(path); }

// A roaming folder with an earlier and a current folder beside each other.
struct Folders {
  TempDir dir;
  // Neither folder is created here; tests make them exist by writing files under these names.
  fs::path earlier = dir.path() / "quimbro.qmteam";
  fs::path current = dir.path() / "quimbro.w5team";
};

TEST(CopyPreviousData, WithoutAnEarlierFolderNothingHappens) {
  Folders f;
  // With no earlier folder the call succeeds with an empty kept list and does not create the
  // current folder.
  auto kept = migrate::copy_previous_data(f.earlier, f.current, true);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->empty());
  EXPECT_FALSE(fs::exists(f.current));

  // An earlier path that is a plain file counts as no earlier folder: the current folder keeps
  // only its own file and gets no marker.
  f.dir.write("quimbro.w5team/team.json", "{}");
  f.dir.write("quimbro.qmteam", "a file, not a folder");
  ASSERT_TRUE(migrate::copy_previous_data(f.earlier, f.current, true));
  EXPECT_EQ(tree(f.current), Strings{"team.json"});
}

TEST(CopyPreviousData, AWholeCopySkipsLocksAndLinksAndKeepsTimes) {
  Folders f;
  f.dir.write("quimbro.qmteam/cache.json", "{\"cache\":1}");
  f.dir.write("quimbro.qmteam/proposals.lock", "");
  f.dir.write("quimbro.qmteam/sub/notes.json", "[]");
  // Links to a file and to a folder; neither one appears in the copy.
  fs::create_symlink(f.earlier / "cache.json", f.earlier / "linked.json");
  fs::create_directory_symlink(f.earlier / "sub", f.earlier / "linked-folder");
  // The 250ns fraction checks that the copy keeps the write time at nanosecond precision.
  set_time(f.earlier / "cache.json", at(1'600'000'000s) + 250ns);
  // With the clock at 1'700'000'000s plus 123ms, the marker text ends in .123 as checked below.
  platform::ScopedClock clock(platform::Instant(1'700'000'000s + 123ms));

  auto kept = migrate::copy_previous_data(f.earlier, f.current, false);
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_TRUE(kept->empty());
  // proposals.lock and both links are left out, and the marker is added to the copy.
  EXPECT_EQ(tree(f.current), (Strings{".migrated", "cache.json", "sub/", "sub/notes.json"}));
  EXPECT_EQ(f.dir.read("quimbro.w5team/cache.json"), "{\"cache\":1}");
  EXPECT_EQ(time_of(f.current / "cache.json"), at(1'600'000'000s) + 250ns);
  EXPECT_EQ(f.dir.read("quimbro.w5team/.migrated"), "2023-11-14T22:13:20.123+00:00");
  // The temporary folder is gone once the copy took its name.
  EXPECT_EQ(tree(f.dir.path()).size(), tree(f.earlier).size() + tree(f.current).size() + 2);
  // No entry ending in .tmp may remain beside the two folders.
  for (const auto& entry : fs::directory_iterator(f.dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

TEST(CopyPreviousData, AnEmptyCurrentFolderTakesAWholeCopy) {
  Folders f;
  f.dir.write("quimbro.qmteam/cache.json", "1");
  // A current folder that exists but is empty is treated like a missing one and gets a whole copy
  // with a marker.
  fs::create_directories(f.current);
  ASSERT_TRUE(migrate::copy_previous_data(f.earlier, f.current, false));
  EXPECT_EQ(tree(f.current), (Strings{".migrated", "cache.json"}));
}

TEST(CopyPreviousData, ACurrentFolderWithoutMarkerTakesOnlyWhatItLacks) {
  Folders f;
  f.dir.write("quimbro.qmteam/team.json", "earlier team");
  f.dir.write("quimbro.qmteam/cache.json", "earlier cache");
  f.dir.write("quimbro.qmteam/deep/a.json", "a");
  // The current folder already has team.json and no marker, so only missing files and folders are
  // copied and its own team.json stays.
  f.dir.write("quimbro.w5team/team.json", "current team");
  ASSERT_TRUE(migrate::copy_previous_data(f.earlier, f.current, false));
  EXPECT_EQ(tree(f.current), (Strings{".migrated", "cache.json", "deep/", "deep/a.json", "team.json"}));
  EXPECT_EQ(f.dir.read("quimbro.w5team/team.json"), "current team");
  EXPECT_EQ(f.dir.read("quimbro.w5team/cache.json"), "earlier cache");
}

TEST(CopyPreviousData, AFailedPassWritesNoMarkerSoTheNextStartTriesAgain) {
  Folders f;
  f.dir.write("quimbro.qmteam/cache.json", "earlier cache");
  // The earlier folder's own marker must not stand in for this folder's.
  f.dir.write("quimbro.qmteam/.migrated", "2020-01-01T00:00:00+00:00");
  f.dir.write("quimbro.qmteam/sub/a.json", "a");
  // A plain file where the earlier folder has sub/ makes copying sub/a.json fail.
  f.dir.write("quimbro.w5team/sub", "a file where the earlier version has a folder");
  auto failed = migrate::copy_previous_data(f.earlier, f.current, false);
  ASSERT_FALSE(failed);
  // The error is the OS message with its number, as text.
  EXPECT_EQ(failed.error(), "Not a directory (os error 20)");
  EXPECT_FALSE(fs::exists(f.current / ".migrated"));

  // Once the blocking file is gone the retry finishes. The earlier .migrated is not copied; a
  // fresh marker with the fixed whole-second time is written, with no fraction.
  fs::remove(f.current / "sub");
  platform::ScopedClock clock(platform::Instant(1'700'000'000s));
  ASSERT_TRUE(migrate::copy_previous_data(f.earlier, f.current, false));
  EXPECT_EQ(tree(f.current), (Strings{".migrated", "cache.json", "sub/", "sub/a.json"}));
  EXPECT_EQ(f.dir.read("quimbro.w5team/.migrated"), "2023-11-14T22:13:20+00:00");
}

// Two processes starting at once both pass over the shared folder; the one
// that comes second finds the files the first took, which carry the earlier
// files' times. A retry after a failed pass finds the same.
TEST(CopyPreviousData, AFileTakenByAnotherPassIsNotNamedAsChangedByBoth) {
  TempDir dir;
  auto earlier = dir.path() / "quimbro.qm-shared";
  auto current = dir.path() / "quimbro.w5-shared";
  // The earlier a.json and the earlier marker are both dated after marker_time, so a rule based
  // only on times would count them as changed since.
  auto marker_time = at(1'700'000'000s);
  dir.write("quimbro.qm-shared/a.json", "earlier a");
  set_time(earlier / "a.json", marker_time + 1h);
  dir.write("quimbro.qm-shared/.migrated", "the earlier version's marker");
  set_time(earlier / ".migrated", marker_time + 2h);
  fs::create_directories(current);
  // Acts out a finished first pass: a marker at marker_time, then a.json copied with copy_replace,
  // which keeps the source time of marker_time plus 1h.
  ASSERT_TRUE(migrate::write_marker_at(current, marker_time));
  ASSERT_TRUE(migrate::copy_replace(earlier / "a.json", current / "a.json"));

  platform::ScopedClock clock(platform::Instant(1'800'000'000s));
  // The second pass finds a.json with the same time on both sides, so it is not named as kept; the
  // earlier .migrated is skipped despite its later time.
  auto kept = migrate::copy_previous_data(earlier, current, true);
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_TRUE(kept->empty());
  EXPECT_EQ(dir.read("quimbro.w5-shared/a.json"), "earlier a");
  // A successful shared pass rewrites the marker with the clock time; 1'800'000'000s reads as
  // 2027-01-15T08:00:00.
  EXPECT_EQ(dir.read("quimbro.w5-shared/.migrated"), "2027-01-15T08:00:00+00:00");
  // The earlier marker is not taken, so no lock is taken for it either.
  EXPECT_EQ(tree(current), (Strings{".migrated", "a.json", "a.lock"}));
}

TEST(CopyPreviousData, AFailedCleanUpOfStaleCopiesIsReportedAndTheCopyGoesOn) {
  TempDir dir;
  dir.write("quimbro.qmteam/cache.json", "1");
  // A plain file named roaming sits where the current folder's parent belongs, so scanning that
  // parent for stale copies fails.
  dir.write("roaming", "a file where a folder belongs");
  testing::internal::CaptureStderr();
  // The clean-up failure is printed and the copy is still tried; the copy fails the same way and
  // its error is the one returned.
  auto failed = migrate::copy_previous_data(dir.path() / "quimbro.qmteam", dir.path() / "roaming" / "quimbro.w5team",
                                            false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cleaning up stale copies of quimbro.w5team failed: Not a directory (os error 20)\n");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Not a directory (os error 20)");
}

TEST(CopyPreviousData, TheDataFolderIsCopiedOnlyOnce) {
  Folders f;
  f.dir.write("quimbro.qmteam/cache.json", "first");
  // The first pass writes the marker.
  ASSERT_TRUE(migrate::copy_previous_data(f.earlier, f.current, false));
  f.dir.write("quimbro.qmteam/cache.json", "changed later");
  f.dir.write("quimbro.qmteam/new.json", "new");
  // The changed file is dated an hour after the marker; a shared pass would take it, but a
  // data-folder pass with a marker copies nothing.
  set_time(f.earlier / "cache.json", time_of(f.current / ".migrated") + 1h);
  ASSERT_TRUE(migrate::copy_previous_data(f.earlier, f.current, false));
  // new.json is not copied either.
  EXPECT_EQ(tree(f.current), (Strings{".migrated", "cache.json"}));
  EXPECT_EQ(f.dir.read("quimbro.w5team/cache.json"), "first");
}

TEST(CopyPreviousData, TheSharedFolderTakesLaterChangesExceptWhereBothChanged) {
  TempDir dir;
  auto earlier = dir.path() / "quimbro.qm-shared";
  auto current = dir.path() / "quimbro.w5-shared";
  auto marker_time = at(1'700'000'000s);
  // before and after lie one hour on each side of the marker.
  auto before = marker_time - 1h;
  auto after = marker_time + 1h;
  struct File {
    std::string name;
    platform::FileTime earlier_time;
    std::optional<platform::FileTime> current_time;  // none: missing in current
  };
  // replaced: only the earlier side is past the marker, so it is taken. both: both sides are past
  // it, so the current file is kept and named. old: the earlier file is older, so the current
  // stays. new: missing in current, so it is copied. sub/deep: 1ns past the marker is later.
  // exact: a time equal to the marker is not later, so the current file stays.
  const File files[] = {
      {"replaced.json", after, before},
      {"both.json", after, after + 1s},
      {"old.json", before, before},
      {"new.json", after, std::nullopt},
      {"sub/deep.json", after + 1ns, marker_time},
      {"exact.json", marker_time, before},
  };
  for (const auto& file : files) {
    dir.write(fs::path("quimbro.qm-shared") / file.name, "earlier " + file.name);
    set_time(earlier / file.name, file.earlier_time);
    if (file.current_time) {
      dir.write(fs::path("quimbro.w5-shared") / file.name, "current " + file.name);
      set_time(current / file.name, *file.current_time);
    }
  }
  // Lock files in the earlier folder are never copied.
  dir.write("quimbro.qm-shared/fetch.lock", "");
  // The current folder starts with a marker from a previous pass at marker_time.
  ASSERT_TRUE(migrate::write_marker_at(current, marker_time));
  platform::ScopedClock clock(platform::Instant(1'800'000'000s));

  auto kept = migrate::copy_previous_data(earlier, current, true);
  ASSERT_TRUE(kept) << kept.error();
  // Only both.json is named, because its current side also changed after the marker.
  EXPECT_EQ(*kept, migrate::KeptList{current / "both.json"});
  const std::pair<std::string, std::string> contents[] = {
      {"replaced.json", "earlier replaced.json"}, {"both.json", "current both.json"},
      {"old.json", "current old.json"},           {"new.json", "earlier new.json"},
      {"sub/deep.json", "earlier sub/deep.json"}, {"exact.json", "current exact.json"},
  };
  for (const auto& [name, content] : contents) EXPECT_EQ(dir.read(fs::path("quimbro.w5-shared") / name), content);
  // A taken file keeps the earlier side's time down to the nanosecond.
  EXPECT_EQ(time_of(current / "replaced.json"), after);
  EXPECT_EQ(time_of(current / "sub/deep.json"), after + 1ns);
  // A successful shared pass moves the marker to the clock time.
  EXPECT_EQ(time_of(current / ".migrated"), at(1'800'000'000s));
  EXPECT_FALSE(fs::exists(current / "fetch.lock"));
  // A replaced file was replaced under its store's lock.
  EXPECT_TRUE(fs::exists(current / "replaced.lock"));
  // The lock for a file in a subfolder sits beside it, named with .lock in place of .json.
  EXPECT_TRUE(fs::exists(current / "sub" / "deep.lock"));
}

TEST(CopyPreviousData, AFailedSharedPassKeepsTheMarkerTime) {
  TempDir dir;
  auto earlier = dir.path() / "quimbro.qm-shared";
  auto current = dir.path() / "quimbro.w5-shared";
  auto marker_time = at(1'700'000'000s);
  dir.write("quimbro.qm-shared/sub/a.json", "a");
  // A plain file where sub/ belongs makes the pass fail.
  dir.write("quimbro.w5-shared/sub", "a file where the earlier version has a folder");
  ASSERT_TRUE(migrate::write_marker_at(current, marker_time));
  auto failed = migrate::copy_previous_data(earlier, current, true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Not a directory (os error 20)");
  // The failed pass leaves the marker at marker_time, so the next pass compares against the same
  // point.
  EXPECT_EQ(time_of(current / ".migrated"), marker_time);
}

TEST(CopyPreviousData, StaleTemporaryCopiesGoAfterTenMinutes) {
  Folders f;
  f.dir.write("quimbro.qmteam/cache.json", "1");
  auto now = platform::Instant(1'700'000'000s);
  platform::ScopedClock clock(now);
  struct Case {
    std::string name;
    std::chrono::seconds age;
    bool removed;
  };
  // 601s is past ten minutes and 599s is not. A negative age dates the copy in the future. The
  // name must be the current folder name, a dot, a further part and exactly .tmp, as the w5teamx
  // and tmpx rows show. A plain file that matches goes too.
  const Case cases[] = {
      {"quimbro.w5team.99-0.tmp", 601s, true},
      {"quimbro.w5team.99-1.tmp", 599s, false},
      {"quimbro.w5team.99-2.tmp", -3600s, false},
      {"quimbro.w5teamx.99-3.tmp", 601s, false},
      {"quimbro.w5team.99-4.tmpx", 601s, false},
      {"quimbro.w5team.file.tmp", 601s, true},
      // Dated past the years a count of nanoseconds reaches: still ahead of now.
      {"quimbro.w5team.99-5.tmp", std::chrono::floor<std::chrono::seconds>(now) - std::chrono::sys_days{2300y / 1 / 1},
       false},
  };
  for (const auto& c : cases) {
    // Each case starts as a folder holding a file, so removing it must be recursive.
    f.dir.write(fs::path(c.name) / "inside", "x");
    // The file.tmp case is then turned into a plain file.
    if (c.name.ends_with("file.tmp")) {
      fs::remove_all(f.dir.path() / c.name);
      f.dir.write(c.name, "a stale temporary file");
    }
    // Ages are whole seconds counted back from the fixed clock time, floored to seconds.
    ASSERT_TRUE(testing_support::set_write_seconds(f.dir.path() / c.name,
                                                   std::chrono::floor<std::chrono::seconds>(now) - c.age));
  }
  // The clean-up runs as part of an ordinary whole-copy pass.
  ASSERT_TRUE(migrate::copy_previous_data(f.earlier, f.current, false));
  // Each case is checked, both those meant to go and those meant to stay.
  for (const auto& c : cases) EXPECT_EQ(fs::exists(f.dir.path() / c.name), !c.removed) << c.name;
}

TEST(HasEntries, MissingAndEmptyHoldNothing) {
  TempDir dir;
  // A missing path counts as no entries, not as an error.
  EXPECT_EQ(migrate::has_entries(dir.path() / "none"), false);
  EXPECT_EQ(migrate::has_entries(dir.path()), false);
  // A hidden dot-file counts as an entry.
  dir.write(".hidden", "");
  EXPECT_EQ(migrate::has_entries(dir.path()), true);
  // A plain file is an error, not false.
  auto file = migrate::has_entries(dir.path() / ".hidden");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), "Not a directory (os error 20)");
}

TEST(MoveIntoPlace, LeavesAFolderThatAnotherProcessFilledFirst) {
  TempDir dir;
  dir.write("copy.1-0.tmp/cache.json", "mine");
  dir.write("current/cache.json", "theirs");
  // The target already holds files, so the temporary copy is dropped, the target is left as it
  // was, and the call still succeeds.
  ASSERT_TRUE(migrate::move_into_place(dir.path() / "copy.1-0.tmp", dir.path() / "current"));
  EXPECT_FALSE(fs::exists(dir.path() / "copy.1-0.tmp"));
  EXPECT_EQ(dir.read("current/cache.json"), "theirs");

  dir.write("copy.1-1.tmp/cache.json", "mine");
  fs::create_directories(dir.path() / "empty");
  // An existing empty folder is replaced by the copy.
  ASSERT_TRUE(migrate::move_into_place(dir.path() / "copy.1-1.tmp", dir.path() / "empty"));
  EXPECT_EQ(dir.read("empty/cache.json"), "mine");
}

// A folder that keeps refusing the rename, but is empty, gets the copy file
// by file after the last attempt, the marker last.
TEST(MoveIntoPlace, FallsBackToCopyingAfterTheLastFailedRename) {
  TempDir dir;
  auto temporary = dir.path() / "quimbro.w5team.1-0.tmp";
  dir.write("quimbro.w5team.1-0.tmp/cache.json", "mine");
  dir.write("quimbro.w5team.1-0.tmp/.migrated", "2023-11-14T22:13:20+00:00");
  fs::create_directories(dir.path() / "elsewhere");
  // A folder cannot be renamed over a link, and the link leads to an empty folder.
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "quimbro.w5team");
  testing::internal::CaptureStderr();
  // The retry setting here is three and one millisecond; the failed rename is printed once, after
  // the last attempt.
  auto moved = migrate::move_into_place(temporary, dir.path() / "quimbro.w5team", {3, std::chrono::milliseconds(1)});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            fmt::format("moving {} failed, copying it instead: Not a directory (os error 20)\n", temporary.string()));
  ASSERT_TRUE(moved) << moved.error();
  // The files land in the folder the link points to, and the marker text is unchanged.
  EXPECT_EQ(tree(dir.path() / "elsewhere"), (Strings{".migrated", "cache.json"}));
  EXPECT_EQ(dir.read("elsewhere/.migrated"), "2023-11-14T22:13:20+00:00");
  // The temporary folder is removed after the fallback copy.
  EXPECT_FALSE(fs::exists(temporary));
}

TEST(CopyReplace, ReplacesInOneRenameAndKeepsTheSourceTime) {
  TempDir dir;
  dir.write("a/source.json", "new");
  dir.write("b/target.json", "old");
  set_time(dir.path() / "a/source.json", at(1'500'000'000s) + 7ns);
  // No extra file is left in b, and the source time survives with its 7ns fraction.
  ASSERT_TRUE(migrate::copy_replace(dir.path() / "a/source.json", dir.path() / "b/target.json"));
  EXPECT_EQ(dir.read("b/target.json"), "new");
  EXPECT_EQ(time_of(dir.path() / "b/target.json"), at(1'500'000'000s) + 7ns);
  EXPECT_EQ(tree(dir.path() / "b"), Strings{"target.json"});

  // A missing source fails with the OS message, and b still holds only target.json.
  auto missing = migrate::copy_replace(dir.path() / "a/none.json", dir.path() / "b/target.json");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  EXPECT_EQ(tree(dir.path() / "b"), Strings{"target.json"});
}

TEST(WriteMarker, WritesUtcWithTheFewestExactFractionDigits) {
  struct Case {
    std::chrono::nanoseconds fraction;
    std::string text;
  };
  // Fraction digits come in groups of three: 0 gives none, 500ms gives .500 rather than .5,
  // 123456us gives six digits, and 120000100ns needs all nine because its last non-zero digit is
  // the ninth.
  const Case cases[] = {
      {0ns, "2023-11-14T22:13:20+00:00"},
      {500ms, "2023-11-14T22:13:20.500+00:00"},
      {123456us, "2023-11-14T22:13:20.123456+00:00"},
      {1ns, "2023-11-14T22:13:20.000000001+00:00"},
      {120000100ns, "2023-11-14T22:13:20.120000100+00:00"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    // Each case fixes the clock at 1'700'000'000s plus the fraction; each write_marker call
    // overwrites the previous marker.
    platform::ScopedClock clock(platform::Instant(
        std::chrono::duration_cast<platform::Instant::duration>(1'700'000'000s + c.fraction)));
    ASSERT_TRUE(migrate::write_marker(dir.path()));
    EXPECT_EQ(dir.read(".migrated"), c.text);
  }
  // write_marker_at also sets the marker file's write time to the given time.
  ASSERT_TRUE(migrate::write_marker_at(dir.path(), at(86400s)));
  EXPECT_EQ(time_of(dir.path() / ".migrated"), at(86400s));
}

TEST(ChooseFolder, PrintsTheCopyResultAndReturnsTheCurrentFolder) {
  TempDir dir;
  auto roaming = dir.path();
  // The option is taken as typed: nothing is looked at or copied.
  dir.write("quimbro.qmteam/cache.json", "1");
  testing::internal::CaptureStderr();
  // A path given as an option comes back as typed, with rel/.. kept. Nothing is printed and no
  // copy is made.
  auto given = migrate::choose_folder(fs::path("rel/../typed"), roaming, "quimbro.w5team", "quimbro.qmteam", false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(given, fs::path("rel/../typed"));
  EXPECT_FALSE(fs::exists(roaming / "quimbro.w5team"));

  // With neither an option nor a roaming folder there is no folder.
  EXPECT_EQ(migrate::choose_folder(std::nullopt, std::nullopt, "quimbro.w5team", "quimbro.qmteam", false),
            std::nullopt);

  // A current folder that is a file makes the copy fail; the folder is still used.
  dir.write("quimbro.w5-shared", "a file");
  dir.write("quimbro.qm-shared/a.json", "1");
  testing::internal::CaptureStderr();
  // The copy error is printed with the w5-mcp prefix, and the current folder path is still
  // returned.
  auto failed = migrate::choose_folder(std::nullopt, roaming, "quimbro.w5-shared", "quimbro.qm-shared", true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "w5-mcp: copying the data of the previous version failed: Not a directory (os error 20)\n");
  EXPECT_EQ(failed, roaming / "quimbro.w5-shared");

  // Files both versions changed are named, one line each.
  fs::remove(roaming / "quimbro.w5-shared");
  dir.write("quimbro.w5-shared/a.json", "current a");
  dir.write("quimbro.w5-shared/b.json", "current b");
  dir.write("quimbro.qm-shared/b.json", "earlier b");
  // Current files are dated one second before the earlier ones, and all four are far past the
  // marker at 1'000'000'000s, so both sides changed a.json and b.json.
  for (auto name : {"quimbro.w5-shared/a.json", "quimbro.w5-shared/b.json"}) set_time(roaming / name, at(1'600'000'000s));
  for (auto name : {"quimbro.qm-shared/a.json", "quimbro.qm-shared/b.json"}) set_time(roaming / name, at(1'600'000'001s));
  ASSERT_TRUE(migrate::write_marker_at(roaming / "quimbro.w5-shared", at(1'000'000'000s)));
  testing::internal::CaptureStderr();
  auto followed = migrate::choose_folder(std::nullopt, roaming, "quimbro.w5-shared", "quimbro.qm-shared", true);
  // The kept files come in listing order, which the file system chooses.
  auto printed = testing_support::lines_of(testing::internal::GetCapturedStderr());
  std::sort(printed.begin(), printed.end());
  auto folder = (roaming / "quimbro.w5-shared").string();
  EXPECT_EQ(printed, (Strings{fmt::format("w5-mcp: kept {}/a.json; the previous version changed it too", folder),
                              fmt::format("w5-mcp: kept {}/b.json; the previous version changed it too", folder)}));
  EXPECT_EQ(followed, roaming / "quimbro.w5-shared");
}

TEST(ResolveFolders, NeedsARoamingFolderOrBothOptions) {
  TempDir dir;
  struct Case {
    bool roaming;
    std::optional<fs::path> data;
    std::optional<fs::path> shared;
    bool resolved;
  };
  // Without a roaming folder both options are needed; with one, a missing option falls back to a
  // fixed name under it.
  const Case cases[] = {
      {false, std::nullopt, std::nullopt, false},
      {false, fs::path("/d"), std::nullopt, false},
      {false, std::nullopt, fs::path("/s"), false},
      {false, fs::path("/d"), fs::path("/s"), true},
      {true, std::nullopt, std::nullopt, true},
      {true, fs::path("/d"), std::nullopt, true},
  };
  for (const auto& c : cases) {
    auto roaming = c.roaming ? std::optional(dir.path()) : std::nullopt;
    auto folders = app::resolve_folders(roaming, c.data, c.shared);
    if (!c.resolved) {
      ASSERT_FALSE(folders);
      // Every failed case gives this same message.
      EXPECT_EQ(folders.error(), "the user data dir is unknown; pass both --data <dir> and --shared <dir>");
      continue;
    }
    ASSERT_TRUE(folders);
    // The defaults are quimbro.w5team for data and quimbro.w5-shared for shared, both under the
    // roaming folder.
    EXPECT_EQ(folders->data, c.data.value_or(dir.path() / "quimbro.w5team"));
    EXPECT_EQ(folders->shared, c.shared.value_or(dir.path() / "quimbro.w5-shared"));
  }
}

}  // namespace
