#include "support/locked_file.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/testing/temp_dir.h"

#ifndef _WIN32
#include "support/testing/child_process.h"
#endif

namespace tarvel {
namespace {

namespace fs = std::filesystem;

TEST(LockedFileTest, AHeldFileIsRefusedToEveryOtherOpenUntilItIsClosed) {
    testing::TempDir dir;
    const fs::path path = dir.path() / "held.csv";
    auto held = LockedFile::create_new(path);
    held.append("header\n");
    held.append("row\n");
    held.sync();
    EXPECT_FALSE(LockedFile::try_lock_existing(path));

    held.close();
    auto other = LockedFile::try_lock_existing(path);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->read_all(), "header\nrow\n");
    EXPECT_FALSE(LockedFile::try_lock_existing(path));
}

TEST(LockedFileTest, CreatingRefusesAnExistingFileAndAMissingOneIsNotThere) {
    testing::TempDir dir;
    const fs::path path = dir.write("there.csv", "x");
    EXPECT_THROW(LockedFile::create_new(path), std::runtime_error);
    EXPECT_EQ(testing::read_file(path), "x");
    EXPECT_FALSE(LockedFile::try_lock_existing(dir.path() / "missing.csv"));
    EXPECT_THROW(LockedFile::create_new(dir.path() / "no_folder" / "a.csv"), std::runtime_error);
}

TEST(LockedFileTest, TheLockFollowsTheFileAcrossARenameAndTheOldNameIsNoLongerIt) {
    testing::TempDir dir;
    const fs::path first = dir.path() / "first.csv";
    const fs::path second = dir.path() / "second.csv";
    auto held = LockedFile::create_new(first);
    EXPECT_TRUE(held.is_at(first));
    fs::rename(first, second);
    sync_directory(dir.path());
    EXPECT_FALSE(held.is_at(first));
    EXPECT_TRUE(held.is_at(second));
    EXPECT_FALSE(LockedFile::try_lock_existing(second));
    // Another file now under the old name is not the held one.
    dir.write("first.csv", "other");
    EXPECT_FALSE(held.is_at(first));
    EXPECT_TRUE(LockedFile::try_lock_existing(first));
    EXPECT_GT(held.modified_time(), 1e9);
}

TEST(LockedFileTest, MovedFromFileHoldsNothingAndTheNewOwnerKeepsTheLock) {
    testing::TempDir dir;
    const fs::path path = dir.path() / "moved.csv";
    auto held = LockedFile::create_new(path);
    LockedFile moved = std::move(held);
    held.close();
    EXPECT_FALSE(LockedFile::try_lock_existing(path));
    auto other = LockedFile::create_new(dir.path() / "other.csv");
    other = std::move(moved);
    EXPECT_FALSE(LockedFile::try_lock_existing(path));
    EXPECT_TRUE(LockedFile::try_lock_existing(dir.path() / "other.csv"));
}

#ifndef _WIN32
TEST(LockedFileTest, AnotherProcessHoldsTheLockUntilItIsKilled) {
    testing::TempDir dir;
    const fs::path path = dir.path() / "child.csv";
    // Static: the child keeps the lock until it is killed.
    testing::HoldingChild child([&] { static auto held = LockedFile::create_new(path); });
    ASSERT_TRUE(child.holding());
    EXPECT_FALSE(LockedFile::try_lock_existing(path));
    ASSERT_TRUE(child.kill());
    EXPECT_TRUE(LockedFile::try_lock_existing(path));
}
#endif

}  // namespace
}  // namespace tarvel
