#pragma once
// Choosing a file outside the app's own data folder: a copy of the archive kept somewhere
// other than the user's documents, for a restore to read.
#include <QString>

namespace zirk::platform {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Asks for a JSON file to open. Its path, or an empty text when the user cancelled.
    virtual QString choose_open_path() = 0;
};

}  // namespace zirk::platform
