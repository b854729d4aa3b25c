#pragma once
// Which sprites a set holds, by group and image: the project's (read again after any change
// of its sprites, at the first question) or a sprite file's.

#include <QObject>
#include <QSet>
#include <cstdint>
#include <string>

class ProjectDocument;

class SpriteNumbers : public QObject {
    Q_OBJECT
public:
    // The project's sprites, following its changes.
    explicit SpriteNumbers(ProjectDocument& document, QObject* parent = nullptr);

    bool has(int32_t group, int32_t image) const;
    // The sprites of a sprite file instead, until the project is replaced; false with the
    // reason when the file cannot be read.
    bool takeFromSff(const std::string& path, std::string* reason);
    bool fromSff() const { return fromSff_; }

signals:
    // The set changed: what is marked missing is to be looked at again.
    void changed();

private:
    static qint64 Key(int32_t group, int32_t image) {
        return static_cast<qint64>(group) << 32 | static_cast<uint32_t>(image);
    }
    void projectChanged();

    ProjectDocument& document_;
    mutable QSet<qint64> numbers_;
    mutable bool stale_ = true;
    bool fromSff_ = false;
};
