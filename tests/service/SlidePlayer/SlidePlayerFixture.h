#pragma once

// The files of a slide package played by the fixture player (SlidePlayer/player.html):
// the page, Qt's web-channel client script it carries, and the deck it shows.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QWebChannel>

#include <utility>
#include <vector>

namespace SlidePlayerFixture {

inline QByteArray readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray page()
{
    return readResource(QStringLiteral(":/SlidePlayer/player.html"));
}

// Qt's own client script of the web channel, as Qt WebChannel ships it.
inline QByteArray webChannelScript()
{
    // Names the library so that it and its resources are loaded.
    (void)QWebChannel::staticMetaObject.className();
    return readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
}

struct Slide
{
    QString title;
    QStringList items; // one click each
};

struct Deck
{
    std::vector<Slide> slides;
    int version = 0;
    bool eventTrigger = false;
    int width = 16;
    int height = 9;
};

inline QByteArray config(const Deck &deck)
{
    QJsonArray slides;
    for (const Slide &slide : deck.slides) {
        slides.append(
            QJsonObject{{QStringLiteral("title"), slide.title},
                        {QStringLiteral("items"), QJsonArray::fromStringList(slide.items)}});
    }
    const QJsonObject object{{QStringLiteral("slides"), slides},
                             {QStringLiteral("version"), deck.version},
                             {QStringLiteral("event_trigger"), deck.eventTrigger},
                             {QStringLiteral("width"), deck.width},
                             {QStringLiteral("height"), deck.height}};
    return "window.playerConfig = " + QJsonDocument(object).toJson(QJsonDocument::Compact) + ";\n";
}

// (name in the package, bytes) of every file of the package.
inline std::vector<std::pair<QString, QByteArray>> files(const Deck &deck)
{
    return {{QStringLiteral("index.html"), page()},
            {QStringLiteral("qwebchannel.js"), webChannelScript()},
            {QStringLiteral("config.js"), config(deck)}};
}

// The demo course's deck "分数练习".
inline Deck demoDeck()
{
    Deck deck;
    deck.slides = {{QStringLiteral("分数练习"),
                    {QStringLiteral("1/2 + 1/4 = ?"), QStringLiteral("先通分：2/4 + 1/4")}},
                   {QStringLiteral("答案"), {QStringLiteral("3/4")}},
                   {QStringLiteral("练习"), {}}};
    return deck;
}

} // namespace SlidePlayerFixture
