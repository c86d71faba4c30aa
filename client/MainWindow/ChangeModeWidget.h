#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace LS {

// The on/off sub-menu of one display mode; a tick marks the stored choice.
class ChangeModeWidget : public QFrame
{
    Q_OBJECT
public:
    enum MenuType {
        AutoGLMenu = 0,  // compatible mode, stored as AUTO_OPENGL_V4
        HighDPIMenu = 1, // system DPI scaling, stored as HIGH_DPI_SCALING
    };

    explicit ChangeModeWidget(MenuType type, QWidget *parent = nullptr);

    MenuType menuType() const { return m_type; }
    QPushButton *openBtn() const { return m_openBtn; }
    QPushButton *closeBtn() const { return m_closeBtn; }
    QLabel *selectionIcon() const { return m_icon; }

signals:
    void openBtnClicked();
    void closeBtnClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool modeEnabled() const;

    MenuType m_type;
    QPushButton *m_openBtn = nullptr;
    QPushButton *m_closeBtn = nullptr;
    QLabel *m_icon = nullptr;
};

} // namespace LS
