#pragma once
// Handing a plain text to the system so that the user can send it on: the night's result
// to the group chat, the players' statistics to a friend.
#include <QString>

namespace zirk::platform {

// What became of a text handed over.
enum class ShareOutcome {
    Copied,   // it is on the clipboard: the caller tells the user it can be pasted
    Offered,  // the system's share sheet is showing it: the system takes it from here
    Failed,   // it went nowhere
};

class Sharer {
public:
    virtual ~Sharer() = default;
    // On a desktop the text goes on the clipboard. On Android it is the system share
    // sheet: an Intent with ACTION_SEND, type "text/plain" and the text as EXTRA_TEXT,
    // wrapped by Intent.createChooser() and started with Activity.startActivity().
    virtual ShareOutcome share(const QString& text) = 0;
};

}  // namespace zirk::platform
