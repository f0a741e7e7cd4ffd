/*
 * Checks the file system helpers: matching names against wildcards, listing a folder's files and
 * creating a folder. The last two work on real temporary folders, so their results depend on what
 * each test has created up to that point.
 */
#include "folder_listing.h"
#include "folders.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(MatchesPattern, WildcardsWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // A final ".*" also accepts a name with no dot, so "etopo5" matches "etopo5*.*", while "?"
    // stands for one character and "ab.b" fails "?.?".
    const Case cases[] = {
        {"etopo5.dat", "etopo5*.*", true},  {"ETOPO5.DAT", "etopo5*.*", true},
        {"etopo5", "etopo5*.*", true},      {"etopo5_data.bin", "etopo5*.*", true},
        {"xetopo5.raw", "etopo5*.*", false}, {"etopo4.raw", "etopo5*.*", false},
        {"etopo5.dat.old", "etopo5*.*", true}, {"map", "*.*", true},
        {"a.b", "?.?", true},               {"ab.b", "?.?", false},
        {"", "*.*", true},                  {"abc", "a*c*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(ListFiles, RegularFilesOnlySortedWithoutRegardToCase) {
    test::TempFolder folder;
    // The names are created out of order, so the sorted result cannot come from creation order.
    for (const char* name : {"b.txt", "A.txt", "c", "etopo5.raw"}) test::writeBytes(folder / name, {});
    std::filesystem::create_directory(folder / "Maps");
    EXPECT_EQ(listFiles(folder.path()),
              (std::vector<std::string>{"A.txt", "b.txt", "c", "etopo5.raw"}));
    EXPECT_EQ(listFiles(folder.path(), "etopo5*.*"), (std::vector<std::string>{"etopo5.raw"}));
    EXPECT_THROW(listFiles(folder / "missing"), std::exception);
}

TEST(CreateFolder, SucceedsOnlyWhenItCreatesTheLastFolderNow) {
    test::TempFolder folder;
    EXPECT_TRUE(createFolder(folder / "Maps"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Maps"));
    // The first call made this folder, so the same call now returns false.
    EXPECT_FALSE(createFolder(folder / "Maps"));               // already there
    // Parents are not created along the way.
    EXPECT_FALSE(createFolder(folder / "no" / "Maps"));        // parent missing
    test::writeBytes(folder / "file", {});
    EXPECT_FALSE(createFolder(folder / "file"));               // a file of that name
}

}  // namespace
}  // namespace quorvel
