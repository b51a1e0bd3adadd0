#include "import/exe_detection.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>

#include "common/fs_paths.h"
#include "common/text.h"
#include "common/utf8.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// The first candidate is the best only when it leads the second by more than
// this; a closer race is left to the user.
constexpr int AMBIGUOUS_GAP = 3;

struct GameKey {
    std::string key;     // lower-cased
    std::string joined;  // lower-cased, every - and _ removed
};

GameKey game_key(std::string_view stem) {
    GameKey k{utf8_lower(stem), {}};
    std::copy_if(k.key.begin(), k.key.end(), std::back_inserter(k.joined), [](char c) { return c != '-' && c != '_'; });
    return k;
}

template <size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// How many of the fragments occur in the text, each counted once.
template <size_t N>
int count_contained(std::string_view text, const std::array<std::string_view, N>& fragments) {
    return static_cast<int>(
        std::count_if(fragments.begin(), fragments.end(), [&](std::string_view f) { return contains(text, f); }));
}

int depth_weight(size_t depth) {
    switch (depth) {
        case 0:
            return 2;
        case 1:
            return 5;
        case 2:
            return 1;
        default:
            return 0;
    }
}

// The scoring rules, in order. `exe` is canonical; `depth` counts the folders
// between the game folder and it.
int score_candidate(const fs::path& exe, size_t depth, const GameKey& key) {
    const std::string file_name = utf8_lower(exe.filename().string());
    const std::string parent_name = utf8_lower(exe.parent_path().filename().string());
    const std::string folder_path = utf8_lower(exe.parent_path().string());
    const size_t dot = file_name.rfind('.');
    const std::string_view name = file_name;
    const std::string_view name_stem = name.substr(0, dot);
    const std::string_view extension = dot == std::string::npos ? std::string_view{} : name.substr(dot);
    const bool is_bat = extension == ".bat";

    int score = 0;
    if (is_bat && depth == 0) {
        score -= 8;
        // A batch file named after the game at the top is usually an
        // installer's or packager's wrapper.
        if (name_stem == key.key || contains(key.joined, name_stem)) {
            score -= 4;
        }
    }
    if (is_bat && depth >= 1 && is_one_of(name, GOOD_BAT_NAMES)) {
        score += 8;
    }
    score += depth_weight(depth);
    if (extension == ".exe" && name_stem == key.key) {
        score += 10;
    }
    if (count_contained(parent_name, DOSBOX_WRAPPER_NAMES) > 0) {
        score -= 15;
    }
    if (is_one_of(name, LAUNCHER_NAMES)) {
        score -= 3;
    }
    score -= 5 * count_contained(name, SETUP_NAMES);
    score -= 6 * count_contained(folder_path, UTILITY_PATH_NAMES);
    return score;
}

size_t depth_of(const fs::path& relative_file) {
    const auto parts = static_cast<size_t>(std::distance(relative_file.begin(), relative_file.end()));
    return parts > 0 ? parts - 1 : 0;
}

// The patterns are case-sensitive on purpose: GAME.EXE and game.exe count,
// Game.Exe does not.
bool has_candidate_name(const char* name) {
    const size_t length = std::strlen(name);
    if (length < 4) {
        return false;
    }
    const char* ext = name + length - 4;
    return std::strcmp(ext, ".exe") == 0 || std::strcmp(ext, ".EXE") == 0 || std::strcmp(ext, ".bat") == 0 ||
           std::strcmp(ext, ".BAT") == 0;
}

struct FoundFile {
    std::string path;  // canonical
    size_t depth = 0;
};

// One pass over the tree with readdir's file types, so that plain files cost
// no system call of their own. Links to folders are never entered, so every
// path built from the canonical root is canonical too; only links named like
// candidates are resolved.
class CandidateWalk {
public:
    explicit CandidateWalk(fs::path root) : root_(std::move(root)) {}

