#include "detection/exe_detection.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "common/file_text.h"
#include "common/fs_paths.h"
#include "common/text.h"
#include "common/utf8.h"
#include "detection/program_bytes.h"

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
// between the game folder and it; `shadowed` marks an .EXE beside a .COM of
// its name.
int score_candidate(const fs::path& exe, size_t depth, const GameKey& key, bool shadowed = false) {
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
    // A .COM counts as a program of its name; an .EXE beside a .COM of the
    // same name is not what typing the name runs.
    if ((extension == ".com" || (extension == ".exe" && !shadowed)) && name_stem == key.key) {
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

// DOS programs and batch files, whatever the case of the extension: DOS
// names have no case, and DOSBox runs Game.Exe as it runs GAME.EXE.
bool has_candidate_name(const char* name) {
    const size_t length = std::strlen(name);
    if (length < 5 || (name[0] == '.' && name[1] == '_')) {
        return false;  // "._NAME" is a Mac's record of a file's attributes
    }
    const std::string ext = ascii_lower(std::string(name + length - 4));
    return ext == ".exe" || ext == ".com" || ext == ".bat";
}

// Folders a Mac's archiver adds beside the game, holding no DOS program.
bool is_mac_metadata_folder(const char* name) { return ascii_lower(name) == "__macosx"; }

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

    // The lower-cased names of every file met, for reading what programs name.
    const std::unordered_set<std::string>& names() const { return names_; }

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
                if (is_mac_metadata_folder(name)) {
                    continue;
                }
                const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0) {
                    const size_t length = folder.size();
                    folder.append(1, '/').append(name);
                    walk(child, folder, depth + 1);
                    folder.resize(length);
                }
            } else if (type == DT_REG || type == DT_LNK) {
                names_.insert(ascii_lower(name));
            }
            if ((type == DT_REG || type == DT_LNK) && has_candidate_name(name)) {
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
    std::unordered_set<std::string> names_;
};

// What a file found by its name holds, read from its first bytes.
struct Contents {
    std::uintmax_t size = 0;
    bool mz = false;  // starts with a DOS program's "MZ" (or "ZM") mark
};

Contents contents_of(const std::string& path) {
    Contents c;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return c;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        c.size = static_cast<std::uintmax_t>(st.st_size);
        char head[2] = {};
        c.mz = ::read(fd, head, 2) == 2 && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'));
    }
    ::close(fd);
    return c;
}

std::string lower_extension(const fs::path& p) { return ascii_lower(p.extension().string()); }
std::string lower_stem(const fs::path& p) { return ascii_lower(p.stem().string()); }

// A program DOS could start: not empty, and an .exe carries the mark of one.
bool is_dos_program(const fs::path& path, const Contents& c) {
    return c.size > 0 && (lower_extension(path) != ".exe" || c.mz);
}

// Where a tie is broken, evidence weighs this much.
constexpr int HELPER_WEIGHT = -8;
constexpr int ABBREVIATION_WEIGHT = 4;

std::vector<std::string> key_words(std::string_view key) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : key) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

// True when `stem` shortens the game's name the way DOS names were cut to
// eight letters: the initials (SQ for Space Quest), the start of a word (CIV
// for Civilization), or letters taken in order from a word on (WL for
// Wasteland, SB2 for Speedball 2). A number at the stem's end that the name
// lacks is left out (SF2 for Street Fighter II).
bool abbreviates(std::string stem, const std::vector<std::string>& words) {
    std::string joined;
    std::vector<size_t> starts;
    for (const std::string& w : words) {
        starts.push_back(joined.size());
        joined += w;
    }
    // Words of the name run together (MYGAME for my_game-2) are the name
    // itself, which only counts written as the folder writes it.
    const size_t at = joined.find(stem);
    if (at != std::string::npos && std::any_of(starts.begin(), starts.end(), [&](size_t start) {
            return start > at && start < at + stem.size();
        })) {
        return false;
    }
    const auto follows = [&](const std::string& s) {
        if (s.size() < 2) {
            return false;
        }
        for (const size_t start : starts) {
            if (joined[start] != s[0]) {
                continue;
            }
            size_t at = start + 1;
            size_t i = 1;
            for (; i < s.size(); ++i) {
                at = joined.find(s[i], at);
                if (at == std::string::npos) {
                    break;
                }
                ++at;
            }
            if (i == s.size()) {
                return true;
            }
        }
        return false;
    };
    if (follows(stem)) {
        return true;
    }
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) {
        stem.pop_back();
    }
    return follows(stem);
}

