#pragma once
// Hashes the bytes a run copies, on a thread of its own beside the copy.
//
// The copy thread tells the hasher which bytes it has just moved ("bytes [offset,
// offset + size) of this file") and goes on copying; the hash thread reads them back with
// File::ReadAt, from the page cache the copy has just filled, so a run on two cores costs
// about the longer of copy and hash rather than their sum. The hash thread has one buffer
// of kBlockSize bytes, whatever the sizes given.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/sha256.h"

namespace kolvi {

// The most a run copies in one call while it hashes what it copies: the hash thread starts
// on a range only once its copy call returns, so short calls keep the two running side by
// side.
inline constexpr std::int32_t kHashedCopy = 16 << 20;

// A piece's hash that was not finished because the hasher was cancelled.
class EHashCancelled : public std::runtime_error {
  public:
    EHashCancelled() : std::runtime_error("hashing cancelled") {}
};

// The file held fewer bytes than a range given to Hasher::Add: it was cut short after the
// copy read it.
class EHashShortRead : public std::runtime_error {
  public:
    explicit EHashShortRead(std::int64_t end);
    // Where the file's bytes ended.
    std::int64_t End() const { return end_; }

  private:
    std::int64_t end_;
};

class Hasher {
  public:
    // Called on the hash thread before each block is read, with the block's offset and
    // size: a seam for tests to change a file at a known point of the hashing.
    using BlockSeam = std::function<void(std::int64_t offset, std::size_t size)>;

    // Starts the hash thread. Throws std::system_error or std::bad_alloc.
    explicit Hasher(BlockSeam seam = {});
    // Cancels whatever is not hashed yet and stops the thread, on every path: also while a
    // piece is open, as when the caller leaves by an exception mid-piece.
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    // BeginPiece, Add and EndPiece come from one thread, the run's, in that order per piece.

    // Starts a piece. A piece left open (its EndPiece never came) is dropped first.
    void BeginPiece();
    // Queues bytes [offset, offset + size) of file for the open piece and returns at once.
    // The hasher reads them through a handle of its own on the file (File::ShareForReading),
    // so the caller may close file as soon as Add returns; it holds that handle until
    // EndPiece returns or throws. Ranges are hashed in the order given. Nothing is queued
    // after a failure of this piece or after Cancel. Throws EInOutError when no handle can
    // be had, std::logic_error outside a piece.
    void Add(const File& file, std::int64_t offset, std::size_t size);
    // Waits for the open piece's ranges and returns the SHA-256 of their bytes in order.
    // Rethrows a failure of the hash thread for this piece (EInOutError from a read,
    // EHashShortRead, std::runtime_error from Sha256); throws EHashCancelled once the
    // hasher is cancelled; std::logic_error outside a piece. Whatever the outcome, the piece
    // is closed and the hasher holds no handle of its files any more.
    Sha256Digest EndPiece();

    // From any thread: stops the hashing within one block and makes every EndPiece from
    // now on (a waiting one too) throw EHashCancelled. For good: a cancelled hasher hashes
    // nothing more.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }

  private:
    struct Range {
        std::shared_ptr<File> file;
        std::int64_t offset = 0;
        std::int64_t size = 0;
    };

    void Run();
    // Hashes one range into sha_; false when it was interrupted (a new piece, a cancel).
    bool HashRange(const Range& range, std::uint64_t piece);
    bool Interrupted(std::uint64_t piece) const;

    const BlockSeam seam_;
    std::vector<char> buffer_;  // the hash thread's alone

    // The caller's thread alone: whether a piece is open, and the handle of the file its
    // last Add named, for the next Add of the same file.
    bool open_ = false;
    std::shared_ptr<File> shared_;
    FileId sharedId_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // to the hash thread: work, an end asked, stop
    std::condition_variable done_;  // to the caller: a piece finished, the thread idle
    std::deque<Range> ranges_;      // the open piece's, not yet taken
    std::atomic<std::uint64_t> piece_{0};  // the open piece's number; the thread drops others
    bool endAsked_ = false;
    bool finished_ = false;   // the piece's digest or failure is there
    bool busy_ = false;       // the thread is reading or hashing outside the lock
    bool stop_ = false;
    std::atomic<bool> cancelled_{false};
    Sha256Digest digest_{};
    std::exception_ptr failure_;

    // The hash thread's alone: the running hash and the piece whose bytes it holds (0 when
    // it holds none, kNoPiece when what it holds belongs to no piece).
    static constexpr std::uint64_t kNoPiece = ~std::uint64_t{0};
    Sha256 sha_;
    std::uint64_t shaPiece_ = 0;

    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace kolvi