    std::vector<FoundFile> run() {
        const int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            // Joining "/" with a name must not give "//name".
            std::string folder = root_ == root_.root_path() ? std::string{} : root_.string();
            walk(fd, folder, 0);
        }
        return std::move(found_);
    }

private:
    // Takes ownership of `fd`. A folder that cannot be opened or read is
    // skipped with whatever it holds.
    void walk(int fd, std::string& folder, size_t depth) {
        DIR* dir = ::fdopendir(fd);
        if (dir == nullptr) {
            ::close(fd);
            return;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                type = type_by_stat(::dirfd(dir), name);
            }
            if (type == DT_DIR) {
                const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0) {
                    const size_t length = folder.size();
                    folder.append(1, '/').append(name);
                    walk(child, folder, depth + 1);
                    folder.resize(length);
                }
            } else if ((type == DT_REG || type == DT_LNK) && has_candidate_name(name)) {
                std::string path = folder + '/' + name;
                if (type == DT_REG) {
                    found_.push_back({std::move(path), depth});
                } else {
                    add_link_target(path);
                }
            }
        }
        ::closedir(dir);
    }

    static unsigned char type_by_stat(int dir_fd, const char* name) {
        struct stat st {};
        if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return DT_UNKNOWN;
        }
        if (S_ISDIR(st.st_mode)) {
            return DT_DIR;
        }
        if (S_ISLNK(st.st_mode)) {
            return DT_LNK;
        }
        return S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }

    // A link counts as the file it leads to, and only when that file lies in
    // the game folder: nothing outside it is ever offered or run.
    void add_link_target(const std::string& link) {
        std::error_code ec;
        const fs::path target = fs::canonical(link, ec);
        if (ec || !fs::is_regular_file(target, ec)) {
            return;
        }
        const fs::path inside = relative_inside(target, root_);
        if (!inside.empty()) {
            found_.push_back({target.string(), depth_of(inside)});
        }
    }

    fs::path root_;
    std::vector<FoundFile> found_;
};

}  // namespace

int score_exe(const fs::path& exe, const fs::path& root, std::string_view stem) {
    const fs::path file = resolved(exe);
    // A file outside the folder has no depth in it and scores as if it lay
    // at the top.
    return score_candidate(file, depth_of(relative_inside(file, root)), game_key(stem));
}

ScoredDetection detect_exe_scored(const fs::path& game_dir, std::string_view stem) {
    ScoredDetection result;
    std::error_code ec;
    const fs::path root = fs::canonical(game_dir, ec);
    if (ec) {
        return result;
    }
    std::vector<FoundFile> found = CandidateWalk(root).run();
    std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const FoundFile& a, const FoundFile& b) { return a.path == b.path; }),
                found.end());

    const GameKey key = game_key(stem);
    result.ranked.reserve(found.size());
    for (FoundFile& f : found) {
        fs::path path(std::move(f.path));
        const int score = score_candidate(path, f.depth, key);
        result.ranked.push_back({std::move(path), score});
    }
    // Stable, so that equal scores keep the path order and a run repeats.
    std::stable_sort(result.ranked.begin(), result.ranked.end(),
                     [](const ScoredExe& a, const ScoredExe& b) { return a.score > b.score; });

    if (result.ranked.size() == 1 ||
        (result.ranked.size() > 1 && result.ranked[0].score - result.ranked[1].score > AMBIGUOUS_GAP)) {
        result.best = result.ranked.front().path;
    }
    return result;
}

ExeDetection detect_exe(const fs::path& game_dir, std::string_view stem) {
    ScoredDetection scored = detect_exe_scored(game_dir, stem);
    ExeDetection result{{}, std::move(scored.best)};
    result.candidates.reserve(scored.ranked.size());
    for (ScoredExe& s : scored.ranked) {
        result.candidates.push_back(std::move(s.path));
    }
    return result;
}

}  // namespace tavrin
