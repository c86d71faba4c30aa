#include "CustomQApplication.h"

#include "ClassroomWindow/Canvas/Gadgets/TimerGadgetsView.h"
#include "ClassroomWindow/ChatDisplayView.h"
#include "CustomProxyStyle.h"

#include "Base/LocaleText.h"
#include "Base/update/UpdateUtility.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTranslator>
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

// Names, file names and replies from the service reach labels everywhere, and every tooltip is a
// label too: a label whose code did not choose markup shows its text as it is, so that markup
// in such text is never parsed (nor the files it names read). Labels that show markup of their
// own say so with Qt::RichText; a label given text before it is first shown must choose its
// format itself, as Qt takes that text for markup at once.
void KeepLabelPlain(QObject *receiver, const QEvent *event)
{
    if (event->type() != QEvent::Polish)
        return;
    auto *label = qobject_cast<QLabel *>(receiver);
    if (label && label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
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

void CustomQApplication::closeWindows()
{
    // Listed again after every window that closed, until a whole pass closes none. A window
    // that shows itself again once closed is left alone.
    QList<QPointer<QWidget>> closed;
    for (bool closedOne = true; closedOne;) {
        closedOne = false;
        const QWidgetList windows = topLevelWidgets();
        for (QWidget *window : windows) {
            if (!window->isVisible() || closed.contains(window) || !window->close())
                continue;
            closed.append(window);
            closedOne = true;
            break;
        }
    }
}

bool CustomQApplication::installQtTranslations()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QTranslator *>(QStringLiteral("QtTranslations")))
        return app != nullptr;
    auto *translator = new QTranslator(app);
    translator->setObjectName(QStringLiteral("QtTranslations"));
    if (!translator->load(QStringLiteral("qt_zh_CN"),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        qWarning() << "Qt's own translations are not installed: its dialogs stay in English";
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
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
    KeepLabelPlain(receiver, event);
    return QApplication::notify(receiver, event);
}

void CustomQApplication::createCustomContextMenu(QLineEdit *edit, const QContextMenuEvent *event)
{
    // The standard entries carry shortcut suffixes; they are matched by their texts as Qt
    // shows them, translated or not, and relabelled; everything else goes.
    const struct
    {
        const char *source;
        QString text;
    } entries[] = {
        {"Cu&t", text("IDS_CUT")},
        {"&Copy", text("IDS_COPY")},
        {"&Paste", text("IDS_PASTE")},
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
                if (action->text().contains(QLineEdit::tr(entry.source))) {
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
