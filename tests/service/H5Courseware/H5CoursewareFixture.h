#pragma once

// The fixture pages of web courseware (H5Courseware/): a source page that lists web
// courseware and sends the pick, and a web courseware page that sends "kwp_cw_cmd://"
// commands and records what it receives. Each folder carries its own copy of Qt's
// web-channel client script.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QWebChannel>

#include <utility>
#include <vector>

namespace H5CoursewareFixture {

inline QByteArray readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt's own client script of the web channel, as Qt WebChannel ships it.
inline QByteArray webChannelScript()
{
    // Names the library so that it and its resources are loaded.
    (void)QWebChannel::staticMetaObject.className();
    return readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
}

// Below the content prefix.
inline QString sourcePage()
{
    return QStringLiteral("h5cw/source/index.html");
}

inline QString lessonPage()
{
    return QStringLiteral("h5cw/lesson/index.html");
}

// (path below the content prefix, bytes) of every file.
inline std::vector<std::pair<QString, QByteArray>> files()
{
    return {{sourcePage(), readResource(QStringLiteral(":/H5Courseware/source.html"))},
            {QStringLiteral("h5cw/source/qwebchannel.js"), webChannelScript()},
            {lessonPage(), readResource(QStringLiteral(":/H5Courseware/lesson.html"))},
            {QStringLiteral("h5cw/lesson/qwebchannel.js"), webChannelScript()}};
}

} // namespace H5CoursewareFixture
