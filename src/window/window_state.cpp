/*
 * Loads and saves the window's sort order as a member of a JSON object. Both directions start from
 * read_state_file, which turns content it cannot use into an empty object, so loading falls back
 * to the defaults and saving starts afresh. Saving replaces that one member and keeps the rest.
 */
#include "window/window_state.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "common/json.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// The state file is a few bytes; anything far larger is not one.
constexpr std::uintmax_t MOST_STATE_BYTES = 64 * 1024;

Json read_state_file(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > MOST_STATE_BYTES || ec) {
        return Json::object();
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON gives a discarded value, which is no object and so ends
    // as the empty one.
    Json state = Json::parse(text.str(), nullptr, false);
    return state.is_object() ? state : Json::object();
}

}  // namespace

WindowState load_window_state(const fs::path& file) {
    const Json stored = read_state_file(file);
    WindowState state;
    if (const auto sort = stored.find("sort"); sort != stored.end() && sort->is_string()) {
        state.sort = sort_key_named(sort->get_ref<const std::string&>()).value_or(state.sort);
    }
    return state;
}

std::optional<std::string> save_window_state(const fs::path& file, const WindowState& state) {
    Json stored = read_state_file(file);
    stored["sort"] = std::string(sort_key_name(state.sort));
    fs::path temp = file;
    // The process id keeps two running programs off each other's temporary file, and staying in
    // the same folder lets the rename work, which cannot cross filesystems.
    temp += ".saving-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << stored.dump(2) << '\n';
        // Closed before the check, so a failure to flush the last buffered bytes counts too.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            return "could not write " + temp.string();
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return ec.message();
    }
    return std::nullopt;
}

}  // namespace tavrin
