#include "runs/Media.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kolvi::runs {

std::optional<Room> CheckRoom(const std::string& folder, std::int64_t largest,
                              std::int64_t needed, RoomInfo& info) {
    std::string existing = folder.empty() ? "." : folder;
    while (!DirectoryExists(existing)) {
        while (existing.size() > 1 && EndsWithDelimiter(existing)) existing.pop_back();
        const std::string above = ExtractFilePath(existing);
        if (above.empty() || above == existing) {
            existing = ".";
            break;
        }
        existing = above;
    }
    FsLimits limits;
    try {
        limits = QueryFsLimits(existing);
    } catch (const EInOutError&) {
        return std::nullopt;  // the writes themselves will say what is wrong
    }
    info = {limits.type, limits.maxFileSize, limits.freeBytes, largest, needed};
    if (largest > limits.maxFileSize) return Room::TooBig;
    if (needed > limits.freeBytes) return Room::TooLittle;
    return std::nullopt;
}

FolderChain::FolderChain(const std::string& folder) {
    std::string level = folder.empty() ? "." : folder;
    folders_.push_back(Folder::Open(level));
    // The folders a run creates all lie on the folder's file system: stop at its root.
    for (;;) {
        level += PathDelimiter() + std::string("..");
        Folder above;
        try {
            above = Folder::Open(level);
        } catch (const EInOutError&) {
            return;  // a folder above that we may not read: nothing of ours is there
        }
        const FileId id = above.Id(), below = folders_.back().Id();
        if (id.device != below.device || id.inode == below.inode) return;
        folders_.push_back(std::move(above));
    }
}

void FolderChain::Sync() {
    for (Folder& folder : folders_) folder.Sync();
}

bool FolderChain::SyncFileSystem() { return folders_.front().SyncFileSystem(); }

}  // namespace kolvi::runs
