#pragma once

#include <filesystem>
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
    // Holds one folder for one import until it is destroyed.
    class Claim {
    public:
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
    // import for the user (the archive's file name).
    std::optional<Claim> claim(const std::filesystem::path& folder, const std::string& label);

    // The labels of the imports that run, oldest first.
    std::vector<std::string> labels() const;

private:
    RunningImports() = default;
    void release(const std::filesystem::path& folder);

    struct Running {
        std::filesystem::path folder;
        std::string label;
    };
    mutable std::mutex mutex_;
    std::vector<Running> running_;
};

}  // namespace tavrin