// How many programs one batch file starts, and the one when it is one.
struct BatchRun {
    size_t programs = 0;
    std::optional<fs::path> program;
    bool with_args = false;
    std::string args;                // what it gives the program, its own parameters left out
    bool runs_others = false;        // it also runs something else: a video mode, a driver...
    std::vector<fs::path> started;  // every program of the folder it runs
};

constexpr std::uintmax_t MAX_BATCH_BYTES = 64 * 1024;

// "%1 %2": nothing but the batch file's parameters passed on.
bool is_only_parameters(std::string_view args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == ' ') {
            continue;
        }
        if (args[i] != '%' || i + 1 >= args.size() || !std::isdigit(static_cast<unsigned char>(args[i + 1]))) {
            return false;
        }
        ++i;
    }
    return true;
}

// The programs of the game folder that a batch file starts, read the way the
// DOSBox shell runs it: from the batch file's folder as C:, following its
// `cd`s. A batch file that holds a DOSBox configuration (an [autoexec]
// section, as some web collections ship) is read as one.
BatchRun batch_runs(const fs::path& root, const fs::path& bat) {
    BatchRun result;
    std::error_code ec;
    if (fs::file_size(bat, ec) > MAX_BATCH_BYTES || ec) {
        return result;
    }
    std::optional<FileText> text = FileText::load(bat);
    if (!text) {
        return result;
    }
    std::string body(text->view());
    const bool holds_conf = contains(ascii_lower(body), "[autoexec]");
    if (!holds_conf) {
        body = "[autoexec]\nmount c .\nc:\n" + body;
    }
    FoundGameConf conf{bat, parse_game_conf(body)};
    // A configuration kept in a batch file mounts folders of the collection
    // it came from: the batch file's folder is the likeliest drive then.
    for (ConfMount& mount : conf.conf.mounts) {
        if (holds_conf && !mount.image && mount.paths.size() == 1 &&
            !resolve_conf_host_path(root, bat, mount.paths.front())) {
            mount.paths = {"."};
        }
    }
    std::vector<fs::path>& seen = result.started;
    size_t commands = 0;
    for (const ConfRun& written : conf.conf.runs) {
        const ConfRun run = through_extender(written);
        // "cycles=max" and the like are settings of a web player, not programs.
        if (contains(run.program, "=") || contains(run.program, "%")) {
            continue;
        }
        ++commands;
        std::optional<fs::path> program = resolve_conf_run(root, conf, run);
        if (!program || *program == bat || std::find(seen.begin(), seen.end(), *program) != seen.end()) {
            continue;
        }
        seen.push_back(*program);
        result.program = program;
        // A batch file's own parameters (%1...) are empty when it is run
        // as the game's program.
        result.with_args = std::any_of(run.args.begin(), run.args.end(), [](char c) { return c != ' '; }) &&
                           !is_only_parameters(run.args);
        result.args = result.with_args ? run.args : std::string();
    }
    result.programs = seen.size();
    result.runs_others = commands > 1;
    if (result.programs != 1) {
        result.program.reset();
    }
    return result;
}

