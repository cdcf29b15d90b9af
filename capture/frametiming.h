#ifndef FRAMETIMING_H
#define FRAMETIMING_H

// When the camera took a frame, by its own clock, and which opening of the
// camera it came from: the times of one opening come from one clock.
struct FrameTiming
{
    // Milliseconds; 0 when the camera's back end gives no time.
    double cameraMsecs = 0;
    // Counts the camera's openings, a replug or a size change among them.
    int opening = 0;
};

#endif
