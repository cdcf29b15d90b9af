#ifndef RECORDINGREPAIR_H
#define RECORDINGREPAIR_H

#include <QString>
#include <functional>

// Finishes a recording that was cut off before its writer could close it:
// its whole frames are copied as they are into a new file, which gets its
// index, and the chunk the cut went through is dropped. The original is
// replaced only by a copy that has been read back whole; anything that goes
// wrong leaves it as it was.
class RecordingRepair
{
public:
    enum Outcome {
        // Finished, or no AVI file: nothing to do.
        Untouched,
        // Cut before its first frame was written whole; left as it is.
        NothingToSave,
        Repaired,
        Failed,
        Cancelled,
    };

    explicit RecordingRepair(const QString &path);

    // Asked between frames; true ends the copy and keeps the original.
    Outcome run(const std::function<bool()> &cancelled = [] { return false; });

    // Why it failed.
    const QString &error() const { return reason; }
    int framesKept() const { return kept; }

private:
    Outcome fail(const QString &why);

    QString path;
    QString reason;
    int kept = 0;
};

#endif
