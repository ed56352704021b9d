#pragma once
// PNG files written on a worker thread, so that the renderer does not wait
// for the encoder. Pictures are written one after another in the order they
// were pushed; at most `depth` wait, and push() blocks while that many do.
// The first failure stops the queue: the pictures pushed after it are not
// written, and push() and finish() report that first failure. The files'
// bytes are those write_png makes: the thread changes only when they are
// written.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "render/encoder_settings.hpp"
#include "render/png.hpp"
#include "render/png_encoder.hpp"

namespace output {
class OutputRule;
}

namespace render {

class PngQueue {
public:
    // With a `rule`, each file is first checked against the run's inputs and
    // other outputs (OutputRule::check_file); the rule must outlive the queue.
    explicit PngQueue(const EncoderSettings& settings = {}, std::size_t depth = 4,
                      const output::OutputRule* rule = nullptr);
    ~PngQueue();  // pictures not yet written are dropped
    PngQueue(const PngQueue&) = delete;
    PngQueue& operator=(const PngQueue&) = delete;

    // Keeps the picture (no copy) until its file is written; it must not
    // change meanwhile (render/picture_pool.hpp hands out such pictures).
    // False with `problem` set once a file has failed.
    bool push(std::filesystem::path file, std::shared_ptr<const Picture> picture,
              std::string& problem);
    // Waits until every pushed picture is written; false with the first failure.
    bool finish(std::string& problem);

private:
    struct Job {
        std::filesystem::path file;
        std::shared_ptr<const Picture> picture;
    };
    void work();
    bool write(const Job& job, std::string& problem);

    const output::OutputRule* rule_;
    const std::size_t depth_;
    PngEncoder encoder_;  // used by the worker only
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::string failure_;
    bool writing_ = false, stopping_ = false;
    std::thread worker_;  // last: started once everything above is made
};

}  // namespace render
