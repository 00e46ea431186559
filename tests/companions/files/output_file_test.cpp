// Staged output files as the disk shows them afterwards: written whole or not
// at all, several files all or none, and nothing temporary left behind. CI
// runs as root, who may write anything; the permission cases run the writer
// as an unprivileged user instead.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// What a folder holds, folders within it too: each entry's path from the
// folder and what it is, a regular file by its contents.
void list_disk(const fs::path& folder, const std::string& prefix,
               std::vector<std::pair<std::string, std::string>>& found) {
  for (const std::string& name : e2e::folder_entries(folder)) {
    const fs::path path = folder / name;
    if (fs::is_symlink(path)) {
      found.emplace_back(prefix + name, "link to " + fs::read_symlink(path).string());
    } else if (fs::is_directory(path)) {
      found.emplace_back(prefix + name, "folder");
      list_disk(path, prefix + name + "/", found);
    } else {
      found.emplace_back(prefix + name, e2e::read_file(path).value_or("not a regular file"));
    }
  }
}

std::vector<std::pair<std::string, std::string>> disk(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> found;
  list_disk(folder, "", found);
  return found;
}

e2e::ProgramRun stage(const std::vector<std::string>& arguments, const std::function<void(const fs::path&)>& prepare,
                      bool unprivileged = false, off_t file_size_limit = 0) {
  e2e::RunOptions options;
  options.executable = STAGE_FILES_EXE;
  options.arguments = arguments;
  options.prepare = prepare;
  options.unprivileged = unprivileged;
  options.file_size_limit = file_size_limit;
  return e2e::run_program("", options);
}

void older_file(const fs::path& folder) { e2e::write_file(folder / "out.csv", "previous contents\n"); }

TEST(StagedFile, LeavesEachTargetWholeOrAsItWasAndNothingTemporary) {
  const std::string hundred_bytes(100, 'x');
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(const fs::path&)> prepare;
    bool unprivileged;
    off_t file_size_limit;
    int status;
    std::string err;
    std::vector<std::pair<std::string, std::string>> disk;
  };
  const Case cases[] = {
      {"a new file", {"out.csv", "new\n"}, {}, false, 0, 0, "", {{"out.csv", "new\n"}}},
      {"an older, longer file is replaced whole",
       {"out.csv", "new\n"},
       older_file,
       false,
       0,
       0,
       "",
       {{"out.csv", "new\n"}}},
      {"several files", {"a.csv", "1\n", "b.csv", "2\n"}, {}, false, 0, 0, "", {{"a.csv", "1\n"}, {"b.csv", "2\n"}}},
      {"a link is followed: the file it names is replaced, the link stays",
       {"out.csv", "new\n"},
       [](const fs::path& folder) {
         e2e::write_file(folder / "real.csv", "previous contents\n");
         fs::create_symlink("real.csv", folder / "out.csv");
       },
       false,
       0,
       0,
       "",
       {{"out.csv", "link to real.csv"}, {"real.csv", "new\n"}}},
      {"a folder in the target's place",
       {"out.csv", "new\n"},
       [](const fs::path& folder) { fs::create_directory(folder / "out.csv"); },
       false,
       0,
       1,
       "out.csv: Is a directory\n",
       {{"out.csv", "folder"}}},
      {"a failure in the second file leaves the first unwritten",
       {"a.csv", "1\n", "b.csv", "2\n"},
       [](const fs::path& folder) { fs::create_directory(folder / "b.csv"); },
       false,
       0,
       1,
       "b.csv: Is a directory\n",
       {{"b.csv", "folder"}}},
      {"a write beyond the file-size limit keeps the older file",
       {"out.csv", hundred_bytes},
       older_file,
       false,
       50,
       1,
       "out.csv: File too large\n",
       {{"out.csv", "previous contents\n"}}},
      {"the file-size limit met by the second file",
       {"a.csv", "1\n", "b.csv", hundred_bytes},
       {},
       false,
       50,
       1,
       "b.csv: File too large\n",
       {}},
      {"a file the user may not write",
       {"out.csv", "new\n"},
       [](const fs::path& folder) {
         older_file(folder);
         e2e::make_read_only(folder / "out.csv");
       },
       true,
       0,
       1,
       "out.csv: Permission denied\n",
       {{"out.csv", "previous contents\n"}}},
      {"a writable file in a folder the user may not write to: no temporary file, no replacement",
       {"locked/out.csv", "new\n"},
       [](const fs::path& folder) {
         fs::create_directory(folder / "locked");
         older_file(folder / "locked");
         using fs::perms;
         fs::permissions(folder / "locked/out.csv", perms::owner_read | perms::owner_write | perms::group_read |
                                                        perms::group_write | perms::others_read | perms::others_write);
         fs::permissions(folder / "locked", perms::owner_read | perms::owner_exec | perms::group_read |
                                                perms::group_exec | perms::others_read | perms::others_exec);
       },
       true,
       0,
       1,
       "locked/out.csv: Permission denied\n",
       {{"locked", "folder"}, {"locked/out.csv", "previous contents\n"}}},
      // Ended by a signal with every file staged: the signal's own end, and
      // no temporary file left.
      {"SIGTERM while staged",
       {"--signal", "TERM", "a.csv", "1\n", "out.csv", "new\n"},
       older_file,
       false,
       0,
       -1,
       "",
       {{"out.csv", "previous contents\n"}}},
      {"SIGINT while staged", {"--signal", "INT", "out.csv", "new\n"}, {}, false, 0, -1, "", {}},
      {"SIGHUP while staged", {"--signal", "HUP", "out.csv", "new\n"}, {}, false, 0, -1, "", {}},
      // As an unprivileged user, so that a writer that did rename could not
      // replace the machine's /dev/null.
      {"a device is written in place, never renamed over", {"/dev/null", "new\n"}, {}, true, 0, 0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::ProgramRun run = stage(c.arguments, c.prepare, c.unprivileged, c.file_size_limit);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(disk(run.folder), c.disk);
  }
}

TEST(StagedFile, AReplacedFileKeepsItsPermissions) {
  const e2e::ProgramRun run = stage({"out.csv", "new\n"}, [](const fs::path& folder) {
    older_file(folder);
    fs::permissions(folder / "out.csv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  });
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fs::status(run.folder / "out.csv").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(e2e::read_file(run.folder / "out.csv"), "new\n");
}

}  // namespace
