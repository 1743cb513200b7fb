#pragma once
// Choosing a file outside the app's own data folder: where a copy of the archive is saved,
// and which copy a restore reads.
#include <QString>

namespace zirk::platform {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Asks where to save a file, offering `suggested_name` in the user's documents. The
    // chosen path, or an empty text when the user cancelled.
    virtual QString choose_save_path(const QString& suggested_name) = 0;
    // Asks for a JSON file to open. Its path, or an empty text when the user cancelled.
    virtual QString choose_open_path() = 0;
};

}  // namespace zirk::platform
