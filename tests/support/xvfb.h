#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace tavrin::test {

// An X server of the test's own, for DOSBox's window, on a free display it
// picks itself. It writes the display's number once it takes connections;
// a socket file alone can be there before that. It never resets: SDL opens
// the display once to see that it is there and closes it, and a server that
// resets when its last client leaves can refuse the next opening meanwhile.
class Xvfb {
public:
    // What the server prints goes to `log_file`.
    explicit Xvfb(std::filesystem::path log_file);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }
    // For a failure's message: whether the server still runs, and what it printed.
    std::string state() const;

private:
    std::filesystem::path log_file_;
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace tavrin::test
