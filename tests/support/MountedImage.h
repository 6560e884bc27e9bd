#pragma once
// The media people carry files on, for tests: FAT, exFAT and NTFS through the FUSE drivers
// Debian ships, on images made for each test. They need root (loop devices, drop_caches),
// /dev/fuse and the drivers (scripts/setup.sh installs them); without them a test says
// what is missing and is skipped (REQUIRE_IMAGE).
#include <unistd.h>

#include <fstream>
#include <sys/stat.h>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace kolvi::test {

inline bool HasTool(const std::string& name) {
    return Shell("command -v " + name + " >/dev/null 2>&1") == 0;
}

// A small file system of one kind in an image, mounted through its FUSE driver into a
// folder of its own for as long as the object lives.
class MountedImage {
  public:
    enum class Kind { Fat, Exfat, Ntfs };

    explicit MountedImage(Kind kind) : missing_(Mount(kind)) {}
    ~MountedImage() {
        if (mounted_) Shell("umount '" + root_ + "' || fusermount -u '" + root_ + "'");
        if (!loop_.empty()) Shell("losetup -d '" + loop_ + "'");
    }
    MountedImage(const MountedImage&) = delete;
    MountedImage& operator=(const MountedImage&) = delete;

    // Why the image is not there, or nothing when it is.
    const std::optional<std::string>& Missing() const { return missing_; }
    std::string operator/(const std::string& name) const { return root_ + "/" + name; }
    const std::string& Root() const { return root_; }

  private:
    std::optional<std::string> Mount(Kind kind) {
        if (::geteuid() != 0) return "needs root for loop devices and mounts";
        if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse";
        const std::string image = dir_ / "image", mnt = dir_ / "mnt";
        Shell("mkdir -p '" + mnt + "'");
        std::string make, mount;
        switch (kind) {
            case Kind::Fat:
                if (!HasTool("mkfs.vfat") || !HasTool("fusefat"))
                    return "needs dosfstools and fusefat";
                make = "mkfs.vfat -C '" + image + "' 65536";
                mount = "fusefat -o rw+ '" + image + "' '" + mnt + "'";
                break;
            case Kind::Exfat:
                if (!HasTool("mkfs.exfat") || !HasTool("mount.exfat-fuse") || !HasTool("losetup"))
                    return "needs exfatprogs, exfat-fuse and losetup";
                make = "truncate -s 64M '" + image + "' && mkfs.exfat '" + image + "'";
                break;
            case Kind::Ntfs:
                if (!HasTool("mkntfs") || !HasTool("ntfs-3g")) return "needs ntfs-3g";
                make = "truncate -s 64M '" + image + "' && mkntfs -F -Q '" + image + "'";
                mount = "ntfs-3g '" + image + "' '" + mnt + "'";
                break;
        }
        if (Shell(make + " >/dev/null 2>&1") != 0) return "cannot make the image";
        if (kind == Kind::Exfat) {
            // exfat-fuse wants a block device.
            const std::string loopFile = dir_ / "loop";
            if (Shell("losetup -f --show '" + image + "' > '" + loopFile + "' 2>/dev/null") != 0)
                return "no loop device";
            std::ifstream(loopFile) >> loop_;
            mount = "mount.exfat-fuse '" + loop_ + "' '" + mnt + "'";
        }
        if (Shell(mount + " >/dev/null 2>&1") != 0) return "the driver cannot mount: " + mount;
        mounted_ = true;
        root_ = mnt;
        return std::nullopt;
    }

    TempDir dir_;
    std::string root_, loop_;
    bool mounted_ = false;
    std::optional<std::string> missing_;  // made last, by Mount
};

#define REQUIRE_IMAGE(image) \
    if ((image).Missing()) GTEST_SKIP() << *(image).Missing()

// Makes the kernel forget what it knows of files no one holds open.
inline bool DropCaches() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3" << std::endl;
    return drop.good();
}

}  // namespace kolvi::test
