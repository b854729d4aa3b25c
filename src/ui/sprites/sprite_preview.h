#pragma once
// The sprite preview right of the tabs: the edited sprite drawn at its natural size (or at
// the preferences' zoom) with its axis pixel on the axis origin, a reference sprite under
// it when one is set, the crosshair through the origin, and dragging the sprite with the
// left button to set the axis. The pixels are composed by PreviewCanvas and shown through a
// QImage over the canvas's own buffer.

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "imaging/preview_bitmap.h"
#include "preview/preview_composer.h"

class FileFollower;
class Preferences;
class PreviewLoader;
class QTimer;

class SpritePreview : public QWidget {
    Q_OBJECT
public:
    // Where the axis origin lies in the preview.
    enum class Origin { Centre, UpperLeft, BottomCentre };

    explicit SpritePreview(QWidget* parent = nullptr);

    // The axis values the sprite is drawn and hit-tested with (the X Axis and Y Axis
    // fields); set by the SFF tab.
    void setAxisSource(std::function<void(int32_t* ax, int32_t* ay)> source) {
        axisSource_ = std::move(source);
    }
    // Whether "(SFF) 1/8 Axis" is on: read at every layout.
    // Where "(SFF) 1/8 Axis" is read at every layout and the zoom is followed; without
    // one both are off.
    void setPreferences(const Preferences* preferences);

    // Places the axis origin for the preview's size and the chosen origin, then redraws.
    void setOrigin(Origin origin);
    void layoutPreview();

    // Loads a PNG file as the sprite. false when there is no such regular file or it does
    // not decode; the sprite shown then stays, unless forgetOnFailure, which shows none.
    // The file last decoded is kept: the same path naming the same unchanged file is not
    // decoded again.
    // A file of more than inlineDecodePixels() pixels decodes on the loader's thread: the
    // call returns false at once (showing no sprite meanwhile when forgetOnFailure), and
    // the sprite is shown, or the failure handled as above, when imageDecoded is emitted.
    // Each call supersedes the decode of an earlier one.
    // The file named last is followed on the disk: written again or replaced by another
    // program, it is loaded again (the picture kept while a large one decodes); removed, it
    // leaves the preview as a failed load does; created, it is shown. followedFileReloaded
    // tells when the new state is shown.
    bool loadImage(const std::string& path, bool forgetOnFailure = false);
    // A decode on the loader's thread whose result has not been shown yet.
    bool decoding() const;
    // "Loading…" in the preview's corner: shown once a decode on the loader's thread has
    // taken loadingDelay() ms, until its picture comes.
    bool showsLoading() const { return showsLoading_; }
    int loadingDelay() const;
    void setLoadingDelay(int ms);
    // Files up to this many pixels decode at once (a few milliseconds); larger ones on the
    // loader's thread.
    int64_t inlineDecodePixels() const { return inlineDecodePixels_; }
    void setInlineDecodePixels(int64_t pixels) { inlineDecodePixels_ = pixels; }
    // Composes with the given axis values and repaints.
    void draw(int32_t ax, int32_t ay);

    // One image pixel as a square of zoom() screen pixels a side, drawn about the axis
    // origin; a drag moves the axis by whole image pixels.
    int zoom() const;
    int originX() const { return originX_; }
    int originY() const { return originY_; }
    Origin origin() const { return origin_; }
    const PreviewBitmap* sprite() const { return sprite_.get(); }
    // The sprite's bitmap, to be kept by another (the reference sprite) after it goes, and
    // the file it came from (empty while none).
    std::shared_ptr<const PreviewBitmap> sharedSprite() const { return sprite_; }
    const std::string& spritePath() const { return loaded_.path; }
    // Whether the sprite shown was decoded with its colour 0 transparent.
    bool spriteZeroTransparent() const { return loaded_.zeroTransparent; }

    // The reference sprite, drawn under the edited one with its own axis on the origin at
    // the same zoom (see CanvasUnderlay), and label in the preview's lower-left corner.
    // A null bitmap: none.
    void setReference(std::shared_ptr<const PreviewBitmap> bitmap, int32_t ax, int32_t ay,
                      int opacityPercent, const QString& label, bool redraw = true);
    const QString& referenceLabel() const { return referenceLabel_; }
    // Indexed pictures decode with their colour 0 transparent (as a build treats it), so
    // that a reference shows through it; a change decodes the shown picture again.
    void setIndexZeroTransparent(bool on);
    bool indexZeroTransparent() const { return zeroTransparent_; }

