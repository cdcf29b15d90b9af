#include "beforeexit.h"

#include <cstdlib>

namespace {

const std::function<void()> *current = nullptr;

// Once: exit() calls it as often as it was registered.
void runCurrent()
{
    const std::function<void()> *work = current;
    current = nullptr;
    if (work)
        (*work)();
}

} // namespace

BeforeExit::BeforeExit(std::function<void()> work)
    : work(std::move(work))
{
    current = &this->work;
    registerAgain();
}

BeforeExit::~BeforeExit()
{
    if (current == &work)
        current = nullptr;
}

void BeforeExit::registerAgain()
{
    std::atexit(runCurrent);
}
