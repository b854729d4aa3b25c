// The window's texts as the store's bytes: cut to a limit, never inside a character.

#include <gtest/gtest.h>

#include <QString>

#include "ui/widgets/text_codec.h"

TEST(TextCodec, CutsAtTheLimitBeforeACharacterThatWouldNotFit) {
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units, 4 bytes
    const QString longText = QString(32767, QChar(0xE9));         // 65,534 bytes
    struct Case {
        QString text;
        std::size_t max;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"abc", 2, "ab"},
        {"abc", 3, "abc"},
        {"abc", static_cast<std::size_t>(-1), "abc"},
        {QString(3, QChar(0xE9)), 5, "\xC3\xA9\xC3\xA9"},
        {"a" + smile, 4, "a"},
        {"a" + smile, 5, "a\xF0\x9F\x98\x80"},
        {"a" + smile + "b", 0, ""},
        {longText, 255, QByteArray("\xC3\xA9").repeated(127)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(8).toStdString() + " / " + std::to_string(c.max));
        EXPECT_EQ(ToBytes(c.text, c.max), c.bytes);
    }
}
