#include "library/library_store.h"

#include <algorithm>

#include "common/huge_page_heap.h"
#include "library/library_file.h"
#include "library/library_ops.h"

namespace tavrin {

LibraryStore::LibraryStore(std::filesystem::path file) : file_(std::move(file)) {}

LibraryStore::~LibraryStore() {
    if (!free_at_end_) {
        // Never freed: the process ends next.
        static_cast<void>(new Library(std::move(games_)));
    }
}

void LibraryStore::load() {
    remove_abandoned_saves(file_);
    LoadedLibrary loaded = load_library_file(file_);
    games_ = std::move(loaded.library);
    // The reading's scratch is free again: its pages go back rather than
    // stay the program's for as long as it runs.
    give_back_free_heap();
    set_aside_pending_ = loaded.set_aside_needed;
}

std::optional<std::string> LibraryStore::save() {
    // A file that could not be read is kept under another name rather than
    // replaced: nothing the user had is lost.
    std::error_code error;
    if (set_aside_pending_) {
        error = set_aside_library_file(file_);
        set_aside_pending_ = static_cast<bool>(error);
    }
    if (!error) {
        error = write_library_file(file_, games_);
    }
    return error ? std::optional(error.message()) : std::nullopt;
}

void LibraryStore::join(const Entry& entry, const ReplaceOther& replace) {
    adopt_id_of_same_folder(games_, *entry);
    if (const Entry other = other_game_with_id(games_, *entry); other && !replace(other)) {
        (*entry)["id"] = unused_id(games_, entry_id(*entry));
    }
    put_last(entry);
}

void LibraryStore::put_last(const Entry& record) { move_to_end_by_id(games_, record); }

void LibraryStore::put_back(const Entry& record) { store_back_by_id(games_, record); }

void LibraryStore::put_fields(const Entry& record, std::initializer_list<std::string_view> fields) {
    store_fields_by_id(games_, record, fields);
}

bool LibraryStore::remove(const Entry& entry) {
    const auto now = std::find(games_.begin(), games_.end(), entry);
    if (now == games_.end()) {
        return false;
    }
    remove_at(games_, static_cast<size_t>(now - games_.begin()));
    return true;
}

Entry LibraryStore::current_record(const Entry& entry) const {
    if (holds(entry)) {
        return entry;
    }
    const std::string id = entry_id(*entry);
    for (const Entry& e : games_) {
        if (entry_id(*e) == id) {
            return e;
        }
    }
    return entry;
}

bool LibraryStore::holds(const Entry& entry) const {
    return std::find(games_.begin(), games_.end(), entry) != games_.end();
}

}  // namespace tavrin
