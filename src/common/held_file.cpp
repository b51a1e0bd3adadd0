#include "common/held_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace tavrin {

namespace fs = std::filesystem;

namespace {

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

HeldFile::HeldFile(const fs::path& folder, const std::string& prefix, const std::string& suffix,
                   const std::string& text) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A start of the program that clears left-behind files may take a new
    // file before its lock is set; a file so taken is unlinked by then, and
    // another is made.
    for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
        std::string name = (folder / (prefix + "XXXXXX" + suffix)).string();
        // Not passed on to the emulator: the lock ends with this program.
        const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        struct stat st {};
        const bool locked = ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0;
        if (locked && st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        if (!locked || !write_all(fd, text)) {
            ::unlink(name.c_str());
            ::close(fd);
            return;
        }
        fd_ = fd;
        path_ = name;
    }
}

HeldFile::~HeldFile() {
    if (fd_ >= 0) {
        ::unlink(path_.c_str());
        ::close(fd_);
    }
}

void for_each_left_behind(const fs::path& folder, const std::function<void(const fs::path&)>& left_behind) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            files.push_back(it->path());
        }
    }
    for (const fs::path& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            left_behind(file);
            ::unlink(file.c_str());
        }
        ::close(fd);
    }
}

}  // namespace tavrin
