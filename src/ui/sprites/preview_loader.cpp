/*
 * Decodes PNG files into preview bitmaps on one background thread. A request overwrites the single
 * waiting slot and raises stale_, which the decoder is given by address, so that work on an older
 * file can be told it is no longer wanted. Whatever the decoder returns, its number must still be
 * the newest both when the bitmap is stored and when deliver hands it on.
 */
#include "ui/sprites/preview_loader.h"

#include "imaging/png_decoder.h"

PreviewLoader::PreviewLoader(Delivery delivery, QObject* parent)
    : QObject(parent), delivery_(std::move(delivery)) {}

PreviewLoader::~PreviewLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        // Tells a decode in progress as well, because the join below waits for it.
        stale_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

uint64_t PreviewLoader::request(const std::string& path, bool indexZeroTransparent) {
    const uint64_t id = ++issued_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        nextPath_ = path;
        nextZeroTransparent_ = indexZeroTransparent;
        nextRequest_ = id;
        newest_ = id;
        stale_ = true;  // the decode in progress, if any, is for an older request
        done_.reset();
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    wake_.notify_one();
    waiting_ = true;
    return id;
}

void PreviewLoader::dropAll() {
    // A number is used up without queueing anything, which makes each earlier request older than
    // newest_.
    const uint64_t id = ++issued_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        nextRequest_ = 0;
        newest_ = id;
        stale_ = true;
        done_.reset();
    }
    waiting_ = false;
}

void PreviewLoader::work() {
    for (;;) {
        std::string path;
        uint64_t id = 0;
        bool zeroTransparent = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || nextRequest_ != 0; });
            if (quit_) return;
            path = std::move(nextPath_);
            zeroTransparent = nextZeroTransparent_;
            id = nextRequest_;
            nextRequest_ = 0;
            // Lowered under the same lock that takes the request, so a request arriving later
            // raises it again and its signal cannot be wiped out here.
            stale_ = false;
            ++begun_;
        }
        std::unique_ptr<PreviewBitmap> bitmap =
            LoadPngBitmap(path.c_str(), nullptr, nullptr, nullptr, &stale_, zeroTransparent);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++finished_;
            if (id != newest_) continue;  // a newer request came meanwhile: dropped
            // A null bitmap is stored and delivered like any other, so the receiver must be ready
            // for one.
            done_ = std::move(bitmap);
            doneRequest_ = id;
        }
        QMetaObject::invokeMethod(this, &PreviewLoader::deliver, Qt::QueuedConnection);
    }
}

void PreviewLoader::deliver() {
    std::unique_ptr<PreviewBitmap> bitmap;
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (doneRequest_ == 0 || doneRequest_ != newest_) return;
        id = doneRequest_;
        doneRequest_ = 0;
        bitmap = std::move(done_);
    }
    waiting_ = false;
    // The mutex is free again by now, so the receiver may make a new request from inside this
    // call.
    delivery_(id, std::move(bitmap));
}
