/*
 * Tests ProgramCopy, which replaces a program file in steps: Stage prepares a copy of the download
 * and leaves the target as it is, Commit puts the copy in the target's place and keeps the old
 * program as ".old", then DropOld or Restore settles that. Each test works in a fresh temporary
 * folder and compares the folder's listing afterwards, so any leftover staged or ".old" file fails
 * it. A parameterized suite checks that each refused source or target reports its errno and leaves
 * the folder exactly as it was.
 */
#include "ProcessHelpers.h"
#include "ProgramCopy.h"
#include "TempFolder.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace testhelp;
using updater::ProgramCopy;

namespace {

// Only names, one level deep. Comparing these sets before and after a step shows whether a staged
// or ".old" file was left behind.
std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(ProgramCopy, ReplacesTheTargetByAnExecutableCopyAndKeepsTheOldOneUntilDropped)
{
    TempFolder temp;
    const std::string folder = CanonicalFolder(temp);
    WriteFile(folder + "tembra", "old program");
    InstallFakeProgram(folder + "new", "new");
    const std::string newBytes = ReadFile(folder + "new");

    ProgramCopy copy(folder + "tembra");
    ASSERT_TRUE(copy.Stage(folder + "new"));
    EXPECT_EQ(ReadFile(folder + "tembra"), "old program"); // untouched until the commit
    ASSERT_TRUE(copy.Commit());

    EXPECT_EQ(ReadFile(folder + "tembra"), newBytes);
    const auto perms = std::filesystem::status(folder + "tembra").permissions();
    // Copying bytes alone would not make the file runnable. The owner's execute bit shows that the
    // replaced program can be started.
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_EQ(ReadFile(folder + "tembra.old"), "old program");
    copy.DropOld();
    // DropOld removed "tembra.old", and no staged copy remains, so only the program and its source
    // are left.
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"tembra", "new"}));
}

// A staged copy that is never committed is removed with the object; a
// committed one can be taken back: either way the old program is in place
// and nothing else is left.
TEST(ProgramCopy, UncommittedOrRestoredCopiesLeaveTheOldProgram)
{
    for (const bool commitAndRestore : {false, true}) {
        SCOPED_TRACE(commitAndRestore ? "restored" : "uncommitted");
        TempFolder temp;
        const std::string folder = CanonicalFolder(temp);
        WriteFile(folder + "tembra", "old program");
        InstallFakeProgram(folder + "new", "new");
        {
            // The braces destroy the copy before the checks, so in the uncommitted case its
            // destructor has already removed the staged copy.
            ProgramCopy copy(folder + "tembra");
            ASSERT_TRUE(copy.Stage(folder + "new"));
            if (commitAndRestore) {
                ASSERT_TRUE(copy.Commit());
                EXPECT_TRUE(copy.Restore());
            }
        }
        EXPECT_EQ(ReadFile(folder + "tembra"), "old program");
        EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"tembra", "new"}));
    }
}

// A program reached through a symbolic link keeps its link: the program it
// names is replaced, and the old one is kept and put back beside that.
TEST(ProgramCopy, AProgramBehindALinkIsReplacedWhereTheLinkPoints)
{
    TempFolder temp;
    const std::string folder = CanonicalFolder(temp);
    std::filesystem::create_directory(folder + "versions");
    WriteFile(folder + "versions/tembra-1", "old program");
    std::filesystem::create_symlink("versions/tembra-1", folder + "tembra");
    InstallFakeProgram(folder + "new", "new");
    const std::string newBytes = ReadFile(folder + "new");

    ProgramCopy copy(folder + "tembra");
    ASSERT_TRUE(copy.Stage(folder + "new"));
    ASSERT_TRUE(copy.Commit());
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "tembra"));
    EXPECT_EQ(ReadFile(folder + "tembra"), newBytes);
    // OldPath follows the link: the old file is named after the link's destination,
    // versions/tembra-1.old, not tembra.old beside the link.
    EXPECT_EQ(copy.OldPath(), folder + "versions/tembra-1.old");
    EXPECT_EQ(ReadFile(copy.OldPath()), "old program");

    ASSERT_TRUE(copy.Restore());
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "tembra"));
    EXPECT_EQ(ReadFile(folder + "tembra"), "old program");
    // After Restore only the original file remains in versions; the link itself was never
    // replaced.
    EXPECT_EQ(FilesIn(folder + "versions"), std::set<std::string>{"tembra-1"});
}

// One refused update: the source and target paths, relative to the test folder, and the errno that
// Error must then report.
struct FailureCase
{
    const char* name;
    const char* source;  // relative to the folder
    const char* target;  // relative to the folder
    int error;
};

class ProgramCopyFailure : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(ProgramCopyFailure, ReportsTheErrorAndKeepsTheTarget)
{
    TempFolder temp;
    const std::string folder = CanonicalFolder(temp);
    InstallFakeProgram(folder + "tembra", "old");
    const std::string oldBytes = ReadFile(folder + "tembra");
    WriteFile(folder + "empty", "");
    WriteFile(folder + "script", "#!/bin/sh\necho\n");
    std::filesystem::create_directory(folder + "folder");
    const auto before = FilesIn(folder);

    ProgramCopy copy(folder + GetParam().target);
    // The && runs Commit only if Stage succeeded, so either step may be the one that refuses, and
    // Error must name the cause in both cases.
    EXPECT_FALSE(copy.Stage(folder + GetParam().source) && copy.Commit());
    EXPECT_EQ(copy.Error(), GetParam().error);
    EXPECT_EQ(ReadFile(folder + "tembra"), oldBytes);
    // The listing includes "empty", "script" and "folder", so a failure may add no file and remove
    // none.
    EXPECT_EQ(FilesIn(folder), before);
}

// In the target cases the fake program "tembra" is a valid source, so only the target is at fault.
// Each test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramCopyFailure,
    ::testing::Values(
        FailureCase{"MissingSource", "update/tembra", "tembra", ENOENT},
        FailureCase{"EmptySource", "empty", "tembra", ENOEXEC},
        FailureCase{"SourceIsNoProgram", "script", "tembra", ENOEXEC},
        FailureCase{"SourceIsAFolder", "folder", "tembra", EISDIR},
        FailureCase{"TargetFolderMissing", "tembra", "gone/tembra", ENOENT},
        // A folder in the program's place is not replaced.
        FailureCase{"TargetIsAFolder", "tembra", "folder", EISDIR}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
