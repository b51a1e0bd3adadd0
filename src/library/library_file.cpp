#include "library/library_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <simdjson.h>

#include "common/file_text.h"
#include "common/json_reader.h"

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
    if (const std::optional<FileText> text = FileText::load(file)) {
        parsed = parse_text(text->padded(), text->view());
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