// Where a top batch file leads: the program it finally starts, through
// batch files that each start exactly one program without arguments, down
// to a .COM or .EXE. Where a link of the chain passes arguments or starts
// several programs, the top batch file itself is the way the game starts.
struct BatchStart {
    fs::path batch;    // the top batch file
    fs::path target;   // what to run: the program reached, or `batch`
    fs::path reached;  // the last program of the chain, to compare batch files by
    bool strong = false;  // the chain ends at one .COM or .EXE, not at a batch file starting several
    std::string args;     // what the chain gives the program reached
    bool runs_others = false;  // a link runs something besides: another start than the program alone

    // Two batch files start the game alike when they run one program with
    // the same arguments and nothing else before it: a demo's batch file and
    // the game's are two starts of one program.
    bool same_start(const BatchStart& other) const {
        return reached == other.reached && args == other.args && runs_others == other.runs_others;
    }
};

std::optional<BatchStart> batch_start(const fs::path& root, const fs::path& bat) {
    fs::path current = bat;
    bool others = false;
    for (int link = 0; link < 8; ++link) {
        const BatchRun run = batch_runs(root, current);
        if (!run.program) {
            return link == 0 ? std::nullopt : std::optional<BatchStart>({bat, bat, current, false, {}, true});
        }
        others = others || run.runs_others;
        const bool program = lower_extension(*run.program) != ".bat";
        if (run.with_args || program) {
            return BatchStart{bat, run.with_args ? bat : *run.program, *run.program, program, run.args, others};
        }
        current = *run.program;
    }
    return std::nullopt;
}

// Names of batch files that explain, install or mend rather than start.
bool is_helper_batch(const std::string& stem) {
    return is_helper_stem(stem) || count_contained(stem, SETUP_NAMES) > 0 || contains(stem, "fix") ||
           contains(stem, "update") || contains(stem, "doc") || contains(stem, "info");
}

// A batch file that holds a DOSBox configuration ([autoexec]), as web
// collections ship the game's own, whatever its name.
bool holds_dosbox_conf(const fs::path& bat) {
    std::error_code ec;
    if (fs::file_size(bat, ec) > MAX_BATCH_BYTES || ec) {
        return false;
    }
    const std::optional<FileText> text = FileText::load(bat);
    return text && contains(ascii_lower(std::string(text->view())), "[autoexec]");
}

// Names that packagers and publishers give the batch file that starts a game.
constexpr std::array<std::string_view, 7> START_BATCH_STEMS = {
    "autorun", "start", "run", "go", "play", "game", "launch",
};

// The batch files given agree on the program they lead to: the one to run
// then, preferring the program itself, else the outermost batch file.
std::optional<BatchStart> agreed_start(const std::vector<BatchStart>& starts) {
    if (starts.empty() || std::any_of(starts.begin(), starts.end(),
                                      [&](const BatchStart& s) { return s.reached != starts[0].reached; })) {
        return std::nullopt;
    }
    // The program started alone by one of them is the start they share.
    for (const BatchStart& s : starts) {
        if (s.target != s.batch) {
            return s;
        }
    }
    // Otherwise each gives it something: they agree only when alike.
    if (std::any_of(starts.begin(), starts.end(), [&](const BatchStart& s) { return !s.same_start(starts[0]); })) {
        return std::nullopt;
    }
    for (const BatchStart& s : starts) {
        const bool called = std::any_of(starts.begin(), starts.end(), [&](const BatchStart& other) {
            return &other != &s && batch_runs(other.batch.parent_path(), other.batch).program == s.batch;
        });
        if (!called) {
            return s;
        }
    }
    return starts[0];
}

bool is_start_script(const fs::path& batch) { return is_one_of(lower_stem(batch), START_BATCH_STEMS); }

