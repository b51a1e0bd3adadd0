#pragma once

#include <map>
#include <string>

namespace tavrin {

// The games whose emulator runs right now, by id. Kept on the UI thread: a
// run counts from its launch until its end has been handed back there.
class RunningGames {
public:
    void started(const std::string& id) { ++runs_[id]; }
    void ended(const std::string& id);
    bool running(const std::string& id) const { return runs_.contains(id); }
    bool empty() const { return runs_.empty(); }

private:
    std::map<std::string, int> runs_;
};

}  // namespace tavrin
