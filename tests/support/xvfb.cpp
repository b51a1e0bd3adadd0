/*
 * Starts an X server as a child process and learns its display through a pipe. The server writes
 * the number to the pipe once it is ready, the constructor blocks until then, and the destructor
 * ends the child and reaps it.
 */
#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <utility>

#include "support/temp_dir.h"

namespace tavrin::test {

Xvfb::Xvfb(std::filesystem::path log_file) : log_file_(std::move(log_file)) {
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
    // Each byte may take up to 30 seconds. Reading "99" and a newline gives ":99"; a server that
    // exits early closes the pipe, which ends the loop without a newline and leaves the display
    // empty.
    while (pid_ > 0 && ::poll(&wait, 1, 30000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') {
        number.push_back(c);
    }
    ::close(ready[0]);
    if (c == '\n' && !number.empty()) {
        display_ = ":" + number;
    }
}

Xvfb::~Xvfb() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string Xvfb::state() const {
    const bool running = pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
    return std::string("Xvfb on ") + display_ + (running ? " running" : " gone") + ":\n" + read_file(log_file_);
}

}  // namespace tavrin::test
