// Names of sequential takes and the backups of files already there.
#include "Tools/SequentialNaming.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using Dialog::BackupResult;

namespace {

std::string ReadLine(const std::string& path)
{
    std::string text;
    std::getline(std::ifstream(path), text);
    return text;
}

} // namespace

TEST(SequentialNames, NumberHasAtLeastFourDigits)
{
    EXPECT_EQ(Dialog::SequentialFileName("/t/", "take", 7), "/t/take_0007.wav");
    EXPECT_EQ(Dialog::SequentialFileName("/t/", "take", 9999), "/t/take_9999.wav");
    EXPECT_EQ(Dialog::SequentialFileName("/t/", "take", 10000), "/t/take_10000.wav");
    EXPECT_EQ(Dialog::BackupFileName("/t/take_0007.wav", 2), "/t/take_0007_bak2.wav");
    EXPECT_EQ(Dialog::BackupFileName("/t.d/take", 1), "/t.d/take_bak1") << "a dot in the folder is no extension";
}

TEST(SequentialNames, ExistingTakeMovesToTheFirstFreeBackup)
{
    korvex_test::TempFolder folder("kvxseq");
    const std::string take = Dialog::SequentialFileName(folder.Path().string() + "/", "take", 7);
    EXPECT_EQ(Dialog::MoveAsideExisting(take), BackupResult::NoFile);

    std::ofstream(take) << "old take";
    std::ofstream(folder.File("take_0007_bak1.wav")) << "first backup";
    std::string backup;
    EXPECT_EQ(Dialog::MoveAsideExisting(take, &backup), BackupResult::MovedAside);
    EXPECT_EQ(backup, folder.File("take_0007_bak2.wav"));
    EXPECT_EQ(ReadLine(backup), "old take");
    EXPECT_EQ(ReadLine(folder.File("take_0007_bak1.wav")), "first backup");
    EXPECT_FALSE(std::filesystem::exists(take));
}

TEST(SequentialNames, NoFreeBackupNameLeavesEveryFileAlone)
{
    korvex_test::TempFolder folder("kvxseq");
    const std::string take = folder.File("take_0001.wav");
    std::ofstream(take) << "old take";
    for (int i = 1; i <= 3; ++i)
        std::ofstream(Dialog::BackupFileName(take, i)) << "backup " << i;
    EXPECT_EQ(Dialog::MoveAsideExisting(take, nullptr, 3), BackupResult::NoFreeName);
    EXPECT_EQ(ReadLine(take), "old take");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(ReadLine(Dialog::BackupFileName(take, i)), "backup " + std::to_string(i));
}

TEST(SequentialNames, AMoveTheSystemRefusesReportsFailure)
{
    korvex_test::TempFolder folder("kvxseq");
    // The take's name fits; with "_bak1" it is longer than a name may be.
    const std::string take = folder.File(std::string(250, 't') + ".wav");
    std::ofstream(take) << "old take";
    ASSERT_TRUE(std::filesystem::exists(take));
    EXPECT_EQ(Dialog::MoveAsideExisting(take), BackupResult::Failed);
    EXPECT_EQ(ReadLine(take), "old take");
    // A take whose own name is longer than a name may be: no file can be
    // there, and none be written.
    EXPECT_EQ(Dialog::MoveAsideExisting(folder.File(std::string(252, 't') + ".wav")), BackupResult::NameTooLong);
}

// Where the system cannot say whether a file is at the take's name, none is
// there to move aside: the take's own write then fails and says so, instead
// of a backup being blamed for a file nobody saw.
TEST(SequentialNames, APathNothingCanBeSeenAtHasNoFileToMoveAside)
{
    korvex_test::TempFolder folder("kvxseq");
    std::ofstream(folder.File("file")) << "a file, no folder";
    const std::string below = folder.File("file/take_0000.wav");
    EXPECT_EQ(Dialog::MoveAsideExisting(below), BackupResult::NoFile);
    EXPECT_EQ(ReadLine(folder.File("file")), "a file, no folder");
}
