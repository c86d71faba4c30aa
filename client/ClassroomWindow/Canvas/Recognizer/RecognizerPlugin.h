#pragma once

#include <QSharedPointer>
#include <QWeakPointer>

QT_BEGIN_NAMESPACE
class QLibrary;
QT_END_NAMESPACE

namespace LS {

namespace Plugin {
class IRecognizer;
}

using RecognizerPointer = QWeakPointer<Plugin::IRecognizer>;

// The loaded recogniser library and the one recogniser it makes, shared by every board
// that recognises strokes. Unloading uninitialises and destroys the recogniser first.
class RecognizerPlugin
{
public:
    RecognizerPlugin();
    ~RecognizerPlugin();
    RecognizerPlugin(const RecognizerPlugin &) = delete;
    RecognizerPlugin &operator=(const RecognizerPlugin &) = delete;

    // Empty when the library or its entry points are missing or it made nothing.
    RecognizerPointer createRecognizer();

    static QString libraryPath();
    static QString modelFolder();

private:
    using CreateFunction = Plugin::IRecognizer *(*)();
    using DestroyFunction = void (*)(Plugin::IRecognizer *);

    QLibrary *m_library = nullptr;
    QSharedPointer<Plugin::IRecognizer> m_recognizer;
    CreateFunction m_create = nullptr;
    DestroyFunction m_destroy = nullptr;
};

} // namespace LS