    // The sprite as it will be built, drawn in place of the file's picture: its colour 0
    // transparent, its top-left corner (cropX, cropY) image pixels right of and below the
    // picture's, and, when framed, a thin frame round it. note: a line in the preview's
    // upper-right corner (why it cannot be built, or the builder's warning). A null bitmap
    // shows the file's picture again.
    void setBuilt(std::shared_ptr<const PreviewBitmap> bitmap, int cropX, int cropY, bool framed,
                  const QString& note);
    const PreviewBitmap* built() const { return built_.get(); }
    const QString& builtNote() const { return builtNote_; }
    // The frame round what will be kept, in preview pixels; empty when none is shown.
    QRect keptFrame() const;
    const PreviewCanvas& canvas() const { return canvas_; }
    bool dragging() const { return dragActive_; }
    // How many files were decoded since the start (for tests and benchmarks).
    int decodeCount() const { return decodes_; }

signals:
    // The user dragged the sprite: the axis values that keep the grabbed pixel under the
    // pointer.
    void axisDragged(int32_t ax, int32_t ay);
    // The drag ended: released, or the pointer taken away.
    void dragEnded();
    // Ctrl and the wheel over the preview: a zoom step in (steps > 0) or out.
    void zoomStepRequested(int steps);
    // A decode on the loader's thread ended and its outcome is shown (ok: the new sprite).
    void imageDecoded(bool ok);
    // The followed file changed on the disk and what it now holds is shown (when it decodes
    // on the loader's thread: once that decode is done).
    void followedFileReloaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void currentAxis(int32_t* ax, int32_t* ay) const;
    // True when (x, y) lies over the sprite drawn with the given axis: strictly right of
    // its left column and below its top row, up to and including its last ones.
    bool overSprite(int x, int y, int32_t ax, int32_t ay) const;
    void endDrag();
    // Every change of the sprite goes through here: the canvas must compose it again.
    void setSprite(std::unique_ptr<PreviewBitmap> sprite);
    // The loader's result for the newest request.
    void takeDecoded(std::unique_ptr<PreviewBitmap> bitmap);
    struct FileIdentity;
    // The file as it is on the disk now; exists false when it is no regular file.
    static FileIdentity Identify(const std::string& path, bool* exists);
    bool load(const std::string& path, bool forgetOnFailure, bool keepWhileDecoding);
    // The followed file changed: loaded again when it is not what it was.
    void reloadFollowed();

    void setShowsLoading(bool shows);

    QTimer* loadingTimer_ = nullptr;
    bool showsLoading_ = false;
    std::function<void(int32_t*, int32_t*)> axisSource_;
    const Preferences* preferences_ = nullptr;
    Origin origin_ = Origin::Centre;
    int originX_ = 0;
    int originY_ = 0;
    PreviewCanvas canvas_;
    QImage image_;  // wraps canvas_'s pixels
    std::shared_ptr<const PreviewBitmap> sprite_;
    std::shared_ptr<const PreviewBitmap> reference_;
    int32_t referenceAx_ = 0, referenceAy_ = 0;
    int referenceOpacity_ = 50;
    QString referenceLabel_;
    std::shared_ptr<const PreviewBitmap> built_;
    int builtCropX_ = 0, builtCropY_ = 0;
    bool builtFramed_ = false;
    QString builtNote_;
    // The file sprite_ came from, and what it was when decoded.
    struct FileIdentity {
        std::string path;
        unsigned long long device = 0, inode = 0;
        long long size = -1, modifiedNs = 0, changedNs = 0;
        // Decoded with an indexed image's colour 0 transparent.
        bool zeroTransparent = false;
        bool operator==(const FileIdentity& o) const {
            return path == o.path && device == o.device && inode == o.inode && size == o.size &&
                   modifiedNs == o.modifiedNs && changedNs == o.changedNs &&
                   zeroTransparent == o.zeroTransparent;
        }
    } loaded_, pending_;
    // The followed file as the last load saw it (an empty path: it was not there).
    FileIdentity seen_;
    bool reloading_ = false;
    bool pendingForget_ = false;
    int64_t inlineDecodePixels_ = int64_t{1} << 20;
    bool zeroTransparent_ = false;
    PreviewLoader* loader_ = nullptr;
    FileFollower* follower_ = nullptr;
    bool dragActive_ = false;
    // Where the drag began (or the zoom last changed during it), and the axis then.
    QPoint pressPoint_, lastPoint_;
    int32_t pressAx_ = 0, pressAy_ = 0;
    int wheelAngle_ = 0;
    int decodes_ = 0;
};
