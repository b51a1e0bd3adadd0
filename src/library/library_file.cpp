#include "library/library_file.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tavrin {

namespace fs = std::filesystem;

std::string serialize_library(const Library& library) {
    Json array = Json::array();
    for (const Entry& entry : library) {
        array.push_back(*entry);
    }
    return array.dump(2, ' ', true, Json::error_handler_t::replace);
}

std::optional<Library> parse_library(const std::string& text) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        return std::nullopt;
    }
    Library library;
    library.reserve(doc.size());
    for (Json& item : doc) {
        if (!item.is_object()) {
            return std::nullopt;
        }
        library.push_back(make_entry(std::move(item)));
    }
    return library;
}

LoadedLibrary load_library_file(const fs::path& file) {
    LoadedLibrary result;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) {
        return result;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    std::optional<Library> parsed;
    if (in && !in.bad()) {
        parsed = parse_library(text.str());
    }
    if (parsed) {
        result.library = std::move(*parsed);
    } else {
        result.set_aside_needed = true;
    }
    return result;
}

bool set_aside_library_file(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) {
        return true;
    }
    fs::path aside = file;
    aside += ".unreadable";
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = file;
        aside += ".unreadable." + std::to_string(n);
    }
    fs::rename(file, aside, ec);
    return !ec;
}

bool write_library_file(const fs::path& file, const Library& library) {
    const std::string text = serialize_library(library);
    fs::path temp = file;
    temp += ".saving-" + std::to_string(::getpid());

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return ok;
}

}  // namespace tavrin
