#pragma once
// Failed checks show Qt's texts as texts. Every file of the window tests sees this before
// any check (it is part of their precompiled header), so that one printer serves them all.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
