/*
 * Declares a window that takes its title, content and bottom bar through setters and reports
 * close, minimise and maximise-or-restore through signals. The two getters read members kept here,
 * so they need no child widget to exist.
 */
#pragma once

#include "ResizableWidget.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace LS {

// A resizable window shell: a title bar with minimise and close buttons, a content
// widget and an optional bottom bar.
class UIView : public ResizableWidget
{
    Q_OBJECT
public:
    // The default QSize(-1, -1) is invalid in Qt's terms, the same value a default-constructed
    // QSize has.
    UIView(QWidget *parent = nullptr,
           const QSize &size = QSize(-1, -1),
           const QSize &minimumSize = QSize(-1, -1),
           const QSize &maximumSize = QSize(-1, -1));

    void setTitle(const QString &title);
    QString getTitle() const { return m_title; }
    void setContent(QWidget *content);
    // Null until a content widget has been set, so callers have to check it.
    QWidget *getContent() { return m_content; }
    void setBottomBar(QWidget *bottomBar);

    void init();
    void initEvents();

signals:
    void signal_close();
    void signal_minimize();
    void signal_maximizeOrRestore();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QVBoxLayout *m_mainLayout = nullptr;
    QWidget *m_titleBar = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_minimizeBtn = nullptr;
    QPushButton *m_closeBtn = nullptr;
    QString m_title;
    QWidget *m_content = nullptr;
    QWidget *m_bottomBar = nullptr;
};

} // namespace LS
