/*
 * Declares the updater window's form as plain pointers to its widgets. They are null until setupUi
 * has created the widgets, and they stay valid only as long as the window that owns them.
 */
#pragma once

#include <QtGlobal>

// Forward declarations are enough for pointers, so users of this header include just the widget
// headers they need.
QT_BEGIN_NAMESPACE
class QLabel;
class QMainWindow;
class QPushButton;
class QStackedWidget;
class QWidget;
QT_END_NAMESPACE

namespace LS {
class MyProgress;
}

// The updater window's form: a stack of three pages and the two window buttons.
class Ui_Updater
{
public:
    QWidget *centralWidget = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *stCheckUpdate = nullptr;
    QLabel *lbLogo = nullptr;
    QLabel *lbName = nullptr;
    QLabel *lbUpdateInfo = nullptr;
    QPushButton *btnNotUpdate = nullptr;
    QPushButton *btnUpdate = nullptr;
    QPushButton *btnReCheckUpdate = nullptr;
    // Shown while files download.
    QWidget *stUpdating = nullptr;
    QLabel *lbBigIcon = nullptr;
    QLabel *lbUpdatePercent = nullptr;
    LS::MyProgress *progressBar = nullptr;
    QLabel *lb_update_text = nullptr;
    // Serves both success and failure; the Updater fills in icon, texts and button.
    QWidget *stUpdateResult = nullptr;
    QLabel *lbResultIcon = nullptr;
    QLabel *lbUpdateResult = nullptr;
    QLabel *lbResultText = nullptr;
    QPushButton *btnResult = nullptr;
    QPushButton *btnMin = nullptr;
    QPushButton *btnClose = nullptr;

    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);
};
