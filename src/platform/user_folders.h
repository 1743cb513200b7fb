#pragma once
// The user's own folders, where the files the app writes for them to keep go (copies of the
// history, tables of the games), and the home folder those are shown under.
#include <QString>

namespace zirk::platform {

class UserFolders {
public:
    virtual ~UserFolders() = default;
    // The user's documents folder; empty when the system names none.
    virtual QString documents() const = 0;
    // The user's home folder, written "~" in the paths the user is shown.
    virtual QString home() const = 0;
};

}  // namespace zirk::platform
