#include "runs/Hasher.h"

#include <algorithm>
#include <string>
#include <utility>

#include "pieceset/pieceset.h"

namespace kolvi {

EHashShortRead::EHashShortRead(std::int64_t end)
    : std::runtime_error("the file ended at byte " + std::to_string(end) +
                         ", before the bytes to hash"),
      end_(end) {}

Hasher::Hasher(BlockSeam seam)
    : seam_(std::move(seam)), buffer_(kBlockSize), thread_(&Hasher::Run, this) {}

Hasher::~Hasher() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        cancelled_ = true;  // a range being hashed stops at its next block
        ranges_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void Hasher::BeginPiece() {
    shared_.reset();
    std::unique_lock lock(mutex_);
    ranges_.clear();
    ++piece_;  // a range of a piece left open stops at its next block
    // Once the thread has let go of it, nothing of an earlier piece is held any more.
    done_.wait(lock, [&] { return !busy_; });
    endAsked_ = finished_ = false;
    failure_ = nullptr;
    open_ = true;
}

void Hasher::Add(const File& file, std::int64_t offset, std::size_t size) {
    if (!open_) throw std::logic_error("Hasher::Add outside a piece");
    if (size == 0 || cancelled_) return;
    {
        std::lock_guard lock(mutex_);
        if (failure_) return;  // this piece has failed already: its hash will never be asked for
    }
    // A handle of our own, so that the caller may close the file before the hash is done;
    // one per file, taken at the first Add that names it.
    const FileId id = file.Id();
    if (!shared_ || !sharedId_.SameFileAs(id)) {
        shared_ = std::make_shared<File>(file.ShareForReading());
        sharedId_ = id;
    }
    std::lock_guard lock(mutex_);
    if (failure_ || cancelled_) return;
    const auto length = static_cast<std::int64_t>(size);
    // A range that goes on where the last queued one ends joins it: the queue stays short
    // however many calls a copy takes.
    if (!ranges_.empty() && ranges_.back().file == shared_ &&
        ranges_.back().offset + ranges_.back().size == offset) {
        ranges_.back().size += length;
    } else {
        ranges_.push_back({shared_, offset, length});
    }
    wake_.notify_one();
}

Sha256Digest Hasher::EndPiece() {
    if (!open_) throw std::logic_error("Hasher::EndPiece outside a piece");
    open_ = false;
    shared_.reset();
    std::unique_lock lock(mutex_);
    endAsked_ = true;
    wake_.notify_one();
    done_.wait(lock, [&] { return finished_ || (cancelled_ && !busy_); });
    endAsked_ = false;
    const bool finished = std::exchange(finished_, false);
    std::exception_ptr failure = std::exchange(failure_, nullptr);
    if (cancelled_) throw EHashCancelled();
    if (!finished) throw std::logic_error("Hasher: piece ended without its hash");
    if (failure) std::rethrow_exception(failure);
    return digest_;
}

void Hasher::Cancel() {
    std::deque<Range> dropped;  // their handles close outside the lock
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        dropped.swap(ranges_);
    }
    wake_.notify_all();
    done_.notify_all();
}

bool Hasher::Interrupted(std::uint64_t piece) const {
    return cancelled_.load() || piece_.load() != piece;
}

bool Hasher::HashRange(const Range& range, std::uint64_t piece) {
    if (shaPiece_ != piece) {
        if (shaPiece_ != 0) sha_.Final();  // bytes of a piece that was dropped: start over
        shaPiece_ = piece;
    }
    const std::int64_t end = range.offset + range.size;
    for (std::int64_t at = range.offset; at < end;) {
        if (Interrupted(piece)) return false;
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(end - at, static_cast<std::int64_t>(buffer_.size())));
        if (seam_) seam_(at, wanted);
        const std::size_t got = range.file->ReadAt(at, buffer_.data(), wanted);
        if (got < wanted) throw EHashShortRead(at + static_cast<std::int64_t>(got));
        sha_.Update(buffer_.data(), got);
        at += static_cast<std::int64_t>(got);
    }
    return true;
}

void Hasher::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] {
            return stop_ || (!cancelled_ && (!ranges_.empty() || (endAsked_ && !finished_)));
        });
        if (stop_) return;
        const std::uint64_t piece = piece_.load();
        if (!ranges_.empty()) {
            Range range = std::move(ranges_.front());
            ranges_.pop_front();
            busy_ = true;
            lock.unlock();
            std::exception_ptr failure;
            try {
                HashRange(range, piece);
            } catch (...) {
                failure = std::current_exception();
            }
            range.file.reset();  // our handle closes outside the lock
            lock.lock();
            busy_ = false;
            if (failure && piece == piece_.load() && !cancelled_) {
                // The piece's hash can no longer be right: drop the rest of its ranges.
                failure_ = failure;
                ranges_.clear();
            }
            done_.notify_all();
            continue;
        }
        // Every range of the piece is hashed, or the piece failed: its outcome.
        if (!failure_) {
            try {
                if (shaPiece_ != piece && shaPiece_ != 0) sha_.Final();  // none of its bytes
                digest_ = sha_.Final();
                shaPiece_ = 0;
            } catch (...) {
                failure_ = std::current_exception();
                shaPiece_ = kNoPiece;
            }
        }
        finished_ = true;
        done_.notify_all();
    }
}

}  // namespace kolvi
