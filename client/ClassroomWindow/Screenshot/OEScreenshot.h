#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>

class QPushButton;
class OEAmplifier;
class OERect;
class OEScreen;

// The screenshot tool: a full-screen overlay over a frozen, dimmed grab of the desktop in
// which the user drags out a selection, adjusts it and confirms it with a button or a
// double click. Hands the selected part of the grab, in device pixels, to its owner and
// deletes itself when closed.
class OEScreenshot : public QWidget
{
    Q_OBJECT

public:
    explicit OEScreenshot(QWidget *parent = nullptr);
    ~OEScreenshot() override;

    // The selection, null while there is none.
    OEScreen *selection() const { return m_screen.get(); }
    OEAmplifier *amplifier() const { return m_amplifier.get(); }
    OERect *sizeLabel() const { return m_rect.get(); }
    QRect desktopRect() const { return m_desktopRect; }

signals:
    void cursorPosChange(int, int);
    void doubleClick();
    void gotScreenshot(const QPixmap &screenshot);
    void signalClose();

public slots:
    void onConfirmBtnClicked();
    void onCancelBtnClicked();
    void onScreenToolPosChanged(int x, int y);
    void onScreenToolSizeChanged(int width, int height);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // An empty path takes the built-in cursor.
    void initCursor(const QString &path);
    void initGlobalScreen();
    std::shared_ptr<QPixmap> getGlobalScreen();
    // Without a picture the magnifier shows the grabbed screen.
    void initAmplifier(std::shared_ptr<QPixmap> picture = nullptr);
    void initMeasureWidget();
    void initToolBtns();
    void createScreen(const QPoint &pos);
    void destroyScreen();
    const QRect &getDesktopRect();
    void placeToolButtons();

    bool m_creating = false;
    QPoint m_pressPos;
    QRect m_desktopRect;
    std::shared_ptr<QPixmap> m_dimmedPicture;
    std::shared_ptr<QPixmap> m_grabbedPicture;
    std::shared_ptr<OEScreen> m_screen;
    std::shared_ptr<OERect> m_rect;
    std::shared_ptr<OEAmplifier> m_amplifier;
    QPushButton *m_confirmButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
