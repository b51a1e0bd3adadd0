/*
 * Puts the tool's path before the arguments and runs it as a child process.
 */
#include "support/inspect_tool.h"

namespace tavrin::test {

ProcessResult run_inspect(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TAVRIN_INSPECT};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, ProcessIo::Capture);
}

}  // namespace tavrin::test
