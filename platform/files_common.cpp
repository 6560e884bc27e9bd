// What the file layers of every system share.
#include <algorithm>

#include "platform/files.h"

namespace kolvi {

std::size_t File::CopyThroughBuffer(File& source, std::size_t size, std::span<char> buffer) {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t wanted = std::min(size - done, buffer.size());
        const std::size_t n = source.Read(buffer.data(), wanted);
        Write(buffer.data(), n);
        done += n;
        if (n < wanted || n == 0) break;  // the source's end
    }
    return done;
}

}  // namespace kolvi
