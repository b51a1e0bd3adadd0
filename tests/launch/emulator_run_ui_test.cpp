// The real DOSBox, launched through the window: the game's settings and its
// mapper file reach the emulator, and the keyboard still works with the
// generated mapper file in force.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>

#include <QPushButton>
#include <QTest>
#include <csignal>

#include "common/process.h"
#include "support/app_fixture.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::wait_until;
using test::write_file;

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

// The path after the second "-conf": the run's own configuration file.
fs::path run_conf_of(const std::vector<std::string>& cmd) {
    int seen = 0;
    for (size_t i = 0; i + 1 < cmd.size(); ++i) {
        if (cmd[i] == "-conf" && ++seen == 2) {
            return cmd[i + 1];
        }
    }
    return {};
}

class RealDosboxRun : public test::AppFixture {
protected:
    std::mutex output_mutex;
    std::string output;  // what DOSBox printed

    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::unsetenv("LOCALAPPDATA");
        fs::copy_file(fs::path(TAVRIN_SOURCE_DIR) / "assets" / "dosbox.conf", paths().DOSBOX_CONF);
        platform.emulator = [this](const std::vector<std::string>& cmd) {
            ProcessResult run = run_process(cmd, ProcessIo::Capture);
            const std::lock_guard lock(output_mutex);
            output += run.out + run.err;
            return run;
        };
    }

    void launch(const Json& entry) {
        start("[" + entry.dump() + "]");
        ASSERT_TRUE(app->dosbox);
        EXPECT_EQ(app->dosbox->program, "dosbox") << "Debian's DOSBox";
        click_row(0);
        QTest::mouseClick(app->btn_launch, Qt::LeftButton);
    }
};

TEST_F(RealDosboxRun, GameSeesItsMemoryXmsEmsAndCycles) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    const fs::path game = dir / "games" / "probe";
    write_file(game / "PROBE.BAT",
               "@echo off\r\n"
               "config -get dosbox memsize > C:\\MEM.TXT\r\n"
               "config -get dos xms > C:\\XMS.TXT\r\n"
               "config -get dos ems > C:\\EMS.TXT\r\n"
               "config -get cpu cycles > C:\\CYC.TXT\r\n");
    Json e = Json::parse(test::AppFixture::game_json("probe", "Probe", game.string()));
    e["exe_path"] = "PROBE.BAT";
    e["memsize"] = 32;
    e["xms"] = false;
    e["ems"] = false;
    e["cycles"] = "12000";
    e["controller_map"] = {{"btn_a", "key_lctrl"}};
    launch(e);
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 1; }, 60000));
    EXPECT_EQ(trimmed(read_file(game / "MEM.TXT")), "32");
    EXPECT_EQ(trimmed(read_file(game / "XMS.TXT")), "false");
    EXPECT_EQ(trimmed(read_file(game / "EMS.TXT")), "false");
    EXPECT_EQ(trimmed(read_file(game / "CYC.TXT")), "12000");

    const std::vector<std::vector<std::string>> runs = platform.emulator_commands();
    ASSERT_EQ(runs.size(), 1u);
    const fs::path conf = run_conf_of(runs[0]);
    ASSERT_FALSE(conf.empty());
    EXPECT_FALSE(fs::exists(conf)) << "the run's configuration file is removed after the run";
    const fs::path mapper = paths().CONTROLLER_MAPS_DIR / "probe.map";
    EXPECT_TRUE(fs::exists(mapper));
    EXPECT_NE(output.find("Loading mapper settings from " + mapper.string()), std::string::npos) << output;
}

