#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace tavrin {

// A file that belongs to work in progress, such as one emulator run. It is
// locked for as long as this object lives, and the lock ends with the process
// however it ends, so a later start of the program can tell a file still in
// use from one left behind by a program that was killed. Removed when this
// object goes.
class HeldFile {
public:
    // A new file named `prefix`, six random characters and `suffix` in
    // `folder` (made when missing), holding `text`. Empty path when it could
    // not be written.
    HeldFile(const std::filesystem::path& folder, const std::string& prefix, const std::string& suffix,
             const std::string& text);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

// Hands each file of `folder` that no live HeldFile holds to `left_behind`,
// then removes it. Files still held, in this process or another, are left
// alone.
void for_each_left_behind(const std::filesystem::path& folder,
                          const std::function<void(const std::filesystem::path&)>& left_behind);

}  // namespace tavrin
