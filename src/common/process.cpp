/*
 * Starts child programs with posix_spawnp, collects how they ended, and looks up program names in
 * the PATH folders. The public run functions all go through run(), which picks one of two waits:
 * drain() reads captured output to its end, and wait_for_child() sleeps on a descriptor for the
 * process. Both poll a StopWake descriptor alongside, so a stop request can end either wait early.
 * A captured child is then killed and reaped, while one that shares the streams is returned from
 * without being reaped.
 */
#include "common/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/stop_wake.h"

extern char** environ;

namespace tavrin {

namespace {

// Owns both ends of a pipe. Close-on-exec keeps them out of other children started meanwhile,
// which would otherwise hold a write end open and delay the end of file that drain() waits for.
class Pipe {
public:
    Pipe() {
        if (pipe2(fds_.data(), O_CLOEXEC) != 0) {
            fds_ = {-1, -1};
        }
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool ok() const { return fds_[0] >= 0; }
    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }
    void close_read() { close_fd(fds_[0]); }
    void close_write() { close_fd(fds_[1]); }

private:
    // Storing -1 makes a second close do nothing. The destructor relies on this after
    // close_write(), since the same number may by then belong to another descriptor.
    static void close_fd(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    std::array<int, 2> fds_{-1, -1};
};

// Reads both pipes until the child closes them, without letting either fill
// up; false when the deadline passed or a stop was requested first.
bool drain(Pipe& out_pipe, Pipe& err_pipe, std::string& out, std::string& err,
           std::optional<std::chrono::steady_clock::time_point> deadline, const StopWake& wake) {
    std::array<pollfd, 3> fds{pollfd{out_pipe.read_end(), POLLIN, 0}, pollfd{err_pipe.read_end(), POLLIN, 0},
                              pollfd{wake.fd(), POLLIN, 0}};
    std::array<std::string*, 2> sinks{&out, &err};
    int open_count = 2;
    std::array<char, 65536> buf{};
    while (open_count > 0) {
        int wait_ms = -1;
        if (deadline) {
            // Rounded up so that time still left never counts as none: 0.4 ms becomes 1, where
            // cutting it off would give 0 and end the wait early.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            wait_ms = static_cast<int>(left.count());
        }
        if (poll(fds.data(), fds.size(), wait_ms) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Checked before the pipes, so a stop wins over output that is still waiting. With no stop
        // possible the descriptor is -1, which poll() skips and reports as 0.
        if (fds[2].revents != 0) {
            return false;
        }
        for (size_t i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: a closed pipe may report only POLLHUP,
            // and the read returning 0 is what shows its end.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
            if (n > 0) {
                sinks[i]->append(buf.data(), static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll() ignores a negative descriptor. Left in place, the closed pipe would wake
                // each poll at once and the loop would spin until the other one ended.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    return true;
}

// Waits until the child `pid` ends or `wake` fires; false on the wake.
bool wait_for_child(pid_t pid, const StopWake& wake) {
    if (wake.fd() < 0) {
        return true;
    }
    // A pidfd turns readable when the process ends but does not reap it, so the waitpid() in run()
    // still gets the status.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        return true;  // an old kernel: the wait cannot be cut short
    }
    std::array<pollfd, 2> fds{pollfd{pidfd, POLLIN, 0}, pollfd{wake.fd(), POLLIN, 0}};
    while (poll(fds.data(), fds.size(), -1) < 0 && errno == EINTR) {
    }
    ::close(pidfd);
    // When both are ready the ended child counts, so its exit code is still reported.
    return fds[1].revents == 0 || fds[0].revents != 0;
}

ProcessResult run(const std::vector<std::string>& argv, ProcessIo io,
                  std::optional<std::chrono::steady_clock::time_point> deadline, const std::stop_token& stop,
                  const std::filesystem::path& output_file = {}) {
    ProcessResult result;
    if (argv.empty()) {
        result.start_error = std::strerror(ENOENT);
        return result;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        // The pointers borrow from `argv`, which must stay unchanged until the spawn.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    Pipe out_pipe;
    Pipe err_pipe;
    if (io == ProcessIo::Capture) {
        if (!out_pipe.ok() || !err_pipe.ok()) {
            posix_spawn_file_actions_destroy(&actions);
            result.start_error = std::strerror(errno);
            return result;
        }
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // The copies made by dup2 do not carry close-on-exec, so the child keeps descriptors 1 and
        // 2 while the original pipe ends close at exec.
        posix_spawn_file_actions_adddup2(&actions, out_pipe.write_end(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err_pipe.write_end(), STDERR_FILENO);
    } else if (!output_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        // Must follow the open above. Both streams then share one open file, so output and errors
        // land in the order they were written.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }

    pid_t pid = 0;
    // The error comes back as the return value, not through errno.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.start_error = std::strerror(rc);
        return result;
    }
    result.started = true;
    const auto started = std::chrono::steady_clock::now();

    const StopWake wake(stop);
    if (io == ProcessIo::Capture) {
        // The parent's own write ends have to go before reading, or the pipes would never reach
        // end of file.
        out_pipe.close_write();
        err_pipe.close_write();
        // A killed child still goes on to waitpid() below, so no zombie is left. Ended by a
        // signal, it fails WIFEXITED and keeps exit_code -1.
        if (!drain(out_pipe, err_pipe, result.out, result.err, deadline, wake)) {
            ::kill(pid, SIGKILL);
        }
    } else if (!wait_for_child(pid, wake)) {
        return result;  // it goes on by itself; the system reaps it once the program has ended
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return result;
        }
    }
    result.ran = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (WIFEXITED(status)) {
        result.exited_normally = true;
        result.exit_code = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, ProcessIo io, std::stop_token stop) {
    return run(argv, io, std::nullopt, stop);
}

ProcessResult run_process_to_file(const std::vector<std::string>& argv, const std::filesystem::path& output_file,
                                  std::stop_token stop) {
    return run(argv, ProcessIo::Inherit, std::nullopt, stop, output_file);
}

// The deadline is fixed before the spawn, so the time it takes to start the program counts towards
// `limit`.
ProcessResult run_process_within(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    return run(argv, ProcessIo::Capture, std::chrono::steady_clock::now() + limit, {});
}

std::optional<std::filesystem::path> find_on_path(const std::string& name) {
    std::vector<std::filesystem::path> found = find_all_on_path(name, 1);
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

std::vector<std::filesystem::path> find_all_on_path(const std::string& name, size_t most) {
    std::vector<std::filesystem::path> found;
    const char* path_env = std::getenv("PATH");
    if (name.empty() || path_env == nullptr) {
        return found;
    }
    std::string_view rest = path_env;
    while (found.size() < most) {
        // Without a further colon, substr() takes all that is left. "/bin::/usr/bin" gives "/bin",
        // then an empty entry, which stands for the current folder, then "/usr/bin".
        const size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (dir.empty()) {
            dir = ".";
        }
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        struct stat st {};
        // stat() follows symbolic links, so a link to a program counts. The regular file test is
        // needed because X_OK also holds for folders that can be entered.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            found.push_back(candidate);
        }
        if (colon == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(colon + 1);
    }
    return found;
}

}  // namespace tavrin
