/*
 * Checks on real files that new bytes reach a target only at commit, and that a dropped or failed
 * write leaves the old file with no temporary file beside it. Each test works in a TempFolder of
 * its own, writes known bytes, then reads back the target and the folder's listing. The
 * parameterised test goes through what can stand at the target's name, links and device nodes
 * included. The ReplacingFault tests make the folder full, limited or read-only; cases that need
 * root or a mount are skipped where they cannot be had.
 */
#include "mounted_folder.h"
#include "replacing_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::namesIn;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

const std::vector<std::uint8_t> OldBytes{1, 2, 3};

// Pieces of every kind encoders hand over: a few bytes that stay in the buffer, pieces
// that straddle a stretch, and pieces larger than the buffer or a stretch.
std::vector<std::uint8_t> writeInPieces(ReplacingFile& file) {
    std::vector<std::uint8_t> all;
    // The fourth piece starts at offset 54 + 12960 + 1 = 13015 and ends at Stretch + 13008, so it
    // runs across the end of the first stretch. Reordering the sizes can lose that crossing.
    const std::size_t sizes[] = {54, 12960, 1, ReplacingFile::Stretch - 7, 3,
                                 3 * ReplacingFile::Stretch + 11, 12960, 40000};
    std::uint8_t next = 0;
    for (std::size_t size : sizes) {
        std::vector<std::uint8_t> piece(size);
        // The counter runs on through all pieces and wraps at 256: 37, 74, 111, and the seventh
        // byte is 259 - 256 = 3. As 37 is odd, all 256 values come before any repeats, so
        // neighbouring bytes that change places show up in the comparison.
        for (auto& byte : piece) byte = next += 37;
        file.write(piece.data(), piece.size());
        all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
}

TEST(ReplacingFile, CommitsEveryByteInOrder) {
    TempFolder folder;
    const auto path = folder / "map.bmp";
    writeBytes(path, OldBytes);
    ReplacingFile file(path);
    const auto written = writeInPieces(file);
    file.commit();
    EXPECT_EQ(readBytes(path), written);
    // Checked while file still lives: the commit itself must clear the temporary name, not the
    // destructor.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"map.bmp"});
}

TEST(ReplacingFile, DroppedWithoutCommitLeavesTheOldFileAndNothingElse) {
    TempFolder folder;
    const auto path = folder / "map.bmp";
    writeBytes(path, OldBytes);
    {
        ReplacingFile file(path);
        writeInPieces(file);
    }
    EXPECT_EQ(readBytes(path), OldBytes);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"map.bmp"});
}

// The longest name a folder takes is replaced as often as any other: the temporary name
// beside it does not grow with it.
TEST(ReplacingFile, ALongestNameIsReplacedAgain) {
    TempFolder folder;
    // 251 + 4 = 255 bytes, the usual limit for one name on Linux file systems, so a temporary name
    // that added to this one could not be created.
    const auto path = folder / (std::string(251, 'm') + ".BMP");
    for (const std::uint8_t round : {std::uint8_t{1}, std::uint8_t{2}}) {
        ReplacingFile file(path);
        file.write(&round, 1);
        file.commit();
        EXPECT_EQ(readBytes(path), std::vector<std::uint8_t>{round});
    }
}

// A set is replaced only by its commit, and then whole; a target that cannot be replaced
// stops the set before any file is written, naming that target.
TEST(ReplacingFileSet, ReplacesEveryFileOrNone) {
    TempFolder folder;
    const std::vector<fs::path> targets{folder / "map.png", folder / "map.pgw", folder / "map.prj"};
    for (const auto& target : targets) writeBytes(target, OldBytes);
    const std::vector<std::vector<std::uint8_t>> contents{{1, 1, 1, 1}, {2}, {3, 3}};
    auto writeAll = [&](ReplacingFileSet& set) {
        for (std::size_t i = 0; i < set.size(); ++i) set[i].write(contents[i].data(), contents[i].size());
    };
    {
        ReplacingFileSet set(targets);
        writeAll(set);
    }
    for (const auto& target : targets) EXPECT_EQ(readBytes(target), OldBytes);
    {
        ReplacingFileSet set(targets);
        writeAll(set);
        set.commit();
    }
    for (std::size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(readBytes(targets[i]), contents[i]);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"map.pgw", "map.png", "map.prj"}));

    // The middle target becomes a folder between two that could be replaced, so the set has to
    // refuse because of one member alone.
    fs::remove(targets[1]);
    fs::create_directory(targets[1]);
    try {
        ReplacingFileSet set(targets);
        FAIL() << "a set with a folder among its targets was begun";
    } catch (const FileError& refused) {
        EXPECT_EQ(refused.file(), targets[1]);
        EXPECT_NE(std::string(refused.what()).find("it is a folder, not a regular file"), std::string::npos);
    }
    // This is contents[0] and not OldBytes because the commit above had already replaced the file.
    EXPECT_EQ(readBytes(targets[0]), contents[0]);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"map.pgw", "map.png", "map.prj"}));
}