// The game's start as the batch files at its top say it: the program they
// all lead to, or where they differ, the one the start scripts among them
// (AUTORUN.BAT, START.BAT, GO.BAT...) lead to. Nothing when none says or
// they disagree.
std::optional<BatchStart> start_by_batch(const fs::path& root, const std::vector<ScoredExe>& ranked,
                                         std::string_view key) {
    std::vector<BatchStart> all;
    for (const ScoredExe& c : ranked) {
        if (lower_extension(c.path) != ".bat" || c.path.parent_path() != root ||
            (is_helper_batch(lower_stem(c.path)) && !holds_dosbox_conf(c.path))) {
            continue;
        }
        if (std::optional<BatchStart> start = batch_start(root, c.path)) {
            all.push_back(std::move(*start));
        }
    }
    if (std::optional<BatchStart> agreed = agreed_start(all)) {
        return agreed;
    }
    std::vector<BatchStart> named;
    std::copy_if(all.begin(), all.end(), std::back_inserter(named),
                 [&](const BatchStart& s) { return lower_stem(s.batch) == key || is_start_script(s.batch); });
    return agreed_start(named);
}

void add_evidence(ScoredExe& c, int weight, std::string text) {
    c.evidence_score += weight;
    c.evidence.push_back(std::move(text));
}

// Weighs what the folder says about each candidate: helpers, and an .EXE that
// a .COM of its name hides from DOS, lose; names that shorten the game's
// name gain.
void weigh_evidence(std::vector<ScoredExe>& ranked, const std::vector<bool>& shadowed, std::string_view key) {
    const std::vector<std::string> words = key_words(utf8_lower(key));
    for (size_t i = 0; i < ranked.size(); ++i) {
        ScoredExe& c = ranked[i];
        const std::string stem = lower_stem(c.path);
        if (shadowed[i]) {
            add_evidence(c, HELPER_WEIGHT, ascii_upper(stem) + ".COM runs first");
        } else if (is_helper_stem(stem)) {
            add_evidence(c, HELPER_WEIGHT, "a helper program");
        } else if (stem != utf8_lower(key) && abbreviates(stem, words)) {
            add_evidence(c, ABBREVIATION_WEIGHT, "named after the game");
        }
    }
}

constexpr int STARTED_WEIGHT = -6;
constexpr int STARTER_WEIGHT = 4;
constexpr int SIZE_WEIGHT = 2;
constexpr int DATA_WEIGHT = 2;
constexpr int COPY_WEIGHT = -8;
constexpr int ONLY_WEIGHT = 2;
// How much larger than every rival the main program is, and how many more
// of the game's data files it names.
constexpr std::uintmax_t SIZE_FACTOR = 3;
constexpr size_t DATA_FACTOR = 2;
constexpr size_t MIN_DATA_FILES = 3;

bool is_batch(const fs::path& p) { return lower_extension(p) == ".bat"; }

// The program's name is the game's, or shortens it as DOS names did.
bool named_after(const fs::path& program, std::string_view key) {
    const std::string stem = lower_stem(program);
    return stem == key || abbreviates(stem, key_words(key));
}

