#include "library/library_file.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <simdjson.h>

#include "common/file_text.h"
#include "common/json_reader.h"
#include "common/json_writer.h"

namespace tavrin {

namespace fs = std::filesystem;

std::string serialize_library(const Library& library) {
    if (library.empty()) {
        return "[]";
    }
    std::string out = "[";
    for (const Entry& entry : library) {
        out += out.size() == 1 ? "\n  " : ",\n  ";
        append_pretty_json(out, *entry, 1);
    }
    out += "\n]";
    return out;
}

namespace {

namespace od = simdjson::ondemand;

// simdjson's On-Demand reader builds the records straight from the text,
// much faster than the JSON library's own parser and without a document of
// its own in between: on a large library, start-up time is mostly memory
// touched for the first time. The entries of an array of objects; nothing
// when simdjson finds fault.
std::optional<Library> parse_fast(simdjson::padded_string_view text) {
    od::parser parser;
    od::document doc;
    od::array items;
    if (parser.iterate(text).get(doc) || doc.get_array().get(items)) {
        return std::nullopt;
    }
    Library library;
    for (auto item : items) {
        od::value value;
        Json record;
        // A name given twice keeps its first place and its last value, as
        // the JSON library reads it.
        if (item.get(value) || read_json_value(value, record, RepeatedMember::LastValueFirstPlace) ||
            !record.is_object()) {
            return std::nullopt;
        }
        library.push_back(make_entry(std::move(record)));
    }
    if (!at_document_end(doc)) {
        return std::nullopt;
    }
    return library;
}

// The entries of the text, read by simdjson, or by the JSON library where
// simdjson turns the text down (the JSON library reads more as it would).
std::optional<Library> parse_text(simdjson::padded_string_view padded, std::string_view text) {
    if (std::optional<Library> fast = parse_fast(padded)) {
        return fast;
    }
    // What simdjson turns down the JSON library still reads as it would,
    // within the same depth (its parser does not recurse; what is too deep
    // is dropped as it goes and the whole file refused).
    bool too_deep = false;
    Json doc = Json::parse(
        text,
        [&too_deep](int depth, Json::parse_event_t, Json&) {
            too_deep = too_deep || static_cast<size_t>(depth) > MAX_JSON_DEPTH;
            return !too_deep;
        },
        false);
    if (too_deep || doc.is_discarded() || !doc.is_array()) {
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

// Far beyond any real library (a thousand games take about half a
// megabyte); a larger file is not read into memory at all.
constexpr std::uintmax_t MAX_LIBRARY_FILE_BYTES = std::uintmax_t{256} << 20;

// Where saves go: the target of a library file that is a symbolic link, so
// that the link stays in place.
fs::path save_target(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec))) {
        return file;
    }
    const fs::path target = fs::weakly_canonical(file, ec);
    return ec ? file : target;
}

constexpr std::string_view SAVING_SUFFIX = ".saving-";

std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

std::optional<Library> parse_library(const std::string& text) {
    return parse_text(simdjson::padded_string(text), text);
}

LoadedLibrary load_library_file(const fs::path& file) {
    LoadedLibrary result;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) {
        return result;
    }
    std::optional<Library> parsed;
    try {
        // Only a regular file of a library's size is read: a pipe would block
        // the start for ever, and a huge file would not fit in memory.
        const fs::file_status status = fs::status(file, ec);
        if (!ec && fs::is_regular_file(status) &&
            fs::file_size(file, ec) <= MAX_LIBRARY_FILE_BYTES) {
            if (const std::optional<FileText> text = FileText::load(file)) {
                parsed = parse_text(text->padded(), text->view());
            }
        }
    } catch (const std::bad_alloc&) {
        parsed.reset();  // unreadable on this machine: set aside like any other
    }
    if (parsed) {
        result.library = std::move(*parsed);
    } else {
        result.set_aside_needed = true;
    }
    return result;
}

void remove_abandoned_saves(const fs::path& file) {
    const fs::path target = save_target(file);
    const std::string prefix = target.filename().string() + std::string(SAVING_SUFFIX);
    std::error_code ec;
    for (const fs::directory_entry& item : fs::directory_iterator(target.parent_path(), ec)) {
        const std::string name = item.path().filename().string();
        if (!name.starts_with(prefix)) {
            continue;
        }
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A save of this program, if still running, must keep its file;
        // a saving file of our own pid is from an earlier run.
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        const bool gone = pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
        std::error_code remove_ec;
        if (gone && fs::is_regular_file(item.symlink_status(remove_ec))) {
            fs::remove(item.path(), remove_ec);
        }
    }
}

std::error_code set_aside_library_file(const fs::path& file) { return set_aside_unreadable_file(file); }

std::error_code set_aside_unreadable_file(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) {
        return {};
    }
    fs::path aside = file;
    aside += ".unreadable";
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = file;
        aside += ".unreadable." + std::to_string(n);
    }
    fs::rename(file, aside, ec);
    return ec;
}

std::error_code write_library_file(const fs::path& file, const Library& library) {
    return write_file_atomically(file, serialize_library(library));
}

std::error_code write_file_atomically(const fs::path& file, const std::string& text) {
    const fs::path target = save_target(file);
    fs::path temp = target;
    temp += std::string(SAVING_SUFFIX) + std::to_string(::getpid());

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return last_error();
    }
    std::error_code error;
    // The new file takes over the permission bits the user gave the old one.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
        error = last_error();
    }
    size_t done = 0;
    while (!error && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? last_error() : std::make_error_code(std::errc::no_space_on_device);
        } else {
            done += static_cast<size_t>(n);
        }
    }
    if (!error && ::fsync(fd) != 0) {
        error = last_error();
    }
    if (::close(fd) != 0 && !error) {
        error = last_error();
    }
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = last_error();
    }
    if (error) {
        ::unlink(temp.c_str());
        return error;
    }
    // The rename itself is only durable once the folder is written out.
    fs::path folder = target.parent_path();
    const int dir_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        if (::fsync(dir_fd) != 0 && errno != EINVAL) {
            error = last_error();
        }
        ::close(dir_fd);
    }
    return error;
}

}  // namespace tavrin