bool isRoot() { return ::geteuid() == 0; }

struct TargetCase {
    const char* name;
    // Makes what stands at "out" and returns the path that must be left as it was.
    std::function<fs::path(const fs::path& folder)> make;
    bool needsRoot;
    const char* refusal;  // empty: replaced
};

// gtest finds this by the argument's namespace; without it a failure would print the struct's raw
// bytes.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class ReplacingTarget : public ::testing::TestWithParam<TargetCase> {};

// What stands at the name decides: a file is replaced, through any links to it; anything
// else is refused before a byte is written and stays what it was.
TEST_P(ReplacingTarget, ReplacesOnlyRegularFiles) {
    const TargetCase& c = GetParam();
    if (c.needsRoot && !isRoot()) GTEST_SKIP() << "making a device node needs root";
    TempFolder folder;
    const fs::path kept = c.make(folder.path());
    // symlink_status does not follow links, so for the link to nothing this is the type of the
    // link itself.
    const auto before = fs::symlink_status(kept).type();
    const auto out = folder / "out";
    // Taken before the write, since a commit through a link must change the file behind it and
    // leave the link a link.
    const bool wasLink = fs::is_symlink(out);
    const std::uint8_t bytes[] = {9, 8, 7};
    if (*c.refusal) {
        // Construction, write and commit all stand in the try, so the refusal may come from
        // whichever of them throws it.
        try {
            ReplacingFile file(out);
            file.write(bytes, sizeof bytes);
            file.commit();
            FAIL() << "replaced what it should have refused";
        } catch (const FileError& refused) {
            EXPECT_NE(std::string(refused.what()).find(c.refusal), std::string::npos) << refused.what();
        }
        EXPECT_EQ(fs::symlink_status(kept).type(), before);
    } else {
        ReplacingFile file(out);
        file.write(bytes, sizeof bytes);
        file.commit();
        EXPECT_EQ(readBytes(kept), std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)));
        EXPECT_EQ(fs::is_symlink(out), wasLink);
    }
    // Leftovers are looked for by prefix and not by a full listing, because the cases put
    // different helpers, such as real, middle or full, beside out.
    EXPECT_EQ(std::count_if(fs::directory_iterator(folder.path()), fs::directory_iterator(),
                            [](const auto& e) { return e.path().filename().string().starts_with(".quorvel"); }),
              0);
}

// ADD_FAILURE reports the error because FAIL contains a bare return, which does not compile in a
// function that returns a path.
fs::path node(const fs::path& at, mode_t kind, dev_t device = 0) {
    if (::mknod(at.c_str(), kind | 0600, device) != 0) ADD_FAILURE() << "mknod " << at << ": " << std::strerror(errno);
    return at;
}

fs::path linkTo(const fs::path& folder, const fs::path& target) {
    fs::create_symlink(target, folder / "out");
    return target;
}

