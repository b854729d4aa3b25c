#pragma once
// The sprites an AIR file's elements show, by group and image: the project's records (their
// PNG files and axes, read again after any change of the project's sprites) or, for an AIR
// file without a project, a sprite file's.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

class ProjectDocument;
struct SffFile;

struct AnimationSprite {
    bool found = false;  // the numbers name a sprite
    QImage image;        // null when its picture cannot be read
    int axisX = 0, axisY = 0;
    QString problem;  // why there is no picture
};

class AnimationSprites : public QObject {
    Q_OBJECT
public:
    explicit AnimationSprites(ProjectDocument& document, QObject* parent = nullptr);
    ~AnimationSprites() override;

    bool has(int32_t group, int32_t image) const;
    // The sprite with its picture (colour 0 clear, as a game shows it), read at the first
    // question and kept until the sprites change.
    AnimationSprite sprite(int32_t group, int32_t image) const;

    // The sprites of a sprite file instead, until the project is replaced; false with the
    // reason when the file cannot be read.
    bool takeFromSff(const std::string& path, std::string* reason);
    bool fromSff() const { return static_cast<bool>(sff_); }
    // "the project", or the sprite file's name.
    QString sourceName() const;

    // The pictures kept are held to this many bytes (256 MiB unless set): past it, the
    // pictures least recently asked for go first.
    void setPictureBudget(qint64 bytes) { budget_ = bytes; }
    qint64 keptPictureBytes() const { return keptBytes_; }
    int keptPictureCount() const { return static_cast<int>(pictures_.size()); }
    // How many pictures were read from their files so far.
    int picturesRead() const { return picturesRead_; }

signals:
    // The sprites changed (a record added, removed, renumbered, its axis moved).
    void changed();

private:
    static qint64 Key(int32_t group, int32_t image) {
        return static_cast<qint64>(group) << 32 | static_cast<uint32_t>(image);
    }
    void projectChanged();
    void index() const;
    AnimationSprite projectSprite(int row) const;
    AnimationSprite sffSprite(std::size_t node) const;

    ProjectDocument& document_;
    std::unique_ptr<SffFile> sff_;
    QString sffName_;
    // The first record (or node) of each pair of numbers.
    mutable QHash<qint64, int> rows_;
    mutable bool stale_ = true;
    void keep(qint64 key, const AnimationSprite& sprite) const;
    void forgetPictures();

    mutable QHash<qint64, AnimationSprite> pictures_;
    // Keys from the least recently asked for to the most; the bytes their pictures hold.
    mutable std::list<qint64> recency_;
    mutable QHash<qint64, std::list<qint64>::iterator> place_;
    mutable qint64 keptBytes_ = 0;
    qint64 budget_ = qint64{256} << 20;
    mutable int picturesRead_ = 0;
};
