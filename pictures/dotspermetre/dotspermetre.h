#ifndef DOTSPERMETRE_H
#define DOTSPERMETRE_H

#include <optional>

// A photo carries its magnification in its resolution: the magnification
// times the dots per metre of a standard 96-dpi screen. Both sides use that
// standard, whatever the screen reports, so that a photo reads back the same
// on every machine.
constexpr int standardDpi = 96;
constexpr int standardDotsPerMetre = 3780;

// The pixels per metre of a picture at magnification 1, held as a float:
// 3779.5276 at 96 dpi. 0 for a dpi that is not positive.
float baseResolution(int dpi = standardDpi);

// A picture's magnification read back from its dots per metre against the
// base of dpi; 0 when it is not calibrated (below 1) or cannot be read.
double magnificationFromDotsPerMetre(double dotsPerMetre, int dpi = standardDpi);

// Below 1 means no magnification, shown as "None".
bool isCalibrated(double magnification);

// The largest magnification a photo can carry, in two decimals: a JPEG holds
// at most 65535 dots per centimetre, which the nearest density of a photo's
// standard dots per metre reaches at 1733.75 (it reads back as 1733.946).
constexpr double maximumMagnification = 1733.75;

// A magnification a user may give a picture or the capture: from 1 to the
// largest; nothing that is not finite.
bool isAcceptedMagnification(double magnification);

// A number a photo can carry: finite, and when calibrated, no larger than
// the largest. Any other value counts as one that does not convert.
bool isCarriedByPhotos(double magnification);

// The whole dots per metre of a magnification against a base (rounded half
// up); nothing when it is not finite or leaves the range of a positive int,
// which is all that a picture file can carry.
std::optional<int> dotsPerMetreFromMagnification(double magnification,
                                                 double base = standardDotsPerMetre);

// The dots per metre a new photo carries: the magnification's, or half the
// standard when it has none (or none that a photo can carry), which marks a
// photo taken without magnification.
int photoDotsPerMetre(double magnification);

#endif