// Each maker returns the path the test looks at afterwards: out itself, or what a link finally
// leads to. The link to nothing returns out, as there is nothing behind it to look at.
INSTANTIATE_TEST_SUITE_P(
    Targets, ReplacingTarget,
    ::testing::Values(
        TargetCase{"NewName", [](const fs::path& f) { return f / "out"; }, false, ""},
        TargetCase{"RegularFile", [](const fs::path& f) { writeBytes(f / "out", OldBytes); return f / "out"; }, false, ""},
        TargetCase{"LinkToARegularFile",
                   [](const fs::path& f) { writeBytes(f / "real", OldBytes); return linkTo(f, f / "real"); }, false, ""},
        TargetCase{"LinkToALinkToARegularFile",
                   [](const fs::path& f) {
                       writeBytes(f / "real", OldBytes);
                       fs::create_symlink(f / "real", f / "middle");
                       fs::create_symlink("middle", f / "out");
                       return f / "real";
                   }, false, ""},
        TargetCase{"Folder", [](const fs::path& f) { fs::create_directory(f / "out"); return f / "out"; }, false,
                   "it is a folder, not a regular file"},
        TargetCase{"Fifo", [](const fs::path& f) { return node(f / "out", S_IFIFO); }, false,
                   "it is a FIFO, not a regular file"},
        TargetCase{"LinkToAFolder", [](const fs::path& f) { fs::create_directory(f / "d"); return linkTo(f, f / "d"); },
                   false, "it is a link to a folder"},
        TargetCase{"LinkToNothing", [](const fs::path& f) { fs::create_symlink(f / "gone", f / "out"); return f / "out"; },
                   false, "it is a link to nothing"},
        // The very node /dev/full is, made in the test's own folder.
        TargetCase{"CharacterDevice", [](const fs::path& f) { return node(f / "out", S_IFCHR, makedev(1, 7)); }, true,
                   "it is a character device, not a regular file"},
        TargetCase{"LinkToACharacterDevice",
                   [](const fs::path& f) { return linkTo(f, node(f / "full", S_IFCHR, makedev(1, 7))); }, true,
                   "it is a link to a character device"}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that fills, a file-size limit, a folder that cannot be written: the failure
// carries the system's reason and leaves the old file whole with nothing beside it.
class ReplacingFault : public ::testing::Test {
protected:
    // The target lies one folder down, so that a test can mount over disk or take away its
    // permissions without touching folder_ itself.
    void SetUp() override {
        fs::create_directory(folder_ / "disk");
        writeBytes(folder_ / "disk" / "map.bmp", OldBytes);
    }
    void expectFailure(const char* reason, const std::function<void()>& during = {}) {
        try {
            ReplacingFile file(folder_ / "disk" / "map.bmp");
            // Three stretches must come to more than the 1 MiB of the FileSizeLimit test and the
            // 600k of the FullDisk test, or the write would succeed there.
            std::vector<std::uint8_t> big(3 * ReplacingFile::Stretch, 5);
            if (during) during();
            file.write(big.data(), big.size());
            file.commit();
            ADD_FAILURE() << "the write succeeded";
        } catch (const FileError& failure) {
            EXPECT_NE(std::string(failure.what()).find(reason), std::string::npos) << failure.what();
        }
        EXPECT_EQ(readBytes(folder_ / "disk" / "map.bmp"), OldBytes);
        EXPECT_EQ(namesIn(folder_ / "disk"), std::vector<std::string>{"map.bmp"});
    }
    TempFolder folder_;
};

TEST_F(ReplacingFault, FullDisk) {
    test::MountedFolder disk(folder_ / "disk", "size=600k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.problem();
    // The mount hides the file that SetUp made, so the old file has to be written again on the
    // mounted disk.
    writeBytes(folder_ / "disk" / "map.bmp", OldBytes);
    expectFailure("cannot write: No space left on device");
}

TEST_F(ReplacingFault, FileSizeLimit) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit lowered = saved;
    // Only the soft limit drops, to 1048576 bytes; with the hard limit untouched, the process may
    // raise it again without privileges.
    lowered.rlim_cur = 1 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    // Passing the limit also raises SIGXFSZ, whose default action ends the process, so this
    // message can be seen only where that signal is ignored or blocked.
    expectFailure("cannot write: File too large");
    ::setrlimit(RLIMIT_FSIZE, &saved);
}

TEST_F(ReplacingFault, ReadOnlyFolder) {
    if (isRoot()) {
        // Permissions do not stop root: a read-only file system does.
        test::MountedFolder disk(folder_ / "disk", "size=4m");
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a file system here: " << disk.problem();
        writeBytes(folder_ / "disk" / "map.bmp", OldBytes);
        // Has to follow the writing of the old file, which a read-only file system would refuse.
        ASSERT_TRUE(disk.makeReadOnly(true));
        expectFailure("cannot create a temporary file beside it: Read-only file system");
    } else {
        // Read and execute stay because expectFailure still lists the folder and opens the old
        // file; only new entries are denied. Write permission comes back afterwards, as nothing in
        // the folder could be removed without it.
        fs::permissions(folder_ / "disk", fs::perms::owner_read | fs::perms::owner_exec);
        expectFailure("cannot create a temporary file beside it: Permission denied");
        fs::permissions(folder_ / "disk", fs::perms::owner_all);
    }
}

}  // namespace
}  // namespace quorvel