// Weighs what the programs of the folder say of each other, read from their
// bytes and batch files' lines, and of their sizes and copies.
void weigh_links(std::vector<ScoredExe>& ranked, const fs::path& root, const std::unordered_set<std::string>& names,
                 std::string_view key) {
    const size_t n = ranked.size();
    std::vector<ProgramBytes> bytes(n);
    std::vector<bool> game(n);
    std::vector<bool> batch(n);
    std::unordered_map<std::string, std::vector<size_t>> by_name;  // lower-cased file name: candidates
    for (size_t i = 0; i < n; ++i) {
        game[i] = program_kind(ranked[i].path) == ProgramKind::Game;
        batch[i] = is_batch(ranked[i].path);
        if (!batch[i]) {
            bytes[i] = read_program_bytes(ranked[i].path, names);
        }
        by_name[ascii_lower(ranked[i].path.filename().string())].push_back(i);
    }
    // Which program starts which: a program naming another's file name in
    // its bytes, and what it starts in turn. Names are few per program, so
    // each walk is short.
    std::vector<std::vector<size_t>> starts(n);
    for (size_t i = 0; i < n; ++i) {
        for (const std::string& named : bytes[i].named) {
            if (const auto it = by_name.find(named); it != by_name.end()) {
                for (const size_t j : it->second) {
                    if (j != i) {
                        starts[i].push_back(j);
                    }
                }
            }
        }
    }
    std::vector<std::vector<size_t>> reached(n);  // every program it leads to, directly or through others
    for (size_t i = 0; i < n; ++i) {
        std::unordered_set<size_t> seen;
        std::vector<size_t> next = starts[i];
        while (!next.empty()) {
            const size_t j = next.back();
            next.pop_back();
            if (seen.insert(j).second) {
                reached[i].push_back(j);
                next.insert(next.end(), starts[j].begin(), starts[j].end());
            }
        }
    }
    const auto reaches = [&](size_t from, size_t to) {
        return std::find(reached[from].begin(), reached[from].end(), to) != reached[from].end();
    };
    // A program started by one it starts back is one of a ring (an intro
    // and its game): nobody of the ring is the entry point by that.
    // The programs of the game each one leads to, out of any ring.
    std::vector<std::vector<size_t>> leads(n);
    for (size_t i = 0; i < n; ++i) {
        for (const size_t j : reached[i]) {
            if (game[i] && game[j] && !reaches(j, i)) {
                leads[i].push_back(j);
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        for (const size_t j : leads[i]) {
            if (!ranked[j].started_by_other) {
                ranked[j].started_by_other = true;
                add_evidence(ranked[j], STARTED_WEIGHT, "started by " + ranked[i].path.filename().string());
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const bool starts_game = !leads[i].empty();
        bool loader = false;  // smaller than a program it starts
        bool starts_named = false;
        for (const size_t j : leads[i]) {
            loader = loader || bytes[j].size > bytes[i].size;
            starts_named = starts_named || named_after(ranked[j].path, key);
        }
        if (starts_game && !ranked[i].started_by_other) {
            // A loader named after the game, starting programs that are not,
            // is the game's own way in (TD for Test Drive starting its CGA
            // and EGA programs).
            ranked[i].starts_others = loader && !(named_after(ranked[i].path, key) && !starts_named);
            add_evidence(ranked[i], STARTER_WEIGHT, "starts the other programs");
        }
    }

    // The main program beside its helpers: far the largest, or the one that
    // names far the most of the game's data files.
    std::vector<size_t> data(n, 0);
    for (size_t i = 0; i < n; ++i) {
        for (const std::string& named : bytes[i].named) {
            const std::string ext = named.size() > 4 ? named.substr(named.size() - 4) : std::string();
            data[i] += ext != ".exe" && ext != ".com" && ext != ".bat";
        }
    }
    const auto far_ahead = [&](auto measure, auto factor, auto least) -> std::optional<size_t> {
        std::optional<size_t> top;
        for (size_t i = 0; i < n; ++i) {
            if (game[i] && !batch[i] && (!top || measure(i) > measure(*top))) {
                top = i;
            }
        }
        if (!top || measure(*top) < least) {
            return std::nullopt;
        }
        bool rivals = false;
        for (size_t i = 0; i < n; ++i) {
            if (i != *top && game[i] && !batch[i]) {
                if (measure(i) * factor > measure(*top)) {
                    return std::nullopt;
                }
                rivals = true;
            }
        }
        return rivals ? top : std::nullopt;
    };
    // Beside set-up programs, drivers and extenders, the one program left.
    if (std::count(game.begin(), game.end(), true) == 1) {
        add_evidence(ranked[static_cast<size_t>(std::find(game.begin(), game.end(), true) - game.begin())], ONLY_WEIGHT,
                     "the only program that is not a helper");
    }
    if (const auto largest = far_ahead([&](size_t i) { return bytes[i].size; }, SIZE_FACTOR, std::uintmax_t{1})) {
        add_evidence(ranked[*largest], SIZE_WEIGHT, "the largest program");
    }
    if (const auto naming = far_ahead([&](size_t i) { return data[i]; }, DATA_FACTOR, MIN_DATA_FILES)) {
        add_evidence(ranked[*naming], DATA_WEIGHT, "names the game's data files");
    }

    // Two copies of one program: the packager meant the shallower one.
    std::map<std::tuple<std::uintmax_t, size_t, std::string>, std::vector<size_t>> copies;
    for (size_t i = 0; i < n; ++i) {
        if (!batch[i] && bytes[i].size > 0) {
            copies[{bytes[i].size, bytes[i].digest, ascii_lower(ranked[i].path.filename().string())}].push_back(i);
        }
    }
    // Candidates are canonical paths below the canonical root: the folders
    // between are the separators after it.
    const auto below = [&](size_t i) { return std::string_view(ranked[i].path.native()).substr(root.native().size() + 1); };
    for (const auto& [same, group] : copies) {
        if (group.size() < 2) {
            continue;
        }
        std::vector<size_t> depth;
        for (const size_t i : group) {
            depth.push_back(static_cast<size_t>(std::count(below(i).begin(), below(i).end(), '/')));
        }
        const size_t top = static_cast<size_t>(std::min_element(depth.begin(), depth.end()) - depth.begin());
        bool shallower = false;
        for (size_t k = 0; k < group.size(); ++k) {
            if (depth[k] > depth[top]) {
                add_evidence(ranked[group[k]], COPY_WEIGHT, "a copy of " + std::string(below(group[top])));
                shallower = true;
            }
        }
        if (shallower) {
            add_evidence(ranked[group[top]], 0, "the shallower of two copies");
        }
    }
}

bool clear_lead(const std::vector<ScoredExe>& ranked, int (*total)(const ScoredExe&)) {
    return ranked.size() == 1 || (ranked.size() > 1 && total(ranked[0]) - total(ranked[1]) > AMBIGUOUS_GAP);
}

int plain_score(const ScoredExe& c) { return c.score; }
int weighed_score(const ScoredExe& c) { return c.score + c.evidence_score; }

// Puts `path` first and says why; false when it is no candidate.
bool put_first(std::vector<ScoredExe>& ranked, const fs::path& path, std::string why) {
    const auto it = std::find_if(ranked.begin(), ranked.end(), [&](const ScoredExe& c) { return c.path == path; });
    if (it == ranked.end()) {
        return false;
    }
    if (!why.empty()) {
        add_evidence(*it, 0, std::move(why));
    }
    std::rotate(ranked.begin(), it, it + 1);
    return true;
}

// The batch files that start `program` with more than the program alone:
// arguments, a video mode, a driver.
std::vector<fs::path> started_with_more(const fs::path& root, const std::vector<ScoredExe>& ranked,
                                        const fs::path& program) {
    std::vector<fs::path> batches;
    for (const ScoredExe& c : ranked) {
        if (!is_batch(c.path) || is_helper_batch(lower_stem(c.path))) {
            continue;
        }
        const BatchRun run = batch_runs(root, c.path);
        if (std::find(run.started.begin(), run.started.end(), program) != run.started.end() &&
            (run.with_args || run.runs_others)) {
            batches.push_back(c.path);
        }
    }
    return batches;
}

// A batch file at the top named after the game, or a start script: the way
// the game's publisher starts it.
bool is_games_start_batch(const fs::path& batch, const fs::path& root, const GameKey& key) {
    const std::string stem = lower_stem(batch);
    return batch.parent_path() == root && (stem == key.key || contains(key.joined, stem) || is_start_script(batch));
}

std::string batch_reason(const BatchStart& start) {
    return start.target == start.batch ? "the start batch file" : "started by " + start.batch.filename().string();
}

// Why a candidate ranks where it does, as the user reads it beside the
// program: what its name says it is and what the folder says of it.
std::string reason_in_words(const ScoredExe& c, const std::string& key) {
    std::vector<std::string> parts;
    const auto add = [&](std::string text) {
        if (!text.empty() && std::find(parts.begin(), parts.end(), text) == parts.end()) {
            parts.push_back(std::move(text));
        }
    };
    for (const std::string& e : c.evidence) {
        add(e == "a helper program" ? std::string(program_kind_text(program_kind(c.path))) : e);
    }
    add(std::string(program_kind_text(program_kind(c.path))));
    if (lower_stem(c.path) == key) {
        add("named after the game");
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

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
    CandidateWalk walk(root);
    std::vector<FoundFile> found = walk.run();
    std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const FoundFile& a, const FoundFile& b) { return a.path == b.path; }),
                found.end());

    struct Candidate {
        ScoredExe exe;
        size_t depth = 0;
        bool shadowed = false;  // an .EXE beside a .COM of its name, which DOS runs first
    };
    const GameKey key = game_key(stem);
    std::vector<Candidate> programs;
    std::unordered_set<std::string> com_names;  // lower-cased paths without the extension
    for (FoundFile& f : found) {
        fs::path path(std::move(f.path));
        if (!is_dos_program(path, contents_of(path.string()))) {
            continue;
        }
        if (lower_extension(path) == ".com") {
            com_names.insert(ascii_lower((path.parent_path() / path.stem()).string()));
        }
        programs.push_back({ScoredExe{std::move(path), 0, 0, {}}, f.depth});
    }
    for (Candidate& c : programs) {
        const fs::path& p = c.exe.path;
        c.shadowed = lower_extension(p) == ".exe" && com_names.contains(ascii_lower((p.parent_path() / p.stem()).string()));
        c.exe.score = score_candidate(p, c.depth, key, c.shadowed);
    }
    // Stable, so that equal scores keep the path order and a run repeats.
    std::stable_sort(programs.begin(), programs.end(),
                     [](const Candidate& a, const Candidate& b) { return a.exe.score > b.exe.score; });
    std::vector<bool> hidden;
    for (Candidate& c : programs) {
        result.ranked.push_back(std::move(c.exe));
        hidden.push_back(c.shadowed);
    }

    result.game_conf = find_game_conf(root);
    if (result.game_conf) {
        // One that runs a set-up or helper program says where the game is,
        // not what starts it: the rules below decide then.
        std::optional<ConfProgram> program = game_conf_program(root, *result.game_conf);
        if (program && program_kind(program->file) == ProgramKind::Game &&
            put_first(result.ranked, program->file, "the game's DOSBox configuration")) {
            result.best = std::move(program->file);
            result.best_args = std::move(program->args);
            result.reason = "the game's DOSBox configuration";
            return result;
        }
    }
    if (result.ranked.empty()) {
        result.reason = "no program";
        return result;
    }
    // A start script at the top (AUTORUN.BAT, START.BAT...) that leads to
    // one program, or to the game's own batch file starting several, is the
    // archive's own word, which beats the score.
    const std::optional<BatchStart> start = start_by_batch(root, result.ranked, key.key);
    if (start && is_start_script(start->batch) &&
        put_first(result.ranked, start->target, batch_reason(*start))) {
        result.best = start->target;
        result.reason = batch_reason(*start);
        return result;
    }
    if (result.ranked.size() == 1) {
        result.best = result.ranked.front().path;
        result.reason = "the only program";
        return result;
    }
    // A program that another of the game starts is not the way in, whatever
    // its name says: a loader names the game's program, which then quits.
    weigh_links(result.ranked, root, walk.names(), key.key);
    // A batch file that runs something else first (a video mode, a driver)
    // is another start than its program alone, which the user may prefer:
    // asked, the program leads.
    // One that runs its program alone is that program, as the top batch
    // files are.
    const std::optional<BatchStart> wrapper =
        is_batch(result.ranked.front().path) ? batch_start(root, result.ranked.front().path) : std::nullopt;
    const bool wraps = wrapper && wrapper->strong && wrapper->args.empty() &&
                       program_kind(wrapper->reached) == ProgramKind::Game;
    if (wraps && wrapper->runs_others &&
        put_first(result.ranked, wrapper->reached, "started by " + wrapper->batch.filename().string())) {
        result.reason = "no clear winner";
        return result;
    }
    if (clear_lead(result.ranked, plain_score) && wraps &&
        put_first(result.ranked, wrapper->reached, batch_reason(*wrapper))) {
        result.best = wrapper->reached;
        result.reason = batch_reason(*wrapper);
        return result;
    }
    // Nor is a loader chosen by its name alone: a COM of the game's name may
    // start the EXE that is the game, or be a trainer of it.
    if (clear_lead(result.ranked, plain_score) && !result.ranked.front().started_by_other &&
        !result.ranked.front().starts_others) {
        result.best = result.ranked.front().path;
        result.reason = "clear score";
        return result;
    }

    weigh_evidence(result.ranked, hidden, key.key);
    std::stable_sort(result.ranked.begin(), result.ranked.end(),
                     [](const ScoredExe& a, const ScoredExe& b) { return weighed_score(a) > weighed_score(b); });
    // A batch file that only hands over to the game's own start batch file
    // (adding a setting for some player) is a wrapper of it: asked, the
    // game's own leads.
    if (start && !start->strong && start->reached != start->batch && is_batch(start->reached) &&
        is_games_start_batch(start->reached, root, key) && !is_games_start_batch(start->batch, root, key)) {
        put_first(result.ranked, start->reached, "the game's start batch file");
        result.reason = "no clear winner";
        return result;
    }
    // A batch file that ends in one starting several programs says less: it
    // leads the list for the user to confirm. One that leads to a set-up or
    // helper program (a copy tool's batch file running the installer) says
    // nothing of the start.
    if (start && program_kind(start->target) == ProgramKind::Game &&
        put_first(result.ranked, start->target, batch_reason(*start))) {
        if (start->strong) {
            result.best = start->target;
            result.reason = batch_reason(*start);
        } else {
            result.reason = "no clear winner";
        }
        return result;
    }
    // A loader leading the list says less than a program nothing contests:
    // publishers ship trainers and slow-down tools that start the game too.
    // Nor is a program that a batch file starts with more (arguments, a video
    // mode, a driver) the same start as the program alone.
    const ScoredExe& front = result.ranked.front();
    const std::vector<fs::path> wrappers = started_with_more(root, result.ranked, front.path);
    if (clear_lead(result.ranked, weighed_score) && !front.evidence.empty() && !front.started_by_other &&
        !front.starts_others && wrappers.empty()) {
        result.best = result.ranked.front().path;
        result.reason = result.ranked.front().evidence.front();
        return result;
    }
    // Asked, the game's own start batch file for the likeliest program leads.
    for (const fs::path& batch : wrappers) {
        if (is_games_start_batch(batch, root, key)) {
            put_first(result.ranked, batch, "the game's start batch file");
            break;
        }
    }
    result.reason = "no clear winner";
    return result;
}

ExeDetection detect_exe(const fs::path& game_dir, std::string_view stem) {
    ScoredDetection scored = detect_exe_scored(game_dir, stem);
    ExeDetection result{{}, std::move(scored.best), std::move(scored.best_args), {}, std::move(scored.game_conf)};
    result.candidates.reserve(scored.ranked.size());
    const std::string key = utf8_lower(stem);
    for (ScoredExe& s : scored.ranked) {
        result.reasons.push_back(reason_in_words(s, key));
        result.candidates.push_back(std::move(s.path));
    }
    // The best says why it was chosen; a lead of the name and place rules
    // alone says what they saw.
    if (result.best && !result.candidates.empty() && scored.reason != "clear score") {
        result.reasons.front() = scored.reason;
    } else if (result.best && result.reasons.front().empty()) {
        result.reasons.front() = "the likeliest by its name and place";
    }
    return result;
}

}  // namespace tavrin
