#include "ui/sprites/sprite_preview.h"

#include <sys/stat.h>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "imaging/png_decoder.h"
#include "platform/strict_int.h"
#include "preview/zoom_steps.h"
#include "ui/settings/preferences.h"
#include "ui/sprites/preview_loader.h"
#include "ui/widgets/file_follower.h"

SpritePreview::SpritePreview(QWidget* parent) : QWidget(parent) {
    // Children are made here, once every member is set: adding one sends this widget an
    // event, which reads them.
    loader_ = new PreviewLoader(
        [this](uint64_t, std::unique_ptr<PreviewBitmap> bitmap) { takeDecoded(std::move(bitmap)); },
        this);
    follower_ = new FileFollower(this);
    loadingTimer_ = new QTimer(this);
    loadingTimer_->setSingleShot(true);
    loadingTimer_->setInterval(100);
    connect(loadingTimer_, &QTimer::timeout, this, [this] { setShowsLoading(decoding()); });
    connect(follower_, &FileFollower::changed, this, &SpritePreview::reloadFollowed);
    setObjectName(QStringLiteral("spritePreview"));
    setMouseTracking(true);
    // A click on the preview leaves the focus where it was (the axis fields, say).
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpritePreview::currentAxis(int32_t* ax, int32_t* ay) const {
    *ax = 0;
    *ay = 0;
    if (axisSource_) axisSource_(ax, ay);
}

void SpritePreview::setPreferences(const Preferences* preferences) {
    if (preferences_) disconnect(preferences_, nullptr, this, nullptr);
    preferences_ = preferences;
    if (!preferences_) return;
    connect(preferences_, &Preferences::zoomChanged, this, [this] {
        int32_t ax, ay;
        currentAxis(&ax, &ay);
        if (dragActive_) {
            // The drag goes on from here at the new zoom.
            pressPoint_ = lastPoint_;
            pressAx_ = ax;
            pressAy_ = ay;
        }
        draw(ax, ay);
    });
}

int SpritePreview::zoom() const { return preferences_ ? preferences_->zoom() : 1; }

void SpritePreview::setOrigin(Origin origin) {
    origin_ = origin;
    layoutPreview();
}

void SpritePreview::layoutPreview() {
    const int w = width(), h = height();
    canvas_.Resize(w, h);
    image_ =
        QImage(reinterpret_cast<const uchar*>(canvas_.pixels()), canvas_.width(), canvas_.height(),
               static_cast<qsizetype>(canvas_.stride()), QImage::Format_RGB32);
    const int shift = preferences_ && preferences_->eighthAxisOrigin() ? 3 : 2;
    switch (origin_) {
        case Origin::Centre:
            originX_ = w / 2;
            originY_ = h / 2;
            break;
        case Origin::UpperLeft:
            originX_ = w >> shift;
            originY_ = h >> shift;
            break;
        case Origin::BottomCentre:
            originX_ = w / 2;
            originY_ = h - (h >> shift);
            break;
    }
    int32_t ax, ay;
    currentAxis(&ax, &ay);
    draw(ax, ay);
}

SpritePreview::FileIdentity SpritePreview::Identify(const std::string& path, bool* exists) {
    struct stat st {};
    *exists = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!*exists) return FileIdentity{};
    return {path,
            static_cast<unsigned long long>(st.st_dev),
            static_cast<unsigned long long>(st.st_ino),
            static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec};
}

bool SpritePreview::loadImage(const std::string& path, bool forgetOnFailure) {
    reloading_ = false;
    follower_->follow(path);
    return load(path, forgetOnFailure, false);
}

bool SpritePreview::load(const std::string& path, bool forgetOnFailure, bool keepWhileDecoding) {
    bool exists = false;
    FileIdentity identity = Identify(path, &exists);
    identity.zeroTransparent = zeroTransparent_;
    seen_ = identity;
    if (exists) {
        if (sprite_ && identity == loaded_) {  // already shown, unchanged
            loader_->dropAll();
            loadingTimer_->stop();
            setShowsLoading(false);
            return true;
        }
        if (loader_->waiting() && identity == pending_) {  // already on its way
            pendingForget_ = forgetOnFailure;
            return false;
        }
        const int64_t pixels = PngHeaderPixels(path.c_str());
        if (pixels > inlineDecodePixels_) {
            ++decodes_;
            pending_ = identity;
            pendingForget_ = forgetOnFailure;
            if (forgetOnFailure && !keepWhileDecoding) {
                // Another record's sprite: its picture is not this one's.
                setSprite(nullptr);
                loaded_ = FileIdentity{};
            }
            loader_->request(path, zeroTransparent_);
            if (!showsLoading_) loadingTimer_->start();
            return false;
        }
    }
    loader_->dropAll();
    loadingTimer_->stop();
    setShowsLoading(false);
    std::unique_ptr<PreviewBitmap> decoded;
    if (exists) {
        ++decodes_;
        decoded = LoadPngBitmap(path.c_str(), nullptr, nullptr, nullptr, nullptr, zeroTransparent_);
    }
    if (!decoded) {
        if (forgetOnFailure) {
            setSprite(nullptr);
            loaded_ = FileIdentity{};
        }
        return false;
    }
    setSprite(std::move(decoded));  // the previous bitmap is released here
    loaded_ = identity;
    return true;
}

