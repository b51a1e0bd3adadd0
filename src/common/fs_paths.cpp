/*
 * Compares paths by place rather than spelling. The containment tests bring both paths to resolved
 * form and then compare them as text, while SamePlace tries equal spelling, then device and inode,
 * and resolves only when neither path has an identity.
 */
#include "common/fs_paths.h"

#include <sys/stat.h>

#include <system_error>

namespace tavrin {

namespace fs = std::filesystem;

fs::path normal_form(const fs::path& p) {
    fs::path out = p.lexically_normal();
    // "/a/b/" has an empty last component and becomes "/a/b"; "/" has no relative part and stays
    // whole.
    if (out.has_relative_path() && !out.has_filename()) {
        out = out.parent_path();
    }
    return out;
}

fs::path resolved(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) {
        abs = p;
    }
    // weakly_canonical keeps a trailing separator of its input.
    const fs::path out = fs::weakly_canonical(abs, ec);
    return normal_form(ec ? abs : out);
}

std::optional<FileIdentity> identity_of(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity(st.st_dev, st.st_ino);
}

// The identity is taken once, here; a folder replaced later under the same name is still compared
// by its old one.
SamePlace::SamePlace(fs::path p) : path_(std::move(p)), identity_(identity_of(path_)) {}

bool SamePlace::operator()(const fs::path& other) const {
    if (other == path_) {
        return true;
    }
    const std::optional<FileIdentity> other_identity = identity_of(other);
    if (identity_ || other_identity) {
        return identity_ == other_identity;
    }
    return resolved(other) == resolved(path_);
}

bool lies_within(std::string_view p, std::string_view root) {
    if (root == "/") {
        return p.starts_with('/');
    }
    // The separator check keeps "/games2" from counting as inside "/games".
    return p.starts_with(root) && (p.size() == root.size() || p[root.size()] == '/');
}

fs::path relative_inside(const fs::path& p, const fs::path& base) {
    const fs::path inner = resolved(p);
    const fs::path outer = resolved(base);
    if (inner == outer || !lies_within(inner.native(), outer.native())) {
        return {};
    }
    return inner.lexically_relative(outer);
}

bool is_strictly_inside(const fs::path& inner, const fs::path& outer) {
    return !relative_inside(inner, outer).empty();
}

}  // namespace tavrin
