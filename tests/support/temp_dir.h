#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavrin::test {

// A fresh folder for one test, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }

private:
    std::filesystem::path path_;
};

// Writes a file (creating its folders) with the given bytes.
void write_file(const std::filesystem::path& file, const std::string& content = {});
std::string read_file(const std::filesystem::path& file);

// Sets an environment variable for one test (or unsets it, given nothing)
// and puts the previous state back after it.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Sets PATH for one test and puts the previous value back after it.
class ScopedPath : public ScopedEnv {
public:
    explicit ScopedPath(const std::string& value) : ScopedEnv("PATH", value) {}
};

// Writes an executable shell script.
void write_script(const std::filesystem::path& file, const std::string& body);

// Runs a command line through the shell, for building fixtures with real
// tools (7z, genisoimage, tar). Returns its exit code.
int shell(const std::string& command);

// Quotes a text for the shell.
std::string shell_quote(const std::string& text);

}  // namespace tavrin::test