void SpritePreview::reloadFollowed() {
    const std::string& path = follower_->path();
    if (path.empty()) return;
    bool exists = false;
    FileIdentity now = Identify(path, &exists);
    now.zeroTransparent = zeroTransparent_;
    if (now == seen_) return;  // not changed after all
    // What the disk holds now replaces the picture; a file that went away leaves the
    // preview as a failed load leaves it.
    load(path, true, true);
    if (loader_->waiting()) {
        reloading_ = true;  // told when the decode is shown
        return;
    }
    int32_t ax, ay;
    currentAxis(&ax, &ay);
    draw(ax, ay);
    emit followedFileReloaded();
}

void SpritePreview::setSprite(std::unique_ptr<PreviewBitmap> sprite) {
    sprite_ = std::move(sprite);
    canvas_.SpriteChanged();
}

void SpritePreview::setBuilt(std::shared_ptr<const PreviewBitmap> bitmap, int cropX, int cropY,
                             bool framed, const QString& note) {
    if (bitmap != built_) canvas_.SpriteChanged();
    built_ = std::move(bitmap);
    builtCropX_ = cropX;
    builtCropY_ = cropY;
    builtFramed_ = framed;
    builtNote_ = note;
    update();
    int32_t ax, ay;
    currentAxis(&ax, &ay);
    draw(ax, ay);
}

QRect SpritePreview::keptFrame() const {
    if (!built_ || !builtFramed_) return QRect();
    int32_t ax, ay;
    currentAxis(&ax, &ay);
    const int z = zoom();
    const int64_t left = int64_t{originX_} - (int64_t{ax} - builtCropX_) * z;
    const int64_t top = int64_t{originY_} - (int64_t{ay} - builtCropY_) * z;
    return QRect(static_cast<int>(left) - 1, static_cast<int>(top) - 1, built_->width() * z + 2,
                 built_->height() * z + 2);
}

void SpritePreview::setReference(std::shared_ptr<const PreviewBitmap> bitmap, int32_t ax,
                                 int32_t ay, int opacityPercent, const QString& label,
                                 bool redraw) {
    if (bitmap != reference_) canvas_.UnderlayChanged();
    reference_ = std::move(bitmap);
    referenceAx_ = ax;
    referenceAy_ = ay;
    referenceOpacity_ = opacityPercent;
    if (label != referenceLabel_) {
        referenceLabel_ = label;
        update();
    }
    if (!redraw) return;
    int32_t fx, fy;
    currentAxis(&fx, &fy);
    draw(fx, fy);
}

void SpritePreview::setIndexZeroTransparent(bool on) {
    if (on == zeroTransparent_) return;
    zeroTransparent_ = on;
    const std::string path = follower_->path();
    if (path.empty() || (!sprite_ && !loader_->waiting())) return;
    // The shown picture again, decoded the new way (kept while a large one decodes).
    if (!load(path, true, true)) return;
    int32_t ax, ay;
    currentAxis(&ax, &ay);
    draw(ax, ay);
}

bool SpritePreview::decoding() const { return loader_->waiting(); }

int SpritePreview::loadingDelay() const { return loadingTimer_->interval(); }
void SpritePreview::setLoadingDelay(int ms) { loadingTimer_->setInterval(ms); }

void SpritePreview::setShowsLoading(bool shows) {
    if (shows == showsLoading_) return;
    showsLoading_ = shows;
    update();
}

void SpritePreview::takeDecoded(std::unique_ptr<PreviewBitmap> bitmap) {
    const bool ok = bitmap != nullptr;
    if (ok) {
        setSprite(std::move(bitmap));
        loaded_ = pending_;
    } else if (pendingForget_) {
        setSprite(nullptr);
        loaded_ = FileIdentity{};
    }
    pending_ = FileIdentity{};
    loadingTimer_->stop();
    setShowsLoading(false);
    int32_t ax, ay;
    currentAxis(&ax, &ay);
    draw(ax, ay);
    emit imageDecoded(ok);
    if (reloading_) {
        reloading_ = false;
        emit followedFileReloaded();
    }
}

void SpritePreview::draw(int32_t ax, int32_t ay) {
    if (canvas_.width() != width() || canvas_.height() != height()) {
        // Not laid out at this size yet: the layout draws.
        layoutPreview();
        return;
    }
    const int z = zoom();
    CanvasUnderlay underlay;
    if (reference_) {
        underlay.bitmap = reference_.get();
        underlay.left = int64_t{originX_} - int64_t{referenceAx_} * z;
        underlay.top = int64_t{originY_} - int64_t{referenceAy_} * z;
        underlay.opacityPercent = referenceOpacity_;
    }
    // As built: the built picture, placed by what the crop took off its left and top.
    const PreviewBitmap* shown = built_ ? built_.get() : sprite_.get();
    const int64_t cropX = built_ ? builtCropX_ : 0, cropY = built_ ? builtCropY_ : 0;
    const CanvasRect changed = canvas_.Compose(shown, int64_t{originX_} - (int64_t{ax} - cropX) * z,
                                               int64_t{originY_} - (int64_t{ay} - cropY) * z,
                                               originX_, originY_, z, underlay, built_ != nullptr);
    // The frame moves with the sprite: painted over the canvas, all of it again.
    if (built_ && builtFramed_ && !changed.empty()) update();
    // Only what changed is painted again.
    if (!changed.empty()) update(QRect(changed.x, changed.y, changed.w, changed.h));
}

