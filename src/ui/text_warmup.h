#pragma once
// The first text a process draws waits for the system's list of fonts to be read, and the
// first text at each pixel size for the font to be loaded at that size and each of its
// letters drawn once at each quarter of a pixel it may start at: the first view with text
// would pay all of it as it opens. A TextWarmup pays it ahead, once per process: the list on
// a thread of its own, then one size at one quarter at a time on the interface thread, each
// in a short slice between the interface's events.
#include <functional>
#include <memory>
#include <thread>

class QObject;
class QWidget;

namespace zirk::ui {

class TextWarmup {
public:
    // `later` runs a slice at a later moment of the interface thread; `like` is the widget
    // whose screen the texts are drawn for (its pixel ratio and dots per inch).
    TextWarmup(const QWidget* like, std::function<void(std::function<void()>)> later);
    ~TextWarmup();  // waits for the list's read, if one is under way
    TextWarmup(const TextWarmup&) = delete;
    TextWarmup& operator=(const TextWarmup&) = delete;

    // Reads the list of fonts off the interface thread, then draws the sizes, a size at a
    // quarter of a pixel per slice. Once started, or once the process has done it all, it does nothing more.
    void start();

    // Draws the letters at the next size and quarter not drawn yet in this process, for
    // `like`'s screen; whether any is left to draw after it.
    static bool warm_next(const QWidget* like);
    // Whether the list of fonts has been read in this process.
    static bool font_list_read();

private:
    void next_slice();

    const QWidget* like_;
    std::function<void(std::function<void()>)> later_;
    std::unique_ptr<QObject> receiver_;  // on the interface thread; goes after the thread
    std::jthread thread_;
    bool started_ = false;
};

}  // namespace zirk::ui
