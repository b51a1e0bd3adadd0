/*
 * Checks how DOSBox is found on a machine and which of several finds a game gets. The discovery
 * tests lay out files and links in a temporary folder, set PATH through ScopedPath where it
 * matters, and then compare what find_dosbox or find_emulators reports. The list from
 * find_emulators can pass through emulator_candidates, which puts the user's own program in front,
 * and choose_emulator picks from such a list by family. Choosing is tested without touching the
 * disk, as a small lambda tells the family of a location.
 */
#include "launch/emulator.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::ScopedPath;
using test::TempDir;
using test::write_file;

constexpr fs::perms EXEC = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
// Mode 0600, with no execute bit at all. On PATH such a file is passed over, but "<linux>" and
// "<win>" are still accepted with it.
constexpr fs::perms NO_EXEC = fs::perms::owner_read | fs::perms::owner_write;

// "<linux>" and "<win>" stand for the unpacked DOSBox Staging and the Windows
// build beside the program; other names are files under the test's folder,
// whose bin1 and bin2 are on PATH in that order.
struct DiscoveryCase {
    const char* what;
    std::vector<std::pair<std::string, fs::perms>> files;
    // Empty when nothing may be found. A program found on PATH is expected by its bare name, one
    // beside the program by its full path.
    std::optional<std::string> expected;
};

TEST(FindDosbox, TriesBesideTheProgramThenKnownNamesOnPath) {
    // In the second case bin1 comes first on PATH and holds dosbox, yet dosbox-staging from bin2
    // wins: each name is looked for along the whole PATH before the next name is tried.
    const DiscoveryCase cases[] = {
        {"nothing anywhere", {}, std::nullopt},
        {"name order beats PATH order",
         {{"bin1/dosbox", EXEC}, {"bin2/dosbox-staging", EXEC}},
         "dosbox-staging"},
        {"a file that cannot run is passed over",
         {{"bin1/dosbox-staging", NO_EXEC}, {"bin2/dosbox", EXEC}},
         "dosbox"},
        {"Windows names come last", {{"bin1/dosbox.exe", EXEC}, {"bin2/dosbox-staging.exe", EXEC}},
         "dosbox-staging.exe"},
        {"unpacked Staging beats PATH", {{"<linux>", NO_EXEC}, {"bin1/dosbox-staging", EXEC}}, "<linux>"},
        {"Windows build beats unpacked Staging", {{"<win>", NO_EXEC}, {"<linux>", EXEC}}, "<win>"},
    };
    for (const DiscoveryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so no file of an earlier case can be found.
        TempDir tmp;
        Paths paths = make_paths(tmp / "base", tmp / "assets");
        paths.DOSBOX_WIN_PATH = tmp / "base" / "dosbox" / "dosbox.exe";
        const auto full = [&](const std::string& name) {
            return name == "<linux>" ? paths.DOSBOX_LINUX_PATH : name == "<win>" ? paths.DOSBOX_WIN_PATH : tmp / name;
        };
        for (const auto& [name, perms] : c.files) {
            write_file(full(name));
            fs::permissions(full(name), perms);
        }
        fs::create_directories(tmp / "bin1");
        fs::create_directories(tmp / "bin2");
        const ScopedPath path((tmp / "bin1").string() + ":" + (tmp / "bin2").string());

        const std::optional<EmulatorLocation> found = find_dosbox(paths);

        // Must stop the test on a mismatch, since c.expected is dereferenced below whenever
        // something was found.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            const bool beside = c.expected->front() == '<';
            EXPECT_EQ(found->program, beside ? full(*c.expected).string() : *c.expected);
            EXPECT_TRUE(found->leading_args.empty());
        }
    }
}

