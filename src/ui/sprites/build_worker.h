#pragma once
// Building the edited sprite as it will be stored (Show as Built) on a thread of its own, so
// that a large sprite never holds the window. Only the newest request counts: a request
// replaces the one waiting, and the result of an older one is dropped.

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "imaging/preview_bitmap.h"
#include "sff/project/built_sprite.h"

// A built sprite ready to draw: its bitmap (32 bits, colour 0 transparent, a colour past the
// palette black), or why there is none.
struct BuiltPicture {
    BuiltSprite built;  // its indices dropped once the bitmap is made
    std::shared_ptr<PreviewBitmap> bitmap;
    std::string problem;  // empty when there is a bitmap
    // Where the stored top-left corner lies right of and below the picture's (what crop and
    // autocrop cut), and whether autocrop framed it.
    int cropX = 0, cropY = 0;
    bool framed = false;
};

// Builds and draws on the calling thread.
BuiltPicture MakeBuiltPicture(const SpriteBuildInput& input);

class BuildWorker : public QObject {
    Q_OBJECT
public:
    // Receives, on the window's thread, the newest request's number and its picture.
    using Delivery = std::function<void(uint64_t request, BuiltPicture picture)>;

    explicit BuildWorker(Delivery delivery, QObject* parent = nullptr);
    // Waits for the build in progress and the thread.
    ~BuildWorker() override;
    BuildWorker(const BuildWorker&) = delete;
    BuildWorker& operator=(const BuildWorker&) = delete;

    uint64_t request(SpriteBuildInput input);
    // No request counts any more.
    void dropAll();
    // A request whose result has not been delivered yet.
    bool waiting() const { return waiting_; }

private:
    void work();
    void deliver();

    Delivery delivery_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    std::unique_ptr<SpriteBuildInput> next_;
    uint64_t nextRequest_ = 0;
    uint64_t newest_ = 0;
    uint64_t doneRequest_ = 0;
    BuiltPicture done_;
    bool quit_ = false;
    // Only on the window's thread.
    uint64_t issued_ = 0;
    bool waiting_ = false;
};
