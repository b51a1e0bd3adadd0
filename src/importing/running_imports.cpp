/*
 * Keeps a list of the folders that imports hold, guarded by one mutex. claim adds a record and
 * hands out a Claim; work_done on that Claim ends the import's work but leaves the record, and its
 * destructor removes it. Folders are compared in their normal form, which the Claim keeps and
 * passes back.
 */
#include "importing/running_imports.h"

#include <algorithm>

#include "common/fs_paths.h"

namespace tavrin {

namespace fs = std::filesystem;

RunningImports::Claim::Claim(std::shared_ptr<RunningImports> owner, fs::path folder)
    : owner_(std::move(owner)), folder_(std::move(folder)) {}

// Moving empties the other's owner_, so only the last holder releases the folder.
RunningImports::Claim::Claim(Claim&& other) noexcept
    : owner_(std::move(other.owner_)), folder_(std::move(other.folder_)) {}

RunningImports::Claim::~Claim() {
    if (owner_) {
        owner_->release(folder_);
    }
}

void RunningImports::Claim::work_done() {
    if (owner_) {
        owner_->work_done(folder_);
    }
}

std::shared_ptr<RunningImports> RunningImports::create() {
    return std::shared_ptr<RunningImports>(new RunningImports());
}

std::optional<RunningImports::Claim> RunningImports::claim(const fs::path& folder, const std::string& label,
                                                           const fs::path& source) {
    const fs::path key = normal_form(folder);
    // One lock spans the check and the insertion, so two threads cannot both claim a folder.
    std::lock_guard lock(mutex_);
    if (std::any_of(running_.begin(), running_.end(), [&](const Running& r) { return r.folder == key; })) {
        return std::nullopt;
    }
    running_.push_back({key, label, source.empty() ? source : normal_form(source)});
    // The temporary Claim dies while the mutex is still locked. Its owner_ has been moved out by
    // then, so it does not call release, which would lock again.
    return Claim(shared_from_this(), key);
}

std::vector<std::string> RunningImports::labels() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const Running& r : running_) {
        if (r.working) {
            out.push_back(r.label);
        }
    }
    return out;
}

bool RunningImports::busy(const fs::path& folder) const {
    const fs::path key = normal_form(folder);
    std::lock_guard lock(mutex_);
    // `working` is not asked: the folder stays busy after work_done, until its Claim is gone.
    return std::any_of(running_.begin(), running_.end(), [&](const Running& r) { return r.folder == key; });
}

bool RunningImports::importing(const fs::path& source) const {
    const fs::path key = normal_form(source);
    std::lock_guard lock(mutex_);
    return std::any_of(running_.begin(), running_.end(), [&](const Running& r) { return r.source == key; });
}

void RunningImports::release(const fs::path& folder) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(running_, [&](const Running& r) { return r.folder == folder; });
    }
    // Called with the mutex unlocked, so the callback may itself call claim, busy or labels. It
    // must not throw, as release runs inside a destructor.
    if (on_release_) {
        on_release_();
    }
}

void RunningImports::work_done(const fs::path& folder) {
    {
        std::lock_guard lock(mutex_);
        for (Running& r : running_) {
            r.working = r.working && r.folder != folder;
        }
    }
    if (on_release_) {
        on_release_();
    }
}

}  // namespace tavrin
