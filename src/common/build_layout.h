#pragma once

#include "common/paths.h"

// The layout an executable was built with. The build gives each executable
// its own (TAVRIN_PER_USER_DATA, TAVRIN_PACKAGE_DATA_DIR), so only an
// executable's main source includes this.
#if !defined(TAVRIN_PER_USER_DATA) || !defined(TAVRIN_PACKAGE_DATA_DIR)
#error "the build names the executable's layout"
#endif

namespace tavrin {

static inline BuildLayout this_build_layout() {
    return {TAVRIN_PER_USER_DATA ? DataFolder::PerUser : DataFolder::BesideProgram, TAVRIN_PACKAGE_DATA_DIR};
}

}  // namespace tavrin
