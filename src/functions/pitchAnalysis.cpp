/*
 * Fetches one frame of a pitch-analysis file, opened anew for each call, and gives one of its two
 * values.
 */
#include "functions/pitchAnalysis.h"

#include "base/Descriptor.h"
#include "functions/refuse.h"

#include <fcntl.h>

namespace vornic {
namespace {

// Filled straight from the file, so its layout is the file's: another member would shift the
// frames.
struct Frame {
    float pitch, amplitude;
};

Frame readFrame(const char* name, const char* path, int number)
{
    const Descriptor file(path ? open(path, O_RDONLY | O_CLOEXEC) : -1);
    if (!file)
        refuse(name, "Can't open pitch analysis file", VORNIC_FILE_ERROR);
    Frame frame;
    // Frame 3 starts at byte 24. A negative number fails here; one past the end fails at the read,
    // which comes up short.
    if (lseek(file.get(), number * off_t{sizeof frame}, SEEK_SET) < 0)
        refuse(name, "Error on pchanal lseek", VORNIC_FILE_ERROR);
    if (read(file.get(), &frame, sizeof frame) != sizeof frame)
        refuse(name, "Bad read on pchanal file", VORNIC_FILE_ERROR);
    return frame;
}

}  // namespace

double m_getpch(const char* path, int frame)
{
    return readFrame("getpch", path, frame).pitch;
}

double m_getamp(const char* path, int frame)
{
    return readFrame("getamp", path, frame).amplitude;
}

}  // namespace vornic
