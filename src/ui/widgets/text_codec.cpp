#include "ui/widgets/text_codec.h"

#include <string_view>

#include "platform/utf8_cut.h"

QByteArray ToBytes(const QString& text, std::size_t maxBytes) {
    // Qt 6 encodes the locale's 8-bit text as UTF-8 on every Unix system: encoded once, the
    // bytes are cut before the first character that would not fit whole.
    QByteArray bytes = text.toLocal8Bit();
    if (static_cast<std::size_t>(bytes.size()) <= maxBytes) return bytes;
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    bytes.truncate(static_cast<qsizetype>(Utf8CutLength(view, maxBytes)));
    return bytes;
}

QString FromBytes(const char* bytes) { return QString::fromLocal8Bit(bytes); }
