/*
 * Counts a game's overlapping runs down, forgetting its id at zero.
 */
#include "launch/running_games.h"

namespace tavrin {

void RunningGames::ended(const std::string& id) {
    const auto it = runs_.find(id);
    if (it != runs_.end() && --it->second == 0) {
        runs_.erase(it);
    }
}

}  // namespace tavrin
