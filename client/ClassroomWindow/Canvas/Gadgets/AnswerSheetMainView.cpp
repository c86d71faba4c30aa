/*
 * Bridges the answer sheet's control panel, a QML scene, and C++. The constructor ties scene
 * objects, found by name, to this widget's members: button clicks and list choices are forwarded
 * as its own signals, while dragging runs a slot that moves the panel within its parent. In the
 * other direction, page and action are written as properties of the scene's root, and the names go
 * into its list model.
 */
#include "AnswerSheetMainView.h"

#include "ClassroomWindow/Canvas/Gadgets/GadgetsView.h"

#include <QMetaMethod>
#include <QQuickItem>

namespace LS {

AnswerSheetMainView::AnswerSheetMainView(QWidget *parent)
    : QmlWidget(QStringLiteral("AnswerSheet/AnswerSheetMainView.qml"), parent)
{
    connectScene(QStringLiteral("drag"), "dragging(int,int)", "onDragging(int,int)");
    connectScene(QStringLiteral("closeButton"), "clicked()", "closeButtonClicked()");
    connectScene(QStringLiteral("startButton"), "clicked()", "startButtonClicked()");
    connectScene(QStringLiteral("checkButton"), "clicked()", "checkButtonClicked()");
    connectScene(QStringLiteral("finishButton"), "clicked()", "finishButtonClicked()");
    connectScene(QStringLiteral("userListView"), "userChanged(int)", "userChanged(int)");
}

// findChild searches descendants and not the root itself, so the root has a name of its own here.
// The result is null when the scene has no root or no such object.
QObject *AnswerSheetMainView::sceneObject(const QString &name) const
{
    QQuickItem *root = rootObject();
    if (!root || name == QLatin1String("RootObject"))
        return root;
    return root->findChild<QObject *>(name);
}

void AnswerSheetMainView::connectScene(const QString &object,
                                       const char *signal,
                                       const char *member)
{
    QObject *source = sceneObject(object);
    if (!source)
        return;
    const QMetaObject *sourceMeta = source->metaObject();
    const int signalIndex = sourceMeta->indexOfSignal(QMetaObject::normalizedSignature(signal));
    const QByteArray memberSignature = QMetaObject::normalizedSignature(member);
    // Slots are tried first, then signals: onDragging is found as a slot, closeButtonClicked as a
    // signal that repeats the click.
    int memberIndex = metaObject()->indexOfSlot(memberSignature);
    if (memberIndex < 0)
        memberIndex = metaObject()->indexOfSignal(memberSignature);
    if (signalIndex < 0 || memberIndex < 0) {
        qWarning("AnswerSheetMainView: cannot connect %s.%s", qUtf8Printable(object), signal);
        return;
    }
    connect(source, sourceMeta->method(signalIndex), this, metaObject()->method(memberIndex));
}

void AnswerSheetMainView::setPage(int page)
{
    if (QObject *root = sceneObject(QStringLiteral("RootObject")))
        root->setProperty("page", page);
}

void AnswerSheetMainView::setAction(ASAction action)
{
    if (QObject *root = sceneObject(QStringLiteral("RootObject")))
        root->setProperty("action", int(action));
}

void AnswerSheetMainView::setUserList(const QList<ASUser> &users)
{
    QObject *model = sceneObject(QStringLiteral("userListModel"));
    // An empty list leaves the names already shown in place.
    if (!model || users.isEmpty())
        return;
    // A second list replaces the first rather than adding its names again.
    QMetaObject::invokeMethod(model, "clear");
    for (const ASUser &user : users)
        QMetaObject::invokeMethod(model, "insertUser", Q_ARG(QVariant, user.name));
}

void AnswerSheetMainView::onDragging(int x, int y)
{
    GadgetsView::moveWithinParent(this, x, y);
}

} // namespace LS
