/*
 * Checks how a finished DOSBox run is judged and described to the user. The same captured emulator
 * output feeds two tests: one decides from the process result, the running time and the output
 * whether the run went wrong, the other picks the lines worth showing. A third test covers the
 * wording of the running time. The two samples matter because both hold complaint-like lines that
 * must not be reported.
 */
#include "launch/run_report.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A run that started and exited by itself, with the given code. Tests that need another ending
// change the fields afterwards.
ProcessResult ended(int exit_code) {
    ProcessResult run;
    run.started = true;
    run.exited_normally = true;
    run.exit_code = exit_code;
    return run;
}

// What the two emulators print, as they print it: classic DOSBox's banner,
// Staging's log with its time stamps and a back trace.
constexpr const char* CLASSIC_OUTPUT =
    "ALSA lib seq_hw.c:466:(snd_seq_hw_open) open /dev/snd/seq failed: No such file or directory\n"
    "DOSBox version 0.74-3\nCopyright 2002-2019 DOSBox Team, published under GNU GPL.\n---\n"
    "CONFIG:Loading primary settings from config file /opt/tavrin/dosbox.conf\n"
    "ALSA:Can't open sequencer\nMIDI:Opened device:none\n";
constexpr const char* STAGING_OUTPUT =
    "2027-01-04 15:45:58.257 | MIDI:ALSA: Can't open MIDI sequencer\n"
    "2027-01-04 15:45:58.261 | MOUSE (PS/2): Standard, 3 buttons\n"
    "2027-01-04 15:45:58.299 | SHELL: Exit blocked because program quit after only 0.3 seconds\n"
    "13      0x7f4980d6524a /lib/x86_64-linux-gnu/libc.so.6(+0x2724a) [0x7f4980d6524a]\n"
    "2027-01-04 15:46:17.853 | Signal: SIGTERM\n";

TEST(RunReport, ARunWentWrongWhenItEndedAtOnceBadlyOrOnDosboxsError) {
    struct Case {
        ProcessResult run;
        milliseconds ran;
        const char* said;
        bool wrong;
    };
    // Sets only the start error and leaves the other fields at their defaults, unlike ended(),
    // which marks the run as started.
    ProcessResult not_started;
    not_started.start_error = "No such file or directory";
    ProcessResult killed = ended(0);
    killed.exited_normally = false;
    // A run of exactly QUICK_END is long enough, one millisecond less is not. Exit code 0 does not
    // settle it: after 40 seconds the output alone makes two of these runs wrong, while the ALSA
    // failures in the classic output do not.
    const Case cases[] = {
        {ended(0), seconds(600), CLASSIC_OUTPUT, false},
        {ended(0), QUICK_END, "", false},
        {ended(0), QUICK_END - milliseconds(1), "", true},
        {ended(0), milliseconds(700), CLASSIC_OUTPUT, true},
        {ended(0), seconds(40), STAGING_OUTPUT, true},
        {ended(0), seconds(40), "Exit to error: Can't init SDL Couldn't open X11 display\n", true},
        {ended(1), seconds(600), "", true},
        {killed, seconds(600), "", true},
        {not_started, milliseconds(0), "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_went_wrong(c.run, c.ran, c.said), c.wrong) << c.ran.count() << " ms: " << c.said;
    }
}

TEST(RunReport, TheLastWordsAreDosboxsComplaintsWithoutItsChatter) {
    // The time stamp and a trailing carriage return are cut from a line before it is kept. At most
    // four lines remain, the latest ones in their order: of the five from a to e, the first is
    // dropped.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {CLASSIC_OUTPUT, {}},
        {STAGING_OUTPUT, {"SHELL: Exit blocked because program quit after only 0.3 seconds"}},
        {"Exit to error: Can't init SDL Couldn't open X11 display\r\n",
         {"Exit to error: Can't init SDL Couldn't open X11 display"}},
        {"2027-01-04 15:45:58.100 | DOS: Drive C: not found\nnothing\n2027-01-04 15:45:58.200 | one failed\n",
         {"DOS: Drive C: not found", "one failed"}},
        {"a failed\nb failed\nc failed\nd failed\ne failed\n", {"b failed", "c failed", "d failed", "e failed"}},
    };
    for (const auto& [said, words] : cases) {
        EXPECT_EQ(last_words(said), words) << said;
    }
}

TEST(RunReport, RunLengthsInWords) {
    // Parts of a second are cut off, not rounded, so 1500 ms is 1 second. 185 seconds split into 3
    // minutes and 5 seconds, and at exactly 60 the seconds part is left out.
    const std::pair<milliseconds, const char*> cases[] = {
        {milliseconds(0), "less than a second"},
        {milliseconds(999), "less than a second"},
        {milliseconds(1500), "1 second"},
        {seconds(2), "2 seconds"},
        {seconds(60), "1 minute"},
        {seconds(185), "3 minutes 5 seconds"},
        {seconds(121), "2 minutes 1 second"},
    };
    for (const auto& [ran, text] : cases) {
        EXPECT_EQ(run_length_text(ran), text);
    }
}

}  // namespace
}  // namespace tavrin
