#pragma once

#include <filesystem>
#include <string_view>

namespace tavrin {

// The path with "." and ".." folded and no doubled or trailing separator,
// without looking at the disc.
std::filesystem::path normal_form(const std::filesystem::path& p);

// The path with symbolic links and "." / ".." resolved as far as it exists;
// the rest is kept in normal form. Never throws.
std::filesystem::path resolved(const std::filesystem::path& p);

// True when `p` is `root` or lies below it, both absolute and in normal form;
// compared as written, without looking at the disc.
bool lies_within(std::string_view p, std::string_view root);

// True when `inner` lies below `outer` (not equal to it), both compared in
// resolved form.
bool is_strictly_inside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// `p` relative to `base` when it lies strictly inside it (both resolved);
// empty when it is `base` itself or lies elsewhere.
std::filesystem::path relative_inside(const std::filesystem::path& p, const std::filesystem::path& base);

}  // namespace tavrin
