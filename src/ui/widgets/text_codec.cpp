#include "ui/widgets/text_codec.h"

QByteArray ToBytes(const QString& text, std::size_t maxBytes) {
    QByteArray bytes = text.toLocal8Bit();
    if (static_cast<std::size_t>(bytes.size()) <= maxBytes) return bytes;
    // Drop whole characters from the end until the rest fits.
    QString cut = text;
    while (!cut.isEmpty() && static_cast<std::size_t>(cut.toLocal8Bit().size()) > maxBytes) {
        cut.chop(cut.size() >= 2 && cut.at(cut.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return cut.toLocal8Bit();
}

QString FromBytes(const char* bytes) { return QString::fromLocal8Bit(bytes); }