// Staging installed ahead of Debian's DOSBox on PATH also answers to
// "dosbox": both are found, each once, the one further down by full path.
TEST(FindEmulators, EveryDosboxOnPathOnce) {
    TempDir tmp;
    const Paths paths = make_paths(tmp / "base", tmp / "assets");
    write_file(tmp / "staging" / "dosbox");
    fs::permissions(tmp / "staging" / "dosbox", EXEC);
    // The link's target is relative to the link's own folder, so both names in staging lead to one
    // file.
    fs::create_symlink("dosbox", tmp / "staging" / "dosbox-staging");
    write_file(tmp / "usr" / "dosbox");
    fs::permissions(tmp / "usr" / "dosbox", EXEC);
    const ScopedPath path((tmp / "staging").string() + ":" + (tmp / "usr").string());
    const std::vector<EmulatorLocation> found = find_emulators(paths);
    // staging/dosbox is the file already found as dosbox-staging, so it adds nothing. usr/dosbox
    // is a second program, but the bare name would start the one in staging, hence its full path.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].program, "dosbox-staging");
    EXPECT_EQ(found[1].program, (tmp / "usr" / "dosbox").string());

    // The user's own program comes first, when it is there.
    write_file(tmp / "own" / "dosbox");
    EXPECT_EQ(emulator_candidates((tmp / "own" / "dosbox").string(), found).front().program,
              (tmp / "own" / "dosbox").string());
    // A path that leads to no file leaves the list as it was.
    EXPECT_EQ(emulator_candidates((tmp / "gone").string(), found), found);
}

TEST(ChooseEmulator, TheFamilyAskedForElseStagingElseTheFirst) {
    const EmulatorLocation classic{"dosbox", {}}, staging{"/opt/staging/dosbox", {}};
    const auto flavor_of = [&](const EmulatorLocation& l) {
        return l == staging ? DosboxFlavor::Staging : DosboxFlavor::Classic;
    };
    const std::vector<EmulatorLocation> both{classic, staging}, only_classic{classic};
    // Staging is second in the list and still wins when no family is asked for.
    EXPECT_EQ(choose_emulator(both, std::nullopt, flavor_of), staging);
    EXPECT_EQ(choose_emulator(both, DosboxFlavor::Classic, flavor_of), classic);
    EXPECT_EQ(choose_emulator(only_classic, std::nullopt, flavor_of), classic);
    // A family that was asked for and is missing gives nothing, not the other family.
    EXPECT_EQ(choose_emulator(only_classic, DosboxFlavor::Staging, flavor_of), std::nullopt);
    EXPECT_EQ(choose_emulator({}, std::nullopt, flavor_of), std::nullopt);
    // The user's own program, first, wins unless a game asks for the other family.
    EXPECT_EQ(choose_emulator(both, std::nullopt, flavor_of, true), classic);
    EXPECT_EQ(choose_emulator(both, DosboxFlavor::Staging, flavor_of, true), staging);

    const std::string staging_text = "staging", junk = "dosbox-x";
    // A stored text that names a family beats the second argument. "dosbox-x" names none, so the
    // second argument stands.
    EXPECT_EQ(wanted_emulator(&staging_text, DosboxFlavor::Classic), DosboxFlavor::Staging);
    EXPECT_EQ(wanted_emulator(&junk, DosboxFlavor::Classic), DosboxFlavor::Classic);
    EXPECT_EQ(wanted_emulator(nullptr, std::nullopt), std::nullopt);
}

TEST(FindDosbox, LinkedWindowsBuildCountsOnlyWhenItsTargetExists) {
    TempDir tmp;
    Paths paths = make_paths(tmp / "base", tmp / "assets");
    paths.DOSBOX_WIN_PATH = tmp / "dosbox.exe";
    // The link is there but leads nowhere yet, so the search must go on to the unpacked Staging.
    fs::create_symlink(tmp / "gone.exe", paths.DOSBOX_WIN_PATH);
    write_file(paths.DOSBOX_LINUX_PATH);
    EXPECT_EQ(find_dosbox(paths)->program, paths.DOSBOX_LINUX_PATH.string());

    write_file(tmp / "gone.exe");
    EXPECT_EQ(find_dosbox(paths)->program, paths.DOSBOX_WIN_PATH.string());
}

TEST(FindDosbox, MakesUnpackedStagingExecutableForEveryoneKeepingOtherBits) {
    TempDir tmp;
    const Paths paths = make_paths(tmp / "base", tmp / "assets");
    write_file(paths.DOSBOX_LINUX_PATH);
    fs::permissions(paths.DOSBOX_LINUX_PATH, fs::perms(0640));

    ASSERT_TRUE(find_dosbox(paths));

    // Execute is added for owner, group and others: 0640 | 0111 = 0751. Others still may not read
    // the file.
    EXPECT_EQ(fs::status(paths.DOSBOX_LINUX_PATH).permissions(), fs::perms(0751));
}

}  // namespace
}  // namespace tavrin
