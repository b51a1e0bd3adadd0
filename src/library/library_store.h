#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/entry.h"

namespace tavrin {

// The one owner of the library: it loads the file, saves it (setting an
// unreadable file aside first), and is the only place where games join, are
// put back, change and leave. Works on the UI thread.
class LibraryStore {
public:
    explicit LibraryStore(std::filesystem::path file);
    ~LibraryStore();
    LibraryStore(const LibraryStore&) = delete;
    LibraryStore& operator=(const LibraryStore&) = delete;

    // Reads the library file, after removing saves cut short. A file that
    // cannot be read leaves the library empty and is set aside at the first
    // save rather than replaced.
    void load();
    // Writes the library file; the reason when it could not be written.
    std::optional<std::string> save();

    const Library& games() const { return games_; }
    const std::filesystem::path& file() const { return file_; }

    // Asked when a new game has the id of a game from another folder: true
    // replaces that game, false gives the new one an id of its own.
    using ReplaceOther = std::function<bool(const Entry& other)>;
    // A new game joins last, in place of the entry of its folder (whose id it
    // takes) or, when `replace` agrees, of another game with its id.
    void join(const Entry& entry, const ReplaceOther& replace);
    // Puts the record last in place of every entry with its id.
    void put_last(const Entry& record);
    // Puts the record in place of the first entry with its id.
    void put_back(const Entry& record);
    // Copies the named fields of `record` into the first entry with its id;
    // its other fields stay as the library holds them.
    void put_fields(const Entry& record, std::initializer_list<std::string_view> fields);
    // Takes the entry out wherever it now stands; false when it is no longer there.
    bool remove(const Entry& entry);

    // The library's record for a game a flow started with: the same record
    // while it is there, else the first with its id (a dialog may have
    // stored a new one), else the record itself (the game was removed).
    Entry current_record(const Entry& entry) const;
    bool holds(const Entry& entry) const;

    // For the program's end: the records are left to the system, which takes
    // the process's memory back whole, instead of being freed one by one
    // (every change was saved when it was made).
    void leave_to_exit() { free_at_end_ = false; }

private:
    std::filesystem::path file_;
    Library games_;
    // The library file could not be read at start: set it aside before the
    // first save replaces it.
    bool set_aside_pending_ = false;
    bool free_at_end_ = true;
};

}  // namespace tavrin
