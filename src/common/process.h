#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tavrin {

struct ProcessResult {
    bool started = false;
    std::string start_error;  // the system's text when the program could not be started
    bool exited_normally = false;
    int exit_code = -1;  // meaningful when exited_normally
    std::string out;
    std::string err;
    // From the start until the end was seen.
    std::chrono::milliseconds ran{0};

    bool succeeded() const { return started && exited_normally && exit_code == 0; }
};

enum class ProcessIo {
    // Standard input closed (reads see end of file), output and error captured.
    Capture,
    // The child shares the program's standard streams.
    Inherit,
};

// Starts argv[0] with the rest as its arguments, no shell, and waits for it to
// end. A bare program name is looked up on PATH. Once `stop` is requested, a
// program whose output is captured (a tool) is killed; one that shares the
// program's streams (the emulator) is left running and no longer waited for.
ProcessResult run_process(const std::vector<std::string>& argv, ProcessIo io, std::stop_token stop = {});

// The same for a program that shares the program's standard input but writes
// its output and error to `output_file` (made when missing, added to): it is
// waited for as one that shares the streams, and what it writes can still be
// read once it has ended, also after this program ended first.
ProcessResult run_process_to_file(const std::vector<std::string>& argv, const std::filesystem::path& output_file,
                                  std::stop_token stop = {});

// The same with captured output, for a program that must answer within
// `limit`: past it the program is killed and the result does not count as a
// normal exit.
ProcessResult run_process_within(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

// The first executable regular file of that name in a folder of PATH.
std::optional<std::filesystem::path> find_on_path(const std::string& name);
// Every one, in PATH's order, up to `most`.
std::vector<std::filesystem::path> find_all_on_path(const std::string& name, size_t most = SIZE_MAX);

}  // namespace tavrin
