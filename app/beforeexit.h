#ifndef BEFOREEXIT_H
#define BEFOREEXIT_H

#include <functional>

// Work for a process that ends through exit() while the event loop still
// runs, as Qt's X11 connection ends it when the display goes away: exit()
// then destroys the static objects, also those that threads still running
// use. It runs what was registered last first, so the work is registered
// again whenever new such objects may have been made. One at a time; the
// work is dropped when this goes.
class BeforeExit
{
public:
    explicit BeforeExit(std::function<void()> work);
    ~BeforeExit();
    BeforeExit(const BeforeExit &) = delete;
    BeforeExit &operator=(const BeforeExit &) = delete;

    // From now on exit() does the work before it destroys any static object
    // made so far.
    void registerAgain();

private:
    const std::function<void()> work;
};

#endif
