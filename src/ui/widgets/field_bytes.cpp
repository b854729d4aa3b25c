/*
 * Two dynamic properties on the field hold the bytes and the text they were shown as, and
 * comparing that text with the current one decides whether the bytes or the typed text count.
 */
#include "ui/widgets/field_bytes.h"

#include <QLineEdit>
#include <QVariant>

#include "platform/utf8_cut.h"
#include "ui/widgets/text_codec.h"

namespace {
// The bytes given and the text they were shown as, kept on the field itself.
constexpr const char* kBytes = "velmoraFieldBytes";
constexpr const char* kShown = "velmoraFieldShown";
}  // namespace

void SetFieldBytes(QLineEdit* field, const std::string& bytes) {
    const QString shown = FromBytes(bytes);
    // Both properties are set before setText(), whose textChanged signal may make a listener read
    // the field at once.
    field->setProperty(kBytes, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    field->setProperty(kShown, shown);
    field->setText(shown);
}

std::string FieldNameBytes(const QLineEdit* field, std::size_t maxTypedBytes) {
    // FieldBytes() cuts kept bytes too, so an unchanged name needs npos to come back whole.
    return FieldBytes(field, field->property(kShown).toString() == field->text() ? std::string::npos
                                                                                 : maxTypedBytes);
}

std::string FieldBytes(const QLineEdit* field, std::size_t maxBytes) {
    const QVariant shown = field->property(kShown);
    // Typing a change and undoing it matches again. Without isValid(), an empty field never set
    // would match too.
    if (shown.isValid() && shown.toString() == field->text()) {
        const QByteArray kept = field->property(kBytes).toByteArray();
        std::string bytes(kept.constData(), static_cast<std::size_t>(kept.size()));
        bytes.resize(Utf8CutLength(bytes, maxBytes));
        return bytes;
    }
    return ToBytes(field->text(), maxBytes).toStdString();
}
