#pragma once

#include <QApplication>

QT_BEGIN_NAMESPACE
class QContextMenuEvent;
class QLineEdit;
QT_END_NAMESPACE

namespace LS {

// The client's application object: registers the Qt Quick types the views use,
// installs the application style, shows the text of labels and tooltips as plain text
// unless their code asks for markup, gives every line edit a translated context menu,
// swallows trackpad gestures and removes downloaded installer images at exit.
class CustomQApplication : public QApplication
{
    Q_OBJECT
public:
    CustomQApplication(int &argc, char **argv);
    ~CustomQApplication() override;

    // Qt's own texts (file dialogs, standard buttons) in the interface's language, Chinese.
    // False when the translations are not installed on this machine.
    static bool installQtTranslations();

    // Closes every shown window, as closeAllWindows does, but goes on after a window refuses:
    // a main window refuses while its class runs, and closes once the class window has.
    static void closeWindows();

    bool notify(QObject *receiver, QEvent *event) override;
    void createCustomContextMenu(QLineEdit *edit, const QContextMenuEvent *event);
    void clearUpdateFiles();
};

} // namespace LS
