#pragma once

#include "Common/QmlHelper.h"

#include <QElapsedTimer>
#include <QList>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QString>
#include <QUrl>

class QObject;

namespace LS {

namespace QmlViewDetail {
void prepareEngine(QQmlEngine *engine, QmlHelper *helper);
void logLoading(const QUrl &source, qint64 elapsedMs);
void logWarnings(const QUrl &source, const QList<QQmlError> &warnings);
void connectTooltips(QObject *root, QmlHelper *helper);
} // namespace QmlViewDetail

// Hosts a QML file from the resources' "Qml" folder in a Qt Quick host widget.
template<typename Base, typename Parent> class QmlView : public Base
{
public:
    explicit QmlView(Parent *parent = nullptr) : Base(parent), m_helper(new QmlHelper(this))
    {
        // Set up before any source, so warnings of the first load are logged too.
        QQmlEngine *engine = this->engine();
        if (!engine)
            return;
        QmlViewDetail::prepareEngine(engine, m_helper);
        QObject::connect(engine, &QQmlEngine::warnings, this,
                         [this](const QList<QQmlError> &warnings) {
                             QmlViewDetail::logWarnings(this->source(), warnings);
                         });
    }

    // name is relative to the resources' "Qml" folder, e.g. "Score/ScoreCardListView.qml".
    void setSource(const QString &name)
    {
        QElapsedTimer timer;
        timer.start();
        Base::setSource(QUrl(QStringLiteral("qrc:///Qml/") + name));
        QmlViewDetail::logLoading(this->source(), timer.elapsed());
        QmlViewDetail::connectTooltips(this->rootObject(), m_helper);
    }

private:
    QmlHelper *m_helper;
};

} // namespace LS
