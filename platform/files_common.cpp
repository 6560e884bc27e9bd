// What the file layers of every system share.
#include <algorithm>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/files_detail.h"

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

void WriteFileWhole(const std::string& path, const void* data, std::size_t size,
                    const std::vector<FileId>& avoid) {
    detail::CheckReplaceable(path, avoid);
    // A new name beside the final one, on the same file system, so that the rename is one
    // step; a name somebody else uses is passed over, never written.
    std::string temporary;
    File file;
    for (int attempt = 0; !file.IsOpen(); ++attempt) {
        temporary = path + ".tmp" + (attempt ? std::to_string(attempt) : "");
        try {
            file = File::CreateNew(temporary);
        } catch (const EInOutError&) {
            if (attempt == 99 || FileGetAttr(temporary) < 0) throw;  // not a taken name
        }
    }
    try {
        file.Write(data, size);
        file.Sync();
        file.Close();
        detail::CheckReplaceable(path, avoid);  // the name may have changed meanwhile
        detail::RenameOver(temporary, path);
    } catch (...) {
        file = File();
        DeleteFile(temporary);
        throw;
    }
}

}  // namespace kolvi
