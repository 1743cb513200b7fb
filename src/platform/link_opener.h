#pragma once
// Opening a web link in the system browser.
#include <QString>

namespace zirk::platform {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // True when the system took the link.
    virtual bool open(const QString& url) = 0;
};

}  // namespace zirk::platform
