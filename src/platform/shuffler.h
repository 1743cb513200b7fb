#pragma once
// A uniformly random shuffle of a list of names.
#include <string>
#include <vector>

#include "core/setup.h"

namespace zirk::platform {

class Shuffler {
public:
    virtual ~Shuffler() = default;
    virtual void shuffle(std::vector<std::string>& items) = 0;
    // The same shuffle in the form the setup rules take.
    zirk::Shuffle as_function() {
        return [this](std::vector<std::string>& items) { shuffle(items); };
    }
};

}  // namespace zirk::platform
