#ifndef REPLACEABLEFACTORY_H
#define REPLACEABLEFACTORY_H

#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <memory>
#include <utility>

// How the engine makes what it takes from the platform (a camera, the device
// list): a real maker, which another (the tests' stand-in) may replace for a
// while. Safe to use from any thread.
template <typename Product>
class ReplaceableFactory
{
public:
    using Factory = std::function<std::unique_ptr<Product>()>;

    explicit ReplaceableFactory(Factory real)
        : real(std::move(real))
    {
    }

    std::unique_ptr<Product> create() const
    {
        Factory factory;
        {
            QMutexLocker locker(&mutex);
            factory = replacement ? replacement : real;
        }
        return factory();
    }

    // A null factory restores the real one.
    void replace(Factory factory)
    {
        QMutexLocker locker(&mutex);
        replacement = std::move(factory);
    }

private:
    mutable QMutex mutex;
    const Factory real;
    Factory replacement;
};

#endif
