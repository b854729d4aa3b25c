#pragma once
// Text fields that show 8-bit texts from files (settings, projects) and give back the same
// bytes while the user has not changed them, even bytes that are not valid UTF-8.

#include <cstddef>
#include <string>

class QLineEdit;

// Shows bytes in the field (decoded from the locale's encoding) and remembers them.
void SetFieldBytes(QLineEdit* field, const std::string& bytes);

// The bytes the field stands for: those last set by SetFieldBytes while its text is still
// the one shown then, else its text in the locale's encoding. At most maxBytes, cut
// before a character that would not fit whole.
std::string FieldBytes(const QLineEdit* field, std::size_t maxBytes = std::string::npos);

// A record's name as the field stands for it: the bytes last set, whole whatever their
// length, while the text is still the one shown then (a long name from a file survives a
// visit); a text the user changed, at most maxTypedBytes, cut before a character that would
// not fit whole.
std::string FieldNameBytes(const QLineEdit* field, std::size_t maxTypedBytes);
