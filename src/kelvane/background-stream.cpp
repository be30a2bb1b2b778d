// A write-only stream whose data a thread of its own writes to the descriptor.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "kelvane-int.h"

namespace {

// What the stream may have handed over and not yet seen written: beyond it a write waits for the
// thread, so that a disk slower than the data holds the writer back instead of filling memory.
constexpr size_t queue_limit = 16 << 20;
// Written chunks kept for reuse, so that a steady stream of writes allocates nothing.
constexpr size_t spare_chunks = 4;

struct chunk {
    char *bytes = nullptr;
    size_t size = 0;
    size_t capacity = 0;
};

// Writes all of it: 0, or the errno of the failed write.
int write_all(int descriptor, const char *bytes, size_t size)
{
    while (size > 0) {
        ssize_t n = write(descriptor, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno != 0 ? errno : EIO;
        if (n == 0)
            return EIO;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

struct background_sink {
    int descriptor = -1;
    std::mutex lock;
    std::condition_variable work;  // the thread waits for a chunk or the end
    std::condition_variable room;  // the stream waits for room, a drain for the queue's end
    std::deque<chunk> queue;
    std::vector<chunk> spare;
    size_t unwritten = 0;  // bytes queued or being written
    int error = 0;         // the errno of the first failed write; later chunks are dropped
    bool ending = false;
    std::thread thread;
};

namespace {

void recycle(background_sink *sink, chunk c)
{
    if (sink->spare.size() < spare_chunks)
        sink->spare.push_back(c);
    else
        std::free(c.bytes);
}

void run_sink(background_sink *sink)
{
    std::unique_lock<std::mutex> hold(sink->lock);
    for (;;) {
        sink->work.wait(hold, [sink] { return !sink->queue.empty() || sink->ending; });
        if (sink->queue.empty())
            return;
        chunk c = sink->queue.front();
        sink->queue.pop_front();
        int failed = sink->error;
        hold.unlock();
        if (failed == 0)
            failed = write_all(sink->descriptor, c.bytes, c.size);
        hold.lock();
        sink->unwritten -= c.size;
        if (sink->error == 0)
            sink->error = failed;
        recycle(sink, c);
        sink->room.notify_all();
    }
}

// Records the first failure: every later write fails with it, so the file never has a hole.
ssize_t sink_failed(background_sink *sink, std::unique_lock<std::mutex> &hold, int error)
{
    if (!hold.owns_lock())
        hold.lock();
    if (sink->error == 0)
        sink->error = error;
    errno = sink->error;
    return -1;
}

// stdio's write of its buffer: a copy is queued for the thread; once a write has failed every
// further one fails with its errno.
ssize_t sink_write(void *cookie, const char *bytes, size_t size)
{
    auto *sink = static_cast<background_sink *>(cookie);
    std::unique_lock<std::mutex> hold(sink->lock);
    sink->room.wait(hold, [sink] { return sink->error != 0 || sink->unwritten < queue_limit; });
    if (sink->error != 0)
        return sink_failed(sink, hold, sink->error);
    chunk c;
    if (!sink->spare.empty()) {
        c = sink->spare.back();
        sink->spare.pop_back();
    }
    hold.unlock();
    if (c.capacity < size) {
        std::free(c.bytes);
        c.bytes = static_cast<char *>(std::malloc(size));
        c.capacity = c.bytes != nullptr ? size : 0;
        if (c.bytes == nullptr)
            return sink_failed(sink, hold, ENOMEM);
    }
    std::memcpy(c.bytes, bytes, size);
    c.size = size;
    hold.lock();
    try {
        sink->queue.push_back(c);
    } catch (const std::bad_alloc &) {
        std::free(c.bytes);
        return sink_failed(sink, hold, ENOMEM);
    }
    sink->unwritten += size;
    sink->work.notify_one();
    return static_cast<ssize_t>(size);
}

// Tells the thread to end once the queue is written, and waits for it.
void end_thread(background_sink *sink)
{
    {
        std::lock_guard<std::mutex> hold(sink->lock);
        sink->ending = true;
        sink->work.notify_one();
    }
    sink->thread.join();
}

// fclose's end: the thread finishes the queue, then the descriptor is closed.
int sink_close(void *cookie)
{
    auto *sink = static_cast<background_sink *>(cookie);
    end_thread(sink);
    int failed = sink->error;
    if (close(sink->descriptor) != 0 && failed == 0)
        failed = errno != 0 ? errno : EIO;
    for (chunk &c : sink->spare)
        std::free(c.bytes);
    delete sink;
    if (failed != 0) {
        errno = failed;
        return -1;
    }
    return 0;
}

}  // namespace

FILE *background_stream_open(int descriptor, background_sink **sink_out)
{
    // Refused as fdopen refuses: a descriptor that is not open, or open only for reading.
    int flags = fcntl(descriptor, F_GETFL);
    if (flags == -1)
        return nullptr;
    if ((flags & O_ACCMODE) == O_RDONLY) {
        errno = EINVAL;
        return nullptr;
    }
    auto *sink = new (std::nothrow) background_sink;
    if (sink == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    sink->descriptor = descriptor;
    try {
        sink->thread = std::thread(run_sink, sink);
    } catch (const std::system_error &) {
        delete sink;
        errno = EAGAIN;
        return nullptr;
    }
    cookie_io_functions_t functions{};
    functions.write = sink_write;
    functions.close = sink_close;
    FILE *stream = fopencookie(sink, "w", functions);
    if (stream == nullptr) {
        int saved = errno;
        end_thread(sink);
        delete sink;
        errno = saved;
        return nullptr;
    }
    *sink_out = sink;
    return stream;
}

int background_sink_drain(background_sink *sink)
{
    std::unique_lock<std::mutex> hold(sink->lock);
    sink->room.wait(hold, [sink] { return sink->unwritten == 0; });
    return sink->error;
}
