#pragma once
// The window's texts become the store's 8-bit texts here, and only here: the locale's
// encoding, cut to a byte limit without splitting a character.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>

// The text in the locale's 8-bit encoding, at most maxBytes bytes long, cut before a
// character that would not fit whole.
QByteArray ToBytes(const QString& text, std::size_t maxBytes = static_cast<std::size_t>(-1));
inline std::string ToStdBytes(const QString& text) { return ToBytes(text).toStdString(); }
QString FromBytes(const char* bytes);
inline QString FromBytes(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
