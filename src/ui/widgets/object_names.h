#pragma once
// Names the parts of a window by their roles, so that tests and tools can find them.

#include <QObject>
#include <QString>
#include <initializer_list>
#include <utility>

inline void NameParts(std::initializer_list<std::pair<QObject*, const char*>> parts) {
    for (const auto& [part, name] : parts) part->setObjectName(QString::fromLatin1(name));
}

// The part of window named name, or null.
template <typename T>
T* FindPart(const QObject* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}
