#pragma once
// What each system's file layer gives the parts that all of them share.
#include <string>
#include <vector>

#include "platform/files.h"

namespace kolvi::detail {

// WriteFileWhole's refusals for what path names now: a folder, a device, a read-only file,
// a file of avoid. Nothing there, a link, or another file passes. Throws EInOutError.
void CheckReplaceable(const std::string& path, const std::vector<FileId>& avoid);
// Gives the file at from the name to in one step, replacing what to named. Throws
// EInOutError.
void RenameOver(const std::string& from, const std::string& to);

}  // namespace kolvi::detail
