#pragma once
// Drives as the folder chooser offers them. On Windows they are the system's drives
// ("C:\\", "D:\\", ...); on POSIX a drive is a mounted file system that a person would
// pick, and "/" plays the part of drive C.
#include <string>
#include <vector>

namespace kolvi {

// Windows style: the drive part of a path ("D:" for D:\out, "\\server\share" for a UNC
// path, empty otherwise) and the drive letter the chooser switches to: the first
// character of the drive part, 'C' when there is none ('\' for a UNC path).
std::string DrivePart(const std::string& path);
char DriveLetter(const std::string& path);

// The mount points in a /proc/self/mountinfo text, without pseudo file systems and
// without mounts that are not folders, "/" first.
std::vector<std::string> ParseMountInfo(const std::string& mountinfo);
// The drives of this machine.
std::vector<std::string> SystemDrives();

// The drive that holds path. POSIX: the longest drive that is a leading folder of it; "/"
// for an empty or relative path. Windows: the root of its drive letter ("D:\\") or its
// UNC share, as the drive list spells it; "C:\\" for an empty or relative path.
std::string DriveOf(const std::string& path, const std::vector<std::string>& drives);

}  // namespace kolvi
