/*
 * Records the size of the largest single heap allocation made between construction and stop() or
 * destruction, through the sanitizer's malloc hook. Without the sanitizer nothing is hooked, and
 * largest() returns 0. The count and the on switch are function-local statics shared by every
 * instance, so constructing a new watch resets the count for any watch still alive.
 */
#ifndef ALLOCATIONWATCH_H
#define ALLOCATIONWATCH_H

#include <cstddef>

#ifdef __SANITIZE_ADDRESS__
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void *, size_t), void (*freeHook)(const volatile void *));
#endif

// Notes the largest single allocation made while the watch runs. Only the
// sanitizer build can see allocations; elsewhere it notes none.
class AllocationWatch
{
public:
    AllocationWatch()
    {
#ifdef __SANITIZE_ADDRESS__
        // The function-local static means the hooks are installed only once per process.
        static const int installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree);
        static_cast<void>(installed);
#endif
        // The count is reset before watching is switched on, so the previous watch's largest
        // allocation does not carry over.
        largestSeen() = 0;
        watching() = true;
    }
    ~AllocationWatch() { stop(); }
    AllocationWatch(const AllocationWatch &) = delete;
    AllocationWatch &operator=(const AllocationWatch &) = delete;

    void stop() { watching() = false; }
    std::size_t largest() const { return largestSeen(); }

private:
    static std::size_t &largestSeen()
    {
        static std::size_t size = 0;
        return size;
    }
    static bool &watching()
    {
        static bool on = false;
        return on;
    }
    static void noteAllocation(const volatile void *, std::size_t size)
    {
        if (watching() && size > largestSeen())
            largestSeen() = size;
    }
    // The hook API takes a free hook too; this one does nothing.
    static void noteFree(const volatile void *) {}
};

#endif
