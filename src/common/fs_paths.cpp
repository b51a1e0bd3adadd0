#include "common/fs_paths.h"

#include <system_error>

namespace tavrin {

namespace fs = std::filesystem;

fs::path normal_form(const fs::path& p) {
    fs::path out = p.lexically_normal();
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

fs::path relative_inside(const fs::path& p, const fs::path& base) {
    const fs::path inner = resolved(p);
    const fs::path outer = resolved(base);
    auto it_inner = inner.begin();
    for (auto it_outer = outer.begin(); it_outer != outer.end(); ++it_outer, ++it_inner) {
        if (it_inner == inner.end() || *it_inner != *it_outer) {
            return {};
        }
    }
    fs::path rel;
    for (; it_inner != inner.end(); ++it_inner) {
        rel /= *it_inner;
    }
    return rel;
}

bool is_strictly_inside(const fs::path& inner, const fs::path& outer) {
    return !relative_inside(inner, outer).empty();
}

}  // namespace tavrin