bool SpritePreview::overSprite(int x, int y, int32_t ax, int32_t ay) const {
    if (!sprite_) return false;
    const int z = zoom();
    const int64_t left = int64_t{originX_} - int64_t{ax} * z;
    const int64_t top = int64_t{originY_} - int64_t{ay} * z;
    return left < x && x < left + int64_t{sprite_->width()} * z && top < y &&
           y < top + int64_t{sprite_->height()} * z;
}

void SpritePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (image_.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawImage(QPoint(0, 0), image_);
    if (built_ && builtFramed_) {
        // What autocrop keeps, framed just outside it.
        painter.setPen(QColor(255, 0, 160));
        painter.setBrush(Qt::NoBrush);
        const QRect frame = keptFrame();
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    if (!builtNote_.isEmpty()) {
        // Why the sprite cannot be built as it stands, in the upper-right corner.
        // Wrapped to the preview's width, as many lines as it takes.
        const QFontMetrics metrics = fontMetrics();
        const int room = std::max(width() - 16, 40);
        const QRect text = metrics.boundingRect(
            QRect(0, 0, room, 10000), Qt::TextWordWrap | Qt::TextWrapAnywhere, builtNote_);
        const QRect box(width() - text.width() - 12, 4, text.width() + 8, text.height() + 4);
        painter.fillRect(box, QColor(255, 255, 255, 230));
        painter.setPen(QColor(200, 0, 0));
        painter.drawText(box.adjusted(4, 2, -4, -2), Qt::TextWordWrap | Qt::TextWrapAnywhere,
                         builtNote_);
    }
    if (!referenceLabel_.isEmpty()) {
        // The reference's line in the lower-left corner, in the reference's own blue.
        const QFontMetrics metrics = fontMetrics();
        const QRect box(4, height() - metrics.height() - 8,
                        metrics.horizontalAdvance(referenceLabel_) + 8, metrics.height() + 4);
        painter.fillRect(box, QColor(255, 255, 255, 220));
        painter.setPen(QColor(0, 40, 160));
        painter.drawText(box, Qt::AlignCenter, referenceLabel_);
    }
    if (showsLoading_) {
        // A small label in the top-left corner, readable over any picture.
        const QString text = QStringLiteral("Loading\u2026");
        const QFontMetrics metrics = fontMetrics();
        const QRect box(4, 4, metrics.horizontalAdvance(text) + 8, metrics.height() + 4);
        painter.fillRect(box, QColor(255, 255, 255, 220));
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

void SpritePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPreview();
}

void SpritePreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    int32_t ax, ay;
    currentAxis(&ax, &ay);
    const QPoint p = event->position().toPoint();
    if (!overSprite(p.x(), p.y(), ax, ay)) return;
    dragActive_ = true;
    pressPoint_ = lastPoint_ = p;
    pressAx_ = ax;
    pressAy_ = ay;
}

void SpritePreview::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (dragActive_ && !(event->buttons() & Qt::LeftButton)) endDrag();  // released elsewhere
    if (!dragActive_) {
        int32_t ax, ay;
        currentAxis(&ax, &ay);
        setCursor(overSprite(p.x(), p.y(), ax, ay) ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    // The axis moves against the pointer by whole image pixels, counted from where the drag
    // began: at zoom 1 the grabbed pixel stays under the pointer.
    lastPoint_ = p;
    const int z = zoom();
    const int32_t ax = Wrap32(int64_t{pressAx_} - ZoomedPixels(p.x() - pressPoint_.x(), z));
    const int32_t ay = Wrap32(int64_t{pressAy_} - ZoomedPixels(p.y() - pressPoint_.y(), z));
    emit axisDragged(ax, ay);
    draw(ax, ay);
}

void SpritePreview::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a drag starts nothing.
    if (event->button() == Qt::LeftButton && dragActive_) endDrag();
}

void SpritePreview::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QWidget::wheelEvent(event);  // the scroll area scrolls
        return;
    }
    // One step a notch (120 eighths of a degree); finer wheels add up to one.
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    wheelAngle_ -= steps * 120;
    if (steps != 0) emit zoomStepRequested(steps);
    event->accept();
}

bool SpritePreview::event(QEvent* event) {
    // A drag also ends when the pointer grab is taken away (another window, a popup).
    if (dragActive_ && (event->type() == QEvent::UngrabMouse ||
                        event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide))
        endDrag();
    return QWidget::event(event);
}

void SpritePreview::endDrag() {
    dragActive_ = false;
    setCursor(Qt::ArrowCursor);
    emit dragEnded();
}
