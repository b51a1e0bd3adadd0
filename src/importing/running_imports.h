#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

// The game folders that imports are writing into right now. Shared by the
// window and the import workers, and kept alive by both, so a worker that
// outlives the window still lets go of its folder.
class RunningImports : public std::enable_shared_from_this<RunningImports> {
public:
    // Holds one folder for one import until it is destroyed: until the game
    // has joined the library, so another import of its archive finds it there.
    class Claim {
    public:
        // The worker has handed its game over: the import no longer runs,
        // while its folder stays held.
        void work_done();

        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&&) = delete;
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        ~Claim();

    private:
        friend class RunningImports;
        Claim(std::shared_ptr<RunningImports> owner, std::filesystem::path folder);
        std::shared_ptr<RunningImports> owner_;
        std::filesystem::path folder_;
    };

    static std::shared_ptr<RunningImports> create();

    // Nothing when an import into `folder` runs already. `label` names the
    // import for the user (the archive's file name); `source` is what it
    // imports.
    std::optional<Claim> claim(const std::filesystem::path& folder, const std::string& label,
                               const std::filesystem::path& source = {});

    // The labels of the imports whose work runs, oldest first.
    std::vector<std::string> labels() const;
    // An import writes into `folder`.
    bool busy(const std::filesystem::path& folder) const;
    // An import of `source` runs.
    bool importing(const std::filesystem::path& source) const;

    // Called, on the thread that lets go, each time a folder is released or
    // an import's work ends: whoever waits for a folder looks again. Set
    // before the first claim.
    void set_on_release(std::function<void()> on_release) { on_release_ = std::move(on_release); }

private:
    RunningImports() = default;
    void release(const std::filesystem::path& folder);
    void work_done(const std::filesystem::path& folder);

    struct Running {
        std::filesystem::path folder;
        std::string label;
        std::filesystem::path source;
        bool working = true;
    };
    mutable std::mutex mutex_;
    std::vector<Running> running_;
    std::function<void()> on_release_;
};

}  // namespace tavrin
