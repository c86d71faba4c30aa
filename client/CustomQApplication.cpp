#include "CustomQApplication.h"

#include "ClassroomWindow/Canvas/Gadgets/TimerGadgetsView.h"
#include "ClassroomWindow/ChatDisplayView.h"
#include "CustomProxyStyle.h"

#include "Base/LocaleText.h"
#include "Base/update/UpdateUtility.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QtQml/qqml.h>

namespace LS {

namespace {

bool WantsCustomMenu(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu)
        return false;
    auto edit = qobject_cast<QLineEdit *>(receiver);
    return edit && edit->isEnabled() && edit->contextMenuPolicy() != Qt::NoContextMenu;
}

} // namespace

CustomQApplication::CustomQApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    qmlRegisterType<ChatDisplayView>("Classroom", 1, 0, "ChatDisplayView");
    qmlRegisterType<TimerGadgetsView>("LS.TimerGadget", 1, 0, "TimerGadget");
    setStyle(new CustomProxyStyle);
    setEffectEnabled(Qt::UI_FadeTooltip, false);
    setEffectEnabled(Qt::UI_AnimateTooltip, false);
}

CustomQApplication::~CustomQApplication()
{
    clearUpdateFiles();
}

bool CustomQApplication::notify(QObject *receiver, QEvent *event)
{
    if (WantsCustomMenu(receiver, event)) {
        createCustomContextMenu(static_cast<QLineEdit *>(receiver),
                                static_cast<QContextMenuEvent *>(event));
        return true;
    }
    if (event->type() == QEvent::NativeGesture || event->type() == QEvent::Gesture)
        return true;
    return QApplication::notify(receiver, event);
}

void CustomQApplication::createCustomContextMenu(QLineEdit *edit, const QContextMenuEvent *event)
{
    // The standard entries carry mnemonics and shortcut suffixes; they are matched by
    // their English texts and relabelled, everything else goes.
    const struct
    {
        const char *english;
        QString text;
    } entries[] = {
        {"Cu&t", text("IDS_CUT")},
        {"Copy", text("IDS_COPY")},
        {"Paste", text("IDS_PASTE")},
        {"Select All", text("IDS_SELECT_ALL")},
    };

    QMenu *menu = edit->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("CustomLineEdit_menu"));
    menu->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);

    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        bool kept = false;
        if (!action->isSeparator()) {
            for (const auto &entry : entries) {
                if (action->text().contains(QLatin1String(entry.english))) {
                    action->setText(entry.text);
                    kept = true;
                    break;
                }
            }
        }
        if (!kept)
            menu->removeAction(action);
    }

    menu->exec(event->globalPos());
    delete menu;
}

void CustomQApplication::clearUpdateFiles()
{
    const QDir dir(UpdateUtility::UpdatePatchDir());
    const QStringList images = dir.entryList({QStringLiteral("*.dmg")},
                                             QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : images)
        QFile::remove(dir.filePath(name));
}

} // namespace LS
