#include "library/library_file.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <simdjson.h>

namespace tavrin {

namespace fs = std::filesystem;

std::string serialize_library(const Library& library) {
    Json array = Json::array();
    for (const Entry& entry : library) {
        array.push_back(*entry);
    }
    return array.dump(2, ' ', true, Json::error_handler_t::replace);
}

namespace {

// simdjson reads a large library file many times faster than the JSON
// library's own parser; the records are then built from its document.
Json to_record(simdjson::dom::element element) {
    switch (element.type()) {
        case simdjson::dom::element_type::OBJECT: {
            const simdjson::dom::object fields(element);
            Json object = Json::object();
            object.get_ref<Json::object_t&>().reserve(fields.size());
            for (const auto field : fields) {
                // A name given twice keeps its first place and its last value.
                object[std::string(field.key)] = to_record(field.value);
            }
            return object;
        }
        case simdjson::dom::element_type::ARRAY: {
            Json array = Json::array();
            for (const auto item : simdjson::dom::array(element)) {
                array.push_back(to_record(item));
            }
            return array;
        }
        case simdjson::dom::element_type::STRING:
            return std::string(std::string_view(element));
        case simdjson::dom::element_type::INT64:
            return int64_t(element);
        case simdjson::dom::element_type::UINT64:
            return uint64_t(element);
        case simdjson::dom::element_type::DOUBLE:
            return double(element);
        case simdjson::dom::element_type::BOOL:
            return bool(element);
        case simdjson::dom::element_type::NULL_VALUE:
            break;
    }
    return nullptr;
}

std::optional<Json> parse_fast(const std::string& text) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text).get(root) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return to_record(root);
}

}  // namespace

std::optional<Library> parse_library(const std::string& text) {
    // What simdjson turns down (numbers beyond 64 bits among them) the JSON
    // library still reads as it would.
    std::optional<Json> fast = parse_fast(text);
    Json doc = fast ? std::move(*fast) : Json::parse(text, nullptr, false);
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
