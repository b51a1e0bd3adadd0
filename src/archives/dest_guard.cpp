#include "archives/dest_guard.h"

#include <string>
#include <sys/stat.h>
#include <system_error>

#include "common/fs_paths.h"
#include "archives/extraction_error.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// The system gives up on a name after 40 links; so do we.
constexpr int MAX_LINKS_FOLLOWED = 40;

// `p` is `root` or lies below it; both absolute and normal.
// A place a link may pass on its way: inside `dest`, or one of the folders
// above it (a name such as "../game/x" goes up and comes straight back).
bool may_pass(const std::string& p, const std::string& dest) {
    return lies_within(p, dest) || lies_within(dest, p);
}

// Pushes the components of `target` so that its first one is popped first.
void push_components(std::vector<std::string>& pending, std::string_view target) {
    std::vector<std::string> parts;
    for (size_t i = 0; i <= target.size();) {
        size_t j = target.find('/', i);
        if (j == std::string_view::npos) {
            j = target.size();
        }
        if (j > i) {
            parts.emplace_back(target.substr(i, j - i));
        }
        i = j + 1;
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

std::string parent_of(const std::string& p) {
    const size_t slash = p.rfind('/');
    return (slash == 0 || slash == std::string::npos) ? std::string("/") : p.substr(0, slash);
}

// Gives the owner read, write and search rights on a folder that lacks them.
void open_up_folder(const fs::path& folder) {
    std::error_code ec;
    const fs::perms perms = fs::symlink_status(folder, ec).permissions();
    if (!ec && (perms & fs::perms::owner_all) != fs::perms::owner_all) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    }
}

void remove_or_throw(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    if (ec) {
        throw ExtractionError(ec.message() + ": " + p.string());
    }
}

}  // namespace

bool link_target_stays_inside(const fs::path& dest, const fs::path& link_dir, std::string_view target) {
    const std::string& root = dest.native();
    std::vector<std::string> pending;
    push_components(pending, target);
    std::string here = target.starts_with('/') ? std::string("/") : link_dir.native();
    bool on_disk = true;  // false once a component is missing: the rest is taken as written
    int links_followed = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            here = parent_of(here);
        } else {
            std::string next = here == "/" ? "/" + name : here + "/" + name;
            if (!may_pass(next, root)) {
                return false;
            }
            struct stat st {};
            if (on_disk && ::lstat(next.c_str(), &st) != 0) {
                on_disk = false;
            } else if (on_disk && S_ISLNK(st.st_mode)) {
                if (++links_followed > MAX_LINKS_FOLLOWED) {
                    return false;
                }
                std::error_code ec;
                const fs::path inner = fs::read_symlink(next, ec);
                if (ec) {
                    return false;
                }
                push_components(pending, inner.native());
                if (inner.native().starts_with('/')) {
                    here = "/";
                }
                continue;
            }
            here = std::move(next);
        }
        if (!may_pass(here, root)) {
            return false;
        }
    }
    return lies_within(here, root);
}

void remove_links_leading_out(const fs::path& dest, const std::vector<fs::path>& links) {
    // All are judged before any is removed, so a link that goes through a
    // bad one is judged with it in place, leaves at the same step and goes
    // too; a link that does not pass a bad one resolves as before once the
    // bad ones are gone. One round is therefore enough.
    std::vector<const fs::path*> leading_out;
    for (const fs::path& link : links) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(link, ec);
        if (!ec && !link_target_stays_inside(dest, link.parent_path(), target.native())) {
            leading_out.push_back(&link);
        }
    }
    for (const fs::path* link : leading_out) {
        remove_or_throw(*link);
    }
}

void sweep_destination(const fs::path& dest) {
    const fs::path root = resolved(dest);
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(root, ec))) {
        return;
    }
    open_up_folder(root);
    std::vector<fs::path> links;
    std::vector<fs::path> strays;
    fs::path last_seen = root;
    fs::recursive_directory_iterator it(root, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        last_seen = it->path();
        const fs::file_type type = it->symlink_status(ec).type();
        if (ec) {
            break;
        }
        if (type == fs::file_type::directory) {
            // Entered right after this step: make sure the owner may.
            open_up_folder(it->path());
        } else if (type == fs::file_type::symlink) {
            links.push_back(it->path());
        } else if (type != fs::file_type::regular) {
            strays.push_back(it->path());
        }
    }
    if (ec) {
        throw ExtractionError(ec.message() + ": " + last_seen.string());
    }
    for (const fs::path& stray : strays) {
        remove_or_throw(stray);
    }
    remove_links_leading_out(root, links);
}

}  // namespace tavrin
