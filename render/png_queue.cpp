/*
 * Moves encoding and writing of pictures onto one worker thread. Callers and worker share the job
 * deque, the failure text and two flags, all under one mutex, and a single condition variable
 * signals their changes. A job goes from push() through the deque to work(), which writes it with
 * the lock released. The first failure text is never cleared, so it ends later waits and makes the
 * worker drop what is left.
 */
#include "render/png_queue.hpp"

#include <algorithm>
#include <new>

#include "output/output_rule.hpp"

namespace render {

// A depth of 0 would leave push() waiting for room that cannot come, so it is raised to 1.
PngQueue::PngQueue(const EncoderSettings& settings, std::size_t depth,
                   const output::OutputRule* rule)
    : rule_(rule),
      depth_(std::max<std::size_t>(depth, 1)),
      encoder_(settings.png_level),
      worker_([this] { work(); }) {}

PngQueue::~PngQueue() {
    {
        // Set under the lock, so the worker cannot test its condition, miss the change and then
        // sleep through the notification.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

bool PngQueue::push(std::filesystem::path file, std::shared_ptr<const Picture> picture,
                    std::string& problem) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.size() < depth_ || !failure_.empty(); });
    if (!failure_.empty()) {
        problem = failure_;
        return false;
    }
    jobs_.push_back({std::move(file), std::move(picture)});
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool PngQueue::finish(std::string& problem) {
    std::unique_lock lock(mutex_);
    // An empty deque is not enough: the worker takes a job out before writing it, and writing_
    // covers that gap.
    changed_.wait(lock, [this] { return (jobs_.empty() && !writing_) || !failure_.empty(); });
    if (failure_.empty()) return true;
    problem = failure_;
    return false;
}

void PngQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Reached with no jobs only when stopping_ is set. Jobs still waiting at that point are
        // taken out one by one and dropped unwritten.
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        const bool dropped = stopping_ || !failure_.empty();
        writing_ = true;
        // push() can add jobs during the slow part. With a depth of 4, four pictures may wait
        // while a fifth is being written.
        lock.unlock();
        std::string problem;
        const bool written = dropped || write(job, problem);
        job.picture.reset();  // back to its pool before the next push is let in
        lock.lock();
        writing_ = false;
        if (!written && failure_.empty()) failure_ = std::move(problem);
        // Wakes all waiters, since push() and finish() wait on the same variable for different
        // conditions.
        changed_.notify_all();
    }
}

bool PngQueue::write(const Job& job, std::string& problem) {
    if (rule_ != nullptr) {
        if (std::string refused = rule_->check_file(job.file); !refused.empty()) {
            problem = job.file.string() + ": " + refused;
            return false;
        }
    }
    try {
        return write_png(job.file, *job.picture, encoder_, problem);
    } catch (const std::bad_alloc&) {  // would end the process on this thread
        problem = job.file.string() + ": not enough memory to encode the picture";
        return false;
    }
}

}  // namespace render
