#pragma once
// Checks a run makes of the medium it writes to before it writes anything.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kolvi::runs {

// What a file system could take, and what a run needed of it.
struct RoomInfo {
    std::string type;             // the file system, as the system names it
    std::int64_t maxFileSize = 0;  // its largest file
    std::int64_t freeBytes = 0;
    std::int64_t largest = 0;      // the largest file the run would have written
    std::int64_t needed = 0;       // the room the run would have needed
};

enum class Room { TooBig, TooLittle };

// Whether a run can write files of up to largest bytes, needed bytes in all, into folder
// (or, while it does not exist yet, the nearest folder above it): nothing when it can (or
// when the file system cannot tell), else why not, with the figures in info.
std::optional<Room> CheckRoom(const std::string& folder, std::int64_t largest,
                              std::int64_t needed, RoomInfo& info);

// A folder and the folders above it on its file system, held open: a file's entry, and
// those of the folders a run created on the way, are synced through what was opened, not
// through a path that may meanwhile lead elsewhere (a stick unmounted lazily).
class FolderChain {
  public:
    // Throws EInOutError when folder cannot be opened.
    explicit FolderChain(const std::string& folder);
    void Sync();
    // Flushes the whole file system of the folder, entries and data (see
    // Folder::SyncFileSystem); false where the system cannot.
    bool SyncFileSystem();

  private:
    std::vector<Folder> folders_;
};

}  // namespace kolvi::runs
