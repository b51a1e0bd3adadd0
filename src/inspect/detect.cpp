/*
 * Prints how detection ranks the programs of a game folder, as one JSON document. The folder and
 * the stem go to detect_exe_scored, and its candidates are listed in the order it ranked them,
 * followed by its choice and its reason.
 */
#include <filesystem>
#include <system_error>

#include "detection/exe_detection.h"
#include "inspect/commands.h"

namespace tavrin::inspect {

int inspect_detect(const Args& args) {
    if (args.size() != 2) {
        throw UserError("usage: tavrin_inspect detect DIR STEM");
    }
    const std::filesystem::path dir = args[0];
    std::error_code ec;
    // Detection itself sees a missing folder as one without candidates; here
    // a mistyped path deserves to be told apart.
    if (!std::filesystem::is_directory(dir, ec)) {
        throw UserError("not a folder: " + args[0]);
    }
    const ScoredDetection detection = detect_exe_scored(dir, args[1]);
    Json candidates = Json::array();
    for (const ScoredExe& exe : detection.ranked) {
        // "weighed" adds evidence_score to the plain score: a score of 10 with 5 for evidence
        // shows 15.
        candidates.push_back(
            {{"path", exe.path.string()}, {"score", exe.score}, {"evidence", exe.evidence}, {"weighed", exe.score + exe.evidence_score}});
    }
    Json doc = {{"candidates", std::move(candidates)}, {"best", nullptr}, {"reason", detection.reason}};
    // "best" stays null without a sure choice, and "args" is then absent.
    if (detection.best) {
        doc["best"] = detection.best->string();
        doc["args"] = detection.best_args;
    }
    if (detection.game_conf) {
        doc["dosbox_conf"] = detection.game_conf->file.string();
    }
    return print_json(doc);
}

}  // namespace tavrin::inspect