// A run that ends after the main window closed still puts DOSBox's default
// mapper file back: the state the runs share does not live in the window.
TEST_F(RealDosboxRun, RunEndingAfterTheWindowClosedPutsTheDefaultMapperFileBack) {
    const fs::path local = dir / "local";
    write_file(local / "DOSBox" / "mapper-sdl2-0.82.2.map", "user's bindings\n");
    ::setenv("LOCALAPPDATA", local.c_str(), 1);
    std::promise<void> started;
    std::promise<void> release;
    platform.emulator = [&](const std::vector<std::string>&) {
        started.set_value();
        release.get_future().wait();
        ProcessResult clean_exit;
        clean_exit.started = clean_exit.exited_normally = true;
        clean_exit.exit_code = 0;
        return clean_exit;
    };
    const fs::path game = dir / "games" / "pad";
    write_file(game / "PAD.EXE", "MZ");
    Json e = Json::parse(test::AppFixture::game_json("pad", "Pad", game.string()));
    e["exe_path"] = "PAD.EXE";
    e["controller_map"] = {{"btn_a", "key_lctrl"}};
    launch(e);
    started.get_future().wait();
    EXPECT_NE(read_file(local / "DOSBox" / "mapper-sdl2-0.82.2.map").find("key_lctrl \"stick_0 button 0\""),
              std::string::npos);
    app.reset();
    release.set_value();
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 1; }));
    EXPECT_EQ(read_file(local / "DOSBox" / "mapper-sdl2-0.82.2.map"), "user's bindings\n");
    ::unsetenv("LOCALAPPDATA");
}

// An X server of the test's own, for DOSBox's window, on a free display it
// picks itself. It writes the display's number once it takes connections;
// a socket file alone can be there before that. It never resets: SDL opens
// the display once to see that it is there and closes it, and a server that
// resets when its last client leaves can refuse the next opening meanwhile.
class Xvfb {
public:
    // What the server prints goes to `log_file`.
    explicit Xvfb(fs::path log_file) : log_file_(std::move(log_file)) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const int log = ::open(log_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(log, STDERR_FILENO);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "800x600x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        std::string number;
        char c = 0;
        pollfd wait{ready[0], POLLIN, 0};
        while (pid_ > 0 && ::poll(&wait, 1, 30000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        ::close(ready[0]);
        if (c == '\n' && !number.empty()) {
            display_ = ":" + number;
        }
    }
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }
    // For a failure's message: whether the server still runs, and what it printed.
    std::string state() const {
        const bool running = pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
        return std::string("Xvfb on ") + display_ + (running ? " running" : " gone") + ":\n" + read_file(log_file_);
    }

private:
    fs::path log_file_;
    pid_t pid_ = -1;
    std::string display_;
};

TEST_F(RealDosboxRun, KeyboardStillWorksWithTheGeneratedMapperFile) {
    const Xvfb xvfb(dir / "xvfb.log");
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    const char* old_display = std::getenv("DISPLAY");
    const std::shared_ptr<void> restore_display(
        nullptr, [old = std::string(old_display ? old_display : ""), had = old_display != nullptr](void*) {
            had ? ::setenv("DISPLAY", old.c_str(), 1) : ::unsetenv("DISPLAY");
        });
    ::setenv("DISPLAY", xvfb.display().c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
    const fs::path game = dir / "games" / "waiter";
    write_file(game / "WAIT.BAT",
               "@echo off\r\n"
               "echo waiting> C:\\WAITING.TXT\r\n"
               "pause\r\n"
               "echo pressed> C:\\PRESSED.TXT\r\n");
    Json e = Json::parse(test::AppFixture::game_json("waiter", "Waiter", game.string()));
    e["exe_path"] = "WAIT.BAT";
    e["controller_map"] = {{"ls_up", "key_up"}, {"btn_a", "key_space"}, {"btn_select", "key_escape"}};
    launch(e);
    ASSERT_TRUE(wait_until([&] { return fs::exists(game / "WAITING.TXT"); }, 60000)) << output << xvfb.state();
    const std::string send =
        "timeout 10 xdotool search --sync --name DOSBox windowfocus --sync %1 key --delay 50 space";
    // The window may take the focus a moment after the batch file started:
    // send until the game has the key or a minute has passed.
    ASSERT_TRUE(wait_until(
        [&] {
            if (fs::exists(game / "PRESSED.TXT")) {
                return true;
            }
            test::shell(send + " >/dev/null 2>&1");
            return fs::exists(game / "PRESSED.TXT");
        },
        60000))
        << output;
    EXPECT_EQ(trimmed(read_file(game / "PRESSED.TXT")), "pressed");
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 1; }, 60000));
    EXPECT_NE(output.find("Loading mapper settings from " + (paths().CONTROLLER_MAPS_DIR / "waiter.map").string()),
              std::string::npos)
        << output;
}

}  // namespace
}  // namespace tavrin
