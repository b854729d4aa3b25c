/*
 * Turns a sprite build into a drawable bitmap, and runs that work for the window on one background
 * thread. A request goes into a single slot under the mutex; the thread takes it, builds without
 * holding the lock, stores the picture and queues deliver on the object's own thread. Each request
 * and each dropAll takes a fresh number, and a picture passes only while its number is the newest,
 * tested when it is stored and again when it is delivered.
 */
#include "ui/sprites/build_worker.h"

#include <cstring>

#include "model/velmora_data.h"

BuiltPicture MakeBuiltPicture(const SpriteBuildInput& input) {
    BuiltPicture picture;
    picture.built = BuildTakenSprite(input);
    BuiltSprite& built = picture.built;
    if (!built.problem.empty()) {
        picture.problem = built.problem;
        return picture;
    }
    std::shared_ptr<PreviewBitmap> bitmap = PreviewBitmap::Create(built.width, built.height, 32);
    if (!bitmap) {
        picture.problem = "no memory for the built sprite";
        return picture;
    }
    // Blue, green, red, alpha of each index: colour 0 is transparent in the game, and a
    // colour past the palette's end is black.
    uint8_t bgra[256][4] = {};
    for (std::size_t i = 0; i < 256; ++i) {
        // Colours lie four bytes apart in red, green, blue order and are turned round here for the
        // bitmap. With 64 bytes, index 15 still reads bytes 60 to 62, while index 16 would need
        // byte 66 and stays black.
        if (i * 4 + 2 < built.colours.size()) {
            bgra[i][0] = built.colours[i * 4 + 2];
            bgra[i][1] = built.colours[i * 4 + 1];
            bgra[i][2] = built.colours[i * 4];
        }
        bgra[i][3] = i == 0 ? 0 : 255;
    }
    for (int y = 0; y < built.height; ++y) {
        uint8_t* row = bitmap->TopDownRow(y);
        const uint8_t* from = &built.indices[std::size_t(y) * std::size_t(built.width)];
        for (int x = 0; x < built.width; ++x, row += 4) std::memcpy(row, bgra[from[x]], 4);
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<uint8_t>().swap(built.indices);
    picture.bitmap = std::move(bitmap);
    SpriteRecord sprite{};
    ProjectHeader options{};
    input.project->GetSprite(0, &sprite);
    input.project->CopyHeader(&options);
    // The axis marks the same point in both pictures: at 40 in the source and 28 in the built
    // sprite, 12 columns were cut from the left.
    picture.cropX = sprite.axisX - built.axisX;
    picture.cropY = sprite.axisY - built.axisY;
    picture.framed = FlagIsSet(options.autocrop);
    return picture;
}

BuildWorker::BuildWorker(Delivery delivery, QObject* parent)
    : QObject(parent), delivery_(std::move(delivery)) {}

BuildWorker::~BuildWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so the thread cannot miss it between testing its condition and going
        // to sleep.
        quit_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

uint64_t BuildWorker::request(SpriteBuildInput input) {
    const uint64_t id = ++issued_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        next_ = std::make_unique<SpriteBuildInput>(std::move(input));
        nextRequest_ = id;
        newest_ = id;
        done_ = BuiltPicture();
    }
    // The thread starts with the first request and then serves the later ones too.
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    wake_.notify_one();
    waiting_ = true;
    return id;
}

void BuildWorker::dropAll() {
    const uint64_t id = ++issued_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        next_.reset();
        nextRequest_ = 0;
        newest_ = id;
        done_ = BuiltPicture();
    }
    waiting_ = false;
}

void BuildWorker::work() {
    for (;;) {
        std::unique_ptr<SpriteBuildInput> input;
        uint64_t id = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The condition also covers a request made before the thread got here, and wake-ups
            // without a cause.
            wake_.wait(lock, [this] { return quit_ || nextRequest_ != 0; });
            if (quit_) return;
            input = std::move(next_);
            id = nextRequest_;
            nextRequest_ = 0;
        }
        BuiltPicture picture;
        try {
            picture = MakeBuiltPicture(*input);
        } catch (const std::bad_alloc&) {
            picture.problem = "no memory for the built sprite";
        }
        input.reset();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (id != newest_) continue;  // a newer request came meanwhile: dropped
            done_ = std::move(picture);
            doneRequest_ = id;
        }
        QMetaObject::invokeMethod(this, &BuildWorker::deliver, Qt::QueuedConnection);
    }
}

void BuildWorker::deliver() {
    BuiltPicture picture;
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Two finished builds can queue two calls before either runs: the first hands over the
        // newer picture and sets the number to 0, and the second stops here.
        if (doneRequest_ == 0 || doneRequest_ != newest_) return;
        id = doneRequest_;
        doneRequest_ = 0;
        picture = std::move(done_);
    }
    waiting_ = false;
    // Called with the mutex released, since request and dropAll lock it and the receiver may call
    // them. waiting_ is cleared beforehand, so a request made in there keeps its true.
    delivery_(id, std::move(picture));
}
