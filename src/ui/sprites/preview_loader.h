#pragma once
// Decoding the preview's PNG files on a thread of their own, so that the window answers
// while a large file decodes. Only the newest request counts: a request replaces the one
// waiting, stops the decode in progress, and the result of an older one is dropped.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "imaging/preview_bitmap.h"

class PreviewLoader : public QObject {
    Q_OBJECT
public:
    // Receives, on the thread the loader belongs to (the window's), the newest request's
    // number and its bitmap (nullptr when the file did not decode).
    using Delivery = std::function<void(uint64_t request, std::unique_ptr<PreviewBitmap>)>;

    explicit PreviewLoader(Delivery delivery, QObject* parent = nullptr);
    // Stops the decode in progress and waits for the thread.
    ~PreviewLoader() override;
    PreviewLoader(const PreviewLoader&) = delete;
    PreviewLoader& operator=(const PreviewLoader&) = delete;

    // Decodes path (an indexed image's colour 0 transparent when asked); returns the
    // request's number.
    uint64_t request(const std::string& path, bool indexZeroTransparent = false);
    // No request counts any more: nothing is delivered until the next one.
    void dropAll();
    // A request whose result has not been delivered yet.
    bool waiting() const { return waiting_; }
    // How many decodes the thread has begun and how many it has finished, the dropped and
    // the stopped ones included.
    int decodesBegun() const { return begun_; }
    int decodesFinished() const { return finished_; }

private:
    // The decoding thread's loop.
    void work();
    // Queued by the decoding thread to the window's: hands the newest result over.
    void deliver();

    Delivery delivery_;
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    std::string nextPath_;
    bool nextZeroTransparent_ = false;
    uint64_t nextRequest_ = 0;  // 0: nothing to start
    uint64_t newest_ = 0;       // requests older than this are dropped
    uint64_t doneRequest_ = 0;
    std::unique_ptr<PreviewBitmap> done_;
    bool quit_ = false;
    // Set when the decode in progress is no longer wanted; read after every row.
    std::atomic<bool> stale_{false};
    std::atomic<int> begun_{0};
    std::atomic<int> finished_{0};
    // Only on the window's thread.
    uint64_t issued_ = 0;
    bool waiting_ = false;
};
